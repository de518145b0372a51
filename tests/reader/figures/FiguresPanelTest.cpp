/*
 * Runs the figures panel inside a reader window and checks its pages, searches, sorting, drawing
 * and reuse of tiles. Tests open the panel through the reader's split view status or a helper,
 * wait for the count or the tiles to appear, then act with clicks and keys and read the
 * controllers behind the panel. Loading and searching finish later than the action that starts
 * them, so nearly every step is followed by a wait for a visible sign. Other fixtures swap in
 * books without figures, with long chapter titles or with sixty chapters. The drawing tests grab
 * widgets and measure luminance and contrast in the pixels.
 */
#include "reader/figures/FiguresTestSupport.h"

#include "engine/pageview/KRBookReaderProtocol.h"
#include "popups/ButtonRows.h"
#include "popups/TextRows.h"
#include "reader/navigation/BookTabContentsViewController.h"
#include "support/Contrast.h"
#include "toolkit/palette/ColorPalette.h"
#include "toolkit/palette/Theme.h"
#include "toolkit/text/ElidingLabel.h"

#include <QAccessible>
#include <QScrollArea>
#include <QScrollBar>

#include <cmath>

using namespace figures;
using namespace figurestest;

using testsupport::contrast;
using testsupport::inkOf;
using testsupport::luminance;

namespace {

class FiguresPanelTest : public FiguresTab {
protected:
    // Opens the book only. Each test shows the panel itself, because some need to see its state
    // before the figures have loaded.
    void SetUp() override
    {
        FiguresTab::SetUp();
        open();
    }

    // Joins each tile's title and count into one string, in the order tiles() gives them, so that
    // one list comparison covers order, titles and counts.
    QStringList chapterTileTitles(const std::shared_ptr<FiguresCoordinator>& panel)
    {
        QStringList titles;
        for (auto* tile : tiles(*panel->contentsStackViewController()->krStack()))
            titles << tile->chapterTitleTextField->text() + QStringLiteral(" / ")
                    + tile->numberOfFiguresTextField->text();
        return titles;
    }

    // Types the text and presses Return as a user would, then waits for the loading view to go.
    // The result of that wait is dropped, so callers still have to wait for the count or the
    // results they expect.
    void search(const std::shared_ptr<FiguresCoordinator>& panel, const QString& text)
    {
        auto* field = panel->topHeaderViewController()->searchField.data();
        field->setFocus();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
        waitUntil([&] { return !panel->topPanelPaneViewController()->loadingView->isVisible(); });
        advance(0.05);
    }
};

TEST_F(FiguresPanelTest, TheTopPageCountsTheFiguresAndShowsOneTilePerChapterWithFigures)
{
    coordinator->readerViewModel()->_splitVCStatus.accept(
        reader::SplitViewControllerStatus::open(reader::SplitViewControllerMasterVCType::figures));
    auto panel = coordinator->figuresCoordinator();
    // Read straight after opening, before any wait has let the load finish, so the count still
    // shows its placeholder.
    EXPECT_EQ(count(panel), QStringLiteral("..."));
    EXPECT_EQ(
        panel->topHeaderViewController()->searchField->placeholderText(), QStringLiteral("Search figures"));
    ASSERT_TRUE(waitUntil([&] { return count(panel) != QLatin1String("..."); }));
    EXPECT_EQ(count(panel), QStringLiteral("4 Figures"));
    EXPECT_EQ(panel->topHeaderViewController()->headerLabel->text(), QStringLiteral("Figures"));
    // The outcome is not checked here, because the comparison below fails anyway and prints the
    // titles that were found.
    waitUntil([&] { return tiles(*panel->contentsStackViewController()->krStack()).size() == 3; });
    // Chapter 2 has no figures and therefore no tile. The counts of the other three add up to the
    // header's total: 1 + 2 + 1 = 4.
    EXPECT_EQ(chapterTileTitles(panel),
        QStringList({ "Preface / 1 Figures", "Chapter 1 / 2 Figures", "Chapter 3 / 1 Figures" }));
    EXPECT_FALSE(panel->topPanelPaneViewController()->loadingView->isVisible());
    testsupport::saveScreenshot(window.get(), QStringLiteral("figures-chapters"));
}

// Behind and beside the grid of chapter tiles the panel is white like its
// header, with no grey block where the grid does not reach.
TEST_F(FiguresPanelTest, TheGridStandsOnThePanelsWhite)
{
    coordinator->readerViewModel()->_splitVCStatus.accept(
        reader::SplitViewControllerStatus::open(reader::SplitViewControllerMasterVCType::figures));
    auto panel = coordinator->figuresCoordinator();
    ASSERT_TRUE(
        waitUntil([&] { return tiles(*panel->contentsStackViewController()->krStack()).size() == 3; }));
    QScrollArea* scroll = panel->contentsStackViewController()->scrollView();
    // Grabs the scroll area rather than the grid inside it, so that ground the grid does not cover
    // is in the picture. The points tested lie 3 pixels in from the edges.
    const QImage shown = scroll->grab().toImage();
    ASSERT_FALSE(shown.isNull());
    // The bottom-right corner lies past the last tile in every layout.
    EXPECT_EQ(shown.pixelColor(shown.width() - 3, shown.height() - 3), QColor(Qt::white));
    EXPECT_EQ(shown.pixelColor(3, shown.height() - 3), QColor(Qt::white));
}

TEST_F(FiguresPanelTest, AChapterTileOpensItsPageAndBackReturnsToTheChapters)
{
    auto panel = openPanel();
    auto chapterTiles = tiles(*panel->contentsStackViewController()->krStack());
    ASSERT_EQ(chapterTiles.size(), 3u);
    // Tiles exist only for chapters with figures, so index 2 is Chapter 3 here.
    click(chapterTiles[2]->containerView);
    // The page counts as open only when it is the visible one and the slide has ended; acting
    // during the animation could hit a widget that is still moving.
    ASSERT_TRUE(waitUntil([&] {
        return panel->panelViewController()->visiblePage() == panel->figurePanelPaneViewController()
            && !panel->panelViewController()->isAnimating();
    }));
    auto* header = panel->headerForFiguresViewController();
    EXPECT_EQ(header->chapterLabel->text(), QStringLiteral("Chapter 3"));
    EXPECT_EQ(header->chapterLabel->toolTip(), QStringLiteral("Chapter Chapter 3, 1 figure"));
    EXPECT_EQ(header->countLabel->text(), QStringLiteral("1 Figures"));
    EXPECT_EQ(header->headerWithBackLabel->toolTip(), QStringLiteral("Back to Figures"));
    auto* chapter = panel->chapterFiguresViewController();
    EXPECT_EQ(chapter->trailingTextField->text(), QStringLiteral("(1)"));
    waitUntil([&] { return tiles(*chapter->krStack()).size() == 1; });
    auto figureTiles = tiles(*chapter->krStack());
    ASSERT_EQ(figureTiles.size(), 1u);
    EXPECT_EQ(figureTiles[0]->imageDescriptionTextField->text(), QStringLiteral("Membrane proteins at work"));
    EXPECT_FALSE(figureTiles[0]->openViewerButton->isHidden());
    testsupport::saveScreenshot(window.get(), QStringLiteral("figures-chapter-page"));
    // Going back is awaited the same way, and ends on the page that holds the chapter tiles.
    QTest::mouseClick(header->headerWithBackLabel, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] {
        return panel->panelViewController()->visiblePage() == panel->topPanelPaneViewController()
            && !panel->panelViewController()->isAnimating();
    }));
}

