/*
 * Builds a throwaway catalogue folder with settings, accounts, books, locations, terms, two zip
 * containers and two pages. The CatalogueFixture constructor writes all of it, so a service can be
 * opened on folder() at once, and a test can later overwrite single files by way of path(). The
 * constants are the values written into those files, which lets tests compare against them. Some
 * entries carry an unusable id or lead out of the folder, so that tests can see them left out.
 */
#pragma once

// Writes a small catalogue folder for the service, session and library tests.

#include "engine/service/PasswordHash.h"
#include "support/HostileEpub.h"

#include <algorithm>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QTemporaryDir>

namespace servicetest {

// Being inline, these constants have one definition shared by the test sources that include this
// header.
inline const QString kUserName = QStringLiteral("reader");
inline const QString kEmail = QStringLiteral("reader@example.org");
inline const QString kPassword = QStringLiteral("correct horse battery staple");
inline const QString kUserId = QStringLiteral("u-1");
inline const QString kAnonymousId = QStringLiteral("anon-0001");
inline const QString kOtherUserId = QStringLiteral("u-2");
inline const QString kBookA = QStringLiteral("9780000000017");
inline const QString kBookB = QStringLiteral("9780000000024");

// Missing parent folders are made first, because QFile does not create them. An existing file is
// emptied and rewritten in place, which lets tests edit a catalogue that a service has already
// read.
inline void writeJson(const QString& path, const QJsonObject& object)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(QJsonDocument(object).toJson());
}

// A zip container of one stored entry holding the payload, as a book's
// file on the service (the library checks a download's container).
inline QByteArray storedZip(const QByteArray& payload)
{
    // Stored rather than compressed, so the container grows byte for byte with its payload;
    // storedZipOfSize depends on that.
    return testsupport::zipBytes({ { QStringLiteral("content"), payload } }, testsupport::ZipStorage::stored);
}

// A zip container of exactly that many bytes (at least its headers' size).
inline QByteArray storedZipOfSize(qint64 size, char fill)
{
    // The container's overhead is measured once, with an empty payload. With an overhead of h
    // bytes, a size of 1000 gives a payload of 1000 - h and so a file of 1000 bytes. A size below
    // h is clamped to an empty payload, and the result is then h bytes long.
    static const qint64 headers = storedZip({}).size();
    return storedZip(QByteArray(static_cast<qsizetype>(std::max<qint64>(0, size - headers)), fill));
}

// Takes the bytes as they are, so tests can also write cut or malformed JSON with it.
inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
}

// The books are stored in the order given, which the service's list is expected to follow. The
// collections, the assignment and the decks are the same for each account and name kBookA or
// kBookB whether or not the account owns them.
inline QJsonObject account(const QString& userId, const QString& userName, const QString& email,
    const QString& anonymousId, const QString& password, const QJsonArray& books)
{
    // The password goes in only as a hash with its parameters, here 1000 iterations; the clear
    // text is not written.
    return QJsonObject {
        { "userId", userId },
        { "userName", userName },
        { "email", email },
        { "displayName", userName + " Example" },
        { "firstName", userName },
        { "lastName", "Example" },
        { "anonymousId", anonymousId },
        { "hasGroups", true },
        { "hasAssets", false },
        { "password", engine::PasswordHash::create(password, 1000).toJson() },
        { "books", books },
        { "collections",
            QJsonArray { QJsonObject { { "name", "Science" }, { "books", QJsonArray { kBookA } },
                { "children",
                    QJsonArray {
                        QJsonObject { { "name", "Physics" }, { "books", QJsonArray { kBookA } } } } } } } },
        { "assignments",
            QJsonArray { QJsonObject { { "uuid", "as-1" }, { "title", "Read chapter one" },
                { "qzid", kBookA },
                { "readings",
                    QJsonArray { QJsonObject { { "uuid", "rd-1" }, { "desc", "Chapter 1" }, { "start", "1" },
                        { "end", "5" }, { "rangeKind", 1 }, { "completion", 20 } } } } } } },
        { "decks",
            QJsonArray {
                QJsonObject { { "uuid", "deck-1" }, { "title", "Terms" },
                    { "createdAt", "2024-01-02T03:04:05Z" },
                    { "metadata", QJsonObject { { "isbn", kBookA } } },
                    { "cards",
                        QJsonArray { QJsonObject { { "uuid", "card-1" },
                            { "front", QJsonObject { { "kind", 0 }, { "value", "Atom" } } },
                            { "back", QJsonObject { { "kind", 0 }, { "value", "Smallest unit" } } } } } } },
                QJsonObject { { "uuid", "deck-2" }, { "title", "Other book" },
                    { "metadata", QJsonObject { { "isbn", kBookB } } } } } },
    };
}

