/*
 * Tests the containers that hold other view controllers: a panel that pushes and pops pages,
 * stacks that lay rows under one another, embed(), and a stack inside a scroll view. Page, a
 * controller with a plain widget of a chosen size, serves as the content throughout, so expected
 * positions and heights are simple sums. Panel animations run in real time and are waited for,
 * while the scrolling test uses a test clock. Cards supplies the items for that last test and
 * counts how often it is asked to refresh them.
 */
#include "platform/ViewController.h"
#include "popups/PopupPanelViewController.h"
#include "popups/StackViewControllers.h"
#include "rx/TestScheduler.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace popups;

namespace {

class Page : public platform::ViewController {
public:
    explicit Page(QSize size = QSize(200, 100))
        : size_(size)
    {
    }

protected:
    // The widget gets its size before it is handed over, so a container that reads the height of a
    // new page finds the requested one.
    void loadView() override
    {
        auto* v = new QWidget;
        v->resize(size_);
        setView(v);
    }

private:
    QSize size_;
};

// Gives each test an empty panel with a content size of 200 by 100, and records the numbers it
// publishes on pops.
class PanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        panel.view();
        panel.setContentSize(200, 100);
        panel.panelPopped().subscribe([this](int n) { popped.push_back(n); }).disposed(bag);
        // Drops anything delivered during the subscription itself, so the tests see just the pops
        // they cause.
        popped.clear();
    }
    PopupPanelViewController panel;
    std::vector<int> popped;
    // Declared last and so destroyed first: the subscription ends while the vector it writes to
    // and the panel still exist.
    rx::DisposeBag bag;
};

TEST_F(PanelTest, TheContentSizeAddsTheBorderOnEverySide)
{
    // The border is 5 on each side: 200 + 2 * 5 = 210 and 100 + 2 * 5 = 110.
    EXPECT_EQ(panel.view()->size(), QSize(210, 110));
    EXPECT_EQ(panel.contentView()->size(), QSize(200, 100));
}

TEST_F(PanelTest, PushingOntoAnEmptyPanelShowsThePageAtOnce)
{
    auto* root = new Page;
    panel.pushViewController(root, true);
    // Although animated is true, there is no page to cover, so the push finishes at once.
    EXPECT_FALSE(panel.isAnimating());
    EXPECT_EQ(panel.panelStack().count(), 1u);
    EXPECT_EQ(root->view()->parentWidget(), panel.contentView());
    EXPECT_EQ(root->view()->pos(), QPoint(0, 0));
    panel.pushViewController(root, true);
    EXPECT_EQ(panel.panelStack().count(), 1u) << "the top page again changes nothing";
}

TEST_F(PanelTest, APushCoversThePageAndAPopBringsItBack)
{
    auto* root = new Page;
    auto* second = new Page;
    panel.setRootViewController(root);
    panel.pushViewController(second, true);
    EXPECT_TRUE(panel.isAnimating());
    // Waits in real time and must outlast the animation; a longer animation needs a longer wait
    // here and after the pop.
    QTest::qWait(700);
    EXPECT_FALSE(panel.isAnimating());
    EXPECT_EQ(second->view()->pos(), QPoint(0, 0));
    // A covered page stays on the stack, but its view leaves the content view and it is no longer
    // a child controller.
    EXPECT_EQ(root->view()->parentWidget(), nullptr);
    EXPECT_EQ(panel.childControllers(), QList<platform::ViewController*> { second });
    EXPECT_TRUE(panel.popViewController(true));
    QTest::qWait(700);
    EXPECT_EQ(root->view()->parentWidget(), panel.contentView());
    EXPECT_EQ(root->view()->pos(), QPoint(0, 0));
    EXPECT_EQ(second->view()->parentWidget(), nullptr);
    EXPECT_EQ(panel.childControllers(), QList<platform::ViewController*> { root });
    // One pop from two pages publishes 2, the count before the pop.
    EXPECT_EQ(popped, (std::vector<int> { 2 }));
}

TEST_F(PanelTest, PopsPublishTheCountBeforeThePop)
{
    panel.setRootViewController(new Page);
    // The root page cannot be popped: the call returns false and publishes nothing.
    EXPECT_FALSE(panel.popViewController(false));
    EXPECT_TRUE(popped.empty());
    panel.pushViewController(new Page, false);
    panel.pushViewController(new Page, false);
    EXPECT_FALSE(panel.isAnimating()) << "no animation without animated";
    EXPECT_EQ(panel.childControllers().size(), 1);
    EXPECT_TRUE(panel.popViewController(false));
    EXPECT_TRUE(panel.popViewController(false));
    // Three pages are on the stack, so the first pop publishes 3 and the second 2.
    EXPECT_EQ(popped, (std::vector<int> { 3, 2 }));
}