// The chapter page's back control takes the focus a second after the page
// opens, unless the user has pressed a key or clicked meanwhile.
TEST_F(FiguresPanelTest, TheChapterPagesBackTakesTheFocusUnlessTheUserActsMeanwhile)
{
    // The same steps run twice and differ only in the key press, so a difference in focus at the
    // end can only come from that.
    for (const bool userActs : { false, true }) {
        SCOPED_TRACE(userActs ? "a key pressed meanwhile" : "no key pressed");
        auto panel = openPanel();
        window->activateWindow();
        auto chapterTiles = tiles(*panel->contentsStackViewController()->krStack());
        ASSERT_EQ(chapterTiles.size(), 3u);
        click(chapterTiles[2]->containerView);
        // Shift counts as a key press but types nothing and activates nothing, so it cannot change
        // the page by itself.
        if (userActs)
            QTest::keyClick(window.get(), Qt::Key_Shift);
        ASSERT_TRUE(waitUntil([&] {
            return panel->panelViewController()->visiblePage() == panel->figurePanelPaneViewController()
                && !panel->panelViewController()->isAnimating();
        }));
        // A second and a half on the panel's clock.
        waitUntil([] { return false; }, 300);
        // The focus is read only after the delay has passed. In the pass with a key press this
        // matters most, since an earlier look would succeed even if the focus were taken later.
        QWidget* back = panel->headerForFiguresViewController()->headerWithBackLabel;
        if (userActs)
            EXPECT_NE(QApplication::focusWidget(), back);
        else
            EXPECT_EQ(QApplication::focusWidget(), back);
    }
}

// The tile's focus stop, where Tab lands, tells a screen reader the tile's
// label and help: the chapter or the figure, not an empty pane.
TEST_F(FiguresPanelTest, TheFocusStopOfATileTellsItsLabelAndHelp)
{
    auto panel = openPanel();
    auto chapterTiles = tiles(*panel->contentsStackViewController()->krStack());
    ASSERT_EQ(chapterTiles.size(), 3u);
    // The rows follow the order of the tiles, and the loop uses one index for both. The size check
    // above keeps that index inside the table.
    const struct {
        const char* name;
        const char* help;
    } chapters[] = { { "Preface", "Go to chapter 'Preface' with 1 Figures" },
        { "Chapter 1", "Go to chapter 'Chapter 1' with 2 Figures" },
        { "Chapter 3", "Go to chapter 'Chapter 3' with 1 Figures" } };
    for (std::size_t i = 0; i < chapterTiles.size(); ++i) {
        SCOPED_TRACE(chapters[i].name);
        QWidget* stop = chapterTiles[i]->view();
        // The policy is a set of flags, so it is masked: a widget with StrongFocus or WheelFocus
        // also includes TabFocus and passes.
        ASSERT_NE(stop->focusPolicy() & Qt::TabFocus, 0);
        // Asks Qt for what a screen reader would be told, rather than reading the widget's own
        // properties. Qt keeps ownership of the returned interface, so it is not deleted.
        QAccessibleInterface* told = QAccessible::queryAccessibleInterface(stop);
        ASSERT_TRUE(told);
        EXPECT_EQ(told->text(QAccessible::Name), QString::fromUtf8(chapters[i].name));
        EXPECT_EQ(told->text(QAccessible::Description), QString::fromUtf8(chapters[i].help));
    }
    click(chapterTiles[2]->containerView);
    auto* chapter = panel->chapterFiguresViewController();
    ASSERT_TRUE(waitUntil([&] { return chapter && tiles(*chapter->krStack()).size() == 1; }));
    QAccessibleInterface* told = QAccessible::queryAccessibleInterface(tiles(*chapter->krStack())[0]->view());
    ASSERT_TRUE(told);
    EXPECT_EQ(told->text(QAccessible::Name),
        QStringLiteral("View in Book navigates to figure 'Membrane proteins at work' in the Book"));
}

