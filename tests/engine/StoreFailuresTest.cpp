// The data store on a disk that fills, on a read-only disk, and at a clean
// end; the files an interrupted download leaves; a sign-in that the service
// refuses, at start-up or while the application runs.

#include "SessionTestSupport.h"

#include "engine/EngineErrors.h"
#include "engine/highlights/HighlightStore.h"
#include "engine/library/KRLibrary.h"
#include "engine/session/EngineNotifications.h"
#include "engine/session/SessionContext.h"
#include "engine/session/SessionFiles.h"
#include "engine/storage/KRAppDataStore.h"
#include "engine/storage/KRStorageEntity.h"
#include "engine/storage/SqliteDatabase.h"
#include "support/SmallFileSystem.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace sessiontest;

namespace {

QString scratchFolder(const QString& name)
{
    return QDir(testsupport::scratchDir()).filePath(name + "-" + QUuid::createUuid().toString(QUuid::Id128));
}

struct Failure {
    QString what;
    QString reason;
};

// The failures the store reports, as the session hands them to the
// application.
class FailureLog {
public:
    FailureLog()
    {
        id_ = platform::NotificationCenter::defaultCenter().addObserver(
            StoreWriteFailedNotification, [this](const platform::Notification& n) {
                if (const auto* failure = std::any_cast<StoreWriteFailure>(&n.object))
                    failures.push_back({ failure->what, failure->reason });
            });
    }
    ~FailureLog() { platform::NotificationCenter::defaultCenter().removeObserver(id_); }
    std::vector<Failure> failures;

private:
    platform::NotificationCenter::ObserverId id_ = 0;
};

} // namespace

// The store's own limit stands for a full disk: every write that needs room
// fails, is reported once for the stretch of failures (though some writes
// still fit between them), and what was stored
// before stays.
TEST(StoreFailuresTest, AFullStoreReportsOnceAndKeepsWhatItHad)
{
    SessionHarness h;
    ASSERT_TRUE(h.signIn());
    FailureLog log;
    auto store = h.session->getAppDataStore();
    ASSERT_TRUE(store);
    auto root = store->getRoot();
    auto kept = root->getOrCreateChild("Kept");
    ASSERT_TRUE(kept);
    ASSERT_TRUE(kept->setText("key", "stored before"));
    ASSERT_TRUE(store->database()->limitSizeForTesting());

    // Enough new nodes to need new pages.
    int refused = 0;
    for (int n = 0; n < 200; ++n) {
        auto child = root->getOrCreateChild(QStringLiteral("Child %1 ").arg(n) + QString(200, 'x'));
        if (!child || !child->setText("value", QString(500, 'v')))
            ++refused;
    }
    EXPECT_GT(refused, 0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !log.failures.empty(); }));
    QCoreApplication::processEvents();
    ASSERT_EQ(log.failures.size(), 1u);
    EXPECT_EQ(log.failures.front().what, "settings");
    EXPECT_TRUE(log.failures.front().reason.contains("full")) << log.failures.front().reason.toStdString();
    EXPECT_EQ(root->getChild("Kept")->getText("key"), "stored before");
}

TEST(StoreFailuresTest, EachStoredThingIsNamedByWhatItStores)
{
    SessionHarness h;
    ASSERT_TRUE(h.signIn());
    FailureLog log;
    auto store = h.session->getAppDataStore();
    auto highlights = engine::HighlightStore::create(store->database(), servicetest::kAnonymousId);
    ASSERT_TRUE(store->database()->limitSizeForTesting());
    for (int n = 0; n < 400 && log.failures.empty(); ++n) {
        highlights->setReadingPosition(
            QStringLiteral("book-%1-").arg(n) + QString(300, 'b'), KRBookLocation(n, n));
        QCoreApplication::processEvents();
    }
    ASSERT_FALSE(log.failures.empty());
    EXPECT_EQ(log.failures.front().what, "reading position");
}

