/*
 * Follows an account's library through refresh, listing, download, version check, removal and
 * sign-out, and through the same steps without a network. The fixture signs in against a local
 * service whose books.json and cloud folder the tests rewrite to make a new version, a missing
 * file or a cut one. The library is asked through observables: record() subscribes, waitForEnd()
 * waits for completion or an error, and list streams stay open and are read by their latest value.
 * Notifications and stream events can go into one log, which shows their order. Most tests refresh
 * first, because the library knows no service books before that.
 */
#include "SessionTestSupport.h"

#include "EpubGenerator.h"
#include "engine/books/KRBook.h"
#include "engine/library/KRLibrary.h"
#include "engine/net/Reachability.h"
#include "engine/service/ServiceErrors.h"
#include "engine/session/EngineNotifications.h"
#include "engine/session/KRUser.h"
#include "engine/study/KRAssignmentService.h"
#include "engine/study/KRFlashcards.h"
#include "platform/UserNotificationCenter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace sessiontest;
using namespace servicetest;

namespace {

using BookList = std::vector<std::shared_ptr<KRBook>>;

QStringList ids(const BookList& books)
{
    QStringList out;
    for (const auto& b : books)
        out << b->getIdentifier();
    return out;
}

class LibraryTest : public ::testing::Test {
protected:
    // Signs in but does not refresh, so a test can still see the library in its first state. Tests
    // that need books call refresh() themselves.
    void SetUp() override
    {
        ASSERT_TRUE(h.signIn());
        library = h.session->currentUser()->getLibrary();
        ASSERT_TRUE(library);
    }
    // The override sits on a shared object and would leave later tests offline. It is lifted here
    // because TearDown also runs after a test has failed.
    void TearDown() override { Reachability::shared().setOverride(std::nullopt); }

    // False for a refresh that failed as well as for one that did not end in time.
    bool refresh()
    {
        auto r = record(library->refresh());
        return waitForEnd(r) && r->completed;
    }

    SessionHarness h { 2 * 1024 * 1024 };
    std::shared_ptr<KRLibrary> library;
};

} // namespace

TEST_F(LibraryTest, RefreshListsTheAccountsBooks)
{
    EXPECT_FALSE(library->isValid());
    std::vector<QString> log;
    NotificationLog notifications(&log, { UserBookListUpdatedNotification });
    // Subscribed before the refresh, so the books can reach it only as an update to a stream
    // already open.
    auto list = record(library->getList(nullptr, 0, 0));
    auto progress = record(library->refresh());
    ASSERT_TRUE(waitForEnd(progress));
    ASSERT_TRUE(progress->completed);
    EXPECT_FLOAT_EQ(progress->values.back(), 1.0f);
    EXPECT_TRUE(library->isValid());
    EXPECT_FALSE(log.empty());
    EXPECT_EQ(ids(list->values.back()), (QStringList { kBookA, kBookB }));
    // The list is a live stream: it does not complete after the refresh but goes on to report
    // later changes.
    EXPECT_FALSE(list->ended());
    EXPECT_EQ(library->getBookCount(), 2);

    auto book = library->getBook(kBookA);
    ASSERT_TRUE(book);
    EXPECT_EQ(book->getMetadata()->getTitle(), "Atoms");
    EXPECT_EQ(book->getMetadata()->getBookIdentifier(), kBookA);
    EXPECT_FALSE(book->isOnDevice());
    EXPECT_FALSE(book->isSideLoaded());
}

