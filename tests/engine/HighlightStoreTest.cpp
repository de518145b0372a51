/*
 * Runs HighlightStore against a SQLite file on disk, with a test scheduler standing in for the
 * main clock. The fixture opens the database, creates the store for one user and seeds four
 * highlighters; the tests then edit through the store, through highlighter objects or through
 * collection snapshots. Writes are readable at once by asking the store again, but observers hear
 * of them only when the clock is advanced. Collections are frozen views whose setters write to the
 * store, so a test must fetch or receive a new collection to see the result.
 */
#include "engine/highlights/HighlightStore.h"
#include "engine/storage/KRAppDataStore.h"
#include "engine/storage/SqliteDatabase.h"
#include "rx/TestScheduler.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using engine::HighlightStore;

namespace {

// Names the database after the running test, so tests do not share a file. Call it only while a
// test runs, since current_test_info() is null outside one.
QString freshPath()
{
    const QString name = QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name());
    const QString path = QDir(testsupport::scratchDir()).filePath(QStringLiteral("hl-%1.sqlite").arg(name));
    // SQLite keeps its write-ahead log and shared memory beside the database; leaving them from an
    // earlier run could mix old state into the new file.
    for (const char* suffix : { "", "-wal", "-shm" })
        QFile::remove(path + QLatin1String(suffix));
    return path;
}

// Both ends lie in the same spine item, so these ranges never cross a chapter file.
KRBookTextRange range(int spine, int from, int to)
{
    return KRBookTextRange(KRBookLocation(spine, from), KRBookLocation(spine, to));
}

class HighlightStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clock goes in before the store is created, so that advanceBy() drives what the store
        // defers.
        platform::MainClock::install(&clock);
        path = freshPath();
        open();
    }
    void open()
    {
        app = KRAppDataStore::open(path);
        store = HighlightStore::create(app->database(), QStringLiteral("user-1"));
        // Names and colour numbers pair up by position: Green is second and gets colour 1, which
        // the reopen test relies on.
        store->ensureDefaultHighlighters({ QStringLiteral("Yellow"), QStringLiteral("Green"),
                                             QStringLiteral("Blue"), QStringLiteral("Pink") },
            { 0, 1, 2, 3 });
        // Runs the turn that seeding may have scheduled, so a test counts only the emissions of
        // its own writes.
        clock.advanceBy(1);
    }
    // Opens the same path without freshPath(), so the rows stay. The store is released before its
    // database is closed, and the seeding in open() runs again on a filled table.
    void reopen()
    {
        store.reset();
        app->close();
        app.reset();
        open();
    }

    rx::TestScheduler clock;
    QString path;
    std::shared_ptr<KRAppDataStore> app;
    std::shared_ptr<HighlightStore> store;
    const QString book = QStringLiteral("978-0-00-000001-1");
};

} // namespace

TEST_F(HighlightStoreTest, DefaultHighlightersFirstActiveOneObjectPerGuidAndCreatedOnce)
{
    const auto list = store->highlighters();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0]->getLabel(), QStringLiteral("Yellow"));
    EXPECT_TRUE(list[0]->isActive());
    EXPECT_FALSE(list[1]->isActive());
    EXPECT_FALSE(list[0]->isShared());
    // Compares pointers, not values: repeated lookups must give the same object, or a handle held
    // by a caller would miss later edits.
    EXPECT_EQ(store->highlighters()[2].get(), list[2].get());
    EXPECT_EQ(store->highlighter(list[3]->getGUID()).get(), list[3].get());

    // With highlighters already present the call adds nothing, even though the label and colour
    // are new.
    store->ensureDefaultHighlighters({ QStringLiteral("Again") }, { 5 });
    EXPECT_EQ(store->highlighters().size(), 4u);

    list[2]->makeActive();
    EXPECT_FALSE(list[0]->isActive());
    EXPECT_TRUE(list[2]->isActive());
    EXPECT_EQ(store->activeHighlighter().get(), list[2].get());
}

TEST_F(HighlightStoreTest, CreatedHighlightsUseTheActiveHighlighterAndSurviveAReopen)
{
    auto green = store->highlighters()[1];
    green->makeActive();
    const auto token = store->createHighlight(book, range(2, 10, 20), QStringLiteral("some words"));
    ASSERT_TRUE(token);
    // The note is set on a temporary collection yet reaches the database, because the setter
    // writes through to the store.
    store->highlights(book, {}).setNoteText(*token, QStringLiteral("a note"));

    reopen();
    const auto collection = store->highlights(book, {});
    ASSERT_EQ(collection.tokens().size(), 1u);
    EXPECT_EQ(collection.getSelectionText(*token), QStringLiteral("some words"));
    EXPECT_EQ(collection.getNoteText(*token), QStringLiteral("a note"));
    EXPECT_EQ(collection.getHighlighter(*token)->getLabel(), QStringLiteral("Green"));
    EXPECT_EQ(collection.getBookLocation(*token), KRBookLocation(2, 10));
    EXPECT_EQ(collection.getHexColor(*token), store->hexColor(1, false));
    EXPECT_TRUE(store->highlights(QStringLiteral("another book"), {}).tokens().empty());
}

