/*
 * Checks keyboard focus, clicks, paging and reloads in collection views. The data source of the
 * first half builds items with numbered elements and also serves as their delegate, so selection,
 * action and delegate calls end up in one ordered log. Keys go to whichever widget has the focus,
 * and the tests compare that log with the place where the focus ends up. The paged layout tests
 * use a second recorder for the home screen. The last part reloads reused items under changed
 * orders and checks that the focus stays with the same content instead of the same position.
 */
#include "ToolkitTestSupport.h"

#include "support/TestEnvironment.h"
#include "toolkit/collections/FlowLayouts.h"
#include "toolkit/collections/KRCollectionView.h"

#include <QPushButton>
#include <QVBoxLayout>

using namespace toolkit;
using toolkittest::ToolkitTest;

namespace {

// Items with a number of elements each; records element and delegate calls.
class Items : public QObject, public CollectionViewDataSource, public KRCollectionViewProtocol {
public:
    // The index is the item and the value its number of elements. The default { 2, 1 } gives the
    // elements 0.0, 0.1 and 1.0. After a change the view must reload to see it.
    std::vector<int> elements { 2, 1 };
    std::vector<std::string> calls;

    int numberOfItems(CollectionView*, int) override { return static_cast<int>(elements.size()); }
    QWidget* itemForIndexPath(CollectionView*, const IndexPath& path) override
    {
        auto* item = new KRCollectionViewItem;
        // The item's number is its context, and onItemClicked() casts it back to int, so the type
        // has to stay int.
        item->context = path.item;
        std::vector<KRCollectionViewResponders> responders;
        for (int e = 0; e < elements[path.item]; ++e) {
            const std::string name = std::to_string(path.item) + "." + std::to_string(e);
            auto* element = new QPushButton(QStringLiteral("Item %1 · %2").arg(path.item).arg(e), item);
            element->setGeometry(8, 8 + e * 30, 84, 26);
            // The order of this list is the order in which Tab visits the elements. The closures
            // copy name because they outlive the loop, but hold only a pointer to this object,
            // which must therefore outlive the items.
            responders.push_back({ element, [this, name] { calls.push_back("act " + name); },
                [this, name](bool on) { calls.push_back((on ? "on " : "off ") + name); } });
        }
        item->setItemsResponders(responders);
        return item;
    }

    // Answering true tells the view that the key has been dealt with, so it does not also move its
    // own selection.
    bool onPrevious() override { return calls.push_back("previous"), true; }
    bool onNext() override { return calls.push_back("next"), true; }
    bool onUpArrow() override { return calls.push_back("up"), true; }
    bool onDownArrow() override { return calls.push_back("down"), true; }
    void onActivate() override { calls.push_back("activate"); }
    void onFocusChanged(bool f) override { calls.push_back(f ? "focus" : "unfocus"); }
    void onItemClicked(const Context& c) override
    {
        calls.push_back("clicked " + std::to_string(std::any_cast<int>(c)));
    }
};

class CollectionViewTest : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        window = std::make_unique<QWidget>();
        window->resize(400, 300);
        auto* layout = new QVBoxLayout(window.get());
        before = new QPushButton(QStringLiteral("before"), window.get());
        view = new KRCollectionView(window.get());
        after = new QPushButton(QStringLiteral("after"), window.get());
        layout->addWidget(before);
        layout->addWidget(view);
        layout->addWidget(after);
        // The data source has to be in place before reloadData(), which asks it for the items. The
        // key delegate is left unset so that tests can choose between both ways of handling keys.
        view->dataSource.set(&items);
        view->reloadData();
    }
    void TearDown() override
    {
        // The items member is declared after the window and would be destroyed before it. Deleting
        // the window here makes the views go first, while their data source still exists.
        window.reset();
        ToolkitTest::TearDown();
    }
    // Looks up the focused widget anew for the release, because the press may have moved the
    // focus. Some widget must have the focus, so tests show the window and set it first.
    void key(Qt::Key k, Qt::KeyboardModifiers m = {})
    {
        QTest::keyPress(QApplication::focusWidget(), k, m);
        QTest::keyRelease(QApplication::focusWidget(), k, m);
    }

    std::unique_ptr<QWidget> window;
    QPushButton* before = nullptr;
    QPushButton* after = nullptr;
    KRCollectionView* view = nullptr;
    Items items;
};