TEST_F(LibraryTest, SortsAndFiltersByCategory)
{
    ASSERT_TRUE(refresh());
    auto byTitle = record(library->getList(nullptr, 0, 1));
    EXPECT_EQ(ids(byTitle->values.back()), (QStringList { kBookA, kBookB }));

    // The order so far is kBookA, kBookB. Activity on the second book is needed to make the order
    // by recent use differ from the one by title.
    library->recordBookActivity(kBookB);
    auto recent = record(library->getList(nullptr, 0, 2));
    EXPECT_EQ(ids(recent->values.back()), (QStringList { kBookB, kBookA }));

    auto collections = record(library->collections());
    ASSERT_TRUE(waitForEnd(collections));
    ASSERT_EQ(collections->values.size(), 1u);
    ASSERT_EQ(collections->values[0].size(), 1u);
    auto science = collections->values[0][0];
    EXPECT_EQ(science->getName(), "Science");
    EXPECT_EQ(science->getBookCount(), 1);
    ASSERT_EQ(science->getSubCategories().size(), 1u);
    EXPECT_EQ(science->getSubCategories()[0]->getName(), "Physics");
    // The category narrows the list before any order matters: kBookB was used last but is not in
    // it.
    auto inScience = record(library->getList(science, 0, 2));
    EXPECT_EQ(ids(inScience->values.back()), QStringList { kBookA });

    // An application category without books of its own stands for the library.
    class MyLibrary : public KRCategory {
    public:
        QString getName() const override { return "My Library"; }
    };
    // The class gives a name and nothing else, and the library answers with both books instead of
    // an empty list.
    auto mine = record(library->getList(std::make_shared<MyLibrary>(), 0, 0));
    EXPECT_EQ(mine->values.back().size(), 2u);
}

TEST_F(LibraryTest, ActivityIsReportedOnce)
{
    auto activity = record(library->observeBookActivity());
    library->recordBookActivity(kBookA);
    library->recordBookActivity(kBookA);
    library->recordBookActivity(kBookB);
    // The second report of kBookA in a row is dropped, so three calls give two values.
    EXPECT_EQ(activity->values, (std::vector<QString> { kBookA, kBookB }));
}

TEST_F(LibraryTest, OfflineRefreshFailsWith1001AndStillCountsAsRun)
{
    Reachability::shared().setOverride(Reachability::Connection::none);
    auto r = record(library->refresh());
    ASSERT_TRUE(waitForEnd(r));
    EXPECT_EQ(r->errorCode(), 1001);
    // isValid() tells that a refresh has run, not that it succeeded, so it cannot serve as proof
    // that books were loaded.
    EXPECT_TRUE(library->isValid());
}

