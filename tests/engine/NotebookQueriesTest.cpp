/*
 * Runs the notebook's queries (sort, filter, group by chapter, edit, seed from a catalogue)
 * against a real SQLite store and a generated sample book. The fixture opens a new database for
 * each test, and the tests write highlight rows straight into it, past the store. They then ask
 * the store for a collection and compare the ids in its answer with the ids the seeding returned.
 * Tokens carry those ids from one query to the next, so a test can sort first and then filter or
 * group the result.
 */
#include "EpubGenerator.h"
#include "engine/books/KRBook.h"
#include "engine/highlights/CatalogueHighlightSeeds.h"
#include "engine/highlights/HighlightSeeds.h"
#include "engine/highlights/HighlightStore.h"
#include "engine/highlights/KRCollectionUtil.h"
#include "engine/storage/KRAppDataStore.h"
#include "engine/storage/SqliteDatabase.h"
#include "rx/TestScheduler.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <gtest/gtest.h>

using engine::HighlightStore;

namespace {

// The sample book (preface, a part with chapters 1 and 2, chapter 3) and a
// real highlight store with own and subscribed highlights in it.
class NotebookQueries : public ::testing::Test {
protected:
    // A failed ASSERT here makes googletest skip the test body but still run TearDown, so the
    // tests can use the book, the chapters and the store without checking them again.
    void SetUp() override
    {
        platform::MainClock::install(&clock);
        const QString folder = testsupport::scratchDir();
        const QString bookPath = QDir(folder).filePath(QStringLiteral("notebook-sample.epub"));
        ASSERT_TRUE(epubgen::writeEpub(epubgen::sampleBook(epubgen::EpubVersion::Epub3), bookPath));
        kbook = KRBook::fromFile(bookPath, QString(), true);
        ASSERT_TRUE(kbook);
        ASSERT_TRUE(kbook->index().get());
        toc = kbook->tableOfContents();
        chapters = toc.tokensForLevel(3);
        ASSERT_EQ(chapters.size(), 3u);

        // The random file name gives each test an empty database even in a shared scratch folder;
        // rows left by another test would upset the exact id lists and counts.
        app = KRAppDataStore::open(QDir(folder).filePath(
            QStringLiteral("queries-%1.sqlite").arg(QUuid::createUuid().toString(QUuid::Id128))));
        store = HighlightStore::create(app->database(), user);
        // The tests rely on this order: highlighters()[0] is Yellow, the default in add(), and
        // highlighters()[1] is Green.
        store->ensureDefaultHighlighters({ QStringLiteral("Yellow"), QStringLiteral("Green") }, { 0, 1 });
        ASSERT_TRUE(engine::seedSubscribedHighlighter(*app->database(), user, QStringLiteral("shared-1"),
            QStringLiteral("Class notes"), 4, QStringLiteral("Prof. Lee")));
        clock.advanceBy(1);
    }
    void TearDown() override
    {
        // The store goes before the data store whose database it was created on. The clock is
        // uninstalled because it is a member of the fixture, and the installed pointer would
        // dangle after the test.
        store.reset();
        app.reset();
        platform::MainClock::install(nullptr);
    }

    KRBookLocation chapterStart(int chapter) const { return *toc.getBookLocation(chapters[chapter]); }
    // A highlight of five characters at an offset from a chapter's start
    // (chapter -1: the preface, before every chapter).
    std::int32_t add(int chapter, int offset, const QString& note = {}, const QString& highlighter = {},
        const QString& publishedBy = {}, QDateTime modified = {})
    {
        const KRBookLocation base = chapter < 0 ? KRBookLocation(prefaceSpine(), 0) : chapterStart(chapter);
        engine::SeededHighlight h;
        h.bookId = bookId;
        // The end is exclusive: add(1, 3) covers offsets 3 to 7 past the start of that chapter and
        // ends at 8.
        h.range = KRBookTextRange(KRBookLocation(base.spineIndex(), base.offset() + offset),
            KRBookLocation(base.spineIndex(), base.offset() + offset + 5));
        h.selectionText = QStringLiteral("text %1/%2").arg(chapter).arg(offset);
        h.note = note;
        h.highlighterGuid = highlighter.isEmpty() ? store->highlighters()[0]->getGUID() : highlighter;
        h.publishedBy = publishedBy;
        h.modified = modified.isValid() ? modified : QDateTime(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC);
        return *engine::seedHighlight(*app->database(), user, h);
    }
    // Holds because the sample book's preface is the spine item right before the one where chapter
    // 1 starts.
    int prefaceSpine() const { return chapterStart(0).spineIndex() - 1; }
    KRHighlightCollection all() const { return store->highlights(bookId, {}); }
    static std::vector<std::int32_t> ids(const std::vector<KRHighlightToken>& tokens)
    {
        std::vector<std::int32_t> out;
        for (const auto& t : tokens)
            out.push_back(t.id);
        return out;
    }