TEST(StackViewControllerTest, RowsStackInOrderAndRemovingAllDropsOtherChildrenToo)
{
    auto* stack = StackViewController::instantiate("Decks", "Choose a deck");
    auto* other = new Page;
    // Added as a plain child and not as an item: it is missing from itemVCs(), yet
    // removeAllItems() must drop it too.
    stack->addChild(other);
    stack->view()->resize(200, 300);
    auto* a = new Page(QSize(200, 30));
    auto* b = new Page(QSize(200, 40));
    stack->addItem(a);
    stack->addItem(b);
    stack->view()->show();
    // Lets the layout settle before positions are read. The second row then starts at 30, the
    // height of the first.
    QApplication::processEvents();
    EXPECT_EQ(stack->itemVCs().size(), 2);
    EXPECT_EQ(a->view()->y(), 0);
    EXPECT_EQ(b->view()->y(), 30);
    EXPECT_EQ(b->view()->width(), stack->itemsView()->width());
    testsupport::saveScreenshot(stack->view(), "stack-view-controller");
    stack->removeAllItems();
    EXPECT_TRUE(stack->itemVCs().empty());
    EXPECT_TRUE(stack->childControllers().empty());
    delete stack;
}

TEST(NoScrollStackTest, FitsItsHeightToTheRows)
{
    NoScrollStackViewController stack;
    stack.view()->resize(180, 500);
    stack.fitHeightToItems();
    // With no rows the height shrinks from 500 to 0; two rows of 31 then give 62. The width of 180
    // is left alone.
    EXPECT_EQ(stack.view()->height(), 0);
    stack.addItem(new Page(QSize(180, 31)));
    stack.addItem(new Page(QSize(180, 31)));
    stack.fitHeightToItems();
    EXPECT_EQ(stack.view()->height(), 62);
    EXPECT_EQ(stack.view()->width(), 180);
}

TEST(EmbedTest, WithoutAControllerHidesTheContainerAndZeroesTheHeight)
{
    QWidget container;
    container.show();
    // Starts at a value other than 0, so the check proves that embed() writes it.
    int height = 55;
    embed(nullptr, &container, &height);
    EXPECT_FALSE(container.isVisible());
    EXPECT_EQ(height, 0);
    // Declared after the container and so destroyed before it, while the parent of its view is
    // still alive.
    Page page(QSize(100, 70));
    embed(&page, &container, &height);
    EXPECT_TRUE(container.isVisible());
    EXPECT_EQ(height, 70);
    EXPECT_EQ(page.view()->parentWidget(), &container);
}

// Items are plain ints and each gets its own Page, 50 high. Reuse does nothing, and refreshes are
// counted to reveal layout work.
class Cards : public QObject, public KRStackDataSource {
public:
    platform::ViewController* makeItemViewController(
        const std::any&, const std::any&, bool, KRStackProtocol*) override
    {
        return new Page(QSize(100, 50));
    }
    void reuseItemViewController(
        platform::ViewController*, const std::any&, const std::any&, bool, KRStackProtocol*) override
    {
    }
    void refreshItemViewController(
        platform::ViewController*, const std::any&, const std::any&, bool, KRStackProtocol*) override
    {
        ++refreshes;
    }
    bool isSameContext(const std::any& a, const std::any& b) override
    {
        // Two contexts match whenever both hold a value, whatever the values are; an empty one
        // matches nothing, not even another empty one.
        return a.has_value() && b.has_value();
    }
    bool isSameItem(const std::any&, const std::any& a, const std::any& b) override
    {
        // The cast throws when an item holds something other than an int, so tests must fill the
        // list with ints.
        return std::any_cast<int>(a) == std::any_cast<int>(b);
    }
    bool containsItem(const std::any&, const std::vector<std::any>&, const std::any&) override
    {
        return true;
    }
    QSizeF itemSize(const std::any&, const std::any&) override { return { 0, 0 }; }
    int refreshes = 0;
};

TEST(ScrollingStackTest, TheStackFollowsTheScrollView)
{
    rx::TestScheduler scheduler;
    platform::MainClock::install(&scheduler);
    {
        // The inner block destroys the host before the test clock is uninstalled.
        ScrollingStackViewController host;
        host.view()->resize(300, 200);
        host.view()->show();
        QApplication::processEvents();
        Cards cards;
        std::vector<std::any> items;
        for (int i = 0; i < 10; ++i)
            items.emplace_back(i);
        host.krStack()->setItems(items, 1, &cards, QRectF(0, 0, 300, 200));
        // Each page of 50 takes 56 in the stack, so ten items need 560, and the host's view has
        // grown to that height.
        EXPECT_EQ(host.itemsViewHeight(), 10 * 56);
        EXPECT_EQ(host.view()->height(), 10 * 56);
        // The view goes back to 200 high, so that the 560 of content overflows and there is
        // something to scroll.
        host.view()->resize(300, 200);
        QApplication::processEvents();
        // Work queued by the resize has to run before the counter is reset, or it would be counted
        // as caused by scrolling.
        scheduler.advanceBy(1);
        cards.refreshes = 0;
        host.scrollView()->verticalScrollBar()->setValue(100);
        scheduler.advanceBy(1);
        ASSERT_TRUE(host.krStack()->visibleRect().value());
        EXPECT_EQ(host.krStack()->visibleRect().value()->top(), 100);
        EXPECT_EQ(cards.refreshes, 0) << "scrolling alone lays nothing out";
        // The last item starts near 9 * 56 = 504, below the visible part from 100 to 300, so the
        // bar has to move further down.
        host.krStack()->scrollToItem(host.krStack()->viewControllerAt(9));
        EXPECT_GT(host.scrollView()->verticalScrollBar()->value(), 100);
    }
    platform::MainClock::install(nullptr);
}

} // namespace
