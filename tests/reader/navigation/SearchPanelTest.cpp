/*
 * Types terms into the search panel and checks the state, rows and hits it shows as answers
 * arrive. The first fixture replaces the book's search with one subject per term, so a test
 * decides when, in what order and in how many parts the answers come; the panel's state is then
 * read through showing(), hits() and shownRows(). The second fixture swaps in the engine's
 * stepwise search over a real text index, with a gate that holds the worker until the test opens
 * it. The book has to be open before a term is entered, because the panel and the chapter
 * locations come from it.
 */
#include "reader/navigation/NavigationTestSupport.h"

#include "engine/books/EpubBook.h"
#include "engine/library/BookTextIndex.h"
#include "engine/storage/KRUserDataStore.h"
#include "reader/navigation/BookSearchCoordinator.h"
#include "reader/navigation/model/TableOfContentsViewModel.h"
#include "reader/panels/ChapterHeaderCellView.h"
#include "reader/panels/NullScreenCellView.h"
#include "reader/panels/PanelTableView.h"
#include "reader/panels/PanelViewController.h"
#include "support/TestEnvironment.h"
#include "toolkit/tables/TableCells.h"
#include "toolkit/text/SearchFields.h"

#include <QLabel>
#include <QTemporaryDir>

#include <future>
#include <mutex>

using namespace navtest;
using navigation::BookSearchCoordinator;
using Showing = BookSearchCoordinator::Showing;

namespace {

using Answer = ScriptedBook::SearchAnswer;

// Searches started by the panel are parked here and stay unanswered until the test feeds them,
// which makes the states in between observable.
class SearchPanelTest : public ReaderTabFixture {
protected:
    void SetUp() override
    {
        ReaderTabFixture::SetUp();
        // A fresh in-memory store for each test, so the recent searches begin empty and can be
        // compared as whole lists.
        userDataStore = std::make_shared<MemoryDataStore>();
        book = std::make_shared<ScriptedBook>(readertest::openBook(true, "9780000003001"));
        // Runs once for each search the panel starts. It is set before the book is opened, and a
        // derived fixture may replace it in its own SetUp. A second search for the same term puts
        // a new subject in the place of the old one.
        book->searchAnswer = [this](const QString& terms, const std::vector<KRBookTextRange>& filter) {
            filters.push_back(filter);
            auto subject = rx::PublishSubject<Answer>();
            pending[terms] = subject;
            return subject.asObservable();
        };
    }

    BookSearchCoordinator& search() { return panels().search(); }
    panels::PanelViewController* panel() { return search().panelViewController(); }

    // Hits in the given chapters (by title), at the start of each chapter
    // plus the offsets, with a passage that holds the word.
    Answer hitsIn(const QString& word, const std::vector<std::pair<QString, int>>& places)
    {
        std::vector<KRBookTextToken> tokens;
        int id = 0;
        for (const auto& [title, offset] : places) {
            // Chapter starts come from the table of contents, so hitsIn works only once the book
            // is open. If two items had the same title, the later one would win.
            std::optional<KRBookLocation> start;
            for (const auto& item : panels().contentsModel()->_flattenedItems.value())
                if (item->title() == title)
                    start = item->location();
            // EXPECT and not ASSERT, because this method returns a value and ASSERT needs a void
            // function. An unknown title fails the test and its hit is left out.
            EXPECT_TRUE(start) << title.toStdString();
            if (!start)
                continue;
            // For "water" with offset 3 in a chapter that starts at offset 100, the token lies at
            // 103 with length 5, and its passage reads "The water falls and the water gathers.",
            // as arg() fills both markers.
            tokens.emplace_back(id++, KRBookLocation(start->spineIndex(), start->offset() + offset),
                int(word.size()), QStringLiteral("The %1 falls and the %1 gathers.").arg(word));
        }
        // With no places the collection is empty, which is how a test scripts a search that finds
        // nothing. A test that wants a partial answer marks the result incomplete itself.
        return std::make_shared<KRBookSearchResults>(book->identifier(), word, false, false,
            std::make_shared<KRBookTextCollection>(std::move(tokens), QStringList { word }));
    }
    void answer(const QString& terms, const Answer& result)
    {
        // Without this check the lookup below would insert a new subject for a term nobody
        // searched, and the answer would go nowhere without a failure.
        ASSERT_TRUE(pending.contains(terms)) << terms.toStdString();
        pending[terms].onNext(result);
        // Completion ends this subject, so a test that wants to send a partial list first calls
        // onNext on it directly.
        pending[terms].onCompleted();
        pump();
    }
    void typeSearch(const QString& text)
    {
        auto* field = panel()->searchField.data();
        QTest::mouseClick(field, Qt::LeftButton);
        // Selecting and deleting the old text first keeps a second term from being appended to the
        // first. Return is what starts the search.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
        pump();
    }
    // Turns the table into strings that tests can compare: a heading becomes "# title count", a
    // text row gives its text with the markup in it, and any other cell gives its labels in angle
    // brackets. A row without a view adds nothing, so the indexes match the table's rows as long
    // as every row has one.
    QStringList shownRows()
    {
        QStringList out;
        auto* table = panel()->tableView.data();
        for (int r = 0; r < table->numberOfRows(); ++r) {
            QWidget* view = table->viewAtRow(r);
            // A heading without a count still gets the separating space, so it reads "# Chapter 2:
            // Drops of Water " with a blank at the end.
            if (auto* heading = qobject_cast<panels::ChapterHeaderCellView*>(view))
                out << QStringLiteral("# %1 %2").arg(
                    heading->mainTextField->text(), heading->trailingTextField->text());
            else if (auto* text = qobject_cast<toolkit::TextOnlyCellView*>(view))
                out << text->mainTextField->text();
            else if (view) {
                QStringList labels;
                for (auto* label : view->findChildren<QLabel*>())
                    if (!label->text().isEmpty())
                        labels << label->text();
                out << QStringLiteral("<%1>").arg(labels.join(" / "));
            }
        }
        return out;
    }