    rx::TestScheduler clock;
    std::shared_ptr<KRBook> kbook;
    KRTableOfContentsCollection toc;
    std::vector<KRTableOfContentsToken> chapters;
    std::shared_ptr<KRAppDataStore> app;
    std::shared_ptr<HighlightStore> store;
    const QString user = QStringLiteral("user-1");
    const QString bookId = QStringLiteral("9780000000017");
};

} // namespace

// Inserted as b, a, c, with dates that follow neither the places nor the insertion. Each of the
// three sorts thus has an answer of its own, and neither the insertion order nor the given order
// matches any of them.
TEST_F(NotebookQueries, SortsByBookOrderBothWaysAndByLastChange)
{
    const auto day = [](int d) { return QDateTime(QDate(2026, 1, d), QTime(8, 0), Qt::UTC); };
    const auto b = add(1, 10, {}, {}, {}, day(3));
    const auto a = add(0, 10, {}, {}, {}, day(1));
    const auto c = add(2, 4, {}, {}, {}, day(2));
    const auto col = all();
    const std::vector<KRHighlightToken> given { { c }, { a }, { b } };
    struct Case {
        int sort;
        std::vector<std::int32_t> expected;
    };
    // Sort 0 is book order, 1 its reverse and 2 the last change with the newest first: b is of 3
    // January, c of the 2nd and a of the 1st, hence b, c, a.
    for (const Case& test : { Case { 0, { a, b, c } }, Case { 1, { c, b, a } }, Case { 2, { b, c, a } },
             // Values outside the three orders sort as book order.
             Case { 7, { a, b, c } }, Case { -1, { a, b, c } } })
        EXPECT_EQ(ids(col.sort(test.sort, given)), test.expected) << "sort " << test.sort;
    EXPECT_TRUE(col.sort(2, {}).empty());
}

// The list is handed over in reverse book order, so a filter that returned its matches in book or
// insertion order would fail in the cases with more than one hit.
TEST_F(NotebookQueries, KindOwnerAndHighlighterFiltersKeepTheGivenOrder)
{
    const QString green = store->highlighters()[1]->getGUID();
    const auto plain = add(0, 1);
    const auto noted = add(0, 20, QStringLiteral("a note"));
    const auto blank = add(1, 1, QStringLiteral("  \t "));
    const auto greenNoted = add(1, 20, QStringLiteral("green note"), green);
    // Has both marks of a foreign highlight, a subscribed highlighter and a publisher, so the
    // owner cases do not tell which of the two decides.
    const auto shared
        = add(2, 1, QStringLiteral("from class"), QStringLiteral("shared-1"), QStringLiteral("Prof. Lee"));
    const auto col = all();
    const std::vector<KRHighlightToken> list { { shared }, { greenNoted }, { blank }, { noted }, { plain } };

    struct Case {
        const char* what;
        std::vector<std::int32_t> got;
        std::vector<std::int32_t> expected;
    };
    const auto hl = [&](std::vector<int> which) {
        std::vector<std::shared_ptr<KRHighlighter>> set;
        for (int i : which)
            set.push_back(i < 0 ? store->highlighter(QStringLiteral("shared-1")) : store->highlighters()[i]);
        return set;
    };
    // For kind and owner, 0 lets everything through while 1 and 2 split the list without overlap;
    // kind 9 acts like 0. The highlighter set differs: an empty one matches nothing instead of
    // meaning no filter.
    for (const Case& test : {
             Case { "kind all", ids(col.filterByKind(0, list)), { shared, greenNoted, blank, noted, plain } },
             Case { "kind notes", ids(col.filterByKind(1, list)), { shared, greenNoted, noted } },
             // A blank note is no note.
             Case { "kind highlights", ids(col.filterByKind(2, list)), { blank, plain } },
             Case { "kind out of range", ids(col.filterByKind(9, list)),
                 { shared, greenNoted, blank, noted, plain } },
             Case {
                 "owner all", ids(col.filterByOwner(0, list)), { shared, greenNoted, blank, noted, plain } },
             Case { "owner me", ids(col.filterByOwner(1, list)), { greenNoted, blank, noted, plain } },
             Case { "owner others", ids(col.filterByOwner(2, list)), { shared } },
             Case { "highlighters none", ids(col.filterByHighlighterSet({}, list)), {} },
             Case { "highlighter green", ids(col.filterByHighlighterSet(hl({ 1 }), list)), { greenNoted } },
             Case { "highlighters yellow, shared", ids(col.filterByHighlighterSet(hl({ 0, -1 }), list)),
                 { shared, blank, noted, plain } },
         })
        EXPECT_EQ(test.got, test.expected) << test.what;
    EXPECT_TRUE(col.isSubscribed({ shared }));
    EXPECT_FALSE(col.isSubscribed({ noted }));
    EXPECT_EQ(col.publishedBy({ shared }), QStringLiteral("Prof. Lee"));
    EXPECT_TRUE(col.getNoteText({ blank }).isEmpty());
}