// A real full file system under the data folder, where the test may mount one.
TEST(StoreFailuresTest, AFullDiskFailsWritesWithoutLosingTheStore)
{
    const QString folder = scratchFolder("full-disk");
    testsupport::SmallFileSystem disk(folder, 4 * 1024 * 1024);
    if (!disk.isMounted())
        GTEST_SKIP() << disk.reason().toStdString();
    FailureLog log;
    {
        auto store = KRAppDataStore::open(QDir(folder).filePath("AppDataStore.sqlite"));
        store->database()->setWriteFailureHandler([&](const QString& what, const QString& reason) {
            log.failures.push_back({ what, reason });
        });
        ASSERT_TRUE(store->getRoot()->getOrCreateChild("Kept")->setText("key", "stored before"));
        ASSERT_TRUE(disk.fill());
        int refused = 0;
        for (int n = 0; n < 400 && refused == 0; ++n) {
            auto child = store->getRoot()->getOrCreateChild(QStringLiteral("Child %1").arg(n));
            if (!child || !child->setText("value", QString(2000, 'v')))
                ++refused;
        }
        EXPECT_GT(refused, 0);
        ASSERT_EQ(log.failures.size(), 1u);
        EXPECT_EQ(log.failures.front().what, "settings");
        // Room again: writes go on.
        disk.free();
        EXPECT_TRUE(store->getRoot()->getOrCreateChild("After")->setText("key", "stored after"));
        store->close();
    }
    auto again = KRAppDataStore::open(QDir(folder).filePath("AppDataStore.sqlite"));
    EXPECT_EQ(again->getRoot()->getChild("Kept")->getText("key"), "stored before");
    EXPECT_EQ(again->getRoot()->getChild("After")->getText("key"), "stored after");
    again->close();
}

TEST(StoreFailuresTest, AReadOnlyDataFolderIsSaidAsSuch)
{
    const QString folder = scratchFolder("read-only");
    testsupport::SmallFileSystem disk(folder, 4 * 1024 * 1024);
    if (!disk.isMounted())
        GTEST_SKIP() << disk.reason().toStdString();
    const QString file = QDir(folder).filePath("AppDataStore.sqlite");
    KRAppDataStore::open(file)->close();
    ASSERT_TRUE(disk.setReadOnly(true));
    try {
        KRAppDataStore::open(file);
        ADD_FAILURE() << "a store on a read-only disk was opened for writing";
    } catch (const engine::StorageError& error) {
        EXPECT_EQ(error.kind(), engine::StorageError::Kind::ReadOnly) << error.what();
        EXPECT_TRUE(error.message().contains("can only be read")) << error.message().toStdString();
    }
    // The session says the same, and keeps the file as it is.
    SessionHarness h;
    h.session->applicationShutdown();
    h.storageRoot = folder;
    h.start();
    EXPECT_EQ(h.session->storeOpening().outcome, engine::StoreOpening::Outcome::Failed);
    EXPECT_EQ(h.session->storeOpening().kind, engine::StorageError::Kind::ReadOnly);
    disk.setReadOnly(false);
}

// A clean end folds the write-ahead log into the store.
TEST(StoreFailuresTest, ACleanEndLeavesNoWriteAheadLog)
{
    SessionHarness h;
    ASSERT_TRUE(h.signIn());
    auto root = h.session->getAppDataStore()->getRoot();
    for (int n = 0; n < 100; ++n)
        root->getOrCreateChild(QStringLiteral("Child %1").arg(n))->setText("value", QString(1000, 'v'));
    const QString file = QDir(h.storageRoot).filePath("AppDataStore.sqlite");
    ASSERT_GT(QFileInfo(file + "-wal").size(), 0);
    h.session->applicationShutdown();
    EXPECT_EQ(QFileInfo(file + "-wal").size(), 0);
    EXPECT_GT(QFileInfo(file).size(), 100 * 1000);
}

// The partial copy of a download that was cut short goes when the library
// is next made; finished books stay.
TEST(StoreFailuresTest, UnfinishedDownloadsAreRemovedAtStart)
{
    SessionHarness h;
    ASSERT_TRUE(h.signIn());
    const engine::SessionFiles files(h.storageRoot);
    const QString books = files.booksFolder(servicetest::kAnonymousId);
    servicetest::writeBytes(QDir(books).filePath(servicetest::kBookA + ".epub.part"), "half a book");
    servicetest::writeBytes(QDir(books).filePath(servicetest::kBookB + ".epub"), "a whole book");
    h.session->applicationShutdown();
    h.start();
    EXPECT_FALSE(QFileInfo::exists(QDir(books).filePath(servicetest::kBookA + ".epub.part")));
    EXPECT_TRUE(QFileInfo::exists(QDir(books).filePath(servicetest::kBookB + ".epub")));
}