TEST_F(FiguresPanelTest, AFigureClickMovesThePageAndADoubleClickOpensAViewer)
{
    auto panel = openPanel();
    // Index 1 is Chapter 1, the only chapter of this book with two figures; its second tile is
    // Figure 1.2.
    click(tiles(*panel->contentsStackViewController()->krStack())[1]->containerView);
    ASSERT_TRUE(
        waitUntil([&] { return tiles(*panel->chapterFiguresViewController()->krStack()).size() == 2; }));
    auto* tile = tiles(*panel->chapterFiguresViewController()->krStack())[1];
    // The location is taken from the tile's own model before the click and serves as the place the
    // book should move to.
    const auto expected = tile->figureViewModel()->bookLocation();
    ASSERT_TRUE(expected);
    click(tile->containerView);
    // Compares only the spine index, that is the chapter document reached and not the exact spot
    // in it. The current location can be empty while the page is changing, so it is tested before
    // use.
    const bool moved = waitUntil([&] {
        const auto at = coordinator->bookVC()->currentLocation();
        return at && at->spineIndex() == expected->spineIndex();
    });
    // Read again so that a failure message can name both the wanted and the actual place.
    const auto at = coordinator->bookVC()->currentLocation();
    ASSERT_TRUE(moved) << expected->getCFI().toStdString() << " now "
                       << (at ? at->getCFI().toStdString() : "none");
    // A single click only moves the book. Checking this before the double click ensures that the
    // viewer counted below comes from the double click.
    EXPECT_TRUE(openViewers().empty());
    QTest::mouseDClick(tile->containerView, Qt::LeftButton, {}, tile->containerView->rect().center());
    QTest::mouseRelease(tile->containerView, Qt::LeftButton, {}, tile->containerView->rect().center());
    ASSERT_TRUE(waitUntil([&] { return openViewers().size() == 1; }));
    auto* viewer = openViewers().front();
    ASSERT_TRUE(waitUntil([&] { return !viewer->isLoading(); }));
    EXPECT_EQ(viewer->titleTextField->text(), QStringLiteral("Figure 1.2 Mitosis"));
    // The tile's button is a second way in. It adds another window and does not reuse the first,
    // so the count goes from one to two.
    QTest::mouseClick(tile->openViewerButton, Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return openViewers().size() == 2; }));
}

TEST_F(FiguresPanelTest, SortingLastToFirstReversesTheChaptersAndAClickStillOpensTheSameChapter)
{
    auto panel = openPanel();
    QTest::mouseClick(panel->topHeaderViewController()->filterButton, Qt::LeftButton);
    // Waits first for the popup to exist and then for its view to be visible, since the rows can
    // only be used once they are on screen.
    ASSERT_TRUE(waitUntil([&] { return panel->figuresSortOptionCoordinator()->currentPopup(); }));
    // This pointer is kept for the whole test: it is used again after the popover closes and when
    // it reopens, so the same panel controller has to serve both openings.
    auto* options = panel->figuresSortOptionCoordinator()->panelViewController();
    ASSERT_TRUE(waitUntil([&] { return options->view()->isVisible(); }));
    EXPECT_TRUE(options->checks[0]->isChecked());
    EXPECT_FALSE(options->checks[1]->isChecked());
    testsupport::saveScreenshot(options->view()->window(), QStringLiteral("figures-sort"));
    // A row chosen by keyboard closes the popover as its check does.
    options->rows[1]->setFocus();
    QTest::keyClick(options->rows[1], Qt::Key_Space);
    // value(0) gives an empty string while the list is empty, for instance during a rebuild, so
    // the wait goes on instead of reading past the end.
    ASSERT_TRUE(
        waitUntil([&] { return chapterTileTitles(panel).value(0).startsWith(QLatin1String("Chapter 3")); }));
    EXPECT_FALSE(options->view()->isVisible());
    // Sorting changes the order only, so the count has to stay the same.
    EXPECT_EQ(count(panel), QStringLiteral("4 Figures"));
    // The first tile now stands for the last chapter. Getting Chapter 3 here proves that a click
    // goes by the order shown and not by the position in the book.
    click(tiles(*panel->contentsStackViewController()->krStack())[0]->containerView);
    ASSERT_TRUE(waitUntil([&] {
        return panel->panelViewController()->visiblePage() == panel->figurePanelPaneViewController();
    }));
    EXPECT_EQ(panel->headerForFiguresViewController()->chapterLabel->text(), QStringLiteral("Chapter 3"));
    // The next opening checks the order now shown.
    panel->panelViewController()->pop(false);
    // The popover is opened a second time to see that its check mark follows the chosen order
    // instead of falling back to the first row.
    QTest::mouseClick(panel->topHeaderViewController()->filterButton, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return options->view()->isVisible(); }));
    EXPECT_TRUE(options->checks[1]->isChecked());
    EXPECT_FALSE(options->checks[0]->isChecked());
}

TEST_F(FiguresPanelTest, SearchShowsOneSectionPerChapterAndCancelBringsTheChaptersBack)
{
    auto panel = openPanel();
    search(panel, QStringLiteral("membrane"));
    ASSERT_TRUE(waitUntil([&] { return panel->showingSearchResults(); }));
    // Two hits in Chapter 1 and one in Chapter 3 make three. The count now covers the results and
    // no longer the whole book.
    EXPECT_EQ(count(panel), QStringLiteral("3 Figures"));
    auto* results = panel->searchResultsStackViewController();
    ASSERT_TRUE(results);
    EXPECT_EQ(panel->topPanelPaneViewController()->contentVC, results);
    ASSERT_TRUE(waitUntil([&] { return results->krStack()->itemCount() == 2; }));
    QStringList sections;
    // The cast skips items of other kinds, so the list below holds just the chapter sections, each
    // as its heading followed directly by its count in brackets.
    for (std::size_t i = 0; i < results->krStack()->itemCount(); ++i)
        if (auto* section
            = qobject_cast<ChapterFiguresSearchViewController*>(results->krStack()->viewControllerAt(i)))
            sections << section->mainTextField->text() + section->trailingTextField->text();
    EXPECT_EQ(sections, QStringList({ "Chapter 1(2)", "Chapter 3(1)" }));
    testsupport::saveScreenshot(window.get(), QStringLiteral("figures-search"));
    // The searched term becomes the newest entry in the stored recent searches.
    EXPECT_EQ(store->figures.value(0), QStringLiteral("membrane"));

    // Cancelling has to undo three things: the page content, the count and the text in the field.
    QTest::mouseClick(panel->topHeaderViewController()->cancelSearchButton, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] {
        return panel->topPanelPaneViewController()->contentVC == panel->contentsStackViewController();
    }));
    EXPECT_EQ(count(panel), QStringLiteral("4 Figures"));
    EXPECT_TRUE(panel->topHeaderViewController()->searchField->stringValue().isEmpty());
}

