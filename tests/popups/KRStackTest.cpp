/*
 * Tests the stack that lays out one view controller per item inside a plain widget. Source stands
 * in for the data source and records each controller it makes, reuses or refreshes, while the
 * fixture records the heights and scroll positions the stack reports. A test creates a stack,
 * hands it items with a context and a visible rectangle, then compares positions and records. The
 * later tests turn on the mode that keeps views only for items near the visible rectangle, and
 * follow how those views are passed on while scrolling.
 */
#include "popups/KRStack.h"
#include "platform/ViewController.h"
#include "rx/TestScheduler.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

using popups::KRStack;
using popups::KRStackDataSource;
using popups::KRStackProtocol;
using Mode = KRStack::LayoutMode;

namespace {

// A controller whose view has a known height, so that the expected positions can be worked out by
// hand.
class Row : public platform::ViewController {
public:
    explicit Row(int height, bool buttons = false)
        : height_(height)
        , buttons_(buttons)
    {
    }
    // The item shown now; reuse overwrites it, which lets a test tell a recycled row from one that
    // still shows its old item.
    QString text;

protected:
    void loadView() override
    {
        if (buttons_) {
            // A row with two tab stops, as a card with its Delete and Edit.
            auto* row = new QWidget;
            // Both buttons are direct children of the row's view; rowsInTabOrder relies on that to
            // find the row a button belongs to.
            new QPushButton(QStringLiteral("delete"), row);
            new QPushButton(QStringLiteral("edit"), row);
            row->resize(50, height_);
            setView(row);
            return;
        }
        auto* label = new QLabel;
        // A height of 0: a view without a size of its own.
        if (height_ > 0)
            label->resize(50, height_);
        setView(label);
    }

private:
    int height_;
    bool buttons_;
};

// Items must be QStrings and contexts ints. The item casts throw on another type, whereas a
// context of another type just counts as different.
class Source : public QObject, public KRStackDataSource {
public:
    // The size reported for every item. A height of 0 suits rows that size themselves; the tests
    // that show only items in sight need a real height, because most of their items have no view
    // to measure.
    QSizeF cell { 0, 0 };
    // Read when a row is made or reused, not when it is refreshed, so changing it between two
    // lists affects only the rows that are bound anew.
    int height = 40;
    std::vector<QString> made, reused, refreshed;
    // The item with this text gets no controller.
    QString noControllerFor;
    bool buttons = false;

    platform::ViewController* makeItemViewController(
        const std::any& item, const std::any&, bool, KRStackProtocol*) override
    {
        const QString text = std::any_cast<QString>(item);
        // Returns before recording, so made lists only controllers that exist.
        if (text == noControllerFor)
            return nullptr;
        made.push_back(text);
        auto* row = new Row(height, buttons);
        row->text = text;
        return row;
    }
    void reuseItemViewController(
        platform::ViewController* vc, const std::any& item, const std::any&, bool, KRStackProtocol*) override
    {
        // Every controller in the pool came from makeItemViewController above, which is what makes
        // the static cast to Row valid.
        static_cast<Row*>(vc)->text = std::any_cast<QString>(item);
        // A reused row takes the height of the item it now shows.
        if (height > 0)
            vc->view()->resize(vc->view()->width(), height);
        reused.push_back(std::any_cast<QString>(item));
    }
    void refreshItemViewController(
        platform::ViewController*, const std::any& item, const std::any&, bool, KRStackProtocol*) override
    {
        refreshed.push_back(std::any_cast<QString>(item));
    }
    bool isSameContext(const std::any& a, const std::any& b) override
    {
        const auto* x = std::any_cast<int>(&a);
        const auto* y = std::any_cast<int>(&b);
        // An empty std::any gives a null pointer here, so a stack that has no context yet sees its
        // first one as new.
        return x && y && *x == *y;
    }
    bool isSameItem(const std::any&, const std::any& a, const std::any& b) override
    {
        // The text alone identifies an item, so the lists in these tests hold no text twice.
        return std::any_cast<QString>(a) == std::any_cast<QString>(b);
    }
    bool containsItem(const std::any& old, const std::vector<std::any>& items, const std::any&) override
    {
        for (const auto& i : items)
            if (std::any_cast<QString>(i) == std::any_cast<QString>(old))
                return true;
        return false;
    }
    QSizeF itemSize(const std::any&, const std::any&) override { return cell; }
};

std::vector<std::any> list(std::initializer_list<const char*> names)
{
    std::vector<std::any> items;
    // Wrapped as QString on purpose: a bare const char* in the std::any would make the casts in
    // Source throw.
    for (const char* n : names)
        items.emplace_back(QString(n));
    return items;
}

// Owns what the stack works on: the widget, the parent controller, the data source and the clock.
class KRStackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::MainClock::install(&scheduler);
        itemsView.resize(300, 1000);
    }
    void TearDown() override
    {
        // The stack goes first, while the clock is still installed and the vectors its callbacks
        // write to still exist.
        stack.reset();
        platform::MainClock::install(nullptr);
    }
    void make(Mode mode)
    {
        stack = KRStack::create(
            &itemsView, &parent, QString("host"), mode,
            [this](const std::any&, double x, double y) {
                scrolls.push_back({ x, y });
            },
            [this](const std::any&, std::optional<double> w, std::optional<double> h) {
                // The stack reports a height only; a missing height would be recorded as -1, which
                // no test expects.
                EXPECT_FALSE(w.has_value());
                heights.push_back(h.value_or(-1));
            });
    }
    // One entry per item, in list order. An entry is null where the item has no view at the
    // moment, so callers check it before using it.
    std::vector<platform::ViewController*> rows() const
    {
        std::vector<platform::ViewController*> found;
        for (std::size_t i = 0; i < stack->itemCount(); ++i)
            found.push_back(stack->viewControllerAt(i));
        return found;
    }
    rx::TestScheduler scheduler;
    QWidget itemsView;
    platform::ViewController parent;
    Source source;
    std::shared_ptr<KRStack> stack;
    std::vector<std::pair<double, double>> scrolls;
    std::vector<double> heights;
};

