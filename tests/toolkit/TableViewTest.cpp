/*
 * Drives BasicTableView, its row cells and a bare TableView through merges, key presses, clicks
 * and layout. RowSource builds the cells and logs clicks and spaces as text, while the callback
 * given to configure logs reported heights; tests set items, move the focus or the clock, then
 * compare these logs. Delayed calls arrive only when the test clock is advanced, and items count
 * only once a data source has been bound through setItems. Focus tests have to show the window as
 * active first, because Qt has a focus widget only in an active window.
 */
#include "ToolkitTestSupport.h"

#include "support/TestEnvironment.h"
#include "toolkit/tables/BasicTableView.h"
#include "toolkit/tables/TableCells.h"

#include "toolkit/images/ImageViews.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace toolkit;
using toolkittest::ToolkitTest;

namespace {

using Kind = TableRowChange::Kind;

// Makes one BasicTableCellView per item, labelled with the item.
class RowSource : public QObject,
                  public BasicTableViewDataSource,
                  public MouseClickProtocol,
                  public KeyboardPressedProtocol {
public:
    // Has to be set before setItems, because rowView reads it while building a cell. With 0 the
    // cell's itemsResponders stays unset, which is how a row without focusable elements is made.
    int elementsPerRow = 0;
    std::vector<std::string> calls;

    QWidget* rowView(
        BasicTableView*, const TableItem& item, const std::any&, bool, BasicTableViewProtocol*, bool) override
    {
        auto* cell = new BasicTableCellView;
        cell->setMinimumHeight(30);
        // The label moves right to clear the buttons: with two elements it starts at 20 + 2 * 90 =
        // 200, while the buttons sit at 10 and 70.
        auto* label = new QLabel(QStringLiteral("Row %1").arg(QString::fromStdString(name(item))), cell);
        label->setGeometry(20 + elementsPerRow * 90, 6, 150, 18);
        // The item is also the context handed back with each click, so a log entry such as "click
        // 1" names the row's item.
        cell->setup(true, item, {}, WeakRef<MouseClickProtocol>(this), cloud2());
        cell->keyboardPressedDelegate.set(this);
        // QPointer entries turn null when a button is destroyed, so the list never keeps a
        // dangling pointer; the cell owns the buttons as their parent.
        QList<QPointer<QWidget>> elements;
        for (int i = 0; i < elementsPerRow; ++i) {
            auto* b = new QPushButton(QStringLiteral("b%1").arg(i), cell);
            b->move(10 + i * 60, 2);
            elements.append(b);
        }
        if (elementsPerRow > 0)
            cell->itemsResponders = elements;
        return cell;
    }
    double estimatedRowHeight(const std::any&) override { return 30; }
    double rowHeight(const TableItem&, const std::any&) override { return 30; }

    void onSingleClick(QWidget*, const Context& c) override { calls.push_back("click " + name(c)); }
    // The comma expression logs the call first and then yields true as the answer.
    bool onSpace(QWidget*, const Context& c) override { return calls.push_back("space " + name(c)), true; }

    // Turns an item or click context into text for the logs. The pointer form of any_cast gives
    // null on a type mismatch instead of throwing, so the types are tried in turn; an empty value
    // or a type not listed here becomes "?".
    static std::string name(const Context& c)
    {
        if (const auto* i = std::any_cast<int>(&c))
            return std::to_string(*i);
        if (const auto* s = std::any_cast<HighlightListSection>(&c))
            return s->header.toStdString();
        if (const auto* q = std::any_cast<QString>(&c))
            return q->toStdString();
        return "?";
    }
    static QColor cloud2() { return QColor("#F6F6F6"); }
};

// Only the number of items matters to these tests, so the items are default-constructed.
HighlightListSection section(const char* header, int count = 0)
{
    HighlightListSection s;
    s.header = QString::fromLatin1(header);
    s.items.resize(count);
    return s;
}

TableItems sections(std::initializer_list<const char*> headers)
{
    TableItems out;
    for (const char* h : headers)
        out.emplace_back(section(h));
    return out;
}

// Converts to QString before storing, because a plain const char* inside the item would match none
// of the types in RowSource::name.
TableItems texts(std::initializer_list<const char*> values)
{
    TableItems out;
    for (const char* v : values)
        out.emplace_back(QString::fromLatin1(v));
    return out;
}

// Reads the items the table itself holds, so a merge is judged by its outcome and not by the list
// that was passed in.
std::vector<std::string> shownHeaders(const BasicTableView& table)
{
    std::vector<std::string> out;
    for (const auto& item : table.dataSourceItems)
        out.push_back(RowSource::name(item));
    return out;
}

// The window owns both buttons and the table. The source is a member and is destroyed after
// TearDown, so it outlives the table that refers to it.
class TableViewTest : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        window = std::make_unique<QWidget>();
        window->resize(320, 400);
        auto* layout = new QVBoxLayout(window.get());
        before = new QPushButton(QStringLiteral("before"), window.get());
        table = new BasicTableView(window.get());
        after = new QPushButton(QStringLiteral("after"), window.get());
        layout->addWidget(before);
        layout->addWidget(table);
        layout->addWidget(after);
        table->configure(7, WeakRef<BasicTableViewProtocol>(table), QStringLiteral("test"),
            [this](const Context&, std::optional<double> width, std::optional<double> height) {
                // The table may report a height but never a width. A report without a height is
                // logged as -1, which cannot be mistaken for the real height 0 of an empty table.
                EXPECT_FALSE(width.has_value());
                heights.push_back(height.value_or(-1));
            },
            {});
    }
    void TearDown() override
    {
        // Deletes the table and both buttons with their parent, before the base class takes its
        // environment down; the raw pointers are invalid from here on.
        window.reset();
        ToolkitTest::TearDown();
    }

    std::unique_ptr<QWidget> window;
    QPushButton* before = nullptr;
    QPushButton* after = nullptr;
    BasicTableView* table = nullptr;
    RowSource source;
    std::vector<double> heights;
};