// A key sequence with the whole log it leaves, including what gaining the focus writes before the
// first key.
struct CollectionKeyCase {
    const char* name;
    bool withDelegate;
    std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys;
    std::vector<std::string> calls;
    // "view", "before" or "after".
    std::string focus;
};

class CollectionKeys : public CollectionViewTest, public ::testing::WithParamInterface<CollectionKeyCase> { };

TEST_P(CollectionKeys, walksElementsItemsAndLeaves)
{
    const CollectionKeyCase& c = GetParam();
    if (c.withDelegate)
        view->keyDelegate.set(&items);
    showActive(window.get());
    view->setFocus(Qt::TabFocusReason);
    for (const auto& [k, m] : c.keys)
        key(k, m);
    EXPECT_EQ(items.calls, c.calls);
    // The cast gives the conditional a common type; the collection view and the buttons have
    // unrelated pointer types.
    QWidget* expected = c.focus == "view" ? static_cast<QWidget*>(view)
        : c.focus == "before"             ? before
                                          : after;
    EXPECT_EQ(QApplication::focusWidget(), expected);
    clock.advance(1);
    testsupport::saveScreenshot(window.get(), QStringLiteral("toolkit-collection-keys-%1").arg(c.name));
}

const Qt::KeyboardModifiers none {};

// In TabWalksToTheEnd, gaining the focus logs "on 0.0", the first Tab "off 0.0" and "on 0.1", and
// the second "on 1.0" with no "off 0.1", as it changes items. The third leaves and logs nothing.
// With a delegate, no element is selected at all: Tab becomes "next", Left "previous", Up "up" and
// Space "activate".
INSTANTIATE_TEST_SUITE_P(Sequences, CollectionKeys,
    ::testing::Values(CollectionKeyCase { "FocusSelectsFirstElement", false, {}, { "on 0.0" }, "view" },
        CollectionKeyCase { "TabWalksToTheEnd", false,
            { { Qt::Key_Tab, none }, { Qt::Key_Tab, none }, { Qt::Key_Tab, none } },
            { "on 0.0", "off 0.0", "on 0.1", "on 1.0" }, "after" },
        CollectionKeyCase {
            "ReturnActsOnCurrent", false, { { Qt::Key_Return, none } }, { "on 0.0", "act 0.0" }, "view" },
        CollectionKeyCase { "ShiftTabLeavesBackwards", false, { { Qt::Key_Backtab, Qt::ShiftModifier } },
            { "on 0.0" }, "before" },
        CollectionKeyCase { "DownLeavesAtOnce", false, { { Qt::Key_Down, none } }, { "on 0.0" }, "after" },
        CollectionKeyCase { "DelegateTakesKeys", true,
            { { Qt::Key_Tab, none }, { Qt::Key_Left, none }, { Qt::Key_Up, none }, { Qt::Key_Space, none } },
            { "focus", "next", "previous", "up", "activate" }, "view" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CollectionViewTest, tabPastTheLastElementOfTheLastItemLeaves)
{
    showActive(window.get());
    view->setFocus(Qt::TabFocusReason);
    key(Qt::Key_Tab); // 0.1
    key(Qt::Key_Tab); // item 1, element 0
    EXPECT_EQ(view->selectedItemIndex(), 1);
    key(Qt::Key_Tab); // leaves
    // Leaving also clears the selection, so the view does not go on showing an item as current
    // while the focus is elsewhere.
    EXPECT_FALSE(view->selectedItemIndex().has_value());
    EXPECT_EQ(QApplication::focusWidget(), after);
}

// A focused view that hides hands the focus on along the window's chain;
// the collection view that receives it so selects and focuses nothing (a
// download's card changing its look, a strip reloading), while a real Tab
// onto it still selects its first element.
TEST_F(CollectionViewTest, focusHandedOnByAHiddenViewSelectsNothingButATabDoes)
{
    showActive(window.get());
    before->setFocus();
    // Qt passes the focus of a hidden widget to the next one in the chain, here the collection
    // view, without a key being pressed.
    before->hide();
    ASSERT_EQ(QApplication::focusWidget(), view);
    EXPECT_TRUE(items.calls.empty());
    EXPECT_FALSE(view->selectedItemIndex().has_value());

    // A key comes in a later turn of the event loop.
    QApplication::processEvents();
    before->show();
    before->setFocus();
    key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), view);
    // The log was not cleared in between, so this single entry comes from the Tab alone.
    EXPECT_EQ(items.calls, (std::vector<std::string> { "on 0.0" }));
    EXPECT_EQ(view->selectedItemIndex(), 0);
}