    std::shared_ptr<ScriptedBook> book;
    // Keyed by the term as the book receives it; each entry is the latest search for that term.
    QHash<QString, rx::PublishSubject<Answer>> pending;
    // One entry for each search in the order started, so back() is the filter of the latest.
    std::vector<std::vector<KRBookTextRange>> filters;
};

} // namespace

TEST_F(SearchPanelTest, ASearchShowsCountHeadingsAndMarkedHitsAndAClickGoesThere)
{
    ASSERT_TRUE(open(book));
    clickTab("search");
    EXPECT_EQ(search().showing(), Showing::prompt);
    ASSERT_EQ(shownRows().size(), 1);
    EXPECT_TRUE(shownRows().front().contains("Enter a term above to search book content!"));
    testsupport::saveScreenshot(window.get(), "search-prompt");

    typeSearch("water");
    // Five letters and one Return make one search: nothing is looked up while the user is still
    // typing.
    EXPECT_EQ(book->searches, QStringList { "water" });
    EXPECT_EQ(search().showing(), Showing::searching) << "not \"Nothing here!\" while it runs";
    EXPECT_FALSE(shownRows().join(" ").contains("Nothing here!"));

    answer("water",
        hitsIn("water",
            { { "Chapter 1: Grains of Sand", 3 }, { "Chapter 2: Drops of Water", 2 },
                { "Chapter 2: Drops of Water", 9 } }));
    EXPECT_EQ(search().showing(), Showing::results);
    const QStringList rows = shownRows();
    // One count row, two headings and three hits: row 0 is the count, 1 and 3 are headings, and 2,
    // 4 and 5 are hits.
    ASSERT_EQ(rows.size(), 6) << rows.join(" | ").toStdString();
    EXPECT_EQ(rows[0], "3 Results");
    EXPECT_EQ(rows[1], "# Chapter 1: Grains of Sand (1)");
    EXPECT_EQ(rows[3], "# Chapter 2: Drops of Water (2)");
    auto* hit = qobject_cast<toolkit::TextOnlyCellView*>(panel()->tableView->viewAtRow(4));
    ASSERT_TRUE(hit);
    // The term is marked yellow with the day's dark text on it, in every mode.
    EXPECT_TRUE(hit->mainTextField->text().contains("background-color:#ffff00; color:#1c1c1c\">water</span>"))
        << hit->mainTextField->text().toStdString();
    testsupport::saveScreenshot(window.get(), "search-results");

    // A heading does nothing; a hit goes to its place.
    const auto before = coordinator->bookVC()->currentLocation();
    clickRow(panel()->tableView->viewAtRow(3));
    EXPECT_EQ(coordinator->bookVC()->currentLocation(), before);
    // Row 4 is the first hit of Chapter 2. Headings and the count row are not in hits(), so the
    // same hit has index 1 there.
    clickRow(panel()->tableView->viewAtRow(4));
    const auto shown = coordinator->bookVC()->currentLocation();
    ASSERT_TRUE(shown);
    // Only the spine item is compared, as the page that holds the hit may begin before the hit
    // itself.
    EXPECT_EQ(shown->spineIndex(), search().hits()[1]->location().spineIndex());
}

