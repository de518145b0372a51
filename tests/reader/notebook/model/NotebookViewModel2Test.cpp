/*
 * Exercises NotebookViewModel2 over a book of three chapters: its filters, sorting, search, stored
 * options, recent searches and queued notes. A test usually seeds five highlights, builds a model
 * from the fixture's inputs, and drives it by setters or by observables bound to it. It then reads
 * the model's relays, with shape() reducing sections to titles paired with highlight ids. Calls on
 * the model show in the relays at once, while changes made through the store or a collection are
 * followed by settle() before they are read. Tables of cases share one model, so state carries
 * from row to row.
 */
#include "../NotebookFixture.h"

#include <gtest/gtest.h>

using notebooktest::NotebookFixture;
using notebooktest::shape;
using reader::NotebookSearchFilterEnum;
using reader::NotebookViewModel2;
using Shape = std::vector<std::pair<QString, std::vector<std::int32_t>>>;

namespace {

// Section titles in the expected shapes are compared as text, so these must equal the titles in
// the fixture book's contents.
const QString ch1 = QStringLiteral("Chapter 1: Grains of Sand");
const QString ch2 = QStringLiteral("Chapter 2: Drops of Water");
const QString ch3 = QStringLiteral("Chapter 3: Putting It Together");

// Seeding is left to each test, because some need an empty notebook. The ids stay 0 until
// seedBook() has run, so a test that names a highlight must call it first.
class Notebook : public ::testing::Test, public NotebookFixture {
protected:
    // Front matter, two in chapter 1 (one noted), one green with a note in
    // chapter 3 and a subscribed one with a note in chapter 2.
    void seedBook()
    {
        // The first argument places the highlight, with -1 for the front matter and 0 to 2 for the
        // chapters. The last one sets its age: 9, 7, 5, 3, 2 gives the recent activity order b,
        // green, front, shared, a.
        front = seed(-1, 2, QStringLiteral("Why this book"), {}, 0, 5);
        // The word searched for later stands here in the note, in capitals, and in green it stands
        // in the text. That lets the search test tell the two scopes apart and check that case is
        // ignored.
        a = seed(0, 1, QStringLiteral("Sand is"), QStringLiteral("Grain MEMBRANE"), 0, 2);
        b = seed(0, 30, QStringLiteral("Rocks wear down"), {}, 0, 9);
        // The highlighter index -1 makes this the one highlight that counts as somebody else's:
        // "others" lists it alone and "mine" drops it.
        shared = seed(1, 3, QStringLiteral("Water falls"), QStringLiteral("see class"), -1, 3);
        green = seed(2, 4, QStringLiteral("Membrane walls"), QStringLiteral("mud"), 1, 7);
    }
    std::int32_t front = 0, a = 0, b = 0, shared = 0, green = 0;
};

} // namespace

TEST_F(Notebook, NothingBeforeTheFirstCollectionThenChapterSections)
{
    // The highlights are in the store before the model exists, so the empty state checked below
    // comes from the withheld collection and not from an empty book.
    seedBook();
    // Collections arrive when the test says.
    rx::PublishSubject<KRHighlightCollection> collections;
    auto in = inputs();
    // Replaces the fixture's source with a subject that replays nothing, so the model stays in its
    // waiting state until onNext is called. The requested ranges are ignored.
    in.highlights = [&](const std::vector<KRBookTextRange>&) { return collections.asObservable(); };
    auto model = NotebookViewModel2::make(in);
    EXPECT_TRUE(model->waitingForInitialHighlightsToLoad());
    EXPECT_FALSE(model->highlightItem({ a }));
    EXPECT_TRUE(model->_filteredSectionedHighlights.value().empty());
    collections.onNext(highlights());
    EXPECT_FALSE(model->waitingForInitialHighlightsToLoad());
    ASSERT_TRUE(model->highlightItem({ a }));
    EXPECT_EQ(reader::collectionOf(*model->highlightItem({ a })).getSelectionText({ a }),
        QStringLiteral("Sand is"));
    // The front matter joins the first chapter.
    EXPECT_EQ(shape(model->_filteredSectionedHighlights.value()),
        (Shape { { ch1, { front, a, b } }, { ch2, { shared } }, { ch3, { green } } }));
    EXPECT_EQ(model->_flattenedFilteredHighlights.value().size(), 5u);
    // Notes are counted, not highlights: a, shared and green have one, front and b have none.
    EXPECT_EQ(model->numberOfNotes(), 3);
}

