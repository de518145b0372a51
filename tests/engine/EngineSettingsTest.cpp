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