// One merge: the context and first list fill the table, the second list is merged in, and changes
// lists the expected records in the order the table makes them.
struct MergeCase {
    const char* name;
    std::any context;
    TableItems first;
    TableItems second;
    std::vector<TableRowChange> changes;
    std::vector<std::string> shown;
};

class TableMerge : public TableViewTest, public ::testing::WithParamInterface<MergeCase> { };

TEST_P(TableMerge, recordsInsertedAndRemovedRows)
{
    const MergeCase& c = GetParam();
    table->setItems(c.first, c.context, WeakRef<BasicTableViewDataSource>(&source));
    // Drops the records of the first fill, so that only the merge is compared.
    table->clearRowChanges();
    // Without further arguments the context and data source of the first call stay in force.
    table->setItems(c.second);
    EXPECT_EQ(table->rowChanges(), c.changes);
    EXPECT_EQ(shownHeaders(*table), c.shown);
    EXPECT_EQ(table->numberOfRows(), static_cast<int>(c.shown.size()));
    testsupport::saveScreenshot(window.get(), QStringLiteral("toolkit-table-merge-%1").arg(c.name));
}

const unsigned up = TableRowAnimation::SlideUp;
const unsigned down = TableRowAnimation::SlideDown;

// Row numbers hold at the moment each change is applied. In ChapterRemovals row 3 (D) goes first,
// so B is still row 1 when its turn comes. In OtherContextReplacesAll equal texts are not matched:
// the new rows go in at 0 and 1, pushing the old ones to 2 and 3, which are then removed from the
// bottom up. ChapterSwapKeepsRows records nothing and keeps the order A, B, C although the new
// list begins with B. An empty list gives one Reload with row -1 and no animation instead of
// single removals.
INSTANTIATE_TEST_SUITE_P(Lists, TableMerge,
    ::testing::Values(MergeCase { "ChapterRemovals", NotebookListKind::Chapter,
                          sections({ "A", "B", "C", "D", "E" }), sections({ "A", "C", "E" }),
                          { { Kind::Remove, 3, up }, { Kind::Remove, 1, up } }, { "A", "C", "E" } },
        MergeCase { "OtherContextReplacesAll", QStringLiteral("library"), texts({ "A", "B" }),
            texts({ "A", "B" }),
            { { Kind::Insert, 0, down }, { Kind::Insert, 1, down }, { Kind::Remove, 3, up },
                { Kind::Remove, 2, up } },
            { "A", "B" } },
        MergeCase { "ChapterSwapKeepsRows", NotebookListKind::Chapter, sections({ "A", "B", "C" }),
            sections({ "B", "A", "C" }), {}, { "A", "B", "C" } },
        MergeCase { "ChapterInsertInMiddle", NotebookListKind::Chapter, sections({ "A", "C" }),
            sections({ "A", "B", "C" }), { { Kind::Insert, 1, down } }, { "A", "B", "C" } },
        MergeCase { "ChapterAppend", NotebookListKind::Chapter, sections({ "A" }),
            sections({ "A", "B", "C" }), { { Kind::Insert, 1, down }, { Kind::Insert, 2, down } },
            { "A", "B", "C" } },
        MergeCase { "RecentSearchesDropLast", NotebookListKind::RecentSearches, TableItems { 2, 5, 9 },
            TableItems { 2, 5 }, { { Kind::Remove, 2, up } }, { "2", "5" } },
        MergeCase { "ToEmptyReloads", NotebookListKind::Chapter, sections({ "A", "B" }), TableItems {},
            { { Kind::Reload, -1, 0 } }, {} }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TableViewTest, swappedChaptersShowTheNewCounts)
{
    table->setItems(
        sections({ "A", "B", "C" }), NotebookListKind::Chapter, WeakRef<BasicTableViewDataSource>(&source));
    table->setItems(TableItems { section("B", 4), section("A", 2), section("C") });
    // The rows keep the order A, B, C, but each takes its content from the new section with the
    // same header: row 0 is A with 2 items, row 1 is B with 4. A merge that kept the old sections
    // would show 0 in both.
    EXPECT_EQ(std::any_cast<HighlightListSection>(table->dataSourceItems[0]).items.size(), 2u);
    EXPECT_EQ(std::any_cast<HighlightListSection>(table->dataSourceItems[1]).items.size(), 4u);
}

TEST_F(TableViewTest, emptyingReportsZeroAgainOneSecondLater)
{
    table->setItems(texts({ "A", "B" }), QStringLiteral("x"), WeakRef<BasicTableViewDataSource>(&source));
    // Lets reports still due from the first fill arrive before the log is cleared, so they are not
    // counted below.
    clock.advance(2);
    heights.clear();
    table->setItems(TableItems {});
    EXPECT_EQ(table->numberOfRows(), 0);
    ASSERT_FALSE(heights.empty());
    for (double h : heights)
        EXPECT_EQ(h, 0);
    const auto before = heights.size();
    // At 0.99 s nothing new may have come; the next step reaches 1.01 s, by which time exactly one
    // more zero has to be there.
    clock.advance(0.99);
    EXPECT_EQ(heights.size(), before);
    clock.advance(0.02);
    ASSERT_EQ(heights.size(), before + 1);
    EXPECT_EQ(heights.back(), 0);
}

TEST_F(TableViewTest, bindingAnotherKindEmptiesFirst)
{
    table->setItems(sections({ "A" }), NotebookListKind::Chapter, WeakRef<BasicTableViewDataSource>(&source));
    table->clearRowChanges();
    table->setItems(
        sections({ "A", "B" }), NotebookListKind::Chapter, WeakRef<BasicTableViewDataSource>(&source));
    // Binding the source again with the same kind still merges: A stays and only B is inserted, at
    // row 1.
    EXPECT_EQ(table->rowChanges(), (std::vector<TableRowChange> { { Kind::Insert, 1, down } }));
    table->clearRowChanges();
    table->setItems(
        TableItems { 1, 2 }, NotebookListKind::RecentSearches, WeakRef<BasicTableViewDataSource>(&source));
    ASSERT_FALSE(table->rowChanges().empty());
    // With another kind the first record is a Reload, left by the emptying, so no chapter row is
    // matched against a recent search. Later records are not checked.
    EXPECT_EQ(table->rowChanges().front().kind, Kind::Reload);
}

TEST_F(TableViewTest, withoutDataSourceNothingHappens)
{
    table->setItems(texts({ "A" }));
    EXPECT_EQ(table->numberOfRows(), 0);
}

TEST_F(TableViewTest, rowsReportTheirFittingHeight)
{
    table->setItems(
        texts({ "A", "B", "C" }), QStringLiteral("x"), WeakRef<BasicTableViewDataSource>(&source));
    ASSERT_FALSE(heights.empty());
    // Only the last report is compared, since heights reported while the rows are still being
    // added may differ.
    EXPECT_EQ(heights.back(), table->fittingHeight());
    EXPECT_GT(table->fittingHeight(), 0);
}

struct KeyStep {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

struct TableKeyCase {
    const char* name;
    int elementsPerRow;
    std::vector<KeyStep> keys;
    // The delegate calls, and the title of the button focused afterwards.
    std::vector<std::string> calls;
    // Matched against the text of the focused push button, so "before" and "after" mean that the
    // focus has left the table.
    QString focusedText;
};

class TableKeys : public TableViewTest, public ::testing::WithParamInterface<TableKeyCase> { };

TEST_P(TableKeys, walksRowsAndElements)
{
    const TableKeyCase& c = GetParam();
    source.elementsPerRow = c.elementsPerRow;
    table->setItems(TableItems { 0, 1 }, QStringLiteral("rows"), WeakRef<BasicTableViewDataSource>(&source));
    showActive(window.get());
    table->setFocus(Qt::TabFocusReason);
    for (const auto& k : c.keys) {
        // The target is looked up anew for each step, and again for the release, because a press
        // may already have moved the focus to another widget.
        QWidget* target = QApplication::focusWidget();
        QTest::keyPress(target, k.key, k.modifiers);
        QTest::keyRelease(QApplication::focusWidget(), k.key, k.modifiers);
    }
    // Gives a delayed single click time to show up, so an empty list of calls really means that
    // none was sent.
    clock.advance(1);
    EXPECT_EQ(source.calls, c.calls);
    // The cast gives null for a table or cell, so the focus has to end on a button.
    auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->text(), c.focusedText);
    testsupport::saveScreenshot(window.get(), QStringLiteral("toolkit-table-keys-%1").arg(c.name));
}

INSTANTIATE_TEST_SUITE_P(Sequences, TableKeys,
    ::testing::Values(
        // Rows without elements: taking the focus starts at row 1 (row 0 has
        // nothing to focus), so Tab leaves at once for the next key view and
        // Shift-Tab, after selecting row 0, for the previous one.
        TableKeyCase { "TabLeavesFromLastRow", 0, { { Qt::Key_Tab, {} } }, {}, "after" },
        TableKeyCase {
            "BackTabLeavesBackwards", 0, { { Qt::Key_Backtab, Qt::ShiftModifier } }, {}, "before" },
        // A row with an element: taking the focus focuses the first element.
        TableKeyCase { "FocusGoesToTheFirstElement", 1, {}, {}, "b0" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TableViewTest, returnActsOnceAtKeyUp)
{
    table->setItems(TableItems { 0, 1 }, QStringLiteral("rows"), WeakRef<BasicTableViewDataSource>(&source));
    showActive(window.get());
    table->setFocus(Qt::TabFocusReason);
    table->selectRow(1);
    // Focusing and selecting come first; the log is emptied so that only the Return key counts.
    source.calls.clear();
    QTest::keyPress(table, Qt::Key_Return);
    // The press alone must not act. The exact comparison after the release also catches a row that
    // acts at both press and release.
    EXPECT_TRUE(source.calls.empty());
    QTest::keyRelease(table, Qt::Key_Return);
    EXPECT_EQ(source.calls, std::vector<std::string> { "click 1" });
}

TEST_F(TableViewTest, cellFocusMovesThroughElements)
{
    source.elementsPerRow = 2;
    table->setItems(TableItems { 0, 1 }, QStringLiteral("rows"), WeakRef<BasicTableViewDataSource>(&source));
    showActive(window.get());
    auto* first = qobject_cast<BasicTableCellView*>(table->viewAtRow(0));
    ASSERT_NE(first, nullptr);
    // No element is current yet and the argument asks to skip the first, so of b0 and b1 the
    // second gets the focus. The next call finds nothing beyond index 1, answers false and leaves
    // the index where it was.
    EXPECT_TRUE(first->focusNextItem(true));
    EXPECT_EQ(first->currentResponder, 1);
    EXPECT_FALSE(first->focusNextItem(false)) << "the last element";
    EXPECT_EQ(first->currentResponder, 1);
    // The table moves on to the next row and selects it.
    table->currentlySelectedRow = 0;
    // Row 0 already stands at its last element, so the table has to go on to row 1.
    EXPECT_TRUE(table->focusNextItem(true));
    EXPECT_EQ(table->selectedRow(), 1);
    auto* second = qobject_cast<BasicTableCellView*>(table->viewAtRow(1));
    // Entering a row starts at its first element even though the call passed true. That leaves one
    // more step, 0 to 1, before the table runs out.
    EXPECT_EQ(second->currentResponder, 0);
    // At the last element of the last row the table answers false.
    EXPECT_TRUE(table->focusNextItem(true));
    EXPECT_FALSE(table->focusNextItem(true));
}

TEST_F(TableViewTest, shiftTabAtTheFirstElementOfRowZeroAnswersFalse)
{
    source.elementsPerRow = 1;
    table->setItems(TableItems { 0, 1 }, QStringLiteral("rows"), WeakRef<BasicTableViewDataSource>(&source));
    auto* first = qobject_cast<BasicTableCellView*>(table->viewAtRow(0));
    // The window is not shown here, so the position is set by hand instead of through real focus.
    // False means there is nothing before row 0 and the table does not wrap round to the last row.
    first->currentResponder = 0;
    table->currentlySelectedRow = 0;
    EXPECT_FALSE(table->focusPreviousItem());
}

TEST_F(TableViewTest, focusFirstRowSkipsARowWithoutElements)
{
    table->setItems(TableItems { 0, 1 }, QStringLiteral("rows"), WeakRef<BasicTableViewDataSource>(&source));
    auto* second = qobject_cast<BasicTableCellView*>(table->viewAtRow(1));
    // Only row 1 gets an element; elementsPerRow is 0, so row 0 has nothing to focus.
    second->itemsResponders = QList<QPointer<QWidget>> { new QPushButton(second) };
    table->focusFirstRow();
    // currentlySelectedRow is the row the keyboard focus stands in, while selectedRow() is the
    // table's selection and answers -1 for none. Focusing a row sets the first and leaves the
    // second alone.
    EXPECT_EQ(table->currentlySelectedRow, 1);
    EXPECT_EQ(table->selectedItemView, second);
    EXPECT_EQ(table->selectedRow(), -1) << "the row is not selected";
}

TEST_F(TableViewTest, clickOnARowSendsSpaceAndDeselects)
{
    table->setItems(TableItems { 0, 1 }, QStringLiteral("rows"), WeakRef<BasicTableViewDataSource>(&source));
    showActive(window.get());
    QWidget* row = table->viewAtRow(1);
    QTest::mousePress(row, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(row, Qt::LeftButton, {}, QPoint(5, 5));
    // One click gives two calls: the space at once, the single click only after the wait, since a
    // second click might still follow. The selection is already gone by the time the first call is
    // checked.
    EXPECT_EQ(source.calls, std::vector<std::string> { "space 1" });
    EXPECT_EQ(table->selectedRow(), -1);
    clock.advance(0.6);
    EXPECT_EQ(source.calls, (std::vector<std::string> { "space 1", "click 1" }));
}

TEST_F(TableViewTest, scrollToShowLeavesVisibleRectAlone)
{
    // Fifteen rows of about 30 need some 450, more than the window's height of 400, so row 14
    // begins outside the visible part while row 0 is inside it.
    table->setItems(TableItems { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14 }, QStringLiteral("rows"),
        WeakRef<BasicTableViewDataSource>(&source));
    showActive(window.get());
    const QRectF before = table->visibleRect();
    table->scrollToShow(table->viewAtRow(0), QRectF(0, 0, 10, 10));
    EXPECT_EQ(table->visibleRect(), before);
    table->scrollToShow(table->viewAtRow(14), QRectF(0, 0, 10, 10));
    EXPECT_GT(table->visibleRect().top(), before.top());
}

TEST_F(TableViewTest, rotorTitleIsTheLabel)
{
    EXPECT_EQ(table->rotorTitle(), QString());
    platform::Accessibility::setLabel(table, QStringLiteral("Highlights"));
    EXPECT_EQ(table->rotorTitle(), QStringLiteral("Highlights"));
}

// Row cells

struct CellClickCase {
    const char* name;
    int clicks;
    // Calls seen right after the last click, and after waiting.
    std::vector<std::string> atOnce;
    // The complete log after the wait, so it repeats what was already in atOnce.
    std::vector<std::string> later;
};

class CellClicks : public TableViewTest, public ::testing::WithParamInterface<CellClickCase> { };

TEST_P(CellClicks, singleClickWaitsHalfASecond)
{
    const CellClickCase& c = GetParam();
    // The cell stands alone, without a table, so the timing seen here is the cell's own.
    BasicTableCellView cell;
    cell.resize(100, 30);
    cell.setup(true, 3, {}, WeakRef<MouseClickProtocol>(&source), Qt::white);
    toolkittest::clickSequence(&cell, c.clicks);
    EXPECT_EQ(source.calls, c.atOnce);
    // At 0.4 s the log may not have changed; the next step brings the total to 0.6 s, past the
    // half second.
    clock.advance(0.4);
    EXPECT_EQ(source.calls, c.atOnce) << "not yet 0.5 s after the first release";
    clock.advance(0.2);
    EXPECT_EQ(source.calls, c.later);
}

// A lone click is held back. A second click brings the call at once, and neither the wait nor a
// third click adds another, so the log stays at one entry.
INSTANTIATE_TEST_SUITE_P(Sequences, CellClicks,
    ::testing::Values(CellClickCase { "single", 1, {}, { "click 3" } },
        CellClickCase { "double", 2, { "click 3" }, { "click 3" } },
        CellClickCase { "triple", 3, { "click 3" }, { "click 3" } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TableViewTest, cellWithoutElementsAnswersFalse)
{
    BasicTableCellView cell;
    // A leftover index with no elements behind it: the call has to clear it and not use it to
    // reach into a list that is not there.
    cell.currentResponder = 2;
    EXPECT_FALSE(cell.focusNextItem(false));
    EXPECT_FALSE(cell.currentResponder.has_value());
    EXPECT_FALSE(cell.focusPreviousItem());
}

TEST_F(TableViewTest, cellPreviousWithoutCurrentFocusesTheFirst)
{
    BasicTableCellView cell;
    cell.itemsResponders = QList<QPointer<QWidget>> { new QPushButton(&cell), new QPushButton(&cell) };
    // With no current element, going back lands on index 0 and not on the last one.
    EXPECT_TRUE(cell.focusPreviousItem());
    EXPECT_EQ(cell.currentResponder, 0);
    BasicTableCellView one;
    one.itemsResponders = QList<QPointer<QWidget>> { new QPushButton(&one) };
    EXPECT_TRUE(one.focusNextItem(true));
    EXPECT_EQ(one.currentResponder, 0) << "one element: skipFirst still focuses it";
}

TEST_F(TableViewTest, cellRingFollowsFocusMessages)
{
    BasicTableCellView cell;
    cell.setup(true, {}, {}, {}, Qt::white);
    // Sending the focus events straight to the cell tests the ring without a window or real focus.
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(&cell, &in);
    EXPECT_EQ(cell.layer()->borderWidth(), 3);
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(&cell, &out);
    EXPECT_EQ(cell.layer()->borderWidth(), 0);
    EXPECT_EQ(cell.layer()->borderColor(), QColor("#F6F6F6"));
}

// A row whose height follows the width it was last given, as a row holding a
// list of wrapped text does: it is tall while narrow, and tells the table
// when a new width changes its height.
class WidthFollowingRow : public QWidget {
public:
    explicit WidthFollowingRow(TableView* table)
        : table_(table)
    {
    }
    // Below a width of 200 the row asks for 300, otherwise for 100.
    QSize sizeHint() const override { return QSize(100, fittedWidth_ < 200 ? 300 : 100); }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        const bool wasNarrow = fittedWidth_ < 200;
        // Stored before the table is told, so that a sizeHint read during that call already gives
        // the new height. Going from 120 to 320 crosses 200 and reports; going from 0 to 120 stays
        // narrow and does not.
        fittedWidth_ = width();
        if (wasNarrow != (fittedWidth_ < 200))
            table_->noteHeightOfRowChanged(table_->rowForView(this));
    }

private:
    TableView* table_;
    // Starts out narrow, so a first layout below 200 causes no report.
    int fittedWidth_ = 0;
};

class WidthFollowingTable : public TableView {
public:
    WidthFollowingTable() { setUsesAutomaticRowHeights(true); }
    int rowCount() const override { return 2; }
    QWidget* viewForRow(int) override { return new WidthFollowingRow(this); }
    // Not the height the rows end up with: automatic row heights take it from the row's sizeHint,
    // hence 300 and 100 in the test.
    double heightOfRow(int) const override { return 40; }
};

// The new height a row reports while the table lays its rows out (its view
// was just given its width) is where the row's view ends up, not only in the
// offsets: the next row starts right below it.
TEST_F(TableViewTest, aRowThatChangesHeightWhileBeingLaidOutGetsItsNewHeight)
{
    WidthFollowingTable table;
    // Without a frame the rows get the table's full width. At 700 high, two rows of 300 also fit
    // without scrolling.
    table.setFrameShape(QFrame::NoFrame);
    table.resize(120, 700);
    table.show();
    table.reloadData();
    QApplication::processEvents();
    ASSERT_TRUE(table.viewAtRow(0) && table.viewAtRow(1));
    ASSERT_EQ(table.viewAtRow(0)->height(), 300);
    // Crossing 200 makes each row report its new height from within the resize, while the table is
    // still placing its rows.
    table.resize(320, 700);
    QApplication::processEvents();
    EXPECT_EQ(table.frameOfRow(0).height(), 100);
    EXPECT_EQ(table.viewAtRow(0)->height(), 100);
    // Row 0 now ends at 100 and row 1 starts there. A view left at its old place would still be at
    // 300.
    EXPECT_EQ(table.viewAtRow(1)->y(), 100);
    EXPECT_EQ(table.viewAtRow(1)->height(), 100);
}

class Panel : public QObject, public PanelRowActivator {
public:
    int activations = 0;
    void activateSelectedRow() override { ++activations; }
};

TEST_F(TableViewTest, readyMadeRows)
{
    Panel panel;
    TextOnlyCellView text;
    text.setup(AttributedString { QStringLiteral("Chapter one"), TextAttributes {} }, std::nullopt, true,
        WeakRef<PanelRowActivator>(&panel), 54, 12, 8);
    EXPECT_TRUE(text.truncatesTail());
    EXPECT_TRUE(text.handleKeyAction());
    EXPECT_EQ(panel.activations, 1);
    EXPECT_EQ(text.backgroundColor(), QColor("#FFFFFF"));
    // Sets the same cell up a second time, so nothing of the first round may linger: both answers
    // turn to false once the flag is false and the activator is gone.
    text.setup(AttributedString { QStringLiteral("Chapter one"), TextAttributes {} }, std::nullopt, false, {},
        55, 12, 8);
    EXPECT_FALSE(text.truncatesTail());
    EXPECT_FALSE(text.handleKeyAction());

    StateButtonCellView state;
    // Checked before the set-up, which is given no state and must therefore not reset the button.
    state.trailingButton->setCheckable(true);
    state.trailingButton->setChecked(true);
    state.setup(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 10, 4,
        QImage(8, 8, QImage::Format_ARGB32), QStringLiteral("Toggle"), std::nullopt, std::nullopt, true);
    EXPECT_TRUE(state.trailingButton->isChecked()) << "no state given: left as it was";
    EXPECT_TRUE(state.trailingButton->isEnabled());
    EXPECT_TRUE(state.mainTextField->isHidden());
    EXPECT_EQ(state.insets.bottomLineLeading, 4);
    EXPECT_EQ(state.bottomLine->height(), 1);

    CheckboxCellView box;
    // Binds the source first, only so that the next set-up has a delegate to replace.
    box.setup(
        QStringLiteral("Bold"), true, QStringLiteral("Bold text"), WeakRef<MouseClickProtocol>(&source), 5);
    QWidget* sender = nullptr;
    // Writes the sender through out, which has no initial value and must be pointed at a variable
    // before the first click.
    struct Recorder : QObject, MouseClickProtocol {
        QWidget** out;
        void onSingleClick(QWidget* s, const Context&) override { *out = s; }
    } recorder;
    recorder.out = &sender;
    box.setup(
        QStringLiteral("Bold"), true, QStringLiteral("Bold text"), WeakRef<MouseClickProtocol>(&recorder), 5);
    box.checkBoxButton->click();
    EXPECT_EQ(sender, box.checkBoxButton.data()) << "the check box is the sender";
    EXPECT_TRUE(source.calls.empty()) << "the former delegate hears nothing after a new set-up";

    LabelButtonCellView label;
    label.setup(
        QStringLiteral("Red"), false, true, QStringLiteral("Red"), WeakRef<MouseClickProtocol>(&recorder), 1);
    label.labelButton->click();
    // The same recorder is used again, so the value has to change from the check box to the label
    // button.
    EXPECT_EQ(sender, label.labelButton.data());
    EXPECT_TRUE(label.checkBoxImage->isHidden());
    EXPECT_TRUE(TabScrubberItemIdentifier().endsWith(QStringLiteral(".TabScrubber")));
}

} // namespace