TEST_F(KRStackTest, TheFirstListResetsThenMakesOneControllerPerItem)
{
    make(Mode::vertical);
    stack->setItems(list({ "A", "B", "C" }), 1, &source, QRectF(0, 0, 300, 500));
    ASSERT_GE(heights.size(), 2u);
    EXPECT_EQ(heights.front(), 0) << "an absent context is never the same";
    // Each row is followed by a gap of 6, the last one too: 120 + 18 = 138.
    EXPECT_EQ(heights.back(), 3 * 40 + 3 * 6);
    EXPECT_EQ(stack->poolSize(), 3u);
    EXPECT_EQ(source.made, (std::vector<QString> { "A", "B", "C" }));
    // The second row starts at 40 + 6 = 46, and its width is stretched from the label's own 50 to
    // 300.
    EXPECT_EQ(rows()[1]->view()->geometry(), QRect(0, 46, 300, 40)) << "as wide as the items view";
    EXPECT_EQ(parent.childControllers().size(), 3);
    EXPECT_EQ(rows()[2]->view()->parentWidget(), &itemsView);
    testsupport::saveScreenshot(&itemsView, "krstack-vertical");
}

// Views that never took a size of their own are as tall as the data source
// says; views that size themselves keep their height.
TEST_F(KRStackTest, ItemsWithoutASizeOfTheirOwnTakeTheDataSourcesHeight)
{
    // Pairs the height a row gives itself, where 0 means none, with the height it should end up
    // with.
    struct Case {
        Mode mode;
        int rowHeight;
        int shownHeight;
    };
    const Case cases[] = {
        { Mode::vertical, 0, 158 },
        { Mode::vertical, 40, 40 },
        { Mode::horizontal, 0, 158 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rowHeight);
        source.cell = QSizeF(0, 158);
        source.height = c.rowHeight;
        heights.clear();
        make(c.mode);
        stack->setItems(list({ "A", "B", "C" }), 1, &source, QRectF(0, 0, 300, 500));
        ASSERT_EQ(rows().size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            ASSERT_TRUE(rows()[i]);
            // With a row height of 0 the 158 from the data source applies; a row that made itself
            // 40 high keeps 40 although the data source still says 158.
            EXPECT_EQ(rows()[i]->view()->geometry().height(), c.shownHeight) << i;
            // The horizontal case expects the same downward steps: 0, 164 and 328 for rows of 158.
            EXPECT_EQ(rows()[i]->view()->geometry().y(), int(i) * (c.shownHeight + 6)) << i;
        }
        EXPECT_EQ(heights.back(), 3 * c.shownHeight + 3 * 6);
        // Items that come back to a freed view keep the height it was given.
        stack->setItems(list({ "A", "C" }), 1, &source, QRectF(0, 0, 300, 500));
        // D gets the view B gave up. With a height of 0 Source does not resize it on reuse, so the
        // 158 set earlier has to survive.
        stack->setItems(list({ "A", "D", "C" }), 1, &source, QRectF(0, 0, 300, 500));
        ASSERT_TRUE(rows()[1]);
        EXPECT_EQ(rows()[1]->view()->height(), c.shownHeight);
        // Ends this stack before the next case changes the source and creates another on the same
        // widget.
        stack.reset();
    }
}

