/*
 * Checks that an open assignment narrows the reader's search and bookmarks to its readings, and
 * that leaving it widens them again. A scripted book wraps a real one: searches are answered from
 * a full-text index built for the test, while bookmarks live in a highlight store attached to the
 * real book. The tests drive the tab through clicks, typed text and the coordinator, then count
 * hits and rows. Each search also records the page ranges it was asked for, which shows whether
 * the narrowing reached the book. After a change of assignment, events are pumped before the
 * panels are read.
 */
#include "reader/navigation/NavigationTestSupport.h"

#include "assignments/model/AssignmentListViewModel.h"
#include "engine/books/EpubBook.h"
#include "engine/highlights/HighlightStore.h"
#include "engine/library/BookTextIndex.h"
#include "engine/library/KRBookSearch.h"
#include "reader/core/BookContainerViewController.h"
#include "reader/panels/DatedInfoCellView.h"
#include "reader/panels/PanelTableView.h"
#include "reader/panels/PanelViewController.h"
#include "support/TestEnvironment.h"
#include "toolkit/tables/TableCells.h"
#include "toolkit/text/SearchFields.h"

#include <QDir>

#include <algorithm>

using namespace navtest;

namespace {

// A reader tab over the real book, its search and its bookmarks, opened in
// an assignment whose one reading is the last chapter.
class AssignmentPanelsTest : public ReaderTabFixture {
protected:
    void SetUp() override
    {
        ReaderTabFixture::SetUp();
        store
            = engine::HighlightStore::create(storage.store->database(), QStringLiteral("assignment-panels"));
        // The store is attached to the real book before the wrapper is made, so bookmarks made in
        // the tab end up in this fixture's store.
        real = readertest::openBook(true, "9780000005001");
        static_cast<KRBookAdapter&>(*real).book()->setUserData(store);
        book = std::make_shared<ScriptedBook>(real);
        // The book's own full-text index answers, inside the ranges asked for.
        const auto& engineBook = static_cast<KRBookAdapter&>(*real).book();
        index = std::make_shared<engine::BookTextIndex>(
            QDir(testsupport::scratchDir()).filePath(QStringLiteral("assignment-panels-index.sqlite")));
        // The index must hold the book before the first search, because the answer below comes
        // from it alone.
        index->ensureIndexed(engineBook->getIdentifier(), QStringLiteral("1"), *engineBook->content());
        // The index searches the whole book, and hits outside the given ranges are dropped
        // afterwards. An empty filter means no limit, and with several ranges a hit needs to lie
        // in just one of them.
        book->searchAnswer = [this, engineBook](
                                 const QString& terms, const std::vector<KRBookTextRange>& filter) {
            // Recorded before the answer is built, one entry for each search, so filters.back() is
            // what the latest search asked for.
            filters.push_back(filter);
            const QStringList words = engine::searchWords(terms);
            std::vector<KRBookTextToken> kept;
            for (const auto& token :
                index->search(engineBook->getIdentifier(), words, engineBook->content().get()))
                if (filter.empty()
                    || std::any_of(filter.begin(), filter.end(),
                        [&](const KRBookTextRange& range) { return range.contains(token.location()); }))
                    kept.push_back(token);
            return rx::just(
                ScriptedBook::SearchAnswer(std::make_shared<KRBookSearchResults>(engineBook->getIdentifier(),
                    terms, false, false, std::make_shared<KRBookTextCollection>(std::move(kept), words))));
        };
    }
    void TearDown() override
    {
        ReaderTabFixture::TearDown();
        static_cast<KRBookAdapter&>(*real).book()->setUserData(nullptr);
    }

    // Needs the contents to be loaded, so the tab must be open. An unknown title fails the test
    // but still returns a default location, since a function with a result cannot use a fatal
    // assertion.
    KRBookLocation chapterStart(const QString& title)
    {
        for (const auto& item : panels().contentsModel()->_flattenedItems.value())
            if (item->title() == title)
                return *item->location();
        ADD_FAILURE() << title.toStdString();
        return KRBookLocation();
    }
    // The menu action names no place, so the reader has to be there first. The pump in between
    // lets the navigation finish before the bookmark is made.
    void addBookmarkAt(const KRBookLocation& location)
    {
        coordinator->bookVC()->navigate(location);
        pump();
        coordinator->performMenuAction(QStringLiteral("createBookmark:"), nullptr);
        pump();
    }
    // The last chapter's pages as the one reading.
    std::shared_ptr<windows::AssignmentViewModel> lastChapterAssignment()
    {
        // The labels are collected in the order the book gives them. The reading runs from the
        // label at the start of Chapter 3 to the last label, and so reaches the end of the book.
        const auto labels = static_cast<KRBookAdapter&>(*real).book()->pageLabels();
        QStringList texts;
        for (const auto& token : labels.tokens())
            texts << labels.getPageLabel(token);
        KRAssignmentRecord record;
        record.uuid = QStringLiteral("assignment-panels");
        record.title = QStringLiteral("Read the last chapter");
        KRReadingRecord reading;
        reading.uuid = QStringLiteral("reading-last");
        reading.desc = QStringLiteral("The last chapter");
        reading.start = real->getPageLabel(chapterStart(QStringLiteral("Chapter 3: Putting It Together")));
        reading.end = texts.last();
        reading.rangeKind = 1;
        record.readings.push_back(reading);
        return std::make_shared<windows::AssignmentViewModel>(record);
    }