// Sends two answers through one subject: a list marked incomplete, then the full one. The panel
// has to show the first without claiming totals it cannot know yet.
TEST_F(SearchPanelTest, TheFirstRowsShowAtOnceAndTheWholeListReplacesThemWithItsCounts)
{
    ASSERT_TRUE(open(book));
    clickTab("search");
    const std::vector<std::pair<QString, int>> places = { { "Chapter 1: Grains of Sand", 1 },
        { "Chapter 1: Grains of Sand", 4 }, { "Chapter 1: Grains of Sand", 7 },
        { "Chapter 2: Drops of Water", 2 }, { "Chapter 2: Drops of Water", 9 } };
    // The book answers first with the hits of its first passages.
    typeSearch("water");
    // Four of the five places: all of Chapter 1 but only the first hit of Chapter 2, so the cut
    // falls inside the last chapter.
    auto first = hitsIn("water", { places.begin(), places.begin() + 4 });
    (*first)->setComplete(false);
    // No completion is sent, so the same subject can still deliver the whole list below.
    pending["water"].onNext(first);
    pump();
    EXPECT_EQ(search().showing(), Showing::firstRows);
    const QStringList firstRows = shownRows();
    ASSERT_EQ(firstRows.size(), 7) << firstRows.join(" | ").toStdString();
    // Neither the number of results nor the last chapter's count is known.
    EXPECT_EQ(firstRows[0], "Searching...");
    // The count of Chapter 1 is already final, because a hit from the chapter after it has
    // arrived.
    EXPECT_EQ(firstRows[1], "# Chapter 1: Grains of Sand (3)");
    EXPECT_EQ(firstRows[5], "# Chapter 2: Drops of Water ");
    auto* lastHeading = qobject_cast<panels::ChapterHeaderCellView*>(panel()->tableView->viewAtRow(5));
    ASSERT_TRUE(lastHeading);
    EXPECT_TRUE(
        lastHeading->trailingTextField->isHidden() || lastHeading->trailingTextField->text().isEmpty());
    testsupport::saveScreenshot(window.get(), "search-first-rows");

    // The whole list: its rows begin with the first rows, and the counts arrive.
    answer("water", hitsIn("water", places));
    EXPECT_EQ(search().showing(), Showing::results);
    const QStringList rows = shownRows();
    ASSERT_EQ(rows.size(), 8) << rows.join(" | ").toStdString();
    EXPECT_EQ(rows[0], "5 Results");
    EXPECT_EQ(rows[1], "# Chapter 1: Grains of Sand (3)");
    EXPECT_EQ(rows[5], "# Chapter 2: Drops of Water (2)");
    // Rows 1 to 6 were there before. Row 5 is left out because its heading gains a count, row 0
    // because it changes from the searching text to the total, and row 7 is new.
    for (int r = 1; r < 7; ++r) {
        if (r != 5) {
            EXPECT_EQ(rows[r], firstRows[r]) << r;
        }
    }
    EXPECT_EQ(search().hits().size(), 5u);
}

// Each hit row's marked passage is laid out once, at the row's own size,
// and only the rows in sight are made.
TEST_F(SearchPanelTest, EachHitRowInSightLaysItsPassageOutOnce)
{
    ASSERT_TRUE(open(book));
    clickTab("search");
    std::vector<std::pair<QString, int>> places;
    // Fifteen hits in each chapter, at offsets 1, 4, 7 and so on up to 43: more rows than the
    // panel has room for.
    for (int n = 0; n < 30; ++n)
        places.emplace_back(
            n < 15 ? "Chapter 1: Grains of Sand" : "Chapter 2: Drops of Water", 1 + 3 * (n % 15));
    typeSearch("water");
    answer("water", hitsIn("water", places));
    ASSERT_EQ(search().showing(), Showing::results);
    auto* table = panel()->tableView.data();
    // One count row, two headings and thirty hits.
    ASSERT_EQ(table->numberOfRows(), 33);
    int hitRows = 0;
    // Starts after the count row, which is a text cell too but has no marked term.
    for (int r = 1; r < table->numberOfRows(); ++r) {
        // Passing false asks for a row's view only if it already exists. Letting the table make
        // the view here would defeat the check for rows out of sight.
        auto* row = qobject_cast<toolkit::TextOnlyCellView*>(table->viewAtRow(r, false));
        if (!row)
            continue;
        ++hitRows;
        EXPECT_TRUE(row->mainTextField->text().contains(QStringLiteral(">water</span>"))) << r;
        EXPECT_EQ(row->wrappedTextLayouts(), 1) << "row " << r;
    }
    // Makes sure the loop really examined some hits; with no row made, its checks would all pass
    // unrun.
    EXPECT_GT(hitRows, 3);
    EXPECT_EQ(table->viewAtRow(table->numberOfRows() - 1, false), nullptr) << "a row out of sight is made";
}