TEST_F(KRStackTest, TheSameListAgainRefreshesWithoutMakingControllers)
{
    make(Mode::vertical);
    stack->setItems(list({ "A", "B", "C" }), 1, &source, QRectF(0, 0, 300, 500));
    // Clears what the first list recorded, so that only the second pass is counted.
    source.refreshed.clear();
    stack->setItems(list({ "A", "B", "C" }), 1, &source, QRectF(0, 0, 300, 500));
    EXPECT_EQ(stack->poolSize(), 3u);
    EXPECT_EQ(source.refreshed, (std::vector<QString> { "A", "B", "C" }));
}

TEST_F(KRStackTest, RemovedItemsFreeTheirControllersAndNewItemsReuseThem)
{
    make(Mode::vertical);
    stack->setItems(list({ "A", "B", "C" }), 1, &source, QRectF(0, 0, 300, 500));
    auto* a = rows()[0];
    auto* b = rows()[1];
    auto* c = rows()[2];
    // B's controller leaves both the widget and the parent controller but stays in the pool, and C
    // moves up from 92 to 46.
    stack->setItems(list({ "A", "C" }), 1, &source, QRectF(0, 0, 300, 500));
    EXPECT_EQ(rows(), (std::vector<platform::ViewController*> { a, c }));
    EXPECT_EQ(b->view()->parentWidget(), nullptr);
    EXPECT_EQ(b->parentController(), nullptr);
    EXPECT_EQ(c->view()->y(), 46);
    stack->setItems(list({ "A", "D", "C" }), 1, &source, QRectF(0, 0, 300, 500));
    // The freed controller b comes back in the middle, so the order of rows follows the items and
    // not the order in which controllers were made.
    EXPECT_EQ(rows(), (std::vector<platform::ViewController*> { a, b, c }));
    EXPECT_EQ(source.reused, (std::vector<QString> { "D" }));
    EXPECT_EQ(static_cast<Row*>(b)->text, "D");
    EXPECT_EQ(stack->poolSize(), 3u);
}

TEST_F(KRStackTest, AnEmptyListOrANewContextDropsItemsAndPool)
{
    make(Mode::vertical);
    stack->setItems(list({ "A", "B" }), 1, &source, QRectF(0, 0, 300, 500));
    heights.clear();
    // The context is unchanged here, so it is the empty list alone that clears the pool.
    stack->setItems({}, 1, &source, QRectF(0, 0, 300, 500));
    EXPECT_EQ(stack->poolSize(), 0u);
    EXPECT_TRUE(itemsView.findChildren<QLabel*>(Qt::FindDirectChildrenOnly).empty());
    EXPECT_EQ(heights.back(), 0);
    stack->setItems(list({ "A", "B" }), 1, &source, QRectF(0, 0, 300, 500));
    source.made.clear();
    stack->setItems(list({ "A", "B" }), 2, &source, QRectF(0, 0, 300, 500));
    // Equal texts do not help across contexts: both controllers are made again instead of being
    // refreshed.
    EXPECT_EQ(source.made.size(), 2u) << "a new context starts over";
}

// Cells are 100 by 80 without gaps, so perRow is the number of whole hundreds in visibleWidth, and
// height is 80 for each started row.
struct GridCase {
    double visibleWidth;
    int items;
    int perRow;
    double height;
};

class Grid : public KRStackTest, public ::testing::WithParamInterface<GridCase> { };

TEST_P(Grid, RowsHoldEveryCellThatFits)
{
    const auto& c = GetParam();
    source.cell = QSizeF(100, 80);
    source.height = 80;
    make(Mode::grid);
    std::vector<std::any> items;
    for (int i = 0; i < c.items; ++i)
        items.emplace_back(QString::number(i));
    stack->setItems(items, 1, &source, QRectF(0, 0, c.visibleWidth, 500));
    EXPECT_EQ(heights.back(), c.height);
    for (int i = 0; i < c.items; ++i) {
        const QRect g = rows()[std::size_t(i)]->view()->geometry();
        // With three to a row, cell 4 lies in column 1 of row 1, at (100, 80).
        EXPECT_EQ(g, QRect((i % c.perRow) * 100, (i / c.perRow) * 80, 100, 80)) << "cell " << i;
    }
}