TEST_F(Notebook, SortOptionsAndListOptionsShapeTheSections)
{
    seedBook();
    auto model = makeModel();
    rx::PublishSubject<std::pair<int, int>> picks;
    model->bindFilterListSelection(picks.asObservable());
    struct Case {
        const char* what;
        std::pair<int, int> pick; // (item, section)
        Shape expected;
    };
    // Each pick changes one option and leaves the other two, so the order of rows matters. "notes"
    // still sorts by recent activity from the row before and yields one untitled section of green,
    // shared, a; "mine" then drops shared. "highlights without notes" is empty because "others" is
    // still chosen and shared has a note. The last rows before "both kinds" are invalid picks,
    // which must leave the previous result standing.
    for (const Case& test : {
             Case { "last to first", { 1, 2 },
                 { { ch3, { green } }, { ch2, { shared } }, { ch1, { b, a, front } } } },
             Case { "recent activity", { 2, 2 }, { { QString(), { b, green, front, shared, a } } } },
             Case { "notes", { 1, 1 }, { { QString(), { green, shared, a } } } },
             Case { "mine", { 1, 0 }, { { QString(), { green, a } } } },
             Case { "book order", { 0, 2 }, { { ch1, { a } }, { ch3, { green } } } },
             Case { "others", { 2, 0 }, { { ch2, { shared } } } },
             Case { "highlights without notes", { 2, 1 }, {} },
             Case { "all", { 0, 0 }, { { ch1, { front, b } } } },
             Case { "not a row", { -1, -1 }, { { ch1, { front, b } } } },
             Case { "another section", { 1, 5 }, { { ch1, { front, b } } } },
             Case { "both kinds", { 0, 1 },
                 { { ch1, { front, a, b } }, { ch2, { shared } }, { ch3, { green } } } },
         }) {
        picks.onNext(test.pick);
        EXPECT_EQ(shape(model->_filteredSectionedHighlights.value()), test.expected) << test.what;
    }
}

TEST_F(Notebook, OptionsAreStoredForTheWholeApplicationAndBadValuesReadAsTheFirst)
{
    auto first = makeModel();
    // This is the node the model keeps its options in, so the test can read what a pick wrote and
    // plant values of its own.
    const auto options = root->getOrCreateChild(NotebookViewModel2::storageEntityName);
    // Restoring writes nothing.
    EXPECT_FALSE(options->hasAttribute(NotebookViewModel2::sortByKey));
    rx::PublishSubject<std::pair<int, int>> picks;
    first->bindFilterListSelection(picks.asObservable());
    // The second number chooses the option: section 0 is the creator, 1 the kind and 2 the
    // sorting. The kind is not picked here and so reads 0 in the second model.
    picks.onNext({ 1, 0 });
    picks.onNext({ 2, 2 });
    EXPECT_EQ(options->getInt(NotebookViewModel2::createdByKey), 1);
    EXPECT_EQ(options->getInt(NotebookViewModel2::sortByKey), 2);
    auto second = makeModel();
    EXPECT_EQ(second->_createdBy.value(), 1);
    EXPECT_EQ(second->_sortBy.value(), 2);
    EXPECT_EQ(second->_collectionType.value(), 0);

    // A second binding ends the first.
    rx::PublishSubject<std::pair<int, int>> later;
    first->bindFilterListSelection(later.asObservable());
    // Sent through the replaced binding, this would set the creator to 0 if the old subscription
    // were still alive; the value has to stay 1.
    picks.onNext({ 0, 0 });
    EXPECT_EQ(first->_createdBy.value(), 1);
    later.onNext({ 0, 0 });
    EXPECT_EQ(first->_createdBy.value(), 0);

    // Valid choices are 0 to 2, so 3 is the first value past the end and -1 the last before the
    // start. setInt takes the value first and the key second.
    for (const std::int64_t stored : { 3, -1, 1000000 }) {
        options->setInt(stored, NotebookViewModel2::collectionTypeKey);
        options->setInt(stored, NotebookViewModel2::sortByKey);
        // Options are read when a model is made, so each stored value needs a new one.
        auto model = makeModel();
        EXPECT_EQ(model->_collectionType.value(), 0) << stored;
        EXPECT_EQ(model->_sortBy.value(), 0) << stored;
    }
}