TEST_F(FiguresPanelTest, ASearchWithoutHitsCountsNoFigures)
{
    auto panel = openPanel();
    search(panel, QStringLiteral("zebra"));
    // A search without hits still ends in the results view, empty but present, with a count of 0
    // rather than the placeholder.
    ASSERT_TRUE(waitUntil([&] { return count(panel) == QLatin1String("0 Figures"); }));
    EXPECT_EQ(panel->searchResultsStackViewController()->krStack()->itemCount(), 0u);
}

TEST_F(FiguresPanelTest, AFocusedFieldListsRecentSearchesAndAPickedTermIsSearched)
{
    // The terms are stored before the panel opens, so they are in place by the time the field gets
    // the focus.
    store->figures = { QStringLiteral("mitosis"), QStringLiteral("wall") };
    auto panel = openPanel();
    auto* field = panel->topHeaderViewController()->searchField.data();
    QTest::mouseClick(field, Qt::LeftButton);
    // A function and not a stored pointer, because the recent searches controller may not exist
    // until the field has been clicked. The wait below tests for null first and then whether the
    // panel shows it.
    auto recents = [&] { return panel->recentSearchesStackViewController(); };
    ASSERT_TRUE(
        waitUntil([&] { return recents() && panel->topPanelPaneViewController()->contentVC == recents(); }));
    // One heading row and two stored terms make three items, so index 0 is the heading and index 1
    // the newest term.
    ASSERT_TRUE(waitUntil([&] { return recents()->krStack()->itemCount() == 3; }));
    // qobject_cast gives null for a row of another type, so the assertion after it also checks
    // what kind of row this is.
    auto* header = qobject_cast<popups::TextOnlyViewController*>(recents()->krStack()->viewControllerAt(0));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->mainTextField()->text(), QStringLiteral("Recent Searches"));
    auto* row = qobject_cast<popups::OneButtonViewController*>(recents()->krStack()->viewControllerAt(1));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->mainTextField()->text(), QStringLiteral("mitosis"));
    testsupport::saveScreenshot(window.get(), QStringLiteral("figures-recents"));
    // Picking a term has to put it into the field as well as start the search, so that the text
    // and the results agree.
    click(row->view());
    ASSERT_TRUE(waitUntil([&] { return panel->showingSearchResults(); }));
    EXPECT_EQ(field->stringValue(), QStringLiteral("mitosis"));
    EXPECT_EQ(count(panel), QStringLiteral("1 Figures"));
}

// With a term in the field one clear control shows: the "×" beside it, not
// a second one of the field's own inside it.
TEST_F(FiguresPanelTest, TheSearchFieldShowsOneClearControl)
{
    auto panel = openPanel();
    auto* header = panel->topHeaderViewController();
    auto* field = header->searchField.data();
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClicks(field, QStringLiteral("wall"));
    ASSERT_TRUE(waitUntil([&] { return header->inFieldCancelSearchButton->isVisible(); }));
    EXPECT_EQ(header->inFieldCancelSearchButton->text(), QStringLiteral("\u2715"));
    // Collects every visible button or action within the field. Both are searched because a line
    // edit can offer a control in either form, and the names gathered tell in a failure message
    // which one was found.
    QStringList inside;
    for (auto* button : field->findChildren<QAbstractButton*>())
        if (button->isVisible())
            inside << button->metaObject()->className();
    for (auto* action : field->actions())
        if (action->isVisible())
            inside << action->objectName();
    EXPECT_TRUE(inside.isEmpty()) << inside.join(QStringLiteral(", ")).toStdString();
}

TEST_F(FiguresPanelTest, AnAssignmentFilterDuringASearchSearchesAgainInsideIt)
{
    auto panel = openPanel();
    search(panel, QStringLiteral("membrane"));
    // The unfiltered result is awaited first, so that the fall from 3 to 1 below can be put down
    // to the filter.
    ASSERT_TRUE(waitUntil([&] { return count(panel) == QLatin1String("3 Figures"); }));
    const auto toc = book->tableOfContents();
    std::vector<KRBookTextRange> chapterThree;
    // Finds the chapter by its title in the table of contents and takes its text range, since the
    // filter works with ranges of the book and not with chapter numbers.
    for (const auto& token : toc.tokens(1))
        if (toc.getTitle(token) == QLatin1String("Chapter 3"))
            chapterThree.push_back(toc.getRange(token));
    // Setting the filter comes first and the reset second, as the reset is what makes the panel
    // search again with it.
    panel->pageFilter = chapterThree;
    panel->resetFigureList();
    ASSERT_TRUE(waitUntil([&] { return count(panel) == QLatin1String("1 Figures"); }));
    // The filter narrows the search without selecting a chapter, so the panel must not behave as
    // if a chapter tile had been clicked.
    EXPECT_FALSE(panel->figureListViewModel()->_figuresInChapterItemSelected.value());
}

TEST_F(FiguresPanelTest, TheFigureViewerCommandOpensOneViewerPerCall)
{
    // Two calls in a row, with no wait between them, must give two windows. This catches requests
    // being merged while the first is still waiting for the figures.
    coordinator->performMenuAction(QStringLiteral("showFigureViewerWithSender:"), nullptr);
    coordinator->performMenuAction(QStringLiteral("showFigureViewerWithSender:"), nullptr);
    ASSERT_TRUE(waitUntil([&] { return openViewers().size() == 2; })) << openViewers().size();
    // A later chapter list (a reload) opens none.
    coordinator->figuresCoordinator()->figureListViewModel()->loadFigures.execute({}).subscribe(
        [](const KRFigureCollection&) {}, [](const rx::Error&) {});
    // There is no event to wait for when nothing should happen, so time is moved on and the events
    // are given a fixed number of turns by a condition that never holds. Only then does an
    // unchanged count mean something.
    advance(0.2);
    waitUntil([] { return false; }, 40);
    EXPECT_EQ(openViewers().size(), 2u);
    auto* viewer = openViewers().front();
    ASSERT_TRUE(waitUntil([&] { return !viewer->isLoading(); }));
    // A viewer opened by the command, with no figure chosen, starts at the first figure of the
    // book.
    EXPECT_EQ(viewer->titleTextField->text(), QStringLiteral("Figure 0.1 Opening"));
}

