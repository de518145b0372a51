/*
 * Tests LocalBookService on a temporary catalogue, from sign-in and book lists to sign-on tokens
 * and downloads, with checks of password hashes, version order and safe names. Where a call needs
 * a session, the test signs in and passes the token on. Errors come as ReactiveTessalyError, which
 * codeOf turns into a number, or as SSOError for sign-on tokens. Tests that rewrite catalogue
 * files keep the same service object, so they also show that it notices changes on disk. Downloads
 * report from a worker thread into a DownloadProbe.
 */
#include "ServiceCatalogueFixture.h"

#include "engine/net/Reachability.h"
#include "engine/service/LocalBookService.h"
#include "engine/service/PasswordHash.h"
#include "engine/service/ServiceErrors.h"
#include "engine/service/SignedToken.h"
#include "engine/service/VersionCompare.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

using namespace servicetest;

namespace {

// Returns the error's code, or 0 when nothing was thrown, so an expected 0 means success. It also
// checks that the error carries a message. An exception of an unrelated type passes through and
// fails the test.
int codeOf(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const ReactiveTessalyError& e) {
        EXPECT_FALSE(e.message().isEmpty());
        return e.code();
    }
    return 0;
}

class ServiceTest : public ::testing::Test {
protected:
    // The override is shared by the whole process; left in place, it would put later tests
    // offline. TearDown runs even after a failed ASSERT.
    void TearDown() override { Reachability::shared().setOverride(std::nullopt); }

    CatalogueFixture fixture;
    // Declared after the fixture, so the folder is complete before the service opens it and is
    // removed only after the service is gone.
    engine::LocalBookService service { fixture.folder() };
};

// Collects the callbacks of one download.
struct DownloadProbe {
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<double> progress;
    bool finished = false;
    // 0 stands for "no failure yet", which waitForEnd depends on.
    int failedCode = 0;

    // The order is progress, finish, failure and an unused fourth. The callbacks capture this, so
    // the probe must live until the task makes no more calls.
    engine::DownloadTask::Callbacks callbacks()
    {
        return {
            [this](double p) {
                std::lock_guard lock(mutex);
                // No notify here: waitForEnd waits for an end, not for progress.
                progress.push_back(p);
            },
            [this] {
                std::lock_guard lock(mutex);
                finished = true;
                cv.notify_all();
            },
            [this](int code, QString) {
                std::lock_guard lock(mutex);
                failedCode = code;
                cv.notify_all();
            },
            nullptr,
        };
    }

    // Returns false when neither finish nor failure came in time. The predicate is tested under
    // the lock, so an end reported before the wait began is not missed, and a wake-up without
    // cause does not end it.
    bool waitForEnd(int ms = 5000)
    {
        std::unique_lock lock(mutex);
        return cv.wait_for(
            lock, std::chrono::milliseconds(ms), [this] { return finished || failedCode != 0; });
    }
};

} // namespace

TEST(ServicePasswordHash, StoresNoClearPasswordAndVerifies)
{
    const auto hash = engine::PasswordHash::create(QStringLiteral("secret words"), 1000);
    const QJsonObject json = hash.toJson();
    EXPECT_EQ(json.value("algorithm").toString(), "pbkdf2-sha256");
    EXPECT_EQ(json.value("iterations").toInt(), 1000);
    EXPECT_FALSE(QJsonDocument(json).toJson().contains("secret words"));

    // Reads the hash back from JSON, as the service does with an account, so the salt and the
    // iteration count have to survive the round trip for verify to succeed.
    const auto read = engine::PasswordHash::fromJson(json);
    EXPECT_TRUE(read.verify(QStringLiteral("secret words")));
    EXPECT_FALSE(read.verify(QStringLiteral("secret word")));
    EXPECT_FALSE(read.verify(QString()));

    // Two hashes of the same password differ by their salt.
    EXPECT_NE(engine::PasswordHash::create(QStringLiteral("secret words"), 1000).hash, hash.hash);
}

