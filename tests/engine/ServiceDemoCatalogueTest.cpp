/*
 * Checks the demo catalogue in the service's default folder and skips when it has not been
 * assembled. One test signs in with the password file of the source tree and lists the books; the
 * other reads the permission bits of the two secret files.
 */
#include "engine/service/LocalBookService.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

// The demo catalogue of the build, when it has been assembled.
TEST(ServiceDemoCatalogue, DemoAccountSignsInWithTheCataloguePassword)
{
    engine::LocalBookService service(engine::LocalBookService::defaultCatalogueFolder());
    if (!service.catalogue().exists())
        GTEST_SKIP() << "the demo catalogue has not been assembled in this build";
    QFile passwordFile(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../../resources/demo/demo-password"));
    ASSERT_TRUE(passwordFile.open(QIODevice::ReadOnly));
    // Trimmed because a line end after the password in the file would otherwise become part of it
    // and fail the sign-in.
    const QString password = QString::fromUtf8(passwordFile.readAll()).trimmed();

    QFile accounts(service.catalogue().folder() + QStringLiteral("/accounts.json"));
    ASSERT_TRUE(accounts.open(QIODevice::ReadOnly));
    // The accounts file may hold the password only in hashed form, never as readable bytes.
    EXPECT_FALSE(accounts.readAll().contains(password.toUtf8()));

    const auto session = service.signIn(QStringLiteral("demo"), password);
    EXPECT_EQ(session.account.email, "demo@example.org");
    const auto books = service.books(session.token);
    ASSERT_EQ(books.size(), 5u);
    // A size of 0 is what the service reports for a book whose file is missing, so this also shows
    // that the five files were assembled.
    for (const auto& book : books)
        EXPECT_GT(book.size, 0) << book.id.toStdString();
}

// The password hashes and the signing key are the owner's only: with the key
// anyone could sign a sign-on token for any account.
TEST(ServiceDemoCatalogue, SecretFilesAreTheOwnersOnly)
{
    engine::LocalBookService service(engine::LocalBookService::defaultCatalogueFolder());
    if (!service.catalogue().exists())
        GTEST_SKIP() << "the demo catalogue has not been assembled in this build";
    for (const char* name : { "accounts.json", "catalogue.json" }) {
        const QString path = service.catalogue().folder() + QLatin1Char('/') + QLatin1String(name);
        struct stat status { };
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0) << name;
        // The mask keeps just the permission bits. 0600 is read and write for the owner; a mode
        // such as 0640, readable by the group, fails.
        EXPECT_EQ(status.st_mode & 0777, 0600u)
            << name << " has mode " << std::oct << (status.st_mode & 0777);
    }
}
