#include "engine/service/LocalBookService.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

// The demo catalogue of the build, when it has been assembled.
TEST(ServiceDemoCatalogue, DemoAccountSignsInWithTheCataloguePassword)
{
    engine::LocalBookService service(engine::LocalBookService::defaultCatalogueFolder());
    if (!service.catalogue().exists())
        GTEST_SKIP() << "the demo catalogue has not been assembled in this build";
    QFile passwordFile(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../../resources/demo/demo-password"));
    ASSERT_TRUE(passwordFile.open(QIODevice::ReadOnly));
    const QString password = QString::fromUtf8(passwordFile.readAll()).trimmed();

    QFile accounts(service.catalogue().folder() + QStringLiteral("/accounts.json"));
    ASSERT_TRUE(accounts.open(QIODevice::ReadOnly));
    EXPECT_FALSE(accounts.readAll().contains(password.toUtf8()));

    const auto session = service.signIn(QStringLiteral("demo"), password);
    EXPECT_EQ(session.account.email, "demo@example.org");
    const auto books = service.books(session.token);
    ASSERT_EQ(books.size(), 5u);
    for (const auto& book : books)
        EXPECT_GT(book.size, 0) << book.id.toStdString();
}