TEST(ServicePasswordHash, MalformedHashVerifiesNothing)
{
    // An unknown algorithm must not match anything, not even the empty password.
    EXPECT_FALSE(engine::PasswordHash::fromJson(QJsonObject { { "algorithm", "md5" } }).verify(""));
    QJsonObject json = engine::PasswordHash::create("x", 1000).toJson();
    // The rest of the hash is valid and the password is right; the iteration count of 0 alone has
    // to make verify fail.
    json["iterations"] = 0;
    EXPECT_FALSE(engine::PasswordHash::fromJson(json).verify("x"));
}

TEST(ServiceVersionCompare, Table)
{
    struct Row {
        const char* a;
        const char* b;
        int expected;
    };
    // Parts are compared as numbers: in 1.9 and 1.10 the 9 is below 10, although text order says
    // the opposite. Missing parts count as 0, so 2 equals 2.0.0. A suffix sorts before the plain
    // number, so 1.0-beta comes before 1.0. Blanks around a version and leading zeros do not
    // matter, and an empty version equals 0.
    const Row rows[] = {
        { "1.0", "1.0", 0 },
        { "1.9", "1.10", -1 },
        { "1.10", "1.9", 1 },
        { "2", "2.0.0", 0 },
        { "2.0.1", "2", 1 },
        { "10", "9", 1 },
        { "0.9", "1", -1 },
        { "1.0-beta", "1.0", -1 },
        { "1.0", "1.0-beta", 1 },
        { "1.0a", "1.0b", -1 },
        { "", "0", 0 },
        { " 3.1 ", "3.1", 0 },
        { "1.2.3", "1.2.4", -1 },
        { "01.2", "1.2", 0 },
        { "x", "0", -1 },
    };
    for (const Row& row : rows)
        EXPECT_EQ(engine::compareVersions(row.a, row.b), row.expected) << row.a << " vs " << row.b;
}

TEST_F(ServiceTest, SignInWithUserNameOrEmail)
{
    const auto session = service.signIn(kUserName, kPassword);
    EXPECT_EQ(session.account.userId, kUserId);
    EXPECT_EQ(session.account.anonymousId, kAnonymousId);
    EXPECT_EQ(session.account.email, kEmail);
    EXPECT_FALSE(session.token.isEmpty());
    EXPECT_FALSE(session.token.contains(kPassword));
    EXPECT_TRUE(service.isSessionValid(session.token));

    // The e-mail address is matched without regard to case.
    EXPECT_EQ(service.signIn(kEmail.toUpper(), kPassword).account.userId, kUserId);
}

TEST_F(ServiceTest, BadCredentialsAre466)
{
    // A wrong password, an unknown name and empty input give the same code, so the answer does not
    // tell whether an account exists.
    EXPECT_EQ(codeOf([&] { service.signIn(kUserName, QStringLiteral("wrong")); }), 466);
    EXPECT_EQ(codeOf([&] { service.signIn(QStringLiteral("nobody"), kPassword); }), 466);
    EXPECT_EQ(codeOf([&] { service.signIn(QString(), QString()); }), 466);
}

TEST_F(ServiceTest, OfflineCodesPerOperation)
{
    // The session has to begin before the connection is cut, since signing in offline fails with
    // 1005. The codes tell the operations apart: 1005 for signing in, 1001 for the list, 1002 for
    // the others.
    const auto session = service.signIn(kUserName, kPassword);
    Reachability::shared().setOverride(Reachability::Connection::none);
    EXPECT_EQ(codeOf([&] { service.signIn(kUserName, kPassword); }), 1005);
    EXPECT_EQ(codeOf([&] { service.books(session.token); }), 1001);
    EXPECT_EQ(codeOf([&] { service.bookVersion(session.token, kBookA); }), 1002);
    EXPECT_EQ(codeOf([&] { service.redirect(session.token, "https://service.example.org/x"); }), 1002);
    // The error comes from the call itself, before there is a task to start.
    EXPECT_EQ(codeOf([&] { service.download(session.token, kBookA, "/tmp/never"); }), 1002);
    Reachability::shared().setOverride(Reachability::Connection::wifi);
    // The token taken before the cut still works once the connection is back.
    EXPECT_EQ(codeOf([&] { service.books(session.token); }), 0);
}