class FiguresWithoutFiguresTest : public FiguresTab { };

TEST_F(FiguresWithoutFiguresTest, ABookWithoutFiguresLeavesTheLoadingViewWithNoFigures)
{
    auto spec = figureBook();
    // The chapters stay and only their figures go, so the book still has text and a table of
    // contents.
    for (auto& chapter : spec.chapters)
        chapter.figures.clear();
    spec.isbn = QStringLiteral("9780000000779");
    open(spec, QStringLiteral("figure-tab-empty"));
    auto panel = openPanel();
    // Zero is a finished result: the placeholder must give way to a number and the loading view
    // must go, even though there is no tile to show.
    EXPECT_EQ(count(panel), QStringLiteral("0 Figures"));
    EXPECT_FALSE(panel->topPanelPaneViewController()->loadingView->isVisible());
}

// A label's text as it is drawn: whole when it fits its width and height,
// else cut at the end with "…" (never cut mid-glyph by the label's edge).
::testing::AssertionResult drawnWholeOrElided(QLabel* label)
{
    // The checks run from height to width to ellipsis to the surrounding widgets, and the first
    // that fails is returned with its measurements, which EXPECT_TRUE then prints.
    const QFontMetrics metrics(label->font());
    const QRect room = label->contentsRect();
    if (metrics.height() > room.height())
        return ::testing::AssertionFailure()
            << label->text().toStdString() << ": " << metrics.height() << " px high in " << room.height();
    // An eliding label keeps its full text and draws a shortened one, so the drawn text is what
    // gets measured. A plain label draws its text as it is, and so has to fit whole.
    auto* eliding = qobject_cast<toolkit::ElidingLabel*>(label);
    const QString shown = eliding ? eliding->displayedText() : label->text();
    if (metrics.horizontalAdvance(shown) > room.width())
        return ::testing::AssertionFailure()
            << shown.toStdString() << ": " << metrics.horizontalAdvance(shown) << " px wide in "
            << room.width();
    // Text that differs from the full title has to end in the ellipsis character U+2026; three
    // separate dots would not pass.
    if (shown != label->text() && !shown.endsWith(QChar(0x2026)))
        return ::testing::AssertionFailure() << shown.toStdString() << " is cut without an ellipsis";
    // Nothing of it lies outside the labels around it.
    for (QWidget* w = label; w->parentWidget() && !w->isWindow(); w = w->parentWidget())
        if (!w->parentWidget()->rect().contains(w->geometry()))
            return ::testing::AssertionFailure() << label->text().toStdString() << " runs out of "
                                                 << w->parentWidget()->objectName().toStdString();
    return ::testing::AssertionSuccess();
}

// The figures book with chapter titles long enough to wrap to three lines on
// a tile and to overflow a search section's heading.
epubgen::BookSpec longTitlesBook()
{
    auto spec = figureBook();
    // Chapters are picked by id, so the titles land on the right ones even if the order in the
    // book changes. Chapters with other ids keep their titles.
    for (auto& chapter : spec.chapters)
        if (chapter.id == QLatin1String("ch01"))
            chapter.title = QStringLiteral(
                "Chapter 1 The structure and function of membranes in plant and animal cells");
        else if (chapter.id == QLatin1String("ch03"))
            chapter.title = QStringLiteral("Chapter 3: Energy and the Cell");
    return spec;
}

class LongChapterTitlesTest : public FiguresTab { };

TEST_F(LongChapterTitlesTest, AChapterTilesTitleAndCountShowWhole)
{
    open(longTitlesBook(), QStringLiteral("long-titles"));
    auto panel = openPanel();
    auto chapterTiles = tiles(*panel->contentsStackViewController()->krStack());
    ASSERT_EQ(chapterTiles.size(), 3u);
    for (auto* tile : chapterTiles) {
        // Needs the count to fit whole, as a chapter tile should have room for it even under a
        // title of several lines.
        EXPECT_TRUE(drawnWholeOrElided(tile->numberOfFiguresTextField));
        // The count sits inside the shaded band, below the title.
        const QRect count = tile->numberOfFiguresTextField->geometry();
        EXPECT_TRUE(tile->shadedView->rect().contains(count))
            << tile->numberOfFiguresTextField->text().toStdString();
        // bottom() of a QRect is the last row inside it, so a title at 0 with height 20 has its
        // bottom at 19, and a count that starts at 20 directly beneath it passes.
        EXPECT_GE(count.top(), tile->chapterTitleTextField->geometry().bottom());
        // No other tile lies over it.
        QWidget* label = tile->numberOfFiguresTextField;
        // A label's geometry is relative to its parent, while the tiles are placed in the stack.
        // The label is therefore mapped into the stack before it is compared with the other tiles.
        const QRect onStack(label->mapTo(tile->view()->parentWidget(), QPoint(0, 0)), label->size());
        for (auto* other : chapterTiles) {
            if (other != tile) {
                EXPECT_FALSE(other->view()->geometry().intersects(onStack))
                    << label->property("text").toString().toStdString() << " under another tile";
            }
        }
    }
}

