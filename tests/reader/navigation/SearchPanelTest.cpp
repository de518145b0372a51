#include "reader/navigation/NavigationTestSupport.h"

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

using namespace navtest;
using navigation::BookSearchCoordinator;
using Showing = BookSearchCoordinator::Showing;

namespace {

using Answer = ScriptedBook::SearchAnswer;

class SearchPanelTest : public ReaderTabFixture {
protected:
    void SetUp() override
    {
        ReaderTabFixture::SetUp();
        userDataStore = std::make_shared<MemoryDataStore>();
        book = std::make_shared<ScriptedBook>(readertest::openBook(true, "9780000003001"));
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
            std::optional<KRBookLocation> start;
            for (const auto& item : panels().contentsModel()->_flattenedItems.value())
                if (item->title() == title)
                    start = item->location();
            EXPECT_TRUE(start) << title.toStdString();
            if (!start)
                continue;
            tokens.emplace_back(id++, KRBookLocation(start->spineIndex(), start->offset() + offset),
                int(word.size()), QStringLiteral("The %1 falls and the %1 gathers.").arg(word));
        }
        return std::make_shared<KRBookSearchResults>(book->identifier(), word, false, false,
            std::make_shared<KRBookTextCollection>(std::move(tokens), QStringList { word }));
    }
    void answer(const QString& terms, const Answer& result)
    {
        ASSERT_TRUE(pending.contains(terms)) << terms.toStdString();
        pending[terms].onNext(result);
        pending[terms].onCompleted();
        pump();
    }
    void typeSearch(const QString& text)
    {
        auto* field = panel()->searchField.data();
        QTest::mouseClick(field, Qt::LeftButton);
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
        pump();
    }
    QStringList shownRows()
    {
        QStringList out;
        auto* table = panel()->tableView.data();
        for (int r = 0; r < table->numberOfRows(); ++r) {
            QWidget* view = table->viewAtRow(r);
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
    QHash<QString, rx::PublishSubject<Answer>> pending;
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
    EXPECT_EQ(book->searches, QStringList { "water" });
    EXPECT_EQ(search().showing(), Showing::searching) << "not \"Nothing here!\" while it runs";
    EXPECT_FALSE(shownRows().join(" ").contains("Nothing here!"));

    answer("water",
        hitsIn("water",
            { { "Chapter 1: Grains of Sand", 3 }, { "Chapter 2: Drops of Water", 2 },
                { "Chapter 2: Drops of Water", 9 } }));
    EXPECT_EQ(search().showing(), Showing::results);
    const QStringList rows = shownRows();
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
    clickRow(panel()->tableView->viewAtRow(4));
    const auto shown = coordinator->bookVC()->currentLocation();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->spineIndex(), search().hits()[1]->location().spineIndex());
}

TEST_F(SearchPanelTest, TheFirstRowsShowAtOnceAndTheWholeListReplacesThemWithItsCounts)
{
    ASSERT_TRUE(open(book));
    clickTab("search");
    const std::vector<std::pair<QString, int>> places = { { "Chapter 1: Grains of Sand", 1 },
        { "Chapter 1: Grains of Sand", 4 }, { "Chapter 1: Grains of Sand", 7 },
        { "Chapter 2: Drops of Water", 2 }, { "Chapter 2: Drops of Water", 9 } };
    // The book answers first with the hits of its first passages.
    typeSearch("water");
    auto first = hitsIn("water", { places.begin(), places.begin() + 4 });
    (*first)->setComplete(false);
    pending["water"].onNext(first);
    pump();
    EXPECT_EQ(search().showing(), Showing::firstRows);
    const QStringList firstRows = shownRows();
    ASSERT_EQ(firstRows.size(), 7) << firstRows.join(" | ").toStdString();
    // Neither the number of results nor the last chapter's count is known.
    EXPECT_EQ(firstRows[0], "Searching...");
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
    for (int r = 1; r < 7; ++r) {
        if (r != 5) {
            EXPECT_EQ(rows[r], firstRows[r]) << r;
        }
    }
    EXPECT_EQ(search().hits().size(), 5u);
}

TEST_F(SearchPanelTest, FirstRowsWithoutAHitKeepSearchingUntilTheWholeSearchSaysNothingHere)
{
    ASSERT_TRUE(open(book));
    clickTab("search");
    typeSearch("zebra");
    auto first = hitsIn("zebra", {});
    (*first)->setComplete(false);
    pending["zebra"].onNext(first);
    pump();
    EXPECT_EQ(search().showing(), Showing::searching);
    EXPECT_FALSE(shownRows().join(" ").contains("Nothing here!"));
    answer("zebra", hitsIn("zebra", {}));
    EXPECT_EQ(search().showing(), Showing::noResults);
    EXPECT_TRUE(shownRows().join(" ").contains("Nothing here!"));
}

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
    panel()->searchField->clear();
    QTest::mouseClick(panel()->searchField.data(), Qt::LeftButton);
    QTest::keyClick(panel()->searchField.data(), Qt::Key_S);
    pump();
    ASSERT_TRUE(panel()->recentSearchShowing);
    testsupport::saveScreenshot(window.get(), "search-recents");
    const QStringList rows = shownRows();
    ASSERT_GE(rows.size(), 3) << rows.join(" | ").toStdString();
    clickRow(panel()->tableView->viewAtRow(2));
    EXPECT_EQ(book->searches.back(), "sand");
}

TEST_F(SearchPanelTest, AnAssignmentRestrictsTheSearchAndHidesTheContentsTab)
{
    ASSERT_TRUE(open(book));
    const auto& flat = panels().contentsModel()->_flattenedItems.value();
    ASSERT_GE(flat.size(), 2u);
    const KRBookTextRange reading(*flat[0]->location(), *flat[1]->location());
    panels().setPageFilter({ reading });
    EXPECT_FALSE(tab("contents"));
    clickTab("search");
    typeSearch("water");
    ASSERT_FALSE(filters.empty());
    EXPECT_EQ(filters.back(), std::vector<KRBookTextRange> { reading });

    panels().setPageFilter({});
    EXPECT_TRUE(tab("contents"));
    typeSearch("sand");
    EXPECT_TRUE(filters.back().empty());
}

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
    const std::weak_ptr<reader::SearchHitViewModelProtocol> other = search().hits().back();
    const auto model = panels().searchModel();
    ASSERT_TRUE(model);
    ASSERT_EQ(model->_searchHits.value().size(), 2u);
    EXPECT_EQ(model->_searchHits.value()[0], kept) << "the model's hits are the ones the panel shows";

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
    kept.reset();
    EXPECT_TRUE(other.expired()) << "nothing else holds the last search's hits";
}