TEST_F(NotebookQueries, RangeSetKeepsHighlightsThatOverlapAnyRange)
{
    const auto front = add(-1, 2);
    const auto first = add(0, 3);
    const auto second = add(1, 3);
    const auto third = add(2, 3);
    const auto col = all();
    // Sorted first because the filter keeps the order it is given: the two chapters case names
    // chapter 3's range before chapter 1's and still expects first, third.
    const auto list = col.sort(0, col.tokens());
    const auto r = [&](int chapter) { return toc.getRange(chapters[chapter]); };
    const KRBookLocation s = chapterStart(1);
    struct Case {
        const char* what;
        std::vector<KRBookTextRange> set;
        std::vector<std::int32_t> expected;
    };
    // In chapter 2 the highlight runs from s+3 up to s+8. A range ending at s+3 shares no
    // character with it, while one from s+7 to s+9 shares the character at s+7, and that is
    // enough. Token 0 stands for the whole book, so its range takes in the preface too.
    for (const Case& test : {
             Case { "no range", {}, {} },
             Case { "one chapter", { r(1) }, { second } },
             Case { "two chapters", { r(2), r(0) }, { first, third } },
             // A range that ends where a highlight starts does not hold it;
             // one that starts inside it does.
             Case { "ends at its start",
                 { KRBookTextRange(
                     KRBookLocation(s.spineIndex(), 0), KRBookLocation(s.spineIndex(), s.offset() + 3)) },
                 {} },
             Case { "starts inside it",
                 { KRBookTextRange(KRBookLocation(s.spineIndex(), s.offset() + 7),
                     KRBookLocation(s.spineIndex(), s.offset() + 9)) },
                 { second } },
             Case { "the whole book", { toc.getRange(KRTableOfContentsToken(0)) },
                 { front, first, second, third } },
         })
        EXPECT_EQ(ids(col.filterByRangeSet(test.set, list)), test.expected) << test.what;
}

// One group comes back per chapter token, and a chapter without highlights keeps an empty one, so
// groups[i] can be read beside chapters[i]. The preface's highlight lies before the first
// chapter's start and would otherwise have no group.
TEST_F(NotebookQueries, GroupingPutsEachHighlightIntoOneChapterAndFrontMatterIntoTheFirst)
{
    const auto front = add(-1, 2);
    const auto first = add(0, 3);
    const auto firstLater = add(0, 30);
    // Offset 0 puts it exactly on the start of chapter 3; a strict comparison with that start
    // would place it in groups[1].
    const auto third = add(2, 0);
    const auto col = all();
    const auto groups = KRCollectionUtil::groupHighlightsByTOC(toc, chapters, col, col.sort(0, col.tokens()));
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].tocToken, chapters[0]);
    EXPECT_EQ(ids(groups[0].highlightTokens), (std::vector<std::int32_t> { front, first, firstLater }));
    EXPECT_TRUE(groups[1].highlightTokens.empty());
    // A highlight at the very start of a chapter belongs to it.
    EXPECT_EQ(ids(groups[2].highlightTokens), (std::vector<std::int32_t> { third }));

    // Without chapters there are no groups at all; without highlights there are still three.
    EXPECT_TRUE(KRCollectionUtil::groupHighlightsByTOC(toc, {}, col, col.tokens()).empty());
    const auto none = KRCollectionUtil::groupHighlightsByTOC(toc, chapters, col, {});
    ASSERT_EQ(none.size(), 3u);
    EXPECT_TRUE(none[0].highlightTokens.empty());
    // Tokens the collection does not hold are left out.
    const auto stray = KRCollectionUtil::groupHighlightsByTOC(toc, chapters, col, { { 987654 } });
    EXPECT_TRUE(stray[0].highlightTokens.empty());
}