// The widths sit on both sides of a boundary: 300 and 301 fit three cells, while 299 fits two and
// so needs three rows for six items, 240 high.
INSTANTIATE_TEST_SUITE_P(Widths, Grid,
    ::testing::Values(GridCase { 300, 6, 3, 160 }, // exactly three cells hold three cells
        GridCase { 301, 6, 3, 160 }, GridCase { 299, 6, 2, 240 },
        GridCase { 300, 4, 3, 160 }, // open last row: y + h
        GridCase { 200, 4, 2, 160 }));

TEST_F(KRStackTest, ScrollToItemBringsItIntoView)
{
    make(Mode::vertical);
    stack->setItems(list({ "A", "B", "C", "D", "E" }), 1, &source, QRectF(0, 46, 300, 60));
    // Visible 46..106; B is at 46..86 (inside), D at 138..178 (below), A at 0..40 (above).
    stack->scrollToItem(rows()[1]);
    EXPECT_TRUE(scrolls.empty());
    // D ends at 178, so the smallest scroll that shows it puts the top at 178 - 60 = 118. The
    // callback only records, so the visible area stays at 46..106 and A still counts as above it.
    stack->scrollToItem(rows()[3]);
    stack->scrollToItem(rows()[0]);
    ASSERT_EQ(scrolls.size(), 2u);
    EXPECT_EQ(scrolls[0], (std::pair<double, double> { 0, 178 - 60 }));
    EXPECT_EQ(scrolls[1], (std::pair<double, double> { 0, 0 }));
    // Only F is new in the next list, so only F is 100 high. It starts at 5 * 46 = 230 and cannot
    // fit in 60.
    source.height = 100;
    stack->setItems(list({ "A", "B", "C", "D", "E", "F" }), 1, &source, QRectF(0, 46, 300, 60));
    scrolls.clear();
    stack->scrollToItem(rows()[5]);
    EXPECT_EQ(scrolls.at(0).second, rows()[5]->view()->y()) << "taller than the visible area: top";
}

TEST_F(KRStackTest, ItemDidResizeRestacksTheItemsBelow)
{
    make(Mode::vertical);
    stack->setItems(list({ "A", "B", "C" }), 1, &source, QRectF(0, 0, 300, 500));
    rows()[0]->view()->resize(300, 100);
    // The stack has to be told about the resize: B then moves to 100 + 6 = 106, C to 152, and the
    // content ends at 198.
    stack->itemDidResize(rows()[0]);
    EXPECT_EQ(rows()[1]->view()->y(), 106);
    EXPECT_EQ(rows()[2]->view()->y(), 152);
    EXPECT_EQ(heights.back(), 198);
    heights.clear();
    make(Mode::horizontal);
    stack->setItems(list({ "A" }), 1, &source, QRectF(0, 0, 300, 500));
    heights.clear();
    stack->itemDidResize(rows()[0]);
    EXPECT_TRUE(heights.empty()) << "only vertical stacks restack";
}

TEST_F(KRStackTest, OnlyASizeChangeOfTheVisibleAreaLaysOutAgain)
{
    make(Mode::vertical);
    stack->setItems(list({ "A" }), 1, &source, QRectF(0, 0, 300, 500));
    // Lets anything left over from setItems run first, so that the counts below belong to the
    // rectangle changes alone.
    scheduler.advanceBy(1);
    source.refreshed.clear();
    // Only the origin moves, which for a stack that shows all its items changes no position.
    stack->visibleRect().accept(QRectF(0, 40, 300, 500));
    scheduler.advanceBy(1);
    EXPECT_TRUE(source.refreshed.empty());
    stack->visibleRect().accept(QRectF(0, 40, 280, 500));
    EXPECT_TRUE(source.refreshed.empty()) << "the layout is deferred";
    scheduler.advanceBy(1);
    EXPECT_EQ(source.refreshed.size(), 1u);
}

TEST_F(KRStackTest, AnItemWithoutControllerLeavesOnlyTheGap)
{
    source.noControllerFor = "B";
    make(Mode::vertical);
    stack->setItems(list({ "A", "B", "C" }), 1, &source, QRectF(0, 0, 300, 500));
    // B adds its gap but no height: C starts at 40 + 6 + 6 = 52 and the content is 98 high.
    EXPECT_EQ(heights.back(), 40 + 6 + 6 + 40 + 6);
    EXPECT_EQ(stack->poolSize(), 2u);
    EXPECT_EQ(rows()[2]->view()->y(), 52);
}