TEST_F(Notebook, ChapterFiltersToggleOneOrAllAndKeepTheFrontMatterWithTheFirstChapter)
{
    seedBook();
    auto model = makeModel();
    ASSERT_TRUE(model->chapterFilters);
    // Three filters for three chapters: the front matter has none of its own and follows chapter
    // 1.
    ASSERT_EQ(model->chapterFilters->size(), 3u);
    const auto rows = model->_byChapterItems.value();
    // The first section holds the row for all chapters, the second one row per chapter in book
    // order.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].items[0].title, QStringLiteral("All Chapters"));
    ASSERT_EQ(rows[1].items.size(), 3u);
    EXPECT_EQ(rows[1].items[2].title, ch3);

    int emitted = 0;
    rx::DisposeBag bag;
    // Subscribing delivers the current filters at once; skip(1) drops that value so that only
    // changes are counted.
    bag.add(model->_tocFilters.asObservable().skip(1).subscribe([&](const auto&) { ++emitted; }));
    struct Case {
        const char* what;
        std::function<void()> act;
        Shape expected;
        bool allOn;
        int emissions;
    };
    // The rows build on each other: chapter 2 is still off when chapter 1 goes, which leaves only
    // green. Turning every chapter on changes three filters but must emit once, not three times.
    // Repeating a state or naming index 7 emits nothing.
    for (const Case& test : {
             Case { "chapter 2 off", [&] { model->setChapter(false, 1); },
                 { { ch1, { front, a, b } }, { ch3, { green } } }, false, 1 },
             Case { "again off: not emitted", [&] { model->setChapter(false, 1); },
                 { { ch1, { front, a, b } }, { ch3, { green } } }, false, 0 },
             Case { "outside the list", [&] { model->setChapter(false, 7); },
                 { { ch1, { front, a, b } }, { ch3, { green } } }, false, 0 },
             Case { "chapter 1 off", [&] { model->setChapter(false, 0); }, { { ch3, { green } } }, false, 1 },
             Case { "every chapter off", [&] { model->setAllChapters(false); }, {}, false, 1 },
             Case { "every chapter on", [&] { model->setAllChapters(true); },
                 { { ch1, { front, a, b } }, { ch2, { shared } }, { ch3, { green } } }, true, 1 },
         }) {
        emitted = 0;
        test.act();
        EXPECT_EQ(shape(model->_filteredSectionedHighlights.value()), test.expected) << test.what;
        EXPECT_EQ(model->_allChaptersOn.value(), test.allOn) << test.what;
        EXPECT_EQ(emitted, test.emissions) << test.what;
    }

    // Check boxes: their first value is their state and is not taken.
    rx::BehaviorSubject<bool> box(true);
    // Index 2 is chapter 3, so clearing the box takes green out of the sections.
    model->bindChapterFilter(box.asObservable(), 2);
    EXPECT_TRUE((*model->chapterFilters)[2]->value());
    box.onNext(false);
    EXPECT_FALSE((*model->chapterFilters)[2]->value());
    EXPECT_EQ(shape(model->_filteredSectionedHighlights.value()),
        (Shape { { ch1, { front, a, b } }, { ch2, { shared } } }));
    rx::BehaviorSubject<bool> all(false);
    model->bindAllChaptersFilter(all.asObservable());
    // Chapter 3 is still off from the box above, so this has to switch it back on for the flag to
    // become true.
    all.onNext(true);
    EXPECT_TRUE(model->_allChaptersOn.value());
}

