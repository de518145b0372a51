#include "engine/EngineSettings.h"
#include "engine/net/Reachability.h"
#include "engine/service/LocalBookService.h"
#include "platform/StandardPaths.h"
#include "platform/UserDefaults.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QDirIterator>

#include <gtest/gtest.h>

// The engine's settings live in the application's user defaults, not in a
// settings file of an unnamed organisation.
TEST(EngineSettingsTest, ReadFromTheUserDefaults)
{
    auto& defaults = platform::UserDefaults::standard();
    const QString folder = QDir(testsupport::scratchDir()).filePath("my-catalogue");
    defaults.setString("CatalogueFolder", folder);
    EXPECT_EQ(engine::LocalBookService::defaultCatalogueFolder(), folder);
    EXPECT_EQ(engine::engineSetting("CatalogueFolder"), folder);
    defaults.removeObject("CatalogueFolder");
    EXPECT_NE(engine::LocalBookService::defaultCatalogueFolder(), folder);

    defaults.setString("ReachabilityOverride", "none");
    EXPECT_EQ(Reachability().connection(), Reachability::Connection::none);
    defaults.removeObject("ReachabilityOverride");

    // Nothing was written beside the user defaults under another name.
    const QString config = QFileInfo(defaults.filePath()).absolutePath();
    QDirIterator it(QFileInfo(config).absolutePath(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        EXPECT_FALSE(it.next().contains("Unknown Organization"));
}

// An installed program reads the demo catalogue installed beside it, not the
// one of the build folder it was made in (which may be moved or gone).
TEST(EngineSettingsTest, TheDemoCatalogueInstalledWithTheProgramIsFound)
{
    const QString prefix = QDir(testsupport::scratchDir()).filePath("installed-prefix");
    const QString bin = QDir(prefix).filePath("bin");
    const QString catalogue = QDir(prefix).filePath("share/reading-desk/catalogue/demo");
    ASSERT_TRUE(QDir().mkpath(bin));
    EXPECT_EQ(engine::LocalBookService::installedCatalogueFolder(bin), QString()) << "none installed";
    ASSERT_TRUE(QDir().mkpath(catalogue));
    EXPECT_EQ(engine::LocalBookService::installedCatalogueFolder(bin), QString())
        << "an empty folder is none";
    QFile accounts(QDir(catalogue).filePath("accounts.json"));
    ASSERT_TRUE(accounts.open(QIODevice::WriteOnly));
    accounts.write("[]");
    accounts.close();
    EXPECT_EQ(engine::LocalBookService::installedCatalogueFolder(bin), QDir::cleanPath(catalogue));
    EXPECT_EQ(engine::LocalBookService::installedCatalogueFolder(QString()), QString());
}