// A tile whose title wraps to three lines with another tile below it: the
// grid's rows are as tall as a chapter tile, and the tile is no taller, so
// its count is drawn on its veil and not covered by the row below.
TEST_F(LongChapterTitlesTest, AChapterTileFillsItsCellAndTheRowBelowLeavesItsCountShowing)
{
    auto spec = longTitlesBook();
    // The first tile is the one that will have another below it, so its title is the one made long
    // enough for three lines.
    spec.chapters.front().title = QStringLiteral("Preface to the study of membranes in living cells");
    open(spec, QStringLiteral("long-preface"));
    auto panel = openPanel();
    auto chapterTiles = tiles(*panel->contentsStackViewController()->krStack());
    ASSERT_EQ(chapterTiles.size(), 3u);
    QWidget* grid = chapterTiles.front()->view()->parentWidget();
    ASSERT_TRUE(grid);
    // Whole-number division gives the tiles per row: a grid 500 wide with tiles 200 wide would
    // have 2 columns.
    const int columns = grid->width() / int(FiguresItemViewController::figureTileWidth);
    ASSERT_GE(columns, 1);
    // With three tiles, three or more columns would put them all in one row, and the test would
    // have nothing to check below the first tile.
    ASSERT_LT(std::size_t(columns), chapterTiles.size()) << "no tile below the first";
    for (auto* tile : chapterTiles)
        EXPECT_EQ(tile->view()->size(),
            QSize(int(FiguresItemViewController::figureTileWidth),
                int(FiguresItemViewController::chapterTileHeight)));
    auto* first = chapterTiles.front();
    // The grid fills row by row, so the tile straight under index 0 has the index of the column
    // count.
    auto* below = chapterTiles[std::size_t(columns)];
    // bottom() + 1 is the first pixel row after the tile, so the rows meet with neither a gap nor
    // an overlap.
    EXPECT_EQ(below->view()->y(), first->view()->geometry().bottom() + 1);
    // Confirms that the title really takes three lines; with fewer, the count would sit higher and
    // the case would not be tested.
    ASSERT_EQ(first->chapterTitleTextField->height(),
        3 * QFontMetrics(first->chapterTitleTextField->font()).height());

    // The count's lower half, as the grid draws it: the dark veil with the
    // white text on it, not the white ground of the tile below.
    const QImage shown = grid->grab().toImage();
    QLabel* label = first->numberOfFiguresTextField;
    // Only the lower half is examined, as this is the part a tile in the next row would cover
    // first.
    const QRect onGrid(
        label->mapTo(grid, QPoint(0, label->height() / 2)), QSize(label->width(), label->height() / 2));
    int dark = 0;
    int light = 0;
    for (int y = onGrid.top(); y <= onGrid.bottom(); ++y)
        for (int x = onGrid.left(); x <= onGrid.right(); ++x) {
            // Each comparison adds 0 or 1, so the two sums count the dark and the light pixels.
            // Those between 0.2 and 0.7, such as smoothed glyph edges, count as neither.
            const double l = luminance(shown.pixelColor(x, y));
            dark += l < 0.2;
            light += l > 0.7;
        }
    // More than half of the area must be dark: for a strip 80 by 10, more than 400 pixels. The
    // white ground of another tile would turn this round.
    EXPECT_GT(dark, onGrid.width() * onGrid.height() / 2) << "the veil does not reach the count's foot";
    EXPECT_GT(light, 10) << "no text drawn in the count's lower half";
    testsupport::saveScreenshot(window.get(), QStringLiteral("figures-long-preface"));
}

TEST_F(LongChapterTitlesTest, SearchSectionHeadingsAreElidedAndTheFirstOpensBelowTheHeader)
{
    auto spec = figureBook();
    // Only Chapter 1 gets a long title here. Chapter 3 keeps its short one, so one heading has to
    // be shortened while the other can show whole.
    for (auto& chapter : spec.chapters)
        if (chapter.id == QLatin1String("ch01"))
            chapter.title = QStringLiteral(
                "Chapter 1 The structure and function of membranes in plant and animal cells");
    open(spec, QStringLiteral("long-titles"));
    coordinator->readerViewModel()->_splitVCStatus.accept(
        reader::SplitViewControllerStatus::open(reader::SplitViewControllerMasterVCType::figures));
    auto panel = coordinator->figuresCoordinator();
    ASSERT_TRUE(waitUntil([&] { return count(panel) != QLatin1String("..."); }));
    auto* field = panel->topHeaderViewController()->searchField.data();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("membrane"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return panel->showingSearchResults(); }));
    auto* results = panel->searchResultsStackViewController();
    ASSERT_TRUE(waitUntil([&] { return results->krStack()->itemCount() == 2; }));
    // Lets half a second pass so that the sections have settled before their labels are measured.
    advance(0.5);
    std::vector<ChapterFiguresSearchViewController*> sections;
    for (std::size_t i = 0; i < results->krStack()->itemCount(); ++i)
        if (auto* section
            = qobject_cast<ChapterFiguresSearchViewController*>(results->krStack()->viewControllerAt(i)))
            sections.push_back(section);
    ASSERT_EQ(sections.size(), 2u);
    for (auto* section : sections) {
        EXPECT_TRUE(drawnWholeOrElided(section->mainTextField));
        EXPECT_TRUE(drawnWholeOrElided(section->trailingTextField));
    }
    // The first heading shows whole below the panel's header.
    QWidget* header = panel->topHeaderViewController()->view();
    QWidget* heading = sections.front()->mainTextField;
    ASSERT_TRUE(heading->isVisible());
    // The header and the heading have different parents, so both edges are mapped to the window
    // before they are compared.
    const int headerBottom = header->mapTo(window.get(), QPoint(0, header->height())).y();
    const int headingTop = heading->mapTo(window.get(), QPoint(0, 0)).y();
    // The heading may start right at the header's lower edge but not above it, where the header
    // would hide its top.
    EXPECT_GE(headingTop, headerBottom);
    testsupport::saveScreenshot(window.get(), QStringLiteral("figures-search-long-titles"));
}

} // namespace

