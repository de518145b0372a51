// Tab and Shift-Tab through a window's real focus chain: tables, collection
// views and buttons that name their previous key view.

#include "ToolkitTestSupport.h"

#include "toolkit/buttons/BasicButton.h"
#include "toolkit/collections/KRCollectionView.h"
#include "toolkit/tables/BasicTableView.h"
#include "toolkit/tables/TableCells.h"

#include <QPushButton>
#include <QVBoxLayout>

using namespace toolkit;
using toolkittest::ToolkitTest;

namespace {

using Names = std::vector<std::string>;

// Rows with two buttons each, named r<row>b<index>.
class ButtonRows : public QObject, public BasicTableViewDataSource {
public:
    QWidget* rowView(
        BasicTableView*, const TableItem& item, const std::any&, bool, BasicTableViewProtocol*, bool) override
    {
        const int row = std::any_cast<int>(item);
        auto* cell = new BasicTableCellView;
        cell->setup(true, item, {}, {}, Qt::white);
        QList<QPointer<QWidget>> elements;
        for (int i = 0; i < 2; ++i) {
            auto* b = new QPushButton(QStringLiteral("b%1").arg(i), cell);
            b->setObjectName(QStringLiteral("r%1b%2").arg(row).arg(i));
            b->setGeometry(10 + i * 70, 2, 60, 26);
            elements.append(b);
        }
        cell->itemsResponders = elements;
        return cell;
    }
    double estimatedRowHeight(const std::any&) override { return 30; }
    double rowHeight(const TableItem&, const std::any&) override { return 30; }
};

class FocusChain : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        window = std::make_unique<QWidget>();
        window->resize(320, 300);
        layout = new QVBoxLayout(window.get());
        before = new QPushButton(QStringLiteral("before"), window.get());
        before->setObjectName(QStringLiteral("before"));
        layout->addWidget(before);
    }
    void TearDown() override
    {
        window.reset();
        ToolkitTest::TearDown();
    }
    void finish()
    {
        after = new QPushButton(QStringLiteral("after"), window.get());
        after->setObjectName(QStringLiteral("after"));
        layout->addWidget(after);
        showActive(window.get());
    }
    // Presses Tab (or Shift-Tab) n times on whatever has the focus and names
    // where the focus is after each press.
    Names walk(int presses, bool back, const std::function<std::string()>& where)
    {
        Names out;
        for (int i = 0; i < presses; ++i) {
            QWidget* focus = QApplication::focusWidget();
            if (!focus)
                break;
            QTest::keyClick(
                focus, back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
            out.push_back(where());
        }
        return out;
    }
    static std::string focusName()
    {
        QWidget* focus = QApplication::focusWidget();
        return focus ? focus->objectName().toStdString() : "none";
    }

    std::unique_ptr<QWidget> window;
    QVBoxLayout* layout = nullptr;
    QPushButton* before = nullptr;
    QPushButton* after = nullptr;
};

TEST_F(FocusChain, tabWalksATableAndShiftTabLeavesItBackwards)
{
    auto* table = new BasicTableView(window.get());
    layout->addWidget(table);
    ButtonRows rows;
    table->configure(0, WeakRef<BasicTableViewProtocol>(table), QStringLiteral("rows"), {}, {});
    table->setItems(TableItems { 0, 1 }, QStringLiteral("rows"), WeakRef<BasicTableViewDataSource>(&rows));
    finish();
    before->setFocus(Qt::TabFocusReason);

    EXPECT_EQ(walk(5, false, focusName), (Names { "r0b0", "r0b1", "r1b0", "r1b1", "after" }));
    EXPECT_EQ(walk(5, true, focusName), (Names { "r1b1", "r1b0", "r0b1", "r0b0", "before" }))
        << "Shift-Tab from the first element leaves the table instead of bouncing back to row 0";
}

// Items with two elements each; the collection view keeps the focus and
// makes one element current.
class ElementItems : public QObject, public CollectionViewDataSource {
public:
    int numberOfItems(CollectionView*, int) override { return 2; }
    QWidget* itemForIndexPath(CollectionView*, const IndexPath& path) override
    {
        auto* item = new KRCollectionViewItem;
        std::vector<KRCollectionViewResponders> elements;
        for (int i = 0; i < 2; ++i) {
            auto* b = new QPushButton(QStringLiteral("e%1").arg(i), item);
            b->setObjectName(QStringLiteral("i%1e%2").arg(path.item).arg(i));
            b->setGeometry(5, 5 + i * 30, 80, 26);
            elements.push_back({ b, {}, {} });
        }
        item->setItemsResponders(elements);
        return item;
    }
};

TEST_F(FocusChain, tabVisitsTheElementsOfCollectionItemsOnce)
{
    auto* collection = new KRCollectionView(window.get());
    collection->setMinimumHeight(150);
    layout->addWidget(collection);
    ElementItems items;
    collection->dataSource.set(&items);
    finish();
    collection->reloadData();
    before->setFocus(Qt::TabFocusReason);

    auto where = [collection] {
        if (QApplication::focusWidget() != collection)
            return focusName();
        const auto selected = collection->selectedItemIndex();
        if (!selected)
            return std::string("collection");
        auto* item = qobject_cast<KRCollectionViewItem*>(collection->itemAtIndex(*selected));
        return "i" + std::to_string(*selected) + "e" + std::to_string(item->currentResponder.value_or(-1));
    };
    EXPECT_EQ(walk(6, false, where), (Names { "i0e0", "i0e1", "i1e0", "i1e1", "after", "before" }))
        << "after the last element the focus leaves the collection view, past the elements";
}

// A button that sends Shift-Tab to a view of its choosing.
class NamedPrevious : public BasicButton {
public:
    using BasicButton::BasicButton;
    QPointer<QWidget> target;
    QWidget* previousKeyView() const override { return target; }
};

TEST_F(FocusChain, shiftTabFollowsPreviousKeyViewOverrides)
{
    auto* middle = new QPushButton(QStringLiteral("middle"), window.get());
    middle->setObjectName(QStringLiteral("middle"));
    layout->addWidget(middle);
    auto* named = new NamedPrevious(window.get());
    named->setObjectName(QStringLiteral("named"));
    named->target = before;
    layout->addWidget(named);
    auto* none = new NoPreviousKeyViewButton(window.get());
    none->setObjectName(QStringLiteral("none"));
    layout->addWidget(none);
    finish();

    named->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(walk(1, true, focusName), Names { "before" }) << "past middle, to the view it names";
    none->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(walk(1, true, focusName), Names { "none" }) << "no previous key view: the focus stays";
    none->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(walk(1, false, focusName), Names { "after" }) << "Tab still goes on";
}

} // namespace