TEST_F(KRStackTest, AGoneDataSourceMakesLayoutANoOp)
{
    make(Mode::vertical);
    {
        Source temporary;
        stack->setItems(list({ "A" }), 1, &temporary, QRectF(0, 0, 300, 500));
    }
    // The data source was destroyed at the end of the block above, while the stack still holds its
    // item.
    heights.clear();
    stack->layoutItems();
    EXPECT_TRUE(heights.empty());
    stack->replaceItems(list({ "A", "B" }));
    // Unlike layoutItems, replaceItems does report: the height drops to 0 and the new items are
    // not kept.
    EXPECT_EQ(heights.back(), 0);
    EXPECT_EQ(stack->itemCount(), 0u);
}

} // namespace

namespace {

// The text of each item equals its index, so a row's text shows directly whether it was bound to
// the right item.
std::vector<std::any> numbered(int count)
{
    std::vector<std::any> items;
    for (int i = 0; i < count; ++i)
        items.emplace_back(QString::number(i));
    return items;
}

} // namespace

TEST_F(KRStackTest, InSightOnlyViewsShowTheVisibleItemsAndMoveOnAsTheRectangleScrolls)
{
    source.cell = QSizeF(0, 40);
    make(Mode::vertical);
    // Set before the items, so that the first layout already makes views for just a few of the
    // 1000.
    stack->setOnlyItemsInSight(true);
    stack->setItems(numbered(1000), 1, &source, QRectF(0, 0, 300, 200));
    // 0..200 holds rows 0..4 (each 40 high and 6 apart), and the row below
    // them keeps a view for Tab to reach.
    EXPECT_EQ(stack->boundCount(), 6u);
    EXPECT_EQ(source.made.size(), 6u);
    EXPECT_EQ(heights.back(), 1000 * 46) << "the content is as tall as every item";
    for (std::size_t i = 0; i < 6; ++i)
        ASSERT_TRUE(rows()[i]) << i;
    EXPECT_FALSE(rows()[6]);

    // A scroll (same size, another place) lays out at once and hands the
    // views on: none are made.
    // The row above the visible ones keeps a view too, for Shift+Tab.
    stack->visibleRect().accept(QRectF(0, 46 * 500, 300, 200));
    // Rows 500 to 504 are visible, and 499 and 505 flank them. Six views are handed on and a
    // seventh is made, because at the top there was no row above to keep.
    EXPECT_EQ(stack->boundCount(), 7u);
    EXPECT_EQ(source.made.size(), 7u);
    EXPECT_FALSE(rows()[0]);
    EXPECT_FALSE(rows()[498]);
    EXPECT_FALSE(rows()[506]);
    for (std::size_t i = 499; i < 506; ++i) {
        auto* row = static_cast<Row*>(rows()[i]);
        ASSERT_TRUE(row) << i;
        EXPECT_EQ(row->text, QString::number(int(i)));
        EXPECT_EQ(row->view()->y(), int(46 * i));
        // Asked relative to the items view, since that widget is never shown itself.
        EXPECT_TRUE(row->view()->isVisibleTo(&itemsView));
    }
    // A view handed on stays in the items view: no reparenting.
    for (auto* vc : stack->poolViewControllers())
        EXPECT_EQ(vc->view()->parentWidget(), &itemsView);
    EXPECT_EQ(heights.back(), 1000 * 46);
}

TEST_F(KRStackTest, InSightOnlyATallerItemMovesThoseBelowAndKeepsItsHeightOutOfSight)
{
    source.cell = QSizeF(0, 40);
    make(Mode::vertical);
    stack->setOnlyItemsInSight(true);
    stack->setItems(numbered(50), 1, &source, QRectF(0, 0, 300, 200));
    // Makes the row 100 high against the 40 the data source reports, so the measured height has to
    // win: 100 + 6 = 106.
    rows()[1]->view()->resize(300, 100);
    stack->itemDidResize(rows()[1]);
    EXPECT_EQ(rows()[2]->view()->y(), 46 + 106);
    EXPECT_EQ(heights.back(), 49 * 46 + 106);
    // Out of sight and back: the measured height stays.
    stack->visibleRect().accept(QRectF(0, 1500, 300, 200));
    EXPECT_FALSE(rows()[1]);
    EXPECT_EQ(heights.back(), 49 * 46 + 106);
    stack->visibleRect().accept(QRectF(0, 0, 300, 200));
    ASSERT_TRUE(rows()[2]);
    EXPECT_EQ(rows()[2]->view()->y(), 46 + rows()[1]->view()->height() + 6);
    // Binding the row again sets its view back to 40, so the 106 becomes 46 and row 2 returns to
    // 92.
    EXPECT_EQ(heights.back(), 50 * 46) << "the item shown again has the height of its new view";
}