TEST_F(ServiceTest, MalformedAccountsFileIs1013)
{
    writeBytes(fixture.path("accounts.json"), "{ not json");
    EXPECT_EQ(codeOf([&] { service.signIn(kUserName, kPassword); }), 1013);
}

TEST_F(ServiceTest, BookListKeepsAccountOrderAndSkipsUnsafeEntries)
{
    const auto session = service.signIn(kUserName, kPassword);
    const auto books = service.books(session.token);
    // The account names three books; the one whose file leads out of the folder is left out
    // without failing the list.
    ASSERT_EQ(books.size(), 2u);
    EXPECT_EQ(books[0].id, kBookA);
    EXPECT_EQ(books[0].title, "Atoms");
    EXPECT_EQ(books[0].version, "1.10");
    EXPECT_EQ(books[0].size, 300 * 1024);
    EXPECT_EQ(books[1].id, kBookB);

    // This id stands in books.json but is not a safe name. The next one is safe and owned, but its
    // file leaves the folder. Both are answered like a book that does not exist.
    EXPECT_EQ(codeOf([&] { service.bookVersion(session.token, "../escape"); }), 1010);
    EXPECT_EQ(codeOf([&] { service.bookVersion(session.token, "9789999999999"); }), 1010);
    EXPECT_EQ(service.bookVersion(session.token, kBookB), "2");

    // The other account does not own book A.
    const auto other = service.signIn("other", "other password");
    // A book that exists but is not owned gives the same 1010.
    EXPECT_EQ(codeOf([&] { service.bookVersion(other.token, kBookA); }), 1010);
}

TEST_F(ServiceTest, BookListFollowsTheAccountNotTheCatalogue)
{
    // The catalogue lists the books in another order, one of them twice.
    writeJson(fixture.path("books.json"),
        QJsonObject { { "books",
            QJsonArray { QJsonObject { { "id", kBookB }, { "file", "book-b.epub" }, { "title", "Botany" } },
                QJsonObject { { "id", kBookA }, { "file", "book-a.epub" }, { "title", "Atoms" } },
                QJsonObject { { "id", kBookA }, { "file", "book-b.epub" }, { "title", "Later copy" } } } } });
    const auto session = service.signIn(kUserName, kPassword);
    const auto books = service.books(session.token);
    // The account's order, A then B, wins over the catalogue's B, A, A. Of the two entries for A
    // the first counts: it gives "Atoms" and 307200 bytes, where the later one would give "Later
    // copy" and 1000.
    ASSERT_EQ(books.size(), 2u);
    EXPECT_EQ(books[0].id, kBookA);
    EXPECT_EQ(books[0].title, "Atoms");
    EXPECT_EQ(books[0].size, 300 * 1024);
    EXPECT_EQ(books[1].id, kBookB);
    EXPECT_EQ(books[1].size, 1000);
}