    panels::PanelViewController* searchPanel() { return panels().search().panelViewController(); }
    panels::PanelViewController* bookmarksPanel() { return panels().bookmarks().panelViewController(); }
    // The field is emptied before typing. Otherwise a second search for "sand" would be typed into
    // the old text and could ask for "sandsand". Return starts the search.
    void typeSearch(const QString& text)
    {
        auto* field = searchPanel()->searchField.data();
        QTest::mouseClick(field, Qt::LeftButton);
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
        pump();
    }
    // Empty when the first row is missing or is not a plain text cell, so a comparison fails
    // instead of crashing.
    QString firstSearchRow()
    {
        auto* text = qobject_cast<toolkit::TextOnlyCellView*>(searchPanel()->tableView->viewAtRow(0));
        return text ? text->mainTextField->text() : QString();
    }
    // Counts rows by their cell type, because the table can also hold rows that are not bookmarks.
    // A match adds 1 and another kind of cell adds 0.
    int bookmarkRows()
    {
        int rows = 0;
        auto* table = bookmarksPanel()->tableView.data();
        for (int r = 0; r < table->numberOfRows(); ++r)
            rows += qobject_cast<panels::DatedInfoCellView*>(table->viewAtRow(r)) != nullptr;
        return rows;
    }

    std::shared_ptr<engine::HighlightStore> store;
    std::shared_ptr<engine::BookTextIndex> index;
    std::shared_ptr<BookProtocol> real;
    std::shared_ptr<ScriptedBook> book;
    // The ranges passed with each search, oldest first.
    std::vector<std::vector<KRBookTextRange>> filters;
};

} // namespace

// Runs the same word three times: over the whole book, inside the assignment, and after leaving
// it. The first and last counts must match.
TEST_F(AssignmentPanelsTest, TheSearchFindsOnlyInsideTheReadingsAndEverywhereAfterTheAssignment)
{
    ASSERT_TRUE(open(book));
    clickTab("search");
    typeSearch("sand");
    // The count to return to at the end. It must be above 1, or the single hit inside the
    // assignment would prove nothing.
    const std::size_t wholeBook = panels().search().hits().size();
    ASSERT_GT(wholeBook, 1u);

    auto assignment = lastChapterAssignment();
    coordinator->openAssignment(assignment, assignment->readings[0], 0);
    pump();
    EXPECT_FALSE(container()->panelSide()->isVisible()) << "the assignment closes the panels";
    EXPECT_FALSE(tab("contents"));
    clickTab("search");
    typeSearch("sand");
    // The ranges that reached the book are the coordinator's own page filter, so the limit is
    // applied in the query and not just in the rows shown.
    ASSERT_EQ(filters.back(), coordinator->pageFilter);
    ASSERT_EQ(panels().search().hits().size(), 1u) << "\"Sand and water make mud.\" alone";
    EXPECT_EQ(firstSearchRow(), "1 Result");
    EXPECT_EQ(
        real->getChapterTitle(panels().search().hits()[0]->location()), "Chapter 3: Putting It Together");

    // Every reading again, before one is chosen.
    coordinator->openAssignment(assignment, std::nullopt, std::nullopt);
    pump();
    // No reading is chosen now, yet the filter keeps one range, because the assignment has one
    // reading.
    EXPECT_EQ(coordinator->pageFilter.size(), 1u);
    EXPECT_FALSE(tab("contents"));

    coordinator->leaveAssignment(false);
    pump();
    EXPECT_TRUE(tab("contents")) << "the contents tab is back";
    clickTab("search");
    typeSearch("sand");
    // An empty filter, not one range over the whole book, is how a search without an assignment is
    // asked for.
    EXPECT_TRUE(filters.back().empty());
    EXPECT_EQ(panels().search().hits().size(), wholeBook);
}

TEST_F(AssignmentPanelsTest, TheBookmarksShowOnlyThoseInsideTheReadings)
{
    ASSERT_TRUE(open(book));
    // One bookmark lies before the reading and one at its very start, so the row count has to go
    // from 2 to 1 and back to 2. The second also shows that the start of a reading counts as
    // inside it.
    addBookmarkAt(chapterStart(QStringLiteral("Chapter 1: Grains of Sand")));
    addBookmarkAt(chapterStart(QStringLiteral("Chapter 3: Putting It Together")));
    clickTab("bookmarks");
    ASSERT_EQ(bookmarkRows(), 2);

    // A panel made before the assignment and one made in it both narrow.
    auto assignment = lastChapterAssignment();
    coordinator->openAssignment(assignment, assignment->readings[0], 0);
    pump();
    clickTab("bookmarks");
    // Makes sure the rows counted next belong to the panel on display.
    EXPECT_EQ(container()->sidePanel(), bookmarksPanel());
    EXPECT_EQ(bookmarkRows(), 1);

    coordinator->leaveAssignment(false);
    pump();
    clickTab("bookmarks");
    EXPECT_EQ(bookmarkRows(), 2);
}