namespace {

// The rows whose tab stops the window's focus chain meets, in its order,
// from the first shown row's first button.
std::vector<std::string> rowsInTabOrder(
    QWidget* itemsView, const std::vector<platform::ViewController*>& rows)
{
    std::vector<std::string> order;
    QWidget* start = nullptr;
    for (auto* vc : rows)
        if (vc && vc->view()->isVisibleTo(itemsView)) {
            // Expects each shown row to hold a button; front() on an empty list is undefined.
            start = vc->view()->findChildren<QPushButton*>().front();
            break;
        }
    if (!start)
        return order;
    QWidget* w = start;
    do {
        // Views waiting in the pool may still be in the focus chain, so buttons hidden within the
        // items view are passed over.
        if (qobject_cast<QPushButton*>(w) && w->isVisibleTo(itemsView))
            for (auto* vc : rows)
                if (vc && vc->view() == w->parentWidget()) {
                    const std::string text = static_cast<Row*>(vc)->text.toStdString();
                    // The two buttons of a row count once when they follow each other. If another
                    // row came between them, the row would be listed twice and the comparison
                    // would fail.
                    if (order.empty() || order.back() != text)
                        order.push_back(text);
                }
        // The focus chain is a ring, so the walk ends when it is back at the start.
        w = w->nextInFocusChain();
    } while (w != start);
    return order;
}

} // namespace

// Recycling puts views out of creation order, and Qt's focus chain starts out in creation order,
// so the stack has to put the chain right after each scroll.
TEST_F(KRStackTest, TabGoesThroughTheShownItemsInTheirOrderAndOneBeyondSightAlsoAfterViewsAreHandedOn)
{
    struct Case {
        Mode mode;
        QSizeF cell;
        double scrolledTo;
        std::vector<std::string> shown;
    };
    // Rows 46 apart (40 high): 0..200 shows rows 0..4; grid cells 100×80,
    // three to a row: 0..200 shows cells 0..8.
    const std::vector<Case> cases {
        { Mode::vertical, QSizeF(0, 40), 0, { "0", "1", "2", "3", "4", "5" } },
        { Mode::vertical, QSizeF(0, 40), 46 * 3, { "2", "3", "4", "5", "6", "7", "8" } },
        { Mode::vertical, QSizeF(0, 40), 46 * 7, { "6", "7", "8", "9", "10", "11", "12" } },
        { Mode::grid, QSizeF(100, 80), 0, { "0", "1", "2", "3", "4", "5", "6", "7", "8", "9" } },
        { Mode::grid, QSizeF(100, 80), 80 * 2,
            { "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15" } },
    };
    for (const auto& c : cases) {
        Source buttons;
        buttons.buttons = true;
        buttons.cell = c.cell;
        buttons.height = int(c.cell.height());
        make(c.mode);
        stack->setOnlyItemsInSight(true);
        stack->setItems(numbered(40), 1, &buttons, QRectF(0, 0, 300, 200));
        // Scrolled down in steps: views leave the top and come back below.
        for (double y = 0; y <= c.scrolledTo; y += c.cell.height())
            stack->visibleRect().accept(QRectF(0, y, 300, 200));
        // The steps are 40 high while rows are 46 apart, so the loop can stop short, at 120 for a
        // target of 138; this lands on the exact place.
        stack->visibleRect().accept(QRectF(0, c.scrolledTo, 300, 200));
        EXPECT_EQ(rowsInTabOrder(&itemsView, rows()), c.shown)
            << (c.mode == Mode::grid ? "grid" : "vertical") << " at " << c.scrolledTo;
        // Copied before the reset, because the pool can no longer be asked for afterwards. The
        // controllers are deleted once the stack is gone, so it never holds a deleted one.
        const auto made = stack->poolViewControllers();
        stack.reset();
        for (auto* vc : made)
            delete vc;
    }
}