TEST_F(ServiceTest, AnEditedCatalogueIsReadAgainAndABrokenOneRefusedEachTime)
{
    const auto session = service.signIn(kUserName, kPassword);
    // Makes the service read the files once, so that the edits below meet whatever it remembers
    // from that.
    ASSERT_EQ(service.books(session.token).size(), 2u);
    ASSERT_EQ(service.bookVersion(session.token, kBookA), "1.10");
    const QString booksFile = fixture.path("books.json");
    // The titles and versions used below differ in single digits, so editions 2, 3 and 4 have the
    // same length in bytes. The second and third edit therefore cannot be noticed by file size.
    auto booksJson = [](const QString& title, const QString& version) {
        return QJsonDocument(QJsonObject { { "books",
                                 QJsonArray { QJsonObject { { "id", kBookA }, { "file", "book-a.epub" },
                                                  { "version", version }, { "title", title } },
                                     QJsonObject { { "id", kBookB }, { "file", "book-b.epub" },
                                         { "version", "2" }, { "title", "Botany" } } } } })
            .toJson();
    };
    struct Edit {
        const char* how;
        QString title;
        QString version;
        std::function<void(const QByteArray&)> write;
    };
    const std::vector<Edit> edits {
        { "in place, another size", "Atoms, edition 2", "2.0",
            [&](const QByteArray& bytes) { writeBytes(booksFile, bytes); } },
        { "replaced by a new file of the same size", "Atoms, edition 3", "3.0",
            [&](const QByteArray& bytes) {
                // QSaveFile writes a temporary file and renames it over the old one on commit, so
                // the path then leads to a different file.
                QSaveFile file(booksFile);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write(bytes);
                ASSERT_TRUE(file.commit());
            } },
        { "in place, the same size, later", "Atoms, edition 4", "4.0",
            [&](const QByteArray& bytes) {
                // The file stays the same and keeps its size, so only its time can show the
                // change. The time is set 2 seconds past the old one, so the difference holds even
                // where file times are coarse.
                const QDateTime before = QFileInfo(booksFile).lastModified();
                writeBytes(booksFile, bytes);
                QFile file(booksFile);
                ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                ASSERT_TRUE(file.setFileTime(before.addSecs(2), QFileDevice::FileModificationTime));
            } },
    };
    for (const Edit& edit : edits) {
        // The session and the service are those from before the edit; the next request has to show
        // the new content.
        edit.write(booksJson(edit.title, edit.version));
        const auto books = service.books(session.token);
        ASSERT_EQ(books.size(), 2u) << edit.how;
        EXPECT_EQ(books[0].title, edit.title) << edit.how;
        EXPECT_EQ(service.bookVersion(session.token, kBookA), edit.version) << edit.how;
    }

    // The account's own list: its order, and a book it no longer has.
    writeJson(fixture.path("accounts.json"),
        QJsonObject { { "accounts",
            QJsonArray {
                account(kUserId, kUserName, kEmail, kAnonymousId, kPassword, QJsonArray { kBookB }) } } });
    // The list follows the account file under the open session, without a new sign-in.
    const auto owned = service.books(session.token);
    ASSERT_EQ(owned.size(), 1u);
    EXPECT_EQ(owned[0].id, kBookB);
    EXPECT_EQ(codeOf([&] { service.bookVersion(session.token, kBookA); }), 1010);

    // A half-written file refuses every request until it is whole again.
    const QByteArray whole = booksJson("Atoms", "5.0");
    writeBytes(booksFile, whole.left(whole.size() / 2));
    // Asked twice: the second request must not fall back to the last good list or treat the broken
    // file as already read.
    EXPECT_EQ(codeOf([&] { service.books(session.token); }), 1013);
    EXPECT_EQ(codeOf([&] { service.books(session.token); }), 1013);
    writeBytes(booksFile, whole);
    EXPECT_EQ(service.bookVersion(session.token, kBookB), "2");
    // The account still owns only book B, so one book is listed although books.json has both
    // again.
    EXPECT_EQ(service.books(session.token).size(), 1u);
}

TEST_F(ServiceTest, BookSizesAreThoseOfFilesInsideTheCloudFolder)
{
    // The first link leads to the 1000-byte book in the same folder, the second to a file above
    // it. Both have harmless names, so the service has to judge by where a link leads.
    ASSERT_TRUE(QFile::link(fixture.path("cloud/book-b.epub"), fixture.path("cloud/inside.epub")));
    ASSERT_TRUE(QFile::link(fixture.path("accounts.json"), fixture.path("cloud/outside.epub")));
    struct Case {
        const char* what;
        QString file;
        qint64 size;
    };
    const std::vector<Case> cases {
        { "a plain file", "book-a.epub", 300 * 1024 },
        { "a link to a file of the folder", "inside.epub", 1000 },
        { "a link out of the folder", "outside.epub", 0 },
        { "a missing file", "missing.epub", 0 },
    };
    for (const Case& c : cases) {
        writeJson(fixture.path("books.json"),
            QJsonObject { { "books",
                QJsonArray {
                    QJsonObject { { "id", kBookA }, { "file", c.file }, { "title", "Atoms" } } } } });
        const auto session = service.signIn(kUserName, kPassword);
        const auto books = service.books(session.token);
        ASSERT_EQ(books.size(), 1u) << c.what;
        // A book whose link leaves the folder, or whose file is missing, stays in the list with
        // size 0. That differs from an entry whose file name itself climbs out, which is dropped
        // from the list.
        EXPECT_EQ(books[0].size, c.size) << c.what;
    }
}

