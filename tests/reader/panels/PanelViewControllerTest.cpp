/*
 * Tests the panel as a whole: its layout, its buttons, the choice of rows by mouse and keyboard,
 * the focus ring, and when the table reloads. Rows reach the table either as a list of view models
 * or from a delegate, and several behaviours differ between these two modes. Tests configure the
 * panel, hand it rows, flush the queued reload, and then act on the table. What was chosen is read
 * from the rows' relays in list mode and from the fake data source in delegate mode.
 */
#include "PanelTestSupport.h"

#include "reader/panels/ChapterHeaderCellView.h"
#include "reader/panels/DatedInfoCellView.h"
#include "reader/panels/NullScreenCellView.h"
#include "reader/panels/Storyboards.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/tables/TableCells.h"
#include "toolkit/text/SearchFields.h"
#include "toolkit/text/TextFields.h"
#include "toolkit/views/Layer.h"
#include "toolkit/views/StoryboardInstantiation.h"

#include <QPushButton>
#include <QScrollBar>

using namespace panels;
using namespace panelstest;

namespace {

// The header, search and action rows decide where the table starts.
struct LayoutCase {
    const char* name;
    bool title;
    bool information;
    bool search;
    bool action;
    // Where the header part ends, before the search and action rows are added. tableTop is where
    // the table really begins, after them.
    double topOfTable;
    double searchFieldTop;
    double tableTop;
};

class PanelLayout : public PanelFixture, public ::testing::WithParamInterface<LayoutCase> { };

TEST_P(PanelLayout, TheTableStartsBelowWhatIsShown)
{
    const LayoutCase& c = GetParam();
    PanelViewController::Configuration configuration;
    if (c.title)
        configuration.title = text("Bookmarks");
    if (c.information)
        configuration.information = QStringLiteral("Updated today");
    configuration.showSearch = c.search;
    panel->configure(configuration);
    if (c.action) {
        PanelViewController::ActionRow row;
        row.text = text("Sort by");
        row.action1Image = image();
        // The action row has its own search flag, given the same value as the configuration so
        // that both calls ask for the same layout.
        row.showSearch = c.search;
        panel->setActionRow(row);
    }
    EXPECT_EQ(panel->topOfTable, c.topOfTable);
    EXPECT_EQ(panel->searchFieldTopConstraint, c.searchFieldTop);
    EXPECT_EQ(panel->tableViewTopConstraint, c.tableTop);
    // The constraint is only a number, so the widget's real position is checked too.
    EXPECT_EQ(table()->y(), int(c.tableTop));
    EXPECT_EQ(panel->searchField->isHidden(), !c.search);
    EXPECT_EQ(panel->actionLabel->isHidden(), !c.action);
    EXPECT_EQ(panel->informationLabel->isHidden(), !c.information);
    EXPECT_EQ(panel->headerLabel->isHidden(), !c.title);
    EXPECT_EQ(panel->headerLabelTopConstraint, c.title ? 14 : 0);
    if (c.action) {
        // The action label's offset depends on whether the search field stands above it.
        EXPECT_EQ(panel->actionLabelTopConstraint, c.search ? 46 : 37);
    }
    EXPECT_EQ(panel->headerLabelLeadingConstraint, 16);
}

// The table's top adds up from the parts: a title gives 63, or 118 with information, a search
// field adds 45, and an action row adds 38. Title, search and action together give 63 + 45 + 38 =
// 146; without a title the search field alone gives 45.
INSTANTIATE_TEST_SUITE_P(Rows, PanelLayout,
    ::testing::Values(LayoutCase { "titleOnly", true, false, false, false, 63, 64, 63 },
        LayoutCase { "titleAndSearch", true, false, true, false, 63, 64, 108 },
        LayoutCase { "titleSearchAndAction", true, false, true, true, 63, 64, 146 },
        LayoutCase { "titleAndAction", true, false, false, true, 63, 64, 101 },
        LayoutCase { "titleAndInformation", true, true, false, false, 118, 88, 118 },
        LayoutCase { "informationAndSearch", true, true, true, false, 118, 88, 163 },
        LayoutCase { "noTitleWithSearch", false, false, true, false, 0, 8, 45 },
        LayoutCase { "nothing", false, false, false, false, 0, 8, 0 }),
    [](const auto& info) { return std::string(info.param.name); });

struct TrailingCase {
    const char* name;
    bool button1;
    bool button2;
    double margin;
};

class HeaderButtons : public PanelFixture, public ::testing::WithParamInterface<TrailingCase> { };

TEST_P(HeaderButtons, TheTitleMakesRoomForTheTrailingButtons)
{
    PanelViewController::Configuration configuration;
    configuration.title = text("Notebook");
    if (GetParam().button1)
        configuration.trailingButton1Image = image();
    if (GetParam().button2)
        configuration.trailingButton2Image = image();
    configuration.trailingButton2ToolTip = QStringLiteral("Options");
    panel->configure(configuration);
    EXPECT_EQ(panel->headerLabelTrailingConstraint, GetParam().margin);
    EXPECT_EQ(panel->trailingButton1->isHidden(), !GetParam().button1);
    EXPECT_EQ(panel->trailingButton1->isEnabled(), GetParam().button1);
    EXPECT_EQ(panel->trailingButton2->isHidden(), !GetParam().button2);
    // The label is as wide as the panel less its leading 16 and the trailing margin: 304 without
    // buttons, and 225 with both.
    EXPECT_EQ(panel->headerLabel->width(), 336 - 16 - int(GetParam().margin));
}

// The second button alone needs the same 95 as both together, so hiding the first gives the title
// no extra room.
INSTANTIATE_TEST_SUITE_P(Buttons, HeaderButtons,
    ::testing::Values(TrailingCase { "none", false, false, 16 }, TrailingCase { "first", true, false, 55 },
        TrailingCase { "second", false, true, 95 }, TrailingCase { "both", true, true, 95 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PanelFixture, TheBottomBorderAndTheTitleHelp)
{
    PanelViewController::Configuration configuration;
    configuration.title = text("Bookmarks");
    configuration.bottomBorder = true;
    panel->configure(configuration);
    EXPECT_EQ(panel->bottomBorderConstraint, 8);
    // The table loses 108 at the top, 63 for the title and 45 for the search field that is shown
    // by default, and 8 at the bottom for the border, which leaves 484.
    EXPECT_EQ(table()->height(), 600 - 108 - 8);
    EXPECT_EQ(platform::Accessibility::help(panel->headerLabel), QStringLiteral("Bookmarks Panel"));
    EXPECT_EQ(panel->headerLabel->toolTip(), QStringLiteral("Bookmarks Panel"));
    EXPECT_EQ(platform::Accessibility::label(table()), QStringLiteral("Bookmarks"));
    EXPECT_FALSE(panel->headerLabelEditable()) << "only offered while VoiceOver runs";
}

TEST_F(PanelFixture, TheActionButtonsTellTheDelegateWithTheButton)
{
    // The data source is a local and is gone before TearDown destroys the panel, which holds it
    // only through a weak reference.
    FakePanelData data;
    PanelViewController::Configuration configuration;
    configuration.delegate = toolkit::WeakRef<PanelDataProtocol>(&data);
    configuration.context = contextOf("figures");
    configuration.trailingButton1Image = image();
    panel->configure(configuration);
    PanelViewController::ActionRow row;
    row.text = text("Show");
    row.action1Image = image();
    row.action2Image = image();
    panel->setActionRow(row);
    QTest::mouseClick(panel->action1Button, Qt::LeftButton);
    QTest::mouseClick(panel->action2Button, Qt::LeftButton);
    QTest::mouseClick(panel->trailingButton1, Qt::LeftButton);
    // The closing 1 shows that the pressed button was handed over. The trailing button's call
    // carries the context alone.
    EXPECT_EQ(data.calls,
        (QStringList {
            "action1Selected figures 1", "action2Selected figures 1", "trailingButton1Selected figures" }));
    // The text decides whether there is an action row. The row still has both images here, yet
    // without a text the label hides and the first button loses its image.
    row.text.reset();
    panel->setActionRow(row);
    EXPECT_TRUE(panel->action1Button->image().isNull());
    EXPECT_TRUE(panel->actionLabel->isHidden());
}

TEST_F(PanelFixture, ASingleEmptyStateRowFillsTheVisibleHeight)
{
    PanelViewController::Configuration configuration;
    configuration.title = text("Search");
    configuration.showSearch = false;
    panel->configure(configuration);
    PanelViewModel::NullScreen values;
    values.leadingText = text("Nothing here!");
    values.rowHeight = nullScreenHeight;
    // A lone empty-state row is stretched over the viewport instead of keeping its own height.
    panel->setPanelViewItems(PanelViewModels { PanelViewModel::make()->nullScreen(values) });
    show();
    EXPECT_EQ(table()->frameOfRow(0).height(), table()->viewport()->height());
    // The viewport has to be taller than the row's own height, or the check above would hold
    // without any stretching.
    EXPECT_GT(table()->viewport()->height(), nullScreenHeight);

    // Two rows keep their own heights; 0 shows as 10.
    auto second = PanelViewModel::make()->nullScreen(values);
    second->rowHeight = 0;
    panel->setPanelViewItems(PanelViewModels { PanelViewModel::make()->nullScreen(values), second });
    flush();
    EXPECT_EQ(table()->frameOfRow(0).height(), nullScreenHeight);
    EXPECT_EQ(table()->frameOfRow(1).height(), 10);
}

TEST_F(PanelFixture, DelegateHeightsGetTheRoomOfTheTableAndZeroShowsAsTen)
{
    FakePanelData data;
    // The 0 in the middle must come out as a row 10 high, while its neighbours keep what the
    // delegate says.
    data.heights = { 50, 0, 30 };
    PanelViewController::Configuration configuration;
    configuration.delegate = toolkit::WeakRef<PanelDataProtocol>(&data);
    panel->configure(configuration);
    flush();
    EXPECT_EQ(table()->numberOfRows(), 3);
    EXPECT_EQ(table()->frameOfRow(0).height(), 50);
    EXPECT_EQ(table()->frameOfRow(1).height(), 10);
    ASSERT_FALSE(data.sizes.empty());
    // The delegate is told the size of the viewport, the area the rows can really use, and not
    // that of the panel.
    EXPECT_EQ(data.sizes.back(), QSizeF(table()->viewport()->width(), table()->viewport()->height()));
}

TEST_F(PanelFixture, AClickChoosesTheRowAndLeavesNothingSelected)
{
    show();
    const auto rows = textRows({ "One", "Two", "Three" });
    panel->setPanelViewItems(rows);
    flush();
    // Following starts after the flush, so that only the click below is recorded.
    followItems(rows);
    clickRow(1);
    EXPECT_EQ(chosen, (std::vector<std::pair<int, int>> { { 1, 1 } }));
    // A click is a choice and not a selection: afterwards no row is selected and no view has the
    // ring.
    EXPECT_EQ(table()->selectedRow(), -1);
    EXPECT_EQ(table()->selectedItemView, nullptr);
}

TEST_F(PanelFixture, KeysMoveTheRingAndReturnChoosesTheRingsRow)
{
    show();
    const auto rows = textRows({ "One", "Two", "Three" });
    panel->setPanelViewItems(rows);
    flush();
    followItems(rows);
    table()->setFocus();
    table()->becomeFirstResponder();
    // Tab first settles on row 0, as nothing is selected, and then moves on to row 1. Right leads
    // to 2 and Left back to 1, the row that Return finally chooses.
    pressKey(Qt::Key_Tab);
    EXPECT_EQ(table()->selectedRow(), 1) << "no selection: row 0 is selected, then the next";
    EXPECT_TRUE(chosen.empty()) << "the keyboard only moves the ring";
    ASSERT_NE(table()->selectedItemView, nullptr);
    // The ring is the layer's border: 3 wide on the row that has it and 0 on the others.
    EXPECT_EQ(table()->selectedItemView->layer()->borderWidth(), 3);
    pressKey(Qt::Key_Right);
    EXPECT_EQ(table()->selectedRow(), 2);
    EXPECT_EQ(rowView(1)->layer()->borderWidth(), 0) << "the ring left the previous row";
    pressKey(Qt::Key_Left);
    EXPECT_EQ(table()->selectedRow(), 1);
    // A text row hands Return to the panel, which chooses the selected row.
    pressKey(Qt::Key_Return);
    EXPECT_EQ(chosen, (std::vector<std::pair<int, int>> { { 1, 1 } }));
}

TEST_F(PanelFixture, ReturnOnARowThatIgnoresItChoosesTheRowInListMode)
{
    show();
    PanelViewModel::NullScreen values;
    values.mainText = text("Nothing");
    const auto rows = PanelViewModels { PanelViewModel::make()->nullScreen(values),
        PanelViewModel::make()->nullScreen(values) };
    panel->setPanelViewItems(rows);
    flush();
    followItems(rows);
    // The row is selected from code, which tells the relays nothing; the one recorded choice has
    // to come from the key.
    table()->selectRow(1);
    // Space is the key pressed here. The row's view does nothing with it, so the panel chooses the
    // selected row, 1.
    pressKey(Qt::Key_Space);
    EXPECT_EQ(chosen, (std::vector<std::pair<int, int>> { { 1, 1 } }));
}

TEST_F(PanelFixture, ReturnWithADelegateIsLeftToTheRowView)
{
    FakePanelData data;
    data.heights = { 40, 40 };
    PanelViewController::Configuration configuration;
    configuration.delegate = toolkit::WeakRef<PanelDataProtocol>(&data);
    panel->configure(configuration);
    show();
    table()->selectRow(0);
    pressKey(Qt::Key_Return);
    EXPECT_TRUE(data.calls.isEmpty());
    clickRow(1);
    EXPECT_EQ(data.calls, (QStringList { "itemSelected <none> 1" }));
}

// A table of so many rows and a starting selection, where -1 stands for none, then one Tab with
// the given modifiers. focusLeaves says whether the key must hand the focus to the neighbouring
// button.
struct EdgeCase {
    const char* name;
    int rows;
    int selected;
    Qt::KeyboardModifiers modifiers;
    int selectedAfter;
    bool focusLeaves;
};

class KeysAtTheEdges : public PanelFixture, public ::testing::WithParamInterface<EdgeCase> { };

TEST_P(KeysAtTheEdges, TabLeavesThePanelAtItsEnds)
{
    const EdgeCase& c = GetParam();
    // The panel sits between two buttons in one window, so there is somewhere for the focus to go
    // in either direction.
    auto* before = new QPushButton("before");
    auto* after = new QPushButton("after");
    QWidget window;
    before->setParent(&window);
    panel->view()->setParent(&window);
    after->setParent(&window);
    // The tab order is set by hand as before, table, after, so the expected neighbour is known.
    QWidget::setTabOrder(before, table());
    QWidget::setTabOrder(table(), after);
    window.show();
    window.activateWindow();
    QApplication::processEvents();
    QStringList names;
    for (int i = 0; i < c.rows; ++i)
        names << QString::number(i);
    panel->setPanelViewItems(textRows(names));
    flush();
    table()->setFocus();
    // With -1 no row is selected from code, and the table meets the key with no selection of its
    // own.
    if (c.selected >= 0)
        table()->selectRow(c.selected);
    pressKey(Qt::Key_Tab, c.modifiers);
    EXPECT_EQ(table()->selectedRow(), c.selectedAfter);
    // Shift reverses the direction, so the focus must then land on the button in front of the
    // table.
    QWidget* expected = c.modifiers & Qt::ShiftModifier ? before : after;
    EXPECT_EQ(QApplication::focusWidget() == expected, c.focusLeaves);
    // Takes the panel's view out before the window is destroyed. A QWidget deletes its children,
    // and the panel, which lives until TearDown, would lose its view.
    panel->view()->setParent(nullptr);
}

// Without a selection the key starts from row 0. Of three rows Tab then moves to 1 and stays
// inside; with a single row, or backwards, there is nowhere to go, so the focus leaves with row 0
// selected. An empty table has nothing to select and is left at once.
INSTANTIATE_TEST_SUITE_P(Edges, KeysAtTheEdges,
    ::testing::Values(EdgeCase { "lastRow", 3, 2, {}, 2, true },
        EdgeCase { "firstRowBackwards", 3, 0, Qt::ShiftModifier, 0, true },
        EdgeCase { "noSelectionForwards", 3, -1, {}, 1, false },
        EdgeCase { "noSelectionOneRow", 1, -1, {}, 0, true },
        EdgeCase { "noSelectionBackwards", 3, -1, Qt::ShiftModifier, 0, true },
        EdgeCase { "emptyTable", 0, -1, {}, -1, true }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PanelFixture, EscapeReachesTheDelegateWithTheConfiguredContext)
{
    FakePanelData data;
    PanelViewController::Configuration configuration;
    configuration.delegate = toolkit::WeakRef<PanelDataProtocol>(&data);
    configuration.context = contextOf("configured");
    panel->configure(configuration);
    // The context given to configure is the one Escape reports, even when the panel's own context
    // is changed later.
    panel->delegateContext = contextOf("later");
    pressKey(Qt::Key_Escape);
    EXPECT_EQ(data.calls, (QStringList { "escapeSelected configured" }));
}

TEST_F(PanelFixture, AnEmptyListEndsDelegateModeButNoneKeepsIt)
{
    FakePanelData data;
    data.heights = { 40 };
    PanelViewController::Configuration configuration;
    configuration.delegate = toolkit::WeakRef<PanelDataProtocol>(&data);
    panel->configure(configuration);
    // No list at all leaves the delegate in charge. An empty list is still a list, so it ends
    // delegate mode and the table shows no rows.
    panel->setPanelViewItems(std::nullopt);
    EXPECT_TRUE(panel->delegate);
    panel->setPanelViewItems(PanelViewModels {});
    EXPECT_FALSE(panel->delegate);
    // The mode changes at once, but the table's row count is read only after the queued reload.
    flush();
    EXPECT_EQ(table()->numberOfRows(), 0);
}

TEST_F(PanelFixture, TheRingFollowsTheTablesFocus)
{
    show();
    panel->setPanelViewItems(textRows({ "One", "Two" }));
    flush();
    EXPECT_TRUE(table()->becomeFirstResponder());
    ASSERT_EQ(table()->selectedItemView, rowView(0)) << "the first row's view takes the ring";
    EXPECT_EQ(rowView(0)->layer()->borderWidth(), 3);
    table()->resignFirstResponder();
    EXPECT_EQ(rowView(0)->layer()->borderWidth(), 0);
    // Giving up the focus resets both the border's width and its colour.
    EXPECT_EQ(rowView(0)->layer()->borderColor(), QColor("#F6F6F6"));
}

TEST_F(PanelFixture, TheSelectedRowsViewOfAnUnfocusedTableGetsNoRing)
{
    panel->setPanelViewItems(textRows({ "One", "Two" }));
    flush();
    table()->selectRow(1);
    table()->reloadData();
    // Selects the row again after the reload, so the view compared below is the one the reloaded
    // table shows.
    table()->selectRow(1);
    EXPECT_EQ(table()->selectedItemView, rowView(1));
    // The border already has the selection colour but no width, so nothing is drawn while the
    // table lacks the focus.
    EXPECT_EQ(rowView(1)->layer()->borderWidth(), 0);
    EXPECT_EQ(rowView(1)->borderColor(), panel->selectionColor);
}

TEST_F(PanelFixture, HeightChangesPastTheLastRowAreIgnored)
{
    panel->setPanelViewItems(textRows({ "One" }));
    flush();
    // Forgets the changes recorded while the rows were loaded, so whatever is found at the end
    // comes from the height notes.
    table()->clearRowChanges();
    // With one row the index 1 is just past the end. It must be ignored, and the valid index 0
    // must not cause a reload either.
    panel->noteHeightChanged(1);
    flush();
    panel->noteHeightChanged(0);
    flush();
    EXPECT_TRUE(table()->rowChanges().empty()) << "a height change reloads nothing";
}

TEST_F(PanelFixture, ReloadsWaitForTheNextTurnOfTheLoop)
{
    const auto rows = textRows({ "One", "Two" });
    panel->setPanelViewItems(rows);
    // The rows have been handed over, but the table still counts none until the queued reload
    // runs.
    EXPECT_EQ(table()->numberOfRows(), 0);
    flush();
    EXPECT_EQ(table()->numberOfRows(), 2);
    table()->verticalScrollBar()->setValue(10);
    panel->reloadData(true);
    flush();
    EXPECT_EQ(table()->verticalScrollBar()->value(), 0);
}

TEST_F(PanelFixture, ReloadsAskedForInOneTurnLayTheTableOutOnceForTheLastRows)
{
    panel->setPanelViewItems(textRows({ "One", "Two", "Three" }));
    flush();
    table()->verticalScrollBar()->setValue(10);
    table()->clearRowChanges();
    // A screen that says it searches, then its rows, then a scroll to the top.
    panel->setPanelViewItems(textRows({ "Searching" }));
    panel->reloadData(true);
    // Three requests fall into one turn. The reload that runs takes the latest rows, so two and
    // not one, and keeps the wish for the top from the request in the middle.
    panel->setPanelViewItems(textRows({ "Four", "Five" }));
    flush();
    int reloads = 0;
    // The table may record other kinds of change as well, so only reloads are counted.
    for (const auto& change : table()->rowChanges())
        reloads += change.kind == toolkit::TableRowChange::Kind::Reload ? 1 : 0;
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(table()->numberOfRows(), 2);
    EXPECT_EQ(table()->verticalScrollBar()->value(), 0) << "one of them asked for the top";
}

TEST_F(PanelFixture, RowHeightsAreRefreshedASecondAfterTheFrameChanges)
{
    panel->setPanelViewItems(textRows({ "One" }));
    show();
    // Lets a wait started by showing the panel run out, so the flag raised below belongs to the
    // new size.
    scheduler.advanceBy(1500);
    ASSERT_FALSE(panel->wantResize.value());
    panel->view()->resize(336, 500);
    // Qt's events have to be processed before the panel is seen to react to its new size.
    QApplication::processEvents();
    EXPECT_TRUE(panel->wantResize.value());
    // Stops 1 short of the full 1000, where the flag must still be up; the next 2 go past it.
    scheduler.advanceBy(999);
    EXPECT_TRUE(panel->wantResize.value());
    scheduler.advanceBy(2);
    EXPECT_FALSE(panel->wantResize.value());
}

TEST(PanelStoryboardTest, ThePanelScreensAreRegisteredUnderTheirNames)
{
    registerStoryboardScenes();
    auto* panel = toolkit::instantiateController<PanelViewController>(platform::Storyboard::named("Reader"));
    EXPECT_NE(panel, nullptr);
    // This test runs without the fixture and owns the controller it created.
    delete panel;
}

TEST_F(PanelFixture, RowsScreenshot)
{
    PanelViewController::Configuration configuration;
    configuration.title = text("Bookmarks");
    configuration.showSearch = false;
    panel->configure(configuration);
    PanelViewModel::DatedInfo dated;
    dated.mainText = text("Chapter 2: Cells");
    dated.leadingText = text("12");
    dated.date = text("Dec 19");
    dated.time = text("9:41 AM");
    dated.rowHeight = 60;
    dated.bottomLineIndent = 8.0;
    auto header = PanelViewModel::make();
    header->itemType = PanelViewModelItemType::chapterHeader;
    header->mainText = text("Chapter 3");
    header->trailingText = text("4 matches");
    header->alwaysIndentTrailingText = true;
    auto state = PanelViewModel::make();
    state->itemType = PanelViewModelItemType::stateButton;
    state->mainText = text("Show highlights");
    state->trailingImage = image(QColor("#007FAD"));
    state->alternateTrailingImage = image(QColor("#DADADA"));
    state->trailingButtonState = true;
    auto rows = textRows({ "View in Book" });
    // The three special rows go in front of the text row, so the order is dated, chapter header,
    // state button, text.
    rows.insert(rows.begin(), { PanelViewModel::make()->datedInfo(dated), header, state });
    panel->setPanelViewItems(rows);
    show();
    table()->setFocus();
    table()->becomeFirstResponder();
    table()->selectRow(0);
    scheduler.advanceBy(600);
    EXPECT_EQ(table()->numberOfRows(), 4);
    // Each item type must get its own kind of cell view. A wrong kind makes qobject_cast return
    // null, so these checks hold apart from the picture.
    EXPECT_NE(qobject_cast<DatedInfoCellView*>(rowView(0)), nullptr);
    EXPECT_NE(qobject_cast<ChapterHeaderCellView*>(rowView(1)), nullptr);
    EXPECT_NE(qobject_cast<toolkit::StateButtonCellView*>(rowView(2)), nullptr);
    EXPECT_NE(qobject_cast<toolkit::TextOnlyCellView*>(rowView(3)), nullptr);
    testsupport::saveScreenshot(panel->view(), "panel-rows");
}

TEST_F(PanelFixture, ActionRowScreenshot)
{
    PanelViewController::Configuration configuration;
    configuration.title = text("Figures");
    panel->configure(configuration);
    PanelViewController::ActionRow row;
    row.text = text("Sort by page");
    row.action1Image = image(QColor("#007FAD"));
    row.action2Image = image(QColor("#CA500F"));
    row.showSearch = true;
    panel->setActionRow(row);
    panel->setPanelViewItems(textRows({ "Figure 1.1", "Figure 1.2" }));
    show();
    EXPECT_FALSE(panel->action1Button->isHidden());
    // Title, search field and action row add up to 146, as in the layout cases.
    EXPECT_EQ(table()->y(), 146);
    testsupport::saveScreenshot(panel->view(), "panel-action-row");
}

} // namespace