// All four tokens share one passage text and differ in id, location and ordinal. The ordinal says
// which occurrence a token stands for, so a row that ignored it could show the same snippet four
// times.
TEST_F(SearchPanelTest, SeveralHitsInOnePassageEachShowTheirOwnPlaceMarked)
{
    ASSERT_TRUE(open(book));
    clickTab("search");
    std::optional<KRBookLocation> start;
    for (const auto& item : panels().contentsModel()->_flattenedItems.value())
        if (item->title() == "Chapter 1: Grains of Sand")
            start = item->location();
    ASSERT_TRUE(start);
    const QString passage = QStringLiteral(
        "Rain water, river water, sea water and well water all meet in the one grey ocean at last.");
    std::vector<KRBookTextToken> tokens;
    // Walks the occurrences from left to right: the first "water" is at 5 with ordinal 0, the
    // second at 18 with ordinal 1.
    for (int at = passage.indexOf("water"), ordinal = 0; at >= 0;
         at = passage.indexOf("water", at + 1), ++ordinal)
        tokens.emplace_back(
            ordinal, KRBookLocation(start->spineIndex(), start->offset() + at), 5, passage, ordinal);
    ASSERT_EQ(tokens.size(), 4u);
    typeSearch("water");
    answer("water",
        std::make_shared<KRBookSearchResults>(book->identifier(), QStringLiteral("water"), false, false,
            std::make_shared<KRBookTextCollection>(std::move(tokens), QStringList { "water" })));
    ASSERT_EQ(search().showing(), Showing::results);
    const QStringList rows = shownRows();
    // The count, one chapter heading and four hits, so hit k is in row 2 + k.
    ASSERT_EQ(rows.size(), 6) << rows.join(" | ").toStdString();
    // Each row's first marked term is its own hit, after the word before it.
    const QStringList before { "Rain ", "river ", "sea ", "well " };
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const QString row = rows[2 + k];
        const int mark = int(row.indexOf("<span"));
        ASSERT_GE(mark, 0) << row.toStdString();
        // The text up to the first mark must end with the word before this very occurrence; for k
        // = 1 that is "river ".
        EXPECT_TRUE(row.left(mark).endsWith(before[k])) << row.toStdString();
        EXPECT_TRUE(row.mid(mark).contains(">water</span>")) << row.toStdString();
        for (int j = 0; j < k; ++j)
            EXPECT_NE(row, rows[2 + j]) << "two hits show the same snippet";
    }
}

// An empty partial answer means only that the first passages hold no hit. The panel may say that
// nothing was found once the complete list is empty as well.
TEST_F(SearchPanelTest, FirstRowsWithoutAHitKeepSearchingUntilTheWholeSearchSaysNothingHere)
{
    ASSERT_TRUE(open(book));
    clickTab("search");
    typeSearch("zebra");
    auto first = hitsIn("zebra", {});
    (*first)->setComplete(false);
    pending["zebra"].onNext(first);
    pump();
    // An empty partial list does not switch to firstRows either, since there is no row to show.
    EXPECT_EQ(search().showing(), Showing::searching);
    EXPECT_FALSE(shownRows().join(" ").contains("Nothing here!"));
    answer("zebra", hitsIn("zebra", {}));
    EXPECT_EQ(search().showing(), Showing::noResults);
    EXPECT_TRUE(shownRows().join(" ").contains("Nothing here!"));
}