TEST_F(ServiceTest, SessionsOutliveABrieflyBrokenCatalogueKey)
{
    const auto session = service.signIn(kUserName, kPassword);
    // Keeps the original bytes, so each case can put back exactly the key the session was signed
    // with.
    const QByteArray settings = [&] {
        QFile file(fixture.path("catalogue.json"));
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    struct Case {
        const char* what;
        std::function<void()> breakIt;
    };
    const std::vector<Case> cases {
        { "missing", [&] { QFile::remove(fixture.path("catalogue.json")); } },
        { "half written", [&] { writeBytes(fixture.path("catalogue.json"), settings.left(10)); } },
        { "short key",
            [&] {
                writeJson(fixture.path("catalogue.json"), QJsonObject { { "signingKey", "c2hvcnQ=" } });
            } },
        { "no key",
            [&] {
                writeJson(fixture.path("catalogue.json"), QJsonObject { { "audience", "reading-desk" } });
            } },
    };
    for (const Case& c : cases) {
        c.breakIt();
        // While the settings are unreadable or hold no usable key, the service has to go on with
        // the last good one, or open sessions would end.
        EXPECT_TRUE(service.isSessionValid(session.token)) << c.what;
        EXPECT_EQ(codeOf([&] { service.books(session.token); }), 0) << c.what;
        // A session begun meanwhile is still good once the file is back.
        const auto meanwhile = service.signIn(kUserName, kPassword);
        // The restored file holds the old key again. A token signed meanwhile with some substitute
        // key would fail the next check.
        writeBytes(fixture.path("catalogue.json"), settings);
        EXPECT_TRUE(service.isSessionValid(meanwhile.token)) << c.what;
    }
    // A new key in the catalogue takes over from the old one.
    writeJson(fixture.path("catalogue.json"),
        QJsonObject { { "signingKey", QString::fromLatin1(QByteArray(32, 'n').toBase64()) } });
    // This key is valid but different, so it replaces the remembered one, and tokens signed with
    // the old key no longer verify.
    EXPECT_FALSE(service.isSessionValid(session.token));
}

TEST_F(ServiceTest, ForgedSessionTokenIsRefused)
{
    auto session = service.signIn(kUserName, kPassword);
    // The claims name an account that exists, but the token is signed with 32 bytes of 'x' where
    // the catalogue's key is 32 bytes of 'k'.
    engine::TokenClaims claims;
    claims.type = "session";
    claims.subject = kOtherUserId;
    const QString forged = engine::signToken(claims, QByteArray(32, 'x'));
    EXPECT_FALSE(service.isSessionValid(forged));
    EXPECT_EQ(codeOf([&] { service.books(forged); }), 1015);
    // One added character is enough to spoil a genuine token.
    EXPECT_EQ(codeOf([&] { service.books(session.token + "x"); }), 1015);
}

TEST_F(ServiceTest, LocationsAreConfinedToTheCatalogue)
{
    const auto session = service.signIn(kUserName, kPassword);
    const auto locations = service.locations(session.token);
    EXPECT_EQ(QUrl(locations.support).toLocalFile(), fixture.path("pages/help.html"));
    // The braces have to come out as written; percent-encoded, the placeholder could no longer be
    // found and filled in.
    EXPECT_TRUE(locations.registration.contains("{url-to-redirect-to}"))
        << locations.registration.toStdString();
    // The query has to stay a query and not become part of the file name.
    EXPECT_EQ(QUrlQuery(QUrl(locations.classes)).queryItemValue("view"), "1");
    EXPECT_EQ(locations.store, "https://service.example.org/store");
    EXPECT_EQ(locations.explore, ""); // leaves the folder
    EXPECT_EQ(locations.ssoAuth, ""); // a file URL outside the catalogue
    // No such key stands in the fixture's locations; an absent address and a refused one both come
    // out empty.
    EXPECT_EQ(locations.forgotPassword, "");
    EXPECT_EQ(locations.serviceSoftwareUpgrade, "https://updates.example.org/appcast.xml");
}

TEST_F(ServiceTest, TermsReadTheirPages)
{
    // Needs no session. The terms of use come from a page file, the privacy text from the inline
    // body.
    const auto terms = service.terms();
    EXPECT_EQ(terms.version, "3");
    EXPECT_EQ(terms.termsOfUse.title, "Terms of Use");
    EXPECT_TRUE(terms.termsOfUse.body.contains("Terms body"));
    EXPECT_EQ(terms.privacyPolicy.body, "<p>Private</p>");
}

TEST_F(ServiceTest, RedirectAddsATokenForServicePagesOnly)
{
    const auto session = service.signIn(kUserName, kPassword);
    const QString page = QUrl::fromLocalFile(fixture.path("pages/help.html")).toString();
    const QUrl redirected(service.redirect(session.token, page));
    EXPECT_EQ(redirected.toLocalFile(), fixture.path("pages/help.html"));
    // The token travels as the query item "session", on a local page as well as on a hosted one.
    EXPECT_FALSE(QUrlQuery(redirected).queryItemValue("session").isEmpty());

    const QUrl hosted(service.redirect(session.token, "https://service.example.org/account?a=1"));
    // Adding the token must keep the query that is already there.
    EXPECT_EQ(QUrlQuery(hosted).queryItemValue("a"), "1");
    EXPECT_FALSE(QUrlQuery(hosted).queryItemValue("session").isEmpty());

    // This host is not among the catalogue's serviceHosts, so the address comes back unchanged;
    // the token must not reach other sites.
    EXPECT_EQ(service.redirect(session.token, "https://elsewhere.example.com/x"),
        "https://elsewhere.example.com/x");
}

TEST_F(ServiceTest, SsoTokensCheckSignatureAudienceAndExpiry)
{
    qint64 now = 1'700'000'000;
    // The clock reads the local now by reference, so changing that variable moves the service's
    // time.
    service.setClockForTesting([&] { return now; });
    const QString token = service.issueSsoToken(kUserId, 600);
    EXPECT_TRUE(service.validateSsoToken(token));
    EXPECT_EQ(service.ssoTokenSubject(token), kUserId);
    EXPECT_EQ(service.signInWithSsoToken(token).account.userId, kUserId);

    EXPECT_FALSE(service.validateSsoToken(token.left(token.size() - 2)));
    EXPECT_FALSE(service.validateSsoToken("garbage"));

    // These claims are signed with the catalogue's own key and have not expired, but they name
    // another audience than the catalogue's "reading-desk".
    engine::TokenClaims claims;
    claims.type = "sso";
    claims.subject = kUserId;
    claims.audience = "another-app";
    claims.expires = now + 600;
    EXPECT_FALSE(service.validateSsoToken(engine::signToken(claims, QByteArray(32, 'k'))));
    try {
        service.signInWithSsoToken(engine::signToken(claims, QByteArray(32, 'k')));
        // Reached only if no error was thrown. The code then tells the causes apart: 4 for the
        // foreign audience here, 3 for the expired token below.
        FAIL();
    } catch (const SSOError& e) {
        EXPECT_EQ(e.code(), 4);
    }

    // Issued at 1700000000 for 600 seconds, the token ends at 1700000600; the clock now stands one
    // second past that.
    now += 601;
    EXPECT_FALSE(service.validateSsoToken(token));
    try {
        service.signInWithSsoToken(token);
        FAIL();
    } catch (const SSOError& e) {
        EXPECT_EQ(e.code(), 3);
    }
}

TEST_F(ServiceTest, DownloadCopiesWithMonotonicProgress)
{
    const auto session = service.signIn(kUserName, kPassword);
    QTemporaryDir dest;
    // The folder "books" does not exist yet, so the download has to create it.
    const QString target = QDir(dest.path()).filePath("books/a.epub");
    auto task = service.download(session.token, kBookA, target);
    DownloadProbe probe;
    // download only prepares the task; copying begins with start.
    task->start(probe.callbacks());
    ASSERT_TRUE(probe.waitForEnd());
    EXPECT_TRUE(probe.finished);
    EXPECT_EQ(QFileInfo(target).size(), 300 * 1024);
    EXPECT_FALSE(QFileInfo::exists(target + ".part"));
    std::lock_guard lock(probe.mutex);
    // A file of 307200 bytes has to be reported in at least four steps that never go back. The
    // last one stays below 1.0, because the end is told by the finish callback and not by a
    // progress of 1.0.
    ASSERT_GE(probe.progress.size(), 4u);
    for (size_t i = 1; i < probe.progress.size(); ++i)
        EXPECT_GE(probe.progress[i], probe.progress[i - 1]);
    EXPECT_LT(probe.progress.back(), 1.0);
}

TEST_F(ServiceTest, DownloadOfMissingFileFails)
{
    const auto session = service.signIn(kUserName, kPassword);
    // The book stays in the catalogue and in the account, so ownership is not in question; the
    // missing file has its own code, 1011, apart from the 1010 for an unknown id.
    QFile::remove(fixture.path("cloud/book-b.epub"));
    EXPECT_EQ(codeOf([&] { service.download(session.token, kBookB, "/tmp/x.epub"); }), 1011);
    EXPECT_EQ(codeOf([&] { service.download(session.token, "../escape", "/tmp/x.epub"); }), 1010);
}

TEST_F(ServiceTest, DownloadThatCannotWriteFails)
{
    const auto session = service.signIn(kUserName, kPassword);
    QTemporaryDir dest;
    // The destination's folder is a file.
    writeBytes(QDir(dest.path()).filePath("blocker"), "x");
    // No folder can be made where a file named "blocker" stands. Unlike a missing source, this
    // shows only once the task runs, so it arrives through the failure callback and not as an
    // exception.
    auto task = service.download(session.token, kBookA, QDir(dest.path()).filePath("blocker/a.epub"));
    DownloadProbe probe;
    task->start(probe.callbacks());
    ASSERT_TRUE(probe.waitForEnd());
    EXPECT_FALSE(probe.finished);
    EXPECT_EQ(probe.failedCode, 1012);
}

TEST_F(ServiceTest, CancelledDownloadLeavesNothing)
{
    const auto session = service.signIn(kUserName, kPassword);
    // Slows the copy so that the cancel lands in the middle: two delays of 20 ms fit into the 50
    // ms before it.
    service.setDownloadChunkDelayForTesting(20);
    QTemporaryDir dest;
    const QString target = QDir(dest.path()).filePath("a.epub");
    auto task = service.download(session.token, kBookA, target);
    DownloadProbe probe;
    task->start(probe.callbacks());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    task->cancel();
    EXPECT_TRUE(task->isCancelled());
    // The wait has to run out: a cancelled download reports neither finish nor failure.
    EXPECT_FALSE(probe.waitForEnd(400));
    EXPECT_FALSE(QFileInfo::exists(target));
    // The worker removes its partial file once it sees the cancel.
    for (int i = 0; i < 100 && QFileInfo::exists(target + ".part"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The loop above allows the worker up to about a second, 100 rounds of 10 ms, before the
    // partial file counts as left behind.
    EXPECT_FALSE(QFileInfo::exists(target + ".part"));
}

TEST(ServiceCatalogue, SafeNames)
{
    // Names become parts of file paths, so separators of both kinds, the parent folder, the empty
    // name and an embedded null character are refused, while digits, letters, dots, dashes and
    // underscores pass.
    EXPECT_TRUE(engine::Catalogue::isSafeName("9780000000017"));
    EXPECT_TRUE(engine::Catalogue::isSafeName("book-a_1.epub"));
    EXPECT_FALSE(engine::Catalogue::isSafeName(".."));
    EXPECT_FALSE(engine::Catalogue::isSafeName("a/b"));
    EXPECT_FALSE(engine::Catalogue::isSafeName("a\\b"));
    EXPECT_FALSE(engine::Catalogue::isSafeName(""));
    EXPECT_FALSE(engine::Catalogue::isSafeName(QString("a") + QChar(0)));
}