TEST_F(LibraryTest, DownloadInstallsThenCompletes)
{
    ASSERT_TRUE(refresh());
    auto book = library->getBook(kBookA);
    // Both the notifications and the recorder write to this log, which is what makes their order
    // relative to each other visible.
    std::vector<QString> log;
    NotificationLog notifications(&log, { AssetWasInstalledNotification, AssetWillBeRemovedNotification });
    bool onDeviceAtInstall = false;
    const auto observer
        = platform::NotificationCenter::defaultCenter().addObserver(AssetWasInstalledNotification,
            [&](const platform::Notification&) { onDeviceAtInstall = book->isOnDevice(); });
    auto r = record(library->download(book), &log);
    ASSERT_TRUE(waitForEnd(r));
    platform::NotificationCenter::defaultCenter().removeObserver(observer);
    ASSERT_TRUE(r->completed) << r->errorCode();
    ASSERT_GE(r->values.size(), 2u);
    // A value pairs the progress with a flag for the finished installation. The flag is true in
    // the last value alone, so progress before it must not be taken for a usable book.
    EXPECT_EQ(r->values.back(), (std::pair<float, bool> { 1.0f, true }));
    // Written as i + 1 < size because the size is unsigned, and size - 1 would wrap round for an
    // empty list.
    for (size_t i = 0; i + 1 < r->values.size(); ++i)
        EXPECT_FALSE(r->values[i].second);
    EXPECT_TRUE(onDeviceAtInstall);
    ASSERT_GE(log.size(), 3u);
    // Read from the end because the number of progress values varies. The last three entries are
    // the installation, the final value and the completion, in that order.
    EXPECT_EQ(log[log.size() - 3], AssetWasInstalledNotification);
    EXPECT_EQ(log[log.size() - 2], "next");
    EXPECT_EQ(log.back(), "completed");
    EXPECT_TRUE(book->isOnDevice());
    EXPECT_TRUE(library->getBook(kBookA)->isOnDevice());
    EXPECT_EQ(library->getBook(kBookA)->getVersion(), "1.10");

    auto same = record(library->versionCheck(library->getBook(kBookA)));
    ASSERT_TRUE(waitForEnd(same));
    EXPECT_FALSE(same->values.at(0).remoteIsNewer);

    QJsonObject books = QJsonDocument::fromJson([&] {
        QFile f(h.fixture.path("books.json"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }())
                            .object();
    // Qt's JSON arrays and objects are values, so a change to the copy must be put back level by
    // level, from the book to the list to the document, before the file is written.
    QJsonArray list = books["books"].toArray();
    QJsonObject first = list[0].toObject();
    first["version"] = "1.11";
    list[0] = first;
    books["books"] = list;
    writeJson(h.fixture.path("books.json"), books);
    // No refresh comes between the new file and this call, so the check has to ask the service and
    // not the list the library already holds.
    auto newer = record(library->versionCheck(library->getBook(kBookA)));
    ASSERT_TRUE(waitForEnd(newer));
    EXPECT_TRUE(newer->values.at(0).remoteIsNewer);

    log.clear();
    library->deleteFromDevice(library->getBook(kBookA));
    // The log was emptied before the removal, so this also shows that removing a book posts the
    // notification once and no installation with it.
    EXPECT_EQ(log, std::vector<QString> { AssetWillBeRemovedNotification });
    EXPECT_FALSE(library->getBook(kBookA)->isOnDevice());
}

TEST_F(LibraryTest, ARefreshFindsTheDeviceCopiesWithTheVersionsInstalled)
{
    ASSERT_TRUE(refresh());
    auto r = record(library->download(library->getBook(kBookA)));
    ASSERT_TRUE(waitForEnd(r));
    ASSERT_TRUE(r->completed) << r->errorCode();
    // A folder with a book's file name is no copy of it.
    const QDir books = QFileInfo(library->getBook(kBookA)->filePath()).absoluteDir();
    // A directory is put exactly where the copy of kBookB would be. Testing only that the path
    // exists would take it for a downloaded book.
    ASSERT_TRUE(QDir().mkpath(books.filePath(kBookB + ".epub")));
    // The service has a newer version of the book on the device.
    QJsonObject catalogue = QJsonDocument::fromJson([&] {
        QFile f(h.fixture.path("books.json"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }())
                                .object();
    QJsonArray list = catalogue["books"].toArray();
    QJsonObject first = list[0].toObject();
    first["version"] = "1.11";
    list[0] = first;
    catalogue["books"] = list;
    writeJson(h.fixture.path("books.json"), catalogue);

    // This refresh has to join two sources: what the service lists and what lies in the book
    // folder.
    ASSERT_TRUE(refresh());
    const auto a = library->getBook(kBookA);
    EXPECT_TRUE(a->isOnDevice());
    // A book on the device keeps the version that was installed, 1.10, although the service now
    // says 1.11. With the service's number in its place, a version check would find nothing newer.
    EXPECT_EQ(a->getVersion(), "1.10");
    EXPECT_EQ(a->filePath(), books.filePath(kBookA + ".epub"));
    const auto b = library->getBook(kBookB);
    EXPECT_FALSE(b->isOnDevice());
    // Without a copy on the device there is no installed version, so the service's is shown.
    EXPECT_EQ(b->getVersion(), "2");
    EXPECT_EQ(b->filePath(), books.filePath(kBookB + ".epub"));
}

TEST_F(LibraryTest, DisposingTheDownloadCancelsIt)
{
    ASSERT_TRUE(refresh());
    // Slows the transfer down, so that there is time to dispose while it is still running.
    h.service->setDownloadChunkDelayForTesting(10);
    auto book = library->getBook(kBookA);
    auto r = record(library->download(book));
    // A first value shows that the download has really begun; disposing earlier would test a start
    // that never happened.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !r->values.empty(); }, 5000));
    r->subscription.dispose();
    QTest::qWait(300);
    // A disposed stream stays silent: neither completion nor error comes, and code that waits for
    // one of them would wait in vain.
    EXPECT_FALSE(r->ended());
    EXPECT_FALSE(book->isOnDevice());
    EXPECT_FALSE(QFileInfo::exists(book->filePath()));
    // The partial file is waited for and not checked at once, because it may go a little after the
    // dispose.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(book->filePath() + ".part"); }, 3000));
}

TEST_F(LibraryTest, DownloadFailureCarriesTheCode)
{
    ASSERT_TRUE(refresh());
    // Removed after the refresh, so the library still lists the book and the failure comes from
    // the download itself.
    QFile::remove(h.fixture.path("cloud/book-b.epub"));
    auto r = record(library->download(library->getBook(kBookB)));
    ASSERT_TRUE(waitForEnd(r));
    EXPECT_EQ(r->errorCode(), 1011);
    EXPECT_FALSE(r->error->as<ReactiveTessalyError>()->message().isEmpty());

    Reachability::shared().setOverride(Reachability::Connection::none);
    auto offline = record(library->download(library->getBook(kBookA)));
    ASSERT_TRUE(waitForEnd(offline));
    // Without a network a download gives 1002, where a refresh gives 1001. The file of kBookA is
    // still in place, so the connection is the one thing that can fail here.
    EXPECT_EQ(offline->errorCode(), 1002);
}

TEST_F(LibraryTest, SideLoadScanFindsEpubFilesOnly)
{
    const QString folder = h.appConfig->sideLoadFolder;
    QDir().mkpath(folder);
    // The extension is in capitals on purpose: the scan must accept it whatever its case.
    ASSERT_TRUE(epubgen::writeEpub(epubgen::sampleBook(), QDir(folder).filePath("My Book.EPUB")));
    ASSERT_TRUE(epubgen::writeEpub(
        epubgen::sampleBook(), QDir(folder).filePath("broken.epub"), epubgen::Breakage::NotAZip));
    writeBytes(QDir(folder).filePath("notes.txt"), "not a book");

    auto list = record(library->getList(nullptr, 0, 0));
    library->scanForSideLoadedBooks();
    // No refresh has run, so the list is empty until the scan adds something, and the first book
    // in it marks the end of the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list->values.back().empty(); }, 5000));
    ASSERT_EQ(list->values.back().size(), 1u);
    const auto book = list->values.back()[0];
    EXPECT_TRUE(book->isSideLoaded());
    EXPECT_TRUE(book->isOnDevice());
    const QString id = library->getBookIdForPath("My Book.EPUB");
    EXPECT_EQ(id, book->getIdentifier());
    EXPECT_TRUE(id.startsWith("sideload-"));
    EXPECT_EQ(book->getMetadata()->getBookIdentifier(), id);
    // Unlike the extension, the name is compared with its case: another spelling gives an empty
    // identifier and not an error.
    EXPECT_EQ(library->getBookIdForPath("my book.epub"), "");
    EXPECT_EQ(library->getBookIdForPath("broken.epub"), "");

    // A file replaced under the same name keeps its identifier.
    ASSERT_TRUE(epubgen::writeEpub(
        epubgen::sampleBook(epubgen::EpubVersion::Epub2), QDir(folder).filePath("My Book.EPUB")));
    // Counted before the scan starts, so that its emission is noticed even if it comes early.
    const auto before = list->values.size();
    library->scanForSideLoadedBooks();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->values.size() > before; }, 5000));
    EXPECT_EQ(library->getBookIdForPath("My Book.EPUB"), id);
}

// The scan reads metadata only, remembers it by file size and time, and
// tells the user once about a file it refuses.
TEST_F(LibraryTest, SideLoadScanRemembersWhatItReadAndReportsARefusedFileOnce)
{
    // The centre is shared by the whole process. It is emptied so that the counts below start from
    // zero, and it is kept from showing messages on the desktop.
    auto& center = platform::UserNotificationCenter::defaultCenter();
    center.setSendsToDesktop(false);
    center.removeAllDeliveredNotifications();
    const QString folder = h.appConfig->sideLoadFolder;
    QDir().mkpath(folder);
    const QString good = QDir(folder).filePath("good.epub");
    ASSERT_TRUE(epubgen::writeEpub(epubgen::sampleBook(), good));
    ASSERT_TRUE(epubgen::writeEpub(
        epubgen::sampleBook(), QDir(folder).filePath("broken.epub"), epubgen::Breakage::MissingContainer));

    auto list = record(library->getList(nullptr, 0, 0));
    // Each scan ends with the book-list notification.
    std::vector<QString> posted;
    NotificationLog notifications(&posted, { UserBookListUpdatedNotification });
    // The number of notifications is taken before the scan begins, and one more means that it has
    // ended. The result is false when none comes within five seconds.
    const auto scan = [&] {
        const auto before = posted.size();
        library->scanForSideLoadedBooks();
        return QTest::qWaitFor([&] { return posted.size() > before; }, 5000);
    };
    ASSERT_TRUE(scan());
    ASSERT_EQ(list->values.back().size(), 1u);
    EXPECT_EQ(list->values.back()[0]->getMetadata()->getTitle(), "A Sampler of Small Things");
    ASSERT_EQ(center.deliveredNotifications().size(), 1u);
    EXPECT_TRUE(center.deliveredNotifications()[0].informativeText.contains("broken.epub"));

    // Unchanged files are not read again: the good book keeps its cached
    // facts even though its bytes are now unreadable (same size and time).
    const QDateTime modified = QFileInfo(good).lastModified();
    const qint64 size = QFileInfo(good).size();
    {
        QFile file(good);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Exactly as many bytes as before, and ReadWrite does not cut the file, so the size stays.
        // The time is set after the file was closed and opened again, since a write still pending
        // could change it once more.
        file.write(QByteArray(size, 'x'));
        file.close();
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    ASSERT_TRUE(scan());
    ASSERT_EQ(list->values.back().size(), 1u);
    // The title can only come from what the first scan remembered, because the file now holds
    // nothing but the letter x.
    EXPECT_EQ(list->values.back()[0]->getMetadata()->getTitle(), "A Sampler of Small Things");
    EXPECT_EQ(center.deliveredNotifications().size(), 1u); // the refused file was reported before

    // A changed file is read again; a refused file that changes is reported again.
    epubgen::BookSpec renamed = epubgen::sampleBook();
    renamed.title = "Renamed";
    ASSERT_TRUE(epubgen::writeEpub(renamed, good));
    // The new text has another length than the broken EPUB, which is enough for the scan to see a
    // changed file.
    writeBytes(QDir(folder).filePath("broken.epub"), "still not a book, but different");
    ASSERT_TRUE(scan());
    ASSERT_EQ(list->values.back().size(), 1u);
    EXPECT_EQ(list->values.back()[0]->getMetadata()->getTitle(), "Renamed");
    // Two in all: one report for each state of the broken file, and none for the scan in between.
    EXPECT_EQ(center.deliveredNotifications().size(), 2u);
}

TEST_F(LibraryTest, SignOutEmptiesTheLibrary)
{
    ASSERT_TRUE(refresh());
    auto list = record(library->getList(nullptr, 0, 0));
    auto out = record(h.session->currentUser()->signOut());
    ASSERT_TRUE(waitForEnd(out));
    // The list was subscribed before the sign-out and learns of it as an empty list; the stream
    // does not need to be opened again.
    EXPECT_TRUE(list->values.back().empty());
    EXPECT_FALSE(library->isValid());
    // The user keeps the same library object through the sign-out, so pointers held elsewhere stay
    // good and see it emptied.
    EXPECT_EQ(h.session->currentUser()->getLibrary(), library);
}

TEST_F(LibraryTest, DeckAndAssignmentListsComplete)
{
    auto flashcards = h.session->currentUser()->getFlashcards();
    // The filter is matched against the deck's metadata and leaves one deck of two. The empty
    // filter further down lets both through.
    auto decks = record(flashcards->getDeckList({ { "isbn", kBookA } }));
    ASSERT_TRUE(waitForEnd(decks));
    ASSERT_TRUE(decks->completed);
    ASSERT_EQ(decks->values.size(), 1u);
    ASSERT_EQ(decks->values[0].size(), 1u);
    const auto& deck = decks->values[0][0];
    EXPECT_EQ(deck.uuid, "deck-1");
    EXPECT_EQ(deck.cardCount, 1);
    EXPECT_EQ(deck.metadata.at("isbn"), kBookA);
    EXPECT_EQ(deck.cards.at(0).front.value(), "Atom");
    EXPECT_TRUE(deck.createdAt.isValid());

    auto all = record(flashcards->getDeckList({}));
    ASSERT_TRUE(waitForEnd(all));
    EXPECT_EQ(all->values.at(0).size(), 2u);

    auto assignments = record(h.session->currentUser()->getAssignmentService()->getAssignmentList());
    ASSERT_TRUE(waitForEnd(assignments));
    ASSERT_TRUE(assignments->completed);
    ASSERT_EQ(assignments->values.at(0).size(), 1u);
    const auto& a = assignments->values[0][0];
    // The assignment is tied to a book by this field, which holds the same identifier that the
    // library uses.
    EXPECT_EQ(a.qzid, kBookA);
    ASSERT_EQ(a.readings.size(), 1u);
    EXPECT_EQ(a.readings[0].completion, 20);
    EXPECT_EQ(a.readings[0].rangeKind, 1);
}

TEST_F(LibraryTest, ADownloadCutShortIsNotInstalledAndKeepsTheCopyBefore)
{
    ASSERT_TRUE(refresh());
    auto first = record(library->download(library->getBook(kBookA)));
    ASSERT_TRUE(waitForEnd(first));
    ASSERT_TRUE(first->completed) << first->errorCode();
    const QString copy = library->getBook(kBookA)->filePath();
    // The size of the complete copy serves twice: to cut the service's file in half and to show
    // afterwards that the copy on the device is still whole.
    const qint64 whole = QFileInfo(copy).size();

    struct Case {
        const char* name;
        bool refreshFirst; // the service declares the cut size too
    };
    // Two ways for a cut file to arrive. In the first the library still expects the whole size and
    // can see that bytes are missing. In the second the refresh has taken over the cut size, so
    // the lengths agree and the fault must be found in the file's content.
    for (const Case& c : { Case { "declared whole", false }, Case { "declared cut", true } }) {
        SCOPED_TRACE(c.name);
        QFile cloud(h.fixture.path("cloud/book-a.epub"));
        ASSERT_TRUE(cloud.resize(whole / 2));
        if (c.refreshFirst) {
            ASSERT_TRUE(refresh());
        }
        std::vector<QString> log;
        NotificationLog notifications(&log, { AssetWasInstalledNotification });
        auto cut = record(library->download(library->getBook(kBookA)));
        ASSERT_TRUE(waitForEnd(cut));
        EXPECT_FALSE(cut->completed);
        EXPECT_EQ(cut->errorCode(), ReactiveTessalyError::DownloadFailed);
        // No installation may be announced: a listener would otherwise open the book again
        // although its copy has not changed.
        EXPECT_TRUE(log.empty());
        // The copy on the device before is untouched; nothing half is left.
        EXPECT_EQ(QFileInfo(copy).size(), whole);
        EXPECT_FALSE(QFileInfo::exists(copy + ".part"));
        // Gives the service a file of the whole size again, so that the second round also begins
        // with a real cut.
        writeBytes(h.fixture.path("cloud/book-a.epub"), storedZipOfSize(whole, 'a'));
    }
}

TEST_F(LibraryTest, OfflineTheLibraryListsTheLastKnownBooks)
{
    ASSERT_TRUE(refresh());
    auto r = record(library->download(library->getBook(kBookA)));
    ASSERT_TRUE(waitForEnd(r));
    ASSERT_TRUE(r->completed) << r->errorCode();

    // The next start has no network.
    Reachability::shared().setOverride(Reachability::Connection::none);
    // The session is shut down and the test's pointer to its library dropped before the new start,
    // so what is listed afterwards comes from storage and not from objects left in memory.
    h.session->applicationShutdown();
    library.reset();
    h.start();
    ASSERT_TRUE(h.session->currentUser()->isSignedIn());
    library = h.session->currentUser()->getLibrary();
    ASSERT_TRUE(library);
    auto list = record(library->getList(nullptr, 0, 0));
    // Checked with no wait after the subscription: the stored books have to be there at once, as
    // no refresh can bring them.
    ASSERT_FALSE(list->values.empty());
    EXPECT_EQ(ids(list->values.back()), (QStringList { kBookA, kBookB }));
    EXPECT_TRUE(library->getBook(kBookA)->isOnDevice());
    EXPECT_EQ(library->getBook(kBookA)->getMetadata()->getTitle(), "Atoms");
    EXPECT_FALSE(library->getBook(kBookB)->isOnDevice());
    auto collections = record(library->collections());
    ASSERT_TRUE(waitForEnd(collections));
    ASSERT_EQ(collections->values.size(), 1u);
    // Categories have to be stored along with the books, or the shelves would be empty offline.
    EXPECT_FALSE(collections->values.front().empty());

    // The refresh fails offline and leaves the list as it was.
    auto offline = record(library->refresh());
    ASSERT_TRUE(waitForEnd(offline));
    EXPECT_EQ(offline->errorCode(), 1001);
    // The same stream is read again after the failure, so an empty list sent by the failed refresh
    // would show here.
    EXPECT_EQ(ids(list->values.back()), (QStringList { kBookA, kBookB }));
    auto download = record(library->download(library->getBook(kBookB)));
    ASSERT_TRUE(waitForEnd(download));
    EXPECT_EQ(download->errorCode(), 1002);
}

// A book in the cloud shows the service's cover; offline, at the next start,
// the same cover comes from the device.
TEST_F(LibraryTest, OfflineABookInTheCloudKeepsTheCoverItHad)
{
    epubgen::BookSpec spec = epubgen::sampleBook();
    // A plain cover in one known colour, written over the file of the book that is not downloaded.
    spec.cover = true;
    spec.coverColor = QColor(200, 40, 40);
    ASSERT_TRUE(epubgen::writeEpub(spec, h.fixture.path("cloud/book-b.epub")));
    ASSERT_TRUE(refresh());
    // Gives a null image both when nothing was emitted and when the value is a null pointer, so
    // the checks below cover the two cases at once.
    const auto coverOf = [&](const QString& id) {
        auto r = record(library->getBook(id)->loadCoverImage());
        EXPECT_TRUE(waitForEnd(r));
        return r->values.empty() || !r->values.back() ? QImage() : r->values.back()->image();
    };
    // This online request matters beyond its result: it is the moment at which the cover can be
    // kept on the device.
    const QImage online = coverOf(kBookB);
    ASSERT_FALSE(online.isNull());
    // Makes sure that no copy of the book is on the device, since the offline cover could
    // otherwise be read from the EPUB itself.
    ASSERT_FALSE(library->getBook(kBookB)->isOnDevice());

    Reachability::shared().setOverride(Reachability::Connection::none);
    h.session->applicationShutdown();
    library.reset();
    h.start();
    library = h.session->currentUser()->getLibrary();
    ASSERT_TRUE(library);
    auto list = record(library->getList(nullptr, 0, 0));
    ASSERT_FALSE(list->values.empty());
    const QImage offline = coverOf(kBookB);
    ASSERT_FALSE(offline.isNull()) << "no cover offline";
    EXPECT_EQ(offline.size(), online.size());
    // The middle pixel tells this cover from a blank or substitute picture of the same size.
    EXPECT_EQ(offline.pixelColor(offline.width() / 2, offline.height() / 2),
        online.pixelColor(online.width() / 2, online.height() / 2));
}

TEST_F(LibraryTest, ABooksKindIsTheServicesWhateverAskedFirst)
{
    QJsonObject catalogue = QJsonDocument::fromJson([&] {
        QFile f(h.fixture.path("books.json"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }())
                                .object();
    QJsonArray list = catalogue["books"].toArray();
    QJsonObject second = list[1].toObject();
    // The catalogue's file name is what makes this book a PDF. The name is changed before the
    // refresh, so the library learns of it together with the book.
    second["file"] = "book-b.pdf";
    list[1] = second;
    catalogue["books"] = list;
    writeJson(h.fixture.path("books.json"), catalogue);
    writeBytes(h.fixture.path("cloud/book-b.pdf"), "%PDF-1.4\n1 0 obj<<>>endobj\ntrailer<<>>\n%%EOF\n");
    ASSERT_TRUE(refresh());

    // Asked while the book is in the cloud (the info panel does), and after.
    auto book = library->getBook(kBookB);
    // Nothing of the book is on the device yet, so the answer has to come from the catalogue.
    EXPECT_TRUE(book->isPdf());
    EXPECT_FALSE(library->getBook(kBookA)->isPdf());
    auto r = record(library->download(book));
    ASSERT_TRUE(waitForEnd(r));
    ASSERT_TRUE(r->completed) << r->errorCode();
    EXPECT_TRUE(library->getBook(kBookB)->isOnDevice());
    EXPECT_TRUE(library->getBook(kBookB)->isPdf());
    // The object taken before the download must agree with the one looked up afterwards, so an
    // early question cannot fix a wrong kind.
    EXPECT_TRUE(book->isPdf());
}