// Both searches are pending at once and the older is answered last. Its two hits would turn the
// front row into "2 Results" if a late answer could still replace the newer one.
TEST_F(SearchPanelTest, OnlyTheLastOfTwoQuickSearchesIsShown)
{
    ASSERT_TRUE(open(book));
    clickTab("search");
    typeSearch("sand");
    typeSearch("water");
    answer("water", hitsIn("water", { { "Chapter 2: Drops of Water", 2 } }));
    answer(
        "sand", hitsIn("sand", { { "Chapter 1: Grains of Sand", 1 }, { "Chapter 1: Grains of Sand", 5 } }));
    EXPECT_EQ(shownRows().front(), "1 Result");
    EXPECT_EQ(search().hits().size(), 1u);
    EXPECT_EQ(search().hits()[0]->searchTerms(), "water");
}

TEST_F(SearchPanelTest, AFailureClearsTheRowsAndSaysSo)
{
    ASSERT_TRUE(open(book));
    clickTab("search");
    typeSearch("water");
    answer("water", hitsIn("water", { { "Chapter 2: Drops of Water", 2 } }));
    ASSERT_EQ(search().showing(), Showing::results);

    typeSearch("sand");
    // Sent to the subject directly, because answer() can only deliver a result and complete.
    pending["sand"].onError(rx::Error(std::runtime_error("index unreadable")));
    pump();
    EXPECT_EQ(search().showing(), Showing::failed);
    EXPECT_TRUE(search().hits().empty()) << "never the last term's rows";
    const QString shown = shownRows().join(" ");
    EXPECT_TRUE(shown.contains("The search failed.")) << shown.toStdString();
    EXPECT_FALSE(shown.contains("Nothing here!"));
    // The failed term is still among the recent searches.
    EXPECT_EQ(panel()->recentSearchItems, (QStringList { "sand", "water" }));
}

TEST_F(SearchPanelTest, NothingFoundSaysNothingHereAndCancelShowsThePrompt)
{
    ASSERT_TRUE(open(book));
    clickTab("search");
    typeSearch("zebra");
    answer("zebra", hitsIn("zebra", {}));
    EXPECT_EQ(search().showing(), Showing::noResults);
    EXPECT_TRUE(shownRows().join(" ").contains("Nothing here!"));
    testsupport::saveScreenshot(window.get(), "search-empty");

    QTest::mouseClick(panel()->cancelSearchButton.data(), Qt::LeftButton);
    pump();
    // Cancelling goes back to the prompt that the panel opened with, not to the empty result.
    EXPECT_EQ(search().showing(), Showing::prompt);
    EXPECT_TRUE(panel()->searchField->text().isEmpty());
}

TEST_F(SearchPanelTest, RecentSearchesAreOfferedAndChosen)
{
    ASSERT_TRUE(open(book));
    clickTab("search");
    typeSearch("sand");
    answer("sand", hitsIn("sand", { { "Chapter 1: Grains of Sand", 1 } }));
    typeSearch("water");
    answer("water", hitsIn("water", { { "Chapter 2: Drops of Water", 2 } }));
    EXPECT_EQ(panel()->recentSearchItems, (QStringList { "water", "sand" }));
    // The field still holds "water"; emptying it leaves the single letter typed next as the whole
    // text.
    panel()->searchField->clear();
    QTest::mouseClick(panel()->searchField.data(), Qt::LeftButton);
    QTest::keyClick(panel()->searchField.data(), Qt::Key_S);
    pump();
    ASSERT_TRUE(panel()->recentSearchShowing);
    testsupport::saveScreenshot(window.get(), "search-recents");
    const QStringList rows = shownRows();
    ASSERT_GE(rows.size(), 3) << rows.join(" | ").toStdString();
    clickRow(panel()->tableView->viewAtRow(2));
    // The last search before the click was "water", so "sand" at the end shows that choosing a
    // recent term runs the search again.
    EXPECT_EQ(book->searches.back(), "sand");
}

TEST_F(SearchPanelTest, AnAssignmentRestrictsTheSearchAndHidesTheContentsTab)
{
    ASSERT_TRUE(open(book));
    const auto& flat = panels().contentsModel()->_flattenedItems.value();
    ASSERT_GE(flat.size(), 2u);
    // Runs from the start of the first contents item to the start of the second.
    const KRBookTextRange reading(*flat[0]->location(), *flat[1]->location());
    panels().setPageFilter({ reading });
    EXPECT_FALSE(tab("contents"));
    clickTab("search");
    // The search is left unanswered, since the test looks only at the filter handed to the book.
    typeSearch("water");
    ASSERT_FALSE(filters.empty());
    EXPECT_EQ(filters.back(), std::vector<KRBookTextRange> { reading });

    // An empty filter lifts the restriction: the contents tab is back, and the next search passes
    // an empty list of ranges.
    panels().setPageFilter({});
    EXPECT_TRUE(tab("contents"));
    typeSearch("sand");
    EXPECT_TRUE(filters.back().empty());
}