// A saved sign-in that the service refuses at start-up ends with the reason
// for the user, and the downloaded books stay.
TEST(StoreFailuresTest, ARefusedSavedSignInSaysWhyAndKeepsTheBooks)
{
    SessionHarness h;
    ASSERT_TRUE(h.signIn());
    const engine::SessionFiles files(h.storageRoot);
    const QString book
        = QDir(files.booksFolder(servicetest::kAnonymousId)).filePath(servicetest::kBookB + ".epub");
    servicetest::writeBytes(book, "a whole book");
    h.session->applicationShutdown();
    h.start();
    ASSERT_TRUE(h.session->currentUser()->isSignedIn());
    h.service->setClockForTesting(
        [] { return QDateTime::currentSecsSinceEpoch() + engine::LocalBookService::sessionSeconds + 60; });
    QString reason;
    const auto id = platform::NotificationCenter::defaultCenter().addObserver(UserDidSignOutNotification,
        [&](const platform::Notification& n) { reason = n.userInfo.value(SignOutReasonKey).toString(); });
    h.session->applicationStartup();
    EXPECT_TRUE(testsupport::waitUntil([&] { return !h.session->currentUser()->isSignedIn(); }));
    platform::NotificationCenter::defaultCenter().removeObserver(id);
    EXPECT_TRUE(reason.contains("no longer accepts your saved sign-in")) << reason.toStdString();
    EXPECT_TRUE(QFileInfo::exists(book));
}

// A running sign-in whose token the service stops accepting (it expired) ends
// at the first call the service refuses, whatever the call, with the reason
// for the user; the downloaded books stay, and a refusal of a token no
// longer signed in ends nothing.
TEST(StoreFailuresTest, ASignInRefusedWhileRunningSaysWhyAndKeepsTheBooks)
{
    const struct {
        const char* name;
        std::function<void(SessionHarness&)> call;
    } roads[] = {
        { "library refresh",
            [](SessionHarness& h) { record(h.session->currentUser()->getLibrary()->refresh()); } },
        { "account record",
            [](SessionHarness& h) { record(h.session->currentUser()->getBridgeSessionRecord()); } },
        { "service page",
            [](SessionHarness& h) {
                record(h.session->currentUser()->getRedirect("https://example.org/"));
            } },
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        SessionHarness h;
        ASSERT_TRUE(h.signIn());
        const engine::SessionFiles files(h.storageRoot);
        const QString book
            = QDir(files.booksFolder(servicetest::kAnonymousId)).filePath(servicetest::kBookB + ".epub");
        servicetest::writeBytes(book, "a whole book");
        h.service->setClockForTesting([] {
            return QDateTime::currentSecsSinceEpoch() + engine::LocalBookService::sessionSeconds + 60;
        });
        QStringList reasons;
        const auto id = platform::NotificationCenter::defaultCenter().addObserver(
            UserDidSignOutNotification, [&](const platform::Notification& n) {
                reasons << n.userInfo.value(SignOutReasonKey).toString();
            });
        road.call(h);
        EXPECT_TRUE(testsupport::waitUntil([&] { return !h.session->currentUser()->isSignedIn(); }));
        // A second refusal, of the ended sign-in's token, changes nothing.
        road.call(h);
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        platform::NotificationCenter::defaultCenter().removeObserver(id);
        ASSERT_EQ(reasons.size(), 1);
        EXPECT_TRUE(reasons[0].contains("no longer accepts your sign-in")) << reasons[0].toStdString();
        EXPECT_TRUE(QFileInfo::exists(book));
        EXPECT_FALSE(engine::SessionFiles(h.storageRoot).loadSession()) << "the refused sign-in is not kept";
    }
}