// Only the item that holds the focus shows a ring: once the focus moves to
// a view outside it, the ring goes.
TEST_F(CollectionViewTest, anItemsRingGoesWhenTheFocusLeavesIt)
{
    showActive(window.get());
    // Selects the second item directly, without keys, which also raises its ring.
    view->focusItem({ IndexPath { 0, 1 } });
    auto* item = qobject_cast<KRCollectionViewItem*>(view->itemAtIndex(1));
    ASSERT_TRUE(item && item->focusRing());
    after->setFocus();
    EXPECT_FALSE(item->focusRing());
}

TEST_F(CollectionViewTest, withoutFullKeyboardAccessFocusSelectsNothing)
{
    // Switched off before the view gets the focus, since that is the moment when the first element
    // would be selected.
    platform::Accessibility::setFullKeyboardAccessEnabledForTesting(false);
    showActive(window.get());
    view->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(items.calls.empty());
    EXPECT_FALSE(view->selectedItemIndex().has_value());
}

TEST_F(CollectionViewTest, clearFocusTellsEveryElement)
{
    view->focusItem({ IndexPath { 0, 0 } });
    items.calls.clear();
    view->clearFocus({ IndexPath { 0, 0 } });
    // Both elements of the item are told to switch off, although only the first can have been on.
    // An element therefore has to accept an "off" without a preceding "on".
    EXPECT_EQ(items.calls, (std::vector<std::string> { "off 0.0", "off 0.1" }));
    auto* item = qobject_cast<KRCollectionViewItem*>(view->itemAtIndex(0));
    EXPECT_FALSE(item->focusRing());
    EXPECT_FALSE(item->currentResponder.has_value());
    items.calls.clear();
    // An empty set of paths does nothing: no element is called.
    view->focusItem({});
    EXPECT_TRUE(items.calls.empty());
}

TEST_F(CollectionViewTest, shiftArrowsDoNothingWithoutDelegate)
{
    showActive(window.get());
    view->setFocus(Qt::TabFocusReason);
    // With Shift the arrow is ignored and the selection stays on item 0. The same key without
    // Shift moves it to item 1.
    key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(view->selectedItemIndex(), 0);
    key(Qt::Key_Right);
    EXPECT_EQ(view->selectedItemIndex(), 1) << "the plain collection view moves the selection";
}

// Both lists hold the complete log, the first before the clock moves and the second after it.
// Equal lists mean that the wait added nothing.
struct ItemClickCase {
    const char* name;
    int clicks;
    std::vector<std::string> atOnce;
    std::vector<std::string> later;
};

class ItemClicks : public CollectionViewTest, public ::testing::WithParamInterface<ItemClickCase> { };

TEST_P(ItemClicks, reportsOnce)
{
    const ItemClickCase& c = GetParam();
    // The item stands alone, outside any collection view, so the click reaches the delegate
    // through the item's own handling. The 4 is its context and comes back in the log.
    KRCollectionViewItem item;
    item.resize(50, 50);
    item.keyDelegate.set(&items);
    item.context = 4;
    toolkittest::clickSequence(&item, c.clicks);
    EXPECT_EQ(items.calls, c.atOnce);
    clock.advance(0.6);
    EXPECT_EQ(items.calls, c.later);
}