// No tab is clicked here: the call itself has to open the panel, fill the field and start exactly
// one search.
TEST_F(SearchPanelTest, AFindFromOutsideOpensThePanelWithTheTerm)
{
    ASSERT_TRUE(open(book));
    coordinator->searchBook(QStringLiteral("rain"));
    pump();
    EXPECT_EQ(container()->sidePanel(), panel());
    EXPECT_EQ(panel()->searchField->text(), "rain");
    EXPECT_EQ(book->searches, QStringList { "rain" });
}

TEST_F(SearchPanelTest, ANewSearchLetsGoOfTheLastOnesHitsAndAKeptHitStaysReadable)
{
    ASSERT_TRUE(open(book));
    clickTab("search");
    typeSearch("water");
    answer(
        "water", hitsIn("water", { { "Chapter 1: Grains of Sand", 3 }, { "Chapter 2: Drops of Water", 2 } }));
    ASSERT_EQ(search().hits().size(), 2u);
    // One hit kept on its own, the other watched.
    std::shared_ptr<reader::SearchHitViewModelProtocol> kept = search().hits().front();
    // Weak, so watching this hit does not keep it alive and expired() can later tell whether
    // anything else does.
    const std::weak_ptr<reader::SearchHitViewModelProtocol> other = search().hits().back();
    const auto model = panels().searchModel();
    ASSERT_TRUE(model);
    ASSERT_EQ(model->_searchHits.value().size(), 2u);
    EXPECT_EQ(model->_searchHits.value()[0], kept) << "the model's hits are the ones the panel shows";

    // The second search has to be answered too, as it is the new list that takes the place of the
    // old hits.
    typeSearch("sand");
    answer("sand", hitsIn("sand", { { "Chapter 2: Drops of Water", 5 } }));
    EXPECT_EQ(search().showing(), Showing::results);
    EXPECT_EQ(shownRows().value(0), "1 Result");
    ASSERT_EQ(search().hits().size(), 1u);
    EXPECT_EQ(model->_searchHits.value().size(), 1u);
    EXPECT_EQ(model->_formattedSearchResults.value()->term, "sand");
    pump();
    // The kept hit still reads its passage and place.
    EXPECT_EQ(kept->text(), "The water falls and the water gathers.");
    EXPECT_EQ(kept->searchTerms(), "water");
    EXPECT_EQ(kept->location(), kept->passageStart());
    // The kept hit goes first, so the check below allows it to share data with the other hit for
    // as long as it lives.
    kept.reset();
    EXPECT_TRUE(other.expired()) << "nothing else holds the last search's hits";
}

namespace {

// Holds the book's search on its worker until opened: what shows before
// that needs no worker.
class Gate {
public:
    // May be called repeatedly: a second set_value on the promise would throw, and TearDown opens
    // the gate again after a test has done so.
    void open()
    {
        std::call_once(once_, [this] { promise_.set_value(); });
    }
    // Returns at once when the gate is already open. The shared future lets several threads wait
    // on the same gate.
    void wait() const { opened_.wait(); }

private:
    std::promise<void> promise_;
    // Initialized from promise_, which therefore has to be declared before it.
    std::shared_future<void> opened_ = promise_.get_future().share();
    std::once_flag once_;
};

// The panel over the book's own text index, searched as the library
// searches it: the first passages' hits, then the whole list.
class IndexedSearchPanelTest : public SearchPanelTest {
protected:
    void SetUp() override
    {
        // The base SetUp creates the book and its scripted answer, which is replaced below, so it
        // has to run first.
        SearchPanelTest::SetUp();
        const auto real = std::dynamic_pointer_cast<KRBookAdapter>(book->real());
        // A fatal failure in SetUp keeps the test body from running, so tests can use the content
        // and the index without checking them.
        ASSERT_TRUE(real);
        content = real->krBook()->content();
        ASSERT_TRUE(content);
        ASSERT_TRUE(dir.isValid());
        index = std::make_shared<engine::BookTextIndex>(dir.filePath("BookText.sqlite"));
        // The text is indexed before any search starts, under the same stamp that is later
        // reported for the opened book, so both describe the same state of the book.
        index->ensureIndexed(book->identifier(), stamp, *content);
        book->searchAnswer = [this](const QString& terms, const std::vector<KRBookTextRange>& filter) {
            const auto shown = content;
            // Copies the gate that is current when the search starts. A later enterSearch replaces
            // the member, while this search goes on waiting for its own gate.
            const auto held = gate;
            // The first step takes the hits of one passage, the same limit the test gives
            // searchBookFirst to predict what will be shown. The step for the whole list needs the
            // content and so waits at the gate.
            return engine::searchBookInSteps(
                index, book->identifier(), engine::searchWords(terms),
                [shown, held] {
                    held->wait();
                    return shown;
                },
                filter, 1,
                [shown, this] {
                    return std::optional<engine::OpenedBook>(engine::OpenedBook { shown, stamp });
                });
        };
    }
    void TearDown() override
    {
        // Opened before the base takes things down, so that a worker still held can finish. This
        // reaches the latest gate only; a test that enters two terms has to open the earlier one
        // itself.
        gate->open();
        SearchPanelTest::TearDown();
    }