TEST_F(NotebookQueries, ANoteAndARecolourMoveTheModifiedDate)
{
    const QDateTime old(QDate(2020, 5, 5), QTime(10, 0), Qt::UTC);
    const auto id = add(0, 3, {}, {}, {}, old);
    const auto other = add(1, 3, {}, {}, {}, old);
    ASSERT_EQ(all().getModifiedDate({ id }), old);
    all().setNoteText({ id }, QStringLiteral("later"));
    const QDateTime noted = all().getModifiedDate({ id });
    EXPECT_GT(noted, old);
    all().setHighlighter({ other }, store->highlighters()[1]);
    EXPECT_GT(all().getModifiedDate({ other }), old);
    EXPECT_EQ(all().getNoteText({ id }), QStringLiteral("later"));
    // Both changed highlights now come before an untouched one.
    const auto untouched = add(2, 3, {}, {}, {}, old.addDays(1));
    // Sort 2 puts the newest first, so back() is the oldest. The untouched highlight is of 6 May
    // 2020, a day after the seeded date of the others: had either edit left its date alone, that
    // one would be last instead.
    EXPECT_EQ(all().sort(2, all().tokens()).back().id, untouched);
}

TEST_F(NotebookQueries, TenThousandHighlightsAreFilteredInOnePass)
{
    const QString green = store->highlighters()[1]->getGUID();
    // One transaction around the inserts spares SQLite a commit for each of the 10,000 rows.
    app->database()->transaction([&] {
        for (int i = 0; i < 10000; ++i)
            add(i % 3, i, i % 3 == 0 ? QStringLiteral("n") : QString(), i % 2 ? green : QString());
        return true;
    });
    const auto col = all();
    ASSERT_EQ(col.tokens().size(), 10000u);
    const auto sorted = col.sort(0, col.tokens());
    const auto notes = col.filterByKind(1, sorted);
    // Notes went to the multiples of 3 from 0 to 9999, which makes 9999 / 3 + 1 = 3334; Green went
    // to the 5000 odd numbers.
    EXPECT_EQ(notes.size(), 3334u);
    EXPECT_EQ(col.filterByHighlighterSet({ store->highlighters()[1] }, sorted).size(), 5000u);
    const auto groups = KRCollectionUtil::groupHighlightsByTOC(toc, chapters, col, sorted);
    // Offsets reach 9999 past a chapter's start, so the test does not ask which group a highlight
    // lands in. The sum would fall short if one were left out and run over if one were put into
    // two groups.
    std::size_t total = 0;
    for (const auto& g : groups)
        total += g.highlightTokens.size();
    EXPECT_EQ(total, 10000u);
}