TEST_F(HighlightStoreTest, EveryWriteReEmitsOnTheNextTurnWithTheNewSnapshot)
{
    std::vector<KRHighlightCollection> seen;
    auto sub = store->observeHighlights(book, {}).subscribe(
        [&](const KRHighlightCollection& c) { seen.push_back(c); });
    // Subscribing delivers the current state at once, so the counts below start at one rather than
    // zero.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].tokens().empty());

    const auto token = store->createHighlight(book, range(0, 0, 5), QStringLiteral("Hello"));
    ASSERT_TRUE(token);
    EXPECT_EQ(seen.size(), 1u) << "the snapshot comes on the next turn, after highlightCreated";
    clock.advanceBy(1);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[1].contains(*token));
    EXPECT_FALSE(seen[0].contains(*token)) << "snapshots are immutable";

    seen[1].setNoteText(*token, QStringLiteral("n"));
    clock.advanceBy(1);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2].getNoteText(*token), QStringLiteral("n"));

    seen[2].setHighlighter(*token, store->highlighters()[3]);
    clock.advanceBy(1);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[3].getHighlighter(*token)->getLabel(), QStringLiteral("Pink"));

    seen[3].remove(*token);
    clock.advanceBy(1);
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_TRUE(seen[4].tokens().empty());
    sub.dispose();
}

TEST_F(HighlightStoreTest, FilterSortAndKindsPartitionTheHighlights)
{
    const auto a = *store->createHighlight(book, range(3, 0, 5), QStringLiteral("a"));
    const auto b = *store->createHighlight(book, range(1, 0, 5), QStringLiteral("b"));
    const auto c = *store->createHighlight(book, range(1, 10, 15), QStringLiteral("c"));
    store->highlights(book, {}).setNoteText(c, QStringLiteral("note"));
    const auto all = store->highlights(book, {});
    // Tokens come in book order, not creation order: b at (1, 0), c at (1, 10), a at (3, 0). Sort
    // 1 is the exact reverse.
    EXPECT_EQ(all.tokens(), (std::vector<KRHighlightToken> { b, c, a }));
    EXPECT_EQ(all.sort(1, all.tokens()), (std::vector<KRHighlightToken> { a, c, b }));
    const auto recent = all.sort(2, all.tokens());
    ASSERT_EQ(recent.size(), 3u);
    // Sort 2 puts the latest change first. Equal dates are allowed, since quick writes can share a
    // timestamp.
    for (std::size_t i = 1; i < recent.size(); ++i)
        EXPECT_GE(all.getModifiedDate(recent[i - 1]), all.getModifiedDate(recent[i]));
    // Kind 1 keeps highlights with a note and kind 2 those without; an unknown kind such as 99
    // filters nothing out.
    EXPECT_EQ(all.filterByKind(1, all.tokens()), (std::vector<KRHighlightToken> { c }));
    EXPECT_EQ(all.filterByKind(2, all.tokens()), (std::vector<KRHighlightToken> { b, a }));
    EXPECT_EQ(all.filterByKind(99, all.tokens()).size(), 3u);
    // An empty range set matches nothing here, whereas an empty list passed to highlights() means
    // the whole book.
    EXPECT_TRUE(all.filterByRangeSet({}, all.tokens()).empty());
    // Partial overlap is enough: 3 to 12 covers the end of b (0 to 5) and the start of c (10 to
    // 15).
    EXPECT_EQ(
        all.filterByRangeSet({ range(1, 3, 12) }, all.tokens()), (std::vector<KRHighlightToken> { b, c }));
    EXPECT_TRUE(all.filterByHighlighterSet({}, all.tokens()).empty());
    EXPECT_EQ(store->highlights(book, { range(3, 0, 100) }).tokens(), (std::vector<KRHighlightToken> { a }));
}

TEST_F(HighlightStoreTest, DeletingAHighlighterRemovesItsHighlightsMergeMovesThem)
{
    const auto list = store->highlighters();
    const auto token = *store->createHighlight(book, range(0, 0, 3), QStringLiteral("abc"));
    const auto snapshot = store->highlights(book, {});
    list[0]->mergeInto(list[1]);
    EXPECT_FALSE(list[0]->exists());
    EXPECT_EQ(store->highlights(book, {}).getHighlighter(token).get(), list[1].get());
    // The snapshot was taken before the merge and still refers to list[0], so callers must expect
    // null from getHighlighter().
    EXPECT_EQ(snapshot.getHighlighter(token), nullptr) << "a gone highlighter reads as none, no crash";
    list[1]->remove();
    EXPECT_TRUE(store->highlights(book, {}).tokens().empty());
    ASSERT_FALSE(store->highlighters().empty());
    EXPECT_EQ(store->activeHighlighter(), store->highlighters().front())
        << "when the active one goes, the first own one becomes active";
}

TEST_F(HighlightStoreTest, BookmarksOncePerLocationInBookOrderAndReEmitted)
{
    std::vector<KRBookmarkCollection> seen;
    auto sub = store->observeBookmarks(book, {}).subscribe(
        [&](const KRBookmarkCollection& c) { seen.push_back(c); });
    EXPECT_TRUE(store->addBookmark(book, KRBookLocation(4, 100)));
    // A second bookmark at the same location is refused with false instead of being stored twice.
    EXPECT_FALSE(store->addBookmark(book, KRBookLocation(4, 100)));
    EXPECT_TRUE(store->addBookmark(book, KRBookLocation(1, 7)));
    clock.advanceBy(1);
    // One snapshot comes from subscribing and one covers both successful adds.
    ASSERT_EQ(seen.size(), 2u) << "writes in one turn give one snapshot";
    const auto tokens = seen[1].sort(0, seen[1].tokens());
    ASSERT_EQ(tokens.size(), 2u);
    // Sort 0 is book order, so (1, 7) leads although it was added after (4, 100).
    EXPECT_EQ(seen[1].getBookLocation(tokens[0]), KRBookLocation(1, 7));
    seen[1].remove(tokens[0]);
    clock.advanceBy(1);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2].tokens().size(), 1u);
    sub.dispose();
}