// A chapter page's back control, "‹ Figures", reads on the panel's ground
// in either reading mode.
TEST_F(FiguresPanelTest, TheChapterPagesBackControlReadsInDayAndNight)
{
    auto panel = openPanel();
    auto chapterTiles = tiles(*panel->contentsStackViewController()->krStack());
    ASSERT_EQ(chapterTiles.size(), 3u);
    click(chapterTiles[0]->containerView);
    ASSERT_TRUE(waitUntil([&] {
        return panel->panelViewController()->visiblePage() == panel->figurePanelPaneViewController()
            && !panel->panelViewController()->isAnimating();
    }));
    // The theme is set on the scope that the panel side belongs to, which is what the control
    // under test takes its colours from.
    auto* theme = toolkit::ThemeScope::of(coordinator->tabContents()->panelSide());
    ASSERT_TRUE(theme);
    QPushButton* back = panel->headerForFiguresViewController()->headerWithBackLabel;
    ASSERT_TRUE(back->isVisible());
    // Night comes first and Day second, so the switch back is tested as well.
    for (const toolkit::Theme mode : { toolkit::Theme::Night, toolkit::Theme::Day }) {
        theme->setTheme(mode);
        // Runs the pending events so that the new colours have reached the widgets before the
        // grab.
        QApplication::processEvents();
        const QImage image = back->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The word, right of the chevron.
        const int textLeft = back->iconSize().width() + 8;
        // Cuts off the icon and a gap of 8 pixels, so that the ink measured is that of the word
        // and not of the chevron.
        const QImage word = image.copy(QRect(textLeft, 0, image.width() - textLeft, image.height()));
        const QColor ground = testsupport::groundOf(word);
        const QColor ink = inkOf(word, ground);
        // Compares two truths: the ground has to be dark in Night and must not be dark in Day.
        EXPECT_EQ(luminance(ground) < 0.2, mode == toolkit::Theme::Night) << ground.name().toStdString();
        EXPECT_GE(contrast(ink, ground), 4.5)
            << int(mode) << ": " << ink.name().toStdString() << " on " << ground.name().toStdString();
    }
}

// In Night a chapter tile stands on the dark panel, and its caption band
// stays a dark veil with light text over the picture; back in Day the same.
TEST_F(FiguresPanelTest, InNightAChapterTilesCaptionStaysDarkWithLightText)
{
    coordinator->readerViewModel()->_splitVCStatus.accept(
        reader::SplitViewControllerStatus::open(reader::SplitViewControllerMasterVCType::figures));
    auto panel = coordinator->figuresCoordinator();
    ASSERT_TRUE(
        waitUntil([&] { return tiles(*panel->contentsStackViewController()->krStack()).size() == 3; }));
    QWidget* side = coordinator->tabContents()->panelSide();
    auto* theme = toolkit::ThemeScope::of(side);
    ASSERT_TRUE(theme);
    // The tile and its labels are taken once and used in both modes, so the test expects a theme
    // change to recolour the tiles that are there.
    auto* tile = tiles(*panel->contentsStackViewController()->krStack()).front();
    QLabel* title = tile->chapterTitleTextField;
    QWidget* band = title->parentWidget();
    ASSERT_TRUE(title->isVisible());

    for (const toolkit::Theme mode : { toolkit::Theme::Night, toolkit::Theme::Day }) {
        theme->setTheme(mode);
        QApplication::processEvents();
        // The whole panel side is grabbed because the veil lies over the picture; the colour that
        // counts is the mixed one on screen. Points are mapped to this side before they are read
        // from the image.
        const QImage image = side->grab().toImage();
        // The sample is taken 3 pixels from the band's right edge, halfway down, to stay clear of
        // the caption text.
        const QColor veil
            = image.pixelColor(band->mapTo(side, QPoint(band->width() - 3, band->height() / 2)));
        EXPECT_LT(luminance(veil), 0.3) << int(mode);
        const QColor ink = inkOf(image.copy(QRect(title->mapTo(side, QPoint(0, 0)), title->size())), veil);
        // Contrast does not tell which of the two colours is the lighter, so this line separately
        // requires light text on a dark veil.
        EXPECT_GT(luminance(ink), luminance(veil)) << int(mode);
        EXPECT_GE(contrast(ink, veil), 4.5) << int(mode);
        const QColor ground = image.pixelColor(tile->view()->mapTo(side, QPoint(1, 1)));
        // name() gives the colour as #rrggbb, so the comparison ignores alpha and the way the
        // colour was specified.
        EXPECT_EQ(ground.name(),
            (mode == toolkit::Theme::Night ? toolkit::nightPageColor() : QColor(Qt::white)).name());
    }
}

namespace {

// Many chapters of three figures, each with a "membrane".
epubgen::BookSpec manyFiguresBook(int chapters)
{
    epubgen::BookSpec spec;
    spec.title = QStringLiteral("Many Figures");
    spec.authors = { QStringLiteral("A. Writer") };
    spec.isbn = QStringLiteral("9780000000778");
    for (int c = 1; c <= chapters; ++c) {
        epubgen::Chapter chapter;
        // The number is padded to three digits, so chapter 7 becomes "ch007" and the ids also sort
        // in reading order as text.
        chapter.id = QStringLiteral("ch%1").arg(c, 3, 10, QLatin1Char('0'));
        chapter.title = QStringLiteral("Chapter %1").arg(c);
        chapter.paragraphs = { QStringLiteral("Text of chapter %1.").arg(c) };
        // Each arg() fills the lowest marker left, so chapter 7 and figure 2 give "Figure 7.2 Cell
        // part". The descriptions repeat from chapter to chapter, and all of them contain the word
        // the search test looks for.
        for (int f = 1; f <= 3; ++f)
            chapter.figures.push_back(figure(QStringLiteral("fig-%1-%2").arg(c).arg(f),
                QStringLiteral("Figure %1.%2 Cell part").arg(c).arg(f),
                QStringLiteral("The membrane of part %1.").arg(f), QStringLiteral("Drawing %1").arg(f)));
        spec.chapters.push_back(chapter);
    }
    return spec;
}

// The views of a stack's items view that show, with the text they show
// (a tile's chapter title, a section's heading), top to bottom, left to right.
QStringList shownTexts(QScrollArea* scroll)
{
    QWidget* items = scroll->widget();
    // The visible part in the items view's own coordinates: scrolled down by 400 in a viewport 600
    // high, it covers rows 400 to 999. Horizontal scrolling is not taken into account.
    const QRect seen(QPoint(0, scroll->verticalScrollBar()->value()), scroll->viewport()->size());
    std::vector<std::pair<QPoint, QString>> found;
    // Only direct children are tiles or sections. Those that are hidden or scrolled out of sight
    // are skipped, since a reused view can keep its old text.
    for (QWidget* child : items->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isHidden() || !child->geometry().intersects(seen))
            continue;
        QString text;
        // Takes the first label that is shown and has text. A view without one is still listed,
        // with an empty string, so it shows up in the comparison.
        for (auto* label : child->findChildren<QLabel*>())
            if (!label->isHidden() && !label->text().isEmpty()) {
                text = label->text();
                break;
            }
        found.emplace_back(child->pos(), text);
    }
    // Children come in the order they were made, which changes as views are reused, so they are
    // sorted by row and then by column to get reading order.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return a.first.y() != b.first.y() ? a.first.y() < b.first.y() : a.first.x() < b.first.x();
    });
    QStringList texts;
    for (const auto& [at, text] : found)
        texts << text;
    return texts;
}