// Builds a catalogue folder with highlights.json and a copy of the book under cloud, then seeds
// from it. Of the five entries two are stored. The other three are skipped, each for its own
// reason: the text does not occur in the book, the book id is a path leading out of the cloud
// folder, or highlighter 7 does not exist. An entry names its highlighter by index or by the GUID
// of one the account lists.
TEST_F(NotebookQueries, TheCatalogueGivesItsHighlightsOnceFoundInItsCopyOfTheBook)
{
    const QString folder = QDir(testsupport::scratchDir()).filePath(QStringLiteral("seed-catalogue"));
    QDir(folder).removeRecursively();
    QDir().mkpath(folder + QStringLiteral("/cloud"));
    ASSERT_TRUE(epubgen::writeEpub(epubgen::sampleBook(epubgen::EpubVersion::Epub3),
        folder + QStringLiteral("/cloud/") + bookId + ".epub"));
    QFile json(folder + QStringLiteral("/highlights.json"));
    ASSERT_TRUE(json.open(QIODevice::WriteOnly));
    json.write(R"({ "accounts": { "demo": {
        "highlighters": [ { "guid": "class-1", "label": "Class", "color": 3, "owner": "Dr. Ross" } ],
        "highlights": [
          { "book": "9780000000017", "text": "Mud makes bricks.", "highlighter": 1, "note": "<b>why</b>" },
          { "book": "9780000000017", "text": "Whom to thank.", "highlighter": "class-1", "publishedBy": "Dr. Ross" },
          { "book": "9780000000017", "text": "not in the book", "highlighter": 0 },
          { "book": "../escape", "text": "Mud", "highlighter": 0 },
          { "book": "9780000000017", "text": "Sand is everywhere.", "highlighter": 7 }
        ] } } })");
    // QFile buffers its writes; closing puts the whole JSON on disk before the seeding reads it.
    json.close();

    // A highlight the service shares in the book is there before the seeds:
    // it does not stop them.
    ASSERT_TRUE(engine::seedSubscribedHighlighter(*app->database(), user, QStringLiteral("service-1"),
        QStringLiteral("Lectures"), 5, QStringLiteral("Prof. Lee")));
    engine::SeededHighlight shared;
    shared.bookId = bookId;
    shared.range = KRBookTextRange(KRBookLocation(2, 0), KRBookLocation(2, 4));
    shared.selectionText = QStringLiteral("Mud ");
    shared.highlighterGuid = QStringLiteral("service-1");
    shared.publishedBy = QStringLiteral("Prof. Lee");
    shared.modified = QDateTime(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC);
    ASSERT_TRUE(engine::seedHighlight(*app->database(), user, shared));
    const auto before = all().tokens().size();

    EXPECT_EQ(engine::seedCatalogueHighlights(*store, *app->database(), folder, QStringLiteral("nobody")), 0);
    EXPECT_EQ(engine::seedCatalogueHighlights(*store, *app->database(), folder, QStringLiteral("demo")), 2);
    const auto col = all();
    ASSERT_EQ(col.tokens().size(), before + 2);
    std::vector<KRHighlightToken> seeded;
    for (const auto& token : col.tokens())
        if (col.publishedBy(token) != QStringLiteral("Prof. Lee"))
            seeded.push_back(token);
    ASSERT_EQ(seeded.size(), 2u);
    const auto sorted = col.sort(0, seeded);
    // Book order: the preface's passage first; it is the shared highlighter's.
    EXPECT_TRUE(col.isSubscribed(sorted[0]));
    EXPECT_EQ(col.publishedBy(sorted[0]), QStringLiteral("Dr. Ross"));
    // Listed first in the JSON yet second here, because the position comes from finding the text
    // in the book.
    EXPECT_EQ(col.getSelectionText(sorted[1]), QStringLiteral("Mud makes bricks."));
    EXPECT_EQ(col.getNoteText(sorted[1]), QStringLiteral("<b>why</b>"));
    EXPECT_EQ(kbook->getChapterTitleForLocation(col.getBookLocation(sorted[1])),
        QStringLiteral("Chapter 3: Putting It Together"));
    // The passage has 17 characters, so with an exclusive end the range covers exactly that text.
    EXPECT_EQ(col.getRange(sorted[1]).end().offset() - col.getRange(sorted[1]).start().offset(), 17);
    // Given once.
    EXPECT_EQ(engine::seedCatalogueHighlights(*store, *app->database(), folder, QStringLiteral("demo")), 0);
    EXPECT_EQ(all().tokens().size(), before + 2);
    // A sign-in that refreshes the shared highlighters drops the catalogue's
    // shared one with its highlight: it is given again, the own one is not.
    store->setSubscribedHighlighters({});
    // Three become one: the service's highlight and the catalogue's shared one go with their
    // highlighters, and the own one stays.
    ASSERT_EQ(all().tokens().size(), 1u);
    EXPECT_EQ(engine::seedCatalogueHighlights(*store, *app->database(), folder, QStringLiteral("demo")), 1);
    const auto again = all();
    ASSERT_EQ(again.tokens().size(), 2u);
    EXPECT_EQ(again.getNoteText(again.sort(0, again.tokens())[1]), QStringLiteral("<b>why</b>"));
}