// A catalogue with two accounts and two books (the second account owns only
// the second book). bookSize is the size of the first book's file.
class CatalogueFixture {
public:
    // The default is 307200 bytes, the size tests expect for the first book in lists and after a
    // download. A value below the zip overhead gives a file larger than asked for.
    explicit CatalogueFixture(qint64 bookSize = 300 * 1024)
    {
        const QString root = dir.path();
        // The signing key is 32 bytes of 'k'. Tests that forge or vary a token sign with the same
        // bytes, or with others on purpose, so a change here must be made there too.
        writeJson(path("catalogue.json"),
            QJsonObject { { "signingKey", QString::fromLatin1(QByteArray(32, 'k').toBase64()) },
                { "audience", "reading-desk" }, { "serviceHosts", QJsonArray { "service.example.org" } } });
        // The first account lists three books, but the file of the third leads out of the folder,
        // so its book list is expected to have two entries.
        writeJson(path("accounts.json"),
            QJsonObject { { "accounts",
                QJsonArray { account(kUserId, kUserName, kEmail, kAnonymousId, kPassword,
                                 QJsonArray { kBookA, kBookB, "9789999999999" }),
                    account(kOtherUserId, "other", "other@example.org", "anon-0002", "other password",
                        QJsonArray { kBookB }) } } });
        // The last two entries are the bad ones: an id that is a path, and a plain id whose file
        // climbs out of the folder.
        writeJson(path("books.json"),
            QJsonObject { { "books",
                QJsonArray { QJsonObject { { "id", kBookA }, { "file", "book-a.epub" }, { "version", "1.10" },
                                 { "title", "Atoms" }, { "author", "A. Author" } },
                    QJsonObject { { "id", kBookB }, { "file", "book-b.epub" }, { "version", "2" },
                        { "title", "Botany" }, { "author", "B. Author" } },
                    QJsonObject { { "id", "../escape" }, { "file", "x.epub" } },
                    QJsonObject { { "id", "9789999999999" }, { "file", "../../outside.epub" } } } } });
        writeBytes(path("cloud/book-a.epub"), storedZipOfSize(bookSize, 'a'));
        writeBytes(path("cloud/book-b.epub"), storedZipOfSize(1000, 'b'));
        writeBytes(path("pages/help.html"), "<html><body>Help</body></html>");
        writeBytes(path("pages/terms.html"), "<html><body>Terms body</body></html>");
        // Mixes the kinds of address a service must tell apart: pages with a query or a
        // placeholder, hosted addresses, a path out of the folder and a file URL elsewhere. The
        // register and classes pages are named here but not written, and tests still expect
        // addresses for them.
        writeJson(path("locations.json"),
            QJsonObject { { "registration", "pages/register.html?redirect={url-to-redirect-to}" },
                { "support", "pages/help.html" }, { "userHelp", "pages/help.html" },
                { "store", "https://service.example.org/store" }, { "classes", "pages/classes.html?view=1" },
                { "explore", "../outside.html" }, { "ssoAuth", "file:///etc/passwd" },
                { "serviceSoftwareUpgrade", "https://updates.example.org/appcast.xml" } });
        // A text comes either from a page file or from an inline body; both forms are present.
        writeJson(path("terms.json"),
            QJsonObject { { "version", "3" },
                { "termsOfUse", QJsonObject { { "title", "Terms of Use" }, { "file", "pages/terms.html" } } },
                { "privacyPolicy", QJsonObject { { "title", "Privacy" }, { "body", "<p>Private</p>" } } },
                { "cookiePolicy", QJsonObject { { "title", "Cookies" }, { "body", "<p>Cookies</p>" } } } });
    }

    QString folder() const { return dir.path(); }
    QString path(const QString& relative) const { return QDir(dir.path()).filePath(relative); }

    // The folder is deleted with this member, so a fixture has to outlive the service that reads
    // it.
    QTemporaryDir dir;
};

} // namespace servicetest