    // Return in the field, with the book's worker held.
    void enterSearch(const QString& text)
    {
        // Has to be in place before Return is pressed, because the search copies the gate as it
        // starts.
        gate = std::make_shared<Gate>();
        auto* field = panel()->searchField.data();
        // Focus is set without a click and nothing is pumped afterwards, so the caller can see
        // what the panel shows before the main loop turns.
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }
    // The worker let go, and its answer waited for.
    void waitForTheWholeList()
    {
        gate->open();
        EXPECT_TRUE(QTest::qWaitFor(
            [this] {
                // The fixture's clock moves only when told to, so each poll advances it; otherwise
                // work timed by that clock would never fall due during the wait.
                time.clock.advanceBy(1);
                // Any final state ends the wait, a failure included, so callers still have to
                // assert which one was reached.
                return search().showing() != Showing::firstRows && search().showing() != Showing::searching;
            },
            30000));
        pump();
    }
    std::vector<KRBookTextToken> wholeList(const QString& word) const
    {
        // Asks the index directly and past the panel, which gives the tests an expected list that
        // does not depend on the code under test.
        return index->searchBook(book->identifier(), engine::searchWords(word), content.get());
    }

    // Declared before the index and so destroyed after it, which keeps the directory in place
    // until this reference to the index is gone.
    QTemporaryDir dir;
    const QString stamp = QStringLiteral("1");
    std::shared_ptr<const engine::EpubBook> content;
    std::shared_ptr<engine::BookTextIndex> index;
    // Starts with a gate so that TearDown has one to open even if no term was entered.
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
};

} // namespace