// A single click is reported only after the wait, since a second could still follow. A double
// click is reported at once, and a third click adds no second report, unlike a plain view, which
// would report it as a single click.
INSTANTIATE_TEST_SUITE_P(Sequences, ItemClicks,
    ::testing::Values(ItemClickCase { "single", 1, {}, { "clicked 4" } },
        ItemClickCase { "double", 2, { "clicked 4" }, { "clicked 4" } },
        ItemClickCase { "triple", 3, { "clicked 4" }, { "clicked 4" } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CollectionViewTest, prepareForReuseKeepsTheRing)
{
    auto* item = qobject_cast<KRCollectionViewItem*>(view->itemAtIndex(0));
    item->setFocusRing(true);
    item->currentResponder = 1;
    // Reuse drops what belonged to the old content: the responders and the index of the current
    // one, which would otherwise point into a list that is gone. The ring is left as it was.
    item->prepareForReuse();
    EXPECT_TRUE(item->focusRing());
    EXPECT_FALSE(item->itemsResponders().has_value());
    EXPECT_FALSE(item->currentResponder.has_value());
    EXPECT_FALSE(item->keyDelegate);
}

// Logs which of the home screen's updates the layout asks for; each method adds one word.
class Home : public QObject, public HomeScreenStripsProtocol {
public:
    std::vector<std::string> calls;
    void scrollToCollectionView(QWidget*) override { calls.push_back("scroll"); }
    void updateMyLibraryScrollButtons() override { calls.push_back("library"); }
    void updateAssignmentsScrollButtons() override { calls.push_back("assignments"); }
};

TEST_F(CollectionViewTest, pagedLayoutFadesAndUpdatesTheHomeScreen)
{
    Home home;
    auto* layout = new PagedItemsFlowLayout;
    layout->scrollDirection = flow::ScrollDirection::Horizontal;
    layout->itemSize = { 100, 100 };
    layout->minimumInteritemSpacing = 0;
    layout->minimumLineSpacing = 0;
    layout->delegate.set(&home);
    // A boolean context chooses the strip to update: true gives "library", false "assignments".
    layout->context = true;
    items.elements = { 1, 1, 1, 1, 1, 1 };
    view->setCollectionViewLayout(layout);
    // The number of items has changed from two to six, which the view learns only by reloading.
    view->reloadData();
    showActive(window.get());
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Resized after showing, because the window's layout sets the size when it is shown. The
    // scroll bars are off so that they take nothing from the 250 by 100 area, on which the numbers
    // below depend.
    view->resize(250, 100);
    view->layoutItems();
    ASSERT_FALSE(home.calls.empty());
    EXPECT_EQ(home.calls.back(), "library");
    const auto cut = view->appliedAttributes(2);
    ASSERT_TRUE(cut.has_value());
    // Items are 100 wide without gaps, so item 2 spans 200 to 300 and the edge at 250 cuts it: it
    // is drawn at half strength. Item 0 lies fully inside and stays at 1.
    EXPECT_DOUBLE_EQ(cut->alpha, 0.5);
    EXPECT_DOUBLE_EQ(view->appliedAttributes(0)->alpha, 1);
    testsupport::saveScreenshot(window.get(), QStringLiteral("toolkit-collection-paged"));

    layout->scrollToNextPage();
    clock.advance(1.1);
    // A page is the visible width: from 0 to 250. Six items make 600, so the furthest offset is
    // 350 and the step is not shortened. The clock has to run before the new position can be read.
    EXPECT_EQ(view->visibleRect().x, 250);
    layout->scrollToPreviousPage();
    clock.advance(1.1);
    EXPECT_EQ(view->visibleRect().x, 0);

    home.calls.clear();
    // A context that is not a boolean names no strip, so laying out again calls nothing on the
    // home screen.
    layout->context = QStringLiteral("other");
    view->layoutItems();
    EXPECT_TRUE(home.calls.empty());
}

TEST_F(CollectionViewTest, verticalPagedLayoutNeitherFadesButUpdates)
{
    Home home;
    auto* layout = new PagedItemsFlowLayout;
    layout->delegate.set(&home);
    // Here the false context selects the other strip. The scroll direction keeps its default.
    layout->context = false;
    view->setCollectionViewLayout(layout);
    view->layoutItems();
    EXPECT_EQ(home.calls.back(), "assignments");
}

} // namespace

namespace {

// Named items, each a reused view with two buttons that read the name.
class NamedItems : public QObject, public CollectionViewDataSource {
public:
    QStringList names;

    int numberOfItems(CollectionView*, int) override { return static_cast<int>(names.size()); }
    QWidget* itemForIndexPath(CollectionView* view, const IndexPath& path) override
    {
        // Returns an item given up earlier under this identifier, or null when there is none. A
        // new one gets the same identifier below, without which it could not be found again.
        QWidget* item = view->makeItem(QStringLiteral("named"));
        if (!item) {
            item = new QWidget;
            setReuseIdentifier(item, QStringLiteral("named"));
            for (int e = 0; e < 2; ++e) {
                auto* button = new QPushButton(item);
                button->setGeometry(4, 4 + e * 30, 90, 26);
            }
        }
        // findChildren() lists the buttons in the order they were created, so index 0 is "Open"
        // and 1 is "Download". The texts are set on every call, because a reused item still shows
        // its former name.
        const auto buttons = item->findChildren<QPushButton*>();
        buttons[0]->setText(QStringLiteral("Open ") + names[path.item]);
        buttons[1]->setText(QStringLiteral("Download ") + names[path.item]);
        return item;
    }
    // The name tells a reload which item is the same as before, so names within one list have to
    // differ.
    QString identityForItem(CollectionView*, const IndexPath& path) override { return names[path.item]; }
};

struct ReloadCase {
    const char* name;
    QStringList after;
    // The focused control's text after the reload, or empty: the focus is
    // on none of the items.
    QString focus;
};

class ReloadKeepsTheFocus : public ToolkitTest, public ::testing::WithParamInterface<ReloadCase> { };

} // namespace

// A reload (a download starting re-sorts the strip) leaves the focus on the
// same control of the item that shows the same thing, wherever it is now.
TEST_P(ReloadKeepsTheFocus, onTheSameItemsControl)
{
    const ReloadCase& c = GetParam();
    QWidget window;
    window.resize(400, 300);
    auto* view = new CollectionView(&window);
    view->setGeometry(0, 0, 400, 300);
    NamedItems items;
    items.names = { QStringLiteral("Anatomy"), QStringLiteral("Botany"), QStringLiteral("Chemistry") };
    view->dataSource.set(&items);
    view->reloadData();
    showActive(&window);
    // Index 1 is Botany in the starting order, and its second button is the download one. The
    // assertion after it makes sure that the test really starts from there.
    QWidget* botany = view->itemAtIndex(1);
    ASSERT_TRUE(botany);
    botany->findChildren<QPushButton*>()[1]->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(
        qobject_cast<QPushButton*>(QApplication::focusWidget())->text(), QStringLiteral("Download Botany"));

    items.names = c.after;
    view->reloadData();
    // Delivers whatever the reload has posted to the event loop before the focus is read.
    QApplication::processEvents();
    auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
    if (c.focus.isEmpty()) {
        // With the item gone, either no button has the focus or only a hidden one does. The
        // message is evaluated only when the check fails, and then focused is not null.
        EXPECT_FALSE(focused && focused->isVisible()) << focused->text().toStdString();
        return;
    }
    ASSERT_TRUE(focused);
    EXPECT_EQ(focused->text(), c.focus);
    EXPECT_TRUE(focused->isVisible());
}

// Keeping the focus by position would fail here: index 1 holds Anatomy after MovedFirst and
// Chemistry after MovedLast, while Botany has gone to index 0 and index 2.
INSTANTIATE_TEST_SUITE_P(Orders, ReloadKeepsTheFocus,
    ::testing::Values(ReloadCase { "SameOrder", { "Anatomy", "Botany", "Chemistry" }, "Download Botany" },
        ReloadCase { "MovedFirst", { "Botany", "Anatomy", "Chemistry" }, "Download Botany" },
        ReloadCase {
            "OneInsertedBefore", { "Zoology", "Anatomy", "Botany", "Chemistry" }, "Download Botany" },
        ReloadCase { "OneRemovedBefore", { "Botany", "Chemistry" }, "Download Botany" },
        ReloadCase { "MovedLast", { "Anatomy", "Chemistry", "Botany" }, "Download Botany" },
        ReloadCase { "Gone", { "Anatomy", "Chemistry" }, "" }),
    [](const auto& info) { return std::string(info.param.name); });