TEST_F(Notebook, HighlighterFiltersSurviveListUpdatesAndNewHighlightersStartOn)
{
    seedBook();
    auto model = makeModel();
    ASSERT_TRUE(model->highlighterFilters);
    ASSERT_EQ(model->highlighterFilters->size(), 3u);
    EXPECT_EQ(model->_byHighlighterItems.value()[1].items[1].title, QStringLiteral("Green"));
    EXPECT_EQ(model->_byHighlighterItems.value()[1].items[1].color,
        QColor(store->highlighters()[1]->getHexColor()));

    // Index 1 is Green, which only the highlight green uses; shared stays visible.
    model->setHighlighter(false, 1);
    EXPECT_FALSE(model->_allHighlightersOn.value());
    EXPECT_EQ(shape(model->_filteredSectionedHighlights.value()),
        (Shape { { ch1, { front, a, b } }, { ch2, { shared } } }));

    // A new highlighter: the list comes again; Green stays off, the new one is on.
    ASSERT_TRUE(store->createHighlighter(QStringLiteral("Blue"), 2, false));
    // The enlarged list reaches the model only after the store's change has been delivered. The
    // new highlighter comes last, at index 3, so the existing filters keep their places.
    settle();
    ASSERT_EQ(model->highlighterFilters->size(), 4u);
    EXPECT_FALSE((*model->highlighterFilters)[1]->value());
    EXPECT_TRUE((*model->highlighterFilters)[3]->value());
    EXPECT_EQ(shape(model->_filteredSectionedHighlights.value()),
        (Shape { { ch1, { front, a, b } }, { ch2, { shared } } }));

    // With everything off, shared disappears as well, though switching off Green alone had left
    // it.
    model->setAllHighlighters(false);
    EXPECT_TRUE(model->_filteredSectionedHighlights.value().empty());
    model->setAllHighlighters(true);
    EXPECT_EQ(model->_flattenedFilteredHighlights.value().size(), 5u);
}

TEST_F(Notebook, SearchMatchesTextNotesOrBothIgnoringCase)
{
    seedBook();
    auto model = makeModel();
    struct Case {
        QString query;
        NotebookSearchFilterEnum scope;
        Shape expected;
    };
    // For "m", a matches by its note alone and green by both "Membrane walls" and "mud". An empty
    // query finds nothing instead of listing the whole notebook.
    for (const Case& test :
        {
            Case { QStringLiteral("membrane"), NotebookSearchFilterEnum::highlights, { { ch3, { green } } } },
            Case { QStringLiteral("membrane"), NotebookSearchFilterEnum::notes, { { ch1, { a } } } },
            Case { QStringLiteral("MEMBRANE"), NotebookSearchFilterEnum::both,
                { { ch1, { a } }, { ch3, { green } } } },
            // Text and note both match: listed once.
            Case {
                QStringLiteral("m"), NotebookSearchFilterEnum::both, { { ch1, { a } }, { ch3, { green } } } },
            Case { QStringLiteral("absent"), NotebookSearchFilterEnum::both, {} },
            Case { QString(), NotebookSearchFilterEnum::both, {} },
        }) {
        model->search(test.query, test.scope);
        // Even a search without results, or with an empty query, enters search mode.
        EXPECT_TRUE(model->inSearchMode);
        EXPECT_EQ(shape(model->_sectionedSearchResults.value()), test.expected) << test.query.toStdString();
    }
    // No results: no notes counted while searching.
    EXPECT_EQ(model->numberOfNotes(), 0);
    // Leaving search mode switches the count back to the filtered notebook, where a, shared and
    // green have notes.
    model->inSearchMode = false;
    EXPECT_EQ(model->numberOfNotes(), 3);

    // Filtered notebook: only what the filters let through.
    model->setChapter(false, 2);
    // Chapter 3 is now off, so green is no longer found and only a's note matches.
    model->search(QStringLiteral("membrane"), NotebookSearchFilterEnum::both);
    EXPECT_EQ(shape(model->_sectionedSearchResults.value()), (Shape { { ch1, { a } } }));
}

TEST_F(Notebook, SearchResultsFollowDeletedHighlightsAndChangedNotes)
{
    seedBook();
    auto model = makeModel();
    model->search(QStringLiteral("membrane"), NotebookSearchFilterEnum::both);
    ASSERT_EQ(model->_flattenedSearchResults.value().size(), 2u);
    // The search is not repeated: the results must update by themselves when the collection
    // changes.
    highlights().remove({ green });
    settle();
    EXPECT_EQ(shape(model->_sectionedSearchResults.value()), (Shape { { ch1, { a } } }));
    // The text of b does not contain the word, so it joins the results through its new note alone.
    highlights().setNoteText({ b }, QStringLiteral("a membrane too"));
    settle();
    EXPECT_EQ(shape(model->_sectionedSearchResults.value()), (Shape { { ch1, { a, b } } }));
    const auto found = model->_flattenedSearchResults.value();
    EXPECT_EQ(found[1].noteText(), QStringLiteral("a membrane too"));
    // Only notes among the results count, those of a and b. The whole notebook would give 3, since
    // shared has one too.
    EXPECT_EQ(model->numberOfNotes(), 2);
}