// Each word takes one of three paths, and the index decides which: no hit at all, everything
// within the first passage, or first rows followed by the whole list.
TEST_F(IndexedSearchPanelTest, TheFirstRowsShowBeforeTheLoopTurnsAndTheWholeListFollowsInOrderWithItsCounts)
{
    ASSERT_TRUE(open(book));
    clickTab("search");
    for (const QString word : { "the", "water", "zygote" }) {
        SCOPED_TRACE(word.toStdString());
        const auto whole = wholeList(word);
        enterSearch(word);
        if (whole.empty()) {
            // Nothing in the first passages and none left: said at once.
            EXPECT_EQ(search().showing(), Showing::noResults);
            pump();
            EXPECT_TRUE(shownRows().join(" ").contains("Nothing here!"));
            continue;
        }
        // The first rows show from the book's first passage, before any
        // turn of the main loop: no wait for a worker.
        if (index->searchBookFirst(book->identifier(), engine::searchWords(word), content.get(), {}, 1)
                .complete) {
            // A word of one passage: its whole list at once.
            EXPECT_EQ(search().showing(), Showing::results);
            pump();
            EXPECT_EQ(shownRows().value(0),
                whole.size() == 1 ? QStringLiteral("1 Result")
                                  : QStringLiteral("%1 Results").arg(whole.size()));
            EXPECT_EQ(search().hits().size(), whole.size());
            continue;
        }
        // Checked before pump(), so the rows must come from the typing itself and not from an
        // event handled later.
        EXPECT_EQ(search().showing(), Showing::firstRows);
        pump();
        ASSERT_EQ(search().showing(), Showing::firstRows) << "the whole list waits for its worker";
        const QStringList firstRows = shownRows();
        // At least the searching text, one heading and one hit, which is why row 2 can be examined
        // below.
        ASSERT_GE(firstRows.size(), 3) << firstRows.join(" | ").toStdString();
        EXPECT_EQ(firstRows[0], "Searching...");
        EXPECT_TRUE(firstRows[2].contains("background-color:#ffff00; color:#1c1c1c\">", Qt::CaseInsensitive))
            << firstRows[2].toStdString();
        const std::size_t firstHits = search().hits().size();
        ASSERT_GE(firstHits, 1u);

        waitForTheWholeList();
        ASSERT_EQ(search().showing(), Showing::results);
        const QStringList rows = shownRows();
        EXPECT_EQ(rows[0], QStringLiteral("%1 Results").arg(whole.size()));
        // The whole list in book order, beginning with the first rows.
        ASSERT_EQ(search().hits().size(), whole.size());
        for (std::size_t i = 0; i < whole.size(); ++i)
            EXPECT_EQ(search().hits()[i]->location(), whole[i].location()) << i;
        // Hit rows must stay exactly as they were when the whole list arrives. Headings are
        // skipped, as the last one gains its count. value() gives an empty string past the end, so
        // a list that is too short fails the comparison and does not stop the program.
        for (int r = 2; r < firstRows.size(); ++r) {
            if (!firstRows[r].startsWith("# ")) {
                EXPECT_EQ(rows.value(r), firstRows[r]) << r;
            }
        }
        // Every chapter heading now says its count, and the counts add up.
        int counted = 0;
        for (const QString& row : rows) {
            if (!row.startsWith("# "))
                continue;
            // Searched from the end, as a chapter title may contain a parenthesis of its own.
            const auto open = row.lastIndexOf('(');
            ASSERT_GT(open, 0) << row.toStdString();
            EXPECT_TRUE(row.endsWith(')')) << row.toStdString();
            // Cuts out the digits between the parentheses: "# Chapter 2: Drops of Water (2)" has
            // 31 characters with the opening one at 28, so mid(29, 1) gives "2".
            counted += row.mid(open + 1, row.size() - open - 2).toInt();
        }
        EXPECT_EQ(counted, int(whole.size()));
    }
}

TEST_F(IndexedSearchPanelTest, AQueryTypedWhileThePreviousOneRunsShowsOnlyTheNewQuerysRows)
{
    ASSERT_TRUE(open(book));
    clickTab("search");
    const auto water = wholeList("water");
    ASSERT_FALSE(water.empty());
    // "the" shows its first rows, and before its whole list comes "water".
    enterSearch("the");
    EXPECT_EQ(search().showing(), Showing::firstRows);
    pump();
    // Keeps hold of the gate of "the" before the next enterSearch replaces the member; nothing
    // else in the fixture could open it afterwards.
    const auto held = gate;
    enterSearch("water");
    pump();
    // The whole list of "the" comes after "water" began, and is dropped.
    held->open();
    EXPECT_EQ(panel()->searchField->text(), "water");
    // The distinct terms of all hits in the panel. Comparing with a list of one term also fails
    // when there are no hits, so an empty panel does not pass.
    const auto shownTerms = [this] {
        QStringList terms;
        for (const auto& hit : search().hits())
            terms << hit->searchTerms();
        terms.removeDuplicates();
        return terms;
    };
    EXPECT_EQ(shownTerms(), QStringList { "water" });
    waitForTheWholeList();
    // The late whole list of "the" never showed.
    ASSERT_EQ(search().showing(), Showing::results);
    EXPECT_EQ(shownTerms(), QStringList { "water" });
    EXPECT_EQ(search().hits().size(), water.size());
    EXPECT_EQ(shownRows().value(0), QStringLiteral("%1 Results").arg(water.size()));
    const QStringList rows = shownRows();
    // The mark keeps the casing of the book's text, so a hit may read "Water"; hence the
    // comparison without regard to case.
    for (int r = 1; r < rows.size(); ++r) {
        if (!rows[r].startsWith("# ")) {
            EXPECT_TRUE(rows[r].contains(">water</span>", Qt::CaseInsensitive)) << rows[r].toStdString();
        }
    }
    // The term is among the recent searches at once, and in the store after.
    EXPECT_EQ(panels().searchModel()->_recentBookSearches.value().value(0), "water");
    // Asks the store for up to ten terms and looks at the newest.
    EXPECT_EQ(userDataStore->recentBookSearches(10, *book).value(0), "water");
}