class ManyFiguresPanelTest : public FiguresTab {
protected:
    void SetUp() override
    {
        FiguresTab::SetUp();
        // Sixty chapters of three figures give the 180 that the test expects as its count.
        open(manyFiguresBook(60), QStringLiteral("many-figures"));
    }
};

} // namespace

TEST_F(ManyFiguresPanelTest, TheGridsAndTheSearchMakeViewsOnlyForWhatShowsAndScrollToTheLast)
{
    auto panel = openPanel();
    EXPECT_EQ(count(panel), QStringLiteral("180 Figures"));
    auto* chapters = panel->contentsStackViewController();
    auto& grid = *chapters->krStack();
    ASSERT_EQ(grid.itemCount(), 60u);
    QScrollArea* scroll = chapters->scrollView();
    // At least one per row, so the row count below never divides by zero. That count rounds up:
    // with 7 per row, (60 + 6) / 7 gives 9 rows for 60 chapters.
    const int perRow
        = std::max(1, scroll->viewport()->width() / int(FiguresItemViewController::figureTileWidth));
    // The 2 allows for a row cut off at the top and another at the bottom. A viewport 500 high
    // with tiles 200 high holds 2 whole rows, so up to 4 may need views.
    const int rowsInSight
        = scroll->viewport()->height() / int(FiguresItemViewController::chapterTileHeight) + 2;
    // The grid is as tall as all its rows, and the tiles in sight are the
    // first chapters in order.
    EXPECT_EQ(chapters->itemsView()->height(),
        (60 + perRow - 1) / perRow * int(FiguresItemViewController::chapterTileHeight));
    // The pool holds the views actually made. A grid that made one per chapter would have 60 and
    // go over this limit.
    EXPECT_LE(grid.poolSize(), std::size_t(perRow * rowsInSight)) << "a view for every chapter";
    QStringList shown = shownTexts(scroll);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.front(), QStringLiteral("Chapter 1")) << shown.join(" | ").toStdString();
    testsupport::saveScreenshot(window.get(), QStringLiteral("figures-many-top"));

    // Scrolled to the end: the last chapters show, in views handed on.
    const std::size_t made = grid.poolSize();
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    // Gives the grid a moment to lay out its views for the new scroll position before they are
    // read.
    advance(0.05);
    shown = shownTexts(scroll);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.back(), QStringLiteral("Chapter 60")) << shown.join(" | ").toStdString();
    // One more row of views is allowed, as the scroll position can cut rows differently at the end
    // than at the top.
    EXPECT_LE(grid.poolSize(), made + std::size_t(perRow))
        << "scrolling made new views instead of reusing them";
    for (auto* tile : tiles(grid)) {
        const QRect at(tile->view()->mapTo(scroll->viewport(), QPoint()), tile->view()->size());
        // Pooled tiles out of sight can have any size, so only those that touch the viewport are
        // checked.
        if (at.intersects(scroll->viewport()->rect())) {
            EXPECT_EQ(tile->view()->size(),
                QSize(int(FiguresItemViewController::figureTileWidth),
                    int(FiguresItemViewController::chapterTileHeight)));
        }
    }

    // A search of a hit in every chapter: sections only for what shows.
    auto* field = panel->topHeaderViewController()->searchField.data();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("membrane"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return panel->showingSearchResults(); }));
    advance(0.05);
    EXPECT_EQ(count(panel), QStringLiteral("180 Figures"));
    auto* results = panel->searchResultsStackViewController();
    // Every chapter has its item in the stack, while the next line limits the views made for them:
    // 60 items, but no more than 6 sections.
    ASSERT_EQ(results->krStack()->itemCount(), 60u);
    EXPECT_LE(results->krStack()->poolSize(), 6u) << "a section for every chapter";
    QScrollArea* resultsScroll = results->scrollView();
    shown = shownTexts(resultsScroll);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.front(), QStringLiteral("Chapter 1")) << shown.join(" | ").toStdString();
    // The results have to open at the very top, without keeping a scroll position from the long
    // grid shown before.
    EXPECT_EQ(resultsScroll->verticalScrollBar()->value(), 0) << "the first heading under the header";
    testsupport::saveScreenshot(window.get(), QStringLiteral("figures-many-search"));
    // Scrolling to the end reaches the last chapter's section.
    for (int i = 0; i < 40
         && resultsScroll->verticalScrollBar()->value() < resultsScroll->verticalScrollBar()->maximum();
         ++i) {
        // The maximum is read afresh on each turn, because it can grow as more sections are laid
        // out and their real heights become known. The loop ends once the bar stays at its end, or
        // after 40 turns.
        resultsScroll->verticalScrollBar()->setValue(resultsScroll->verticalScrollBar()->maximum());
        advance(0.05);
    }
    shown = shownTexts(resultsScroll);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.back(), QStringLiteral("Chapter 60")) << shown.join(" | ").toStdString();
    // Slightly more than at the top, but still far below 60: sections have to be reused on the way
    // down.
    EXPECT_LE(results->krStack()->poolSize(), 8u);
}