TEST_F(Notebook, RecentSearchesAreRecordedAndNarrowedByTheirBeginning)
{
    auto model = makeModel();
    rx::BehaviorRelay<std::optional<QString>> typed { std::nullopt };
    rx::BehaviorRelay<std::optional<QString>> committed { std::nullopt };
    model->bindSearch(typed.asObservable(), committed.asObservable());
    QStringList recent;
    QStringList filtered;
    rx::DisposeBag bag;
    bag.add(model->recentNotebookSearches().subscribe([&](const QStringList& list) { recent = list; }));
    bag.add(
        model->filteredRecentNotebookSearches().subscribe([&](const QStringList& list) { filtered = list; }));
    // Each committed query is recorded in front of the earlier ones, so the list reads in reverse
    // of this order.
    for (const char* query : { "membrane", "Mem cells", "the membrane", "mercury" })
        committed.accept(QString::fromUtf8(query));
    EXPECT_EQ(recent, (QStringList { "mercury", "the membrane", "Mem cells", "membrane" }));
    struct Case {
        const char* typed;
        QStringList expected;
    };
    // Unlike the search itself, narrowing respects case: "me" keeps "mercury" and "membrane" but
    // not "Mem cells". "the membrane" is left out because the match must be at the beginning.
    for (const Case& test : { Case { "me", { "mercury", "membrane" } }, Case { "Me", { "Mem cells" } },
             Case { "", { "mercury", "the membrane", "Mem cells", "membrane" } }, Case { "x", {} } }) {
        typed.accept(QString::fromUtf8(test.typed));
        EXPECT_EQ(filtered, test.expected) << test.typed;
    }
    // A later model of another book sees the same recent list.
    auto other = makeModel();
    QStringList otherRecent;
    bag.add(other->recentNotebookSearches().subscribe([&](const QStringList& list) { otherRecent = list; }));
    // Still the four committed queries: what was merely typed above has not been recorded.
    EXPECT_EQ(otherRecent.size(), 4);
}

TEST_F(Notebook, NotesWaitForTheirHighlightsEachHighlightItsOwn)
{
    auto model = makeModel();
    const auto first = *store->createHighlight(bookId, rangeAt(0, 1), QStringLiteral("one"));
    const auto second = *store->createHighlight(bookId, rangeAt(0, 20), QStringLiteral("two"));
    // Both notes are added before settle(), while the model has not yet received the new
    // highlights, so they queue up and the count is 2. Each must later land on the token it was
    // given.
    model->addNote(QStringLiteral("note one"), first);
    model->addNote(QStringLiteral("note two"), second);
    EXPECT_EQ(model->pendingNotes(), 2u);
    settle();
    settle();
    EXPECT_EQ(highlights().getNoteText(first), QStringLiteral("note one"));
    EXPECT_EQ(highlights().getNoteText(second), QStringLiteral("note two"));
    EXPECT_EQ(model->pendingNotes(), 0u);
    EXPECT_EQ(model->numberOfNotes(), 2);
}

TEST_F(Notebook, RangesLimitAFreshModelToAnAssignment)
{
    seedBook();
    auto model = makeModel();
    // Only chapter 2 is in range, which leaves shared as the single highlight.
    model->observeRanges({ contents.getRange(chapters[1]) });
    settle();
    EXPECT_EQ(shape(model->_filteredSectionedHighlights.value()), (Shape { { ch2, { shared } } }));
    // An empty list lifts the limit; it does not mean that nothing is in range, so all five come
    // back.
    model->observeRanges({});
    settle();
    EXPECT_EQ(model->_flattenedFilteredHighlights.value().size(), 5u);
}

TEST_F(Notebook, ABookWithoutContentsShowsNoSectionsWhateverTheOrder)
{
    seedBook();
    auto in = inputs();
    // The contents do arrive, but as an empty list, so the model is not merely waiting for them.
    in.tocItems = rx::just(reader::TableOfContentsItemList());
    auto model = NotebookViewModel2::make(in);
    settle();
    // Includes 2, recent activity, which otherwise gives one untitled section and might seem to
    // need no chapters.
    for (int sort : { 0, 1, 2 }) {
        model->_sortBy.accept(sort);
        EXPECT_TRUE(model->_filteredSectionedHighlights.value().empty()) << sort;
    }
}
