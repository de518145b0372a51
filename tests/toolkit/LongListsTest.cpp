// Tables and collection views of thousands of rows and items: views only for
// what is in sight, reused by identifier, one layout pass per reload.

#include "ToolkitTestSupport.h"

#include "toolkit/collections/KRCollectionView.h"
#include "toolkit/tables/BasicTableView.h"
#include "toolkit/tables/TableCells.h"

#include <QScrollBar>
#include <QVBoxLayout>

using namespace toolkit;
using toolkittest::ToolkitTest;

namespace {

constexpr int manyRows = 5000;
const QString rowIdentifier = QStringLiteral("row");

class CountingCell : public BasicTableCellView {
public:
    int reuses = 0;
    void prepareForReuse() override
    {
        BasicTableCellView::prepareForReuse();
        ++reuses;
    }
};

class ReusingRows : public QObject, public BasicTableViewDataSource {
public:
    int asked = 0;
    int made = 0;
    bool reuse = true;

    QWidget* rowView(BasicTableView* table, const TableItem& item, const std::any&, bool,
        BasicTableViewProtocol*, bool) override
    {
        ++asked;
        auto* cell = reuse ? static_cast<CountingCell*>(table->makeView(rowIdentifier)) : nullptr;
        if (!cell) {
            cell = new CountingCell;
            ++made;
            if (reuse)
                setReuseIdentifier(cell, rowIdentifier);
        }
        cell->setup(true, item, {}, {}, Qt::white);
        return cell;
    }
    double estimatedRowHeight(const std::any&) override { return 30; }
    double rowHeight(const TableItem&, const std::any&) override { return 30; }
};

TableItems numbers(int n)
{
    TableItems items;
    for (int i = 0; i < n; ++i)
        items.emplace_back(i);
    return items;
}

class LongTable : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        window = std::make_unique<QWidget>();
        window->resize(320, 300);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        table = new BasicTableView(window.get());
        layout->addWidget(table);
        table->configure(0, WeakRef<BasicTableViewProtocol>(table), QStringLiteral("long"), {}, {});
        table->setUsesAutomaticRowHeights(false);
        showActive(window.get());
    }
    void TearDown() override
    {
        window.reset();
        ToolkitTest::TearDown();
    }
    int rowsInSight() const { return table->viewport()->height() / 30 + 1; }

    std::unique_ptr<QWidget> window;
    BasicTableView* table = nullptr;
    ReusingRows source;
};

TEST_F(LongTable, aReloadMakesViewsOnlyForTheRowsInSightAndLaysOutOnce)
{
    const int passes = table->layoutPassCount();
    table->setItems(numbers(manyRows), QStringLiteral("rows"), WeakRef<BasicTableViewDataSource>(&source));
    EXPECT_EQ(table->numberOfRows(), manyRows);
    EXPECT_LE(table->layoutPassCount() - passes, 2) << "the kind change empties the list, then one reload";
    EXPECT_GE(table->rowViewCount(), rowsInSight());
    EXPECT_LE(table->rowViewCount(), rowsInSight() + 6)
        << "only the rows in sight (and a few beside) have views";
    EXPECT_EQ(source.asked, table->rowViewCount());
    EXPECT_DOUBLE_EQ(table->frameOfRow(manyRows - 1).bottom(), manyRows * 30.0)
        << "rows without views still have their place";

    const int before = table->layoutPassCount();
    table->reloadData();
    EXPECT_EQ(table->layoutPassCount() - before, 1);
}

TEST_F(LongTable, scrollingReusesTheViewsThatLeftSight)
{
    table->setItems(numbers(manyRows), QStringLiteral("rows"), WeakRef<BasicTableViewDataSource>(&source));
    const int madeAtFirst = source.made;
    for (int value = 0; value <= table->verticalScrollBar()->maximum(); value += 200)
        table->verticalScrollBar()->setValue(value);
    table->verticalScrollBar()->setValue(table->verticalScrollBar()->maximum());
    EXPECT_LE(source.made, madeAtFirst + 12) << "scrolled-away rows are handed out again";
    EXPECT_LE(table->rowViewCount(), rowsInSight() + 6);
    auto* last = dynamic_cast<CountingCell*>(table->viewAtRow(manyRows - 1, false));
    ASSERT_TRUE(last) << "the last row is in sight";
    EXPECT_EQ(std::any_cast<int>(last->context), manyRows - 1) << "a reused view shows its new row";
    EXPECT_GT(source.asked, source.made);
}

TEST_F(LongTable, reusedViewsArePreparedForReuse)
{
    table->setItems(numbers(manyRows), QStringLiteral("rows"), WeakRef<BasicTableViewDataSource>(&source));
    auto* first = dynamic_cast<CountingCell*>(table->viewAtRow(0, false));
    ASSERT_TRUE(first);
    first->currentResponder = 1;
    table->verticalScrollBar()->setValue(3000);
    ASSERT_EQ(table->viewAtRow(0, false), nullptr) << "row 0 left sight";
    int reuses = 0;
    for (int row = 0; row < manyRows; ++row) {
        if (auto* cell = dynamic_cast<CountingCell*>(table->viewAtRow(row, false)))
            reuses += cell->reuses;
    }
    EXPECT_GT(reuses, 0);
    EXPECT_FALSE(first->currentResponder.has_value()) << "prepareForReuse forgot the row's element";
}

TEST_F(LongTable, viewsWithoutIdentifierAreDeletedWhenTheyLeaveSight)
{
    source.reuse = false;
    table->setItems(numbers(manyRows), QStringLiteral("rows"), WeakRef<BasicTableViewDataSource>(&source));
    QPointer<QWidget> first = table->viewAtRow(0, false);
    ASSERT_TRUE(first);
    table->verticalScrollBar()->setValue(3000);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(table->spareViewCount(), 0);
}

TEST_F(LongTable, aRowAskedForOutOfSightGetsItsViewInPlace)
{
    table->setItems(numbers(manyRows), QStringLiteral("rows"), WeakRef<BasicTableViewDataSource>(&source));
    QWidget* far = table->viewAtRow(4000);
    ASSERT_TRUE(far);
    EXPECT_EQ(far->geometry().top(), 4000 * 30);
}

TEST_F(LongTable, aMergeIntoALongListKeepsViewsOnlyInSightAndReportsItsChanges)
{
    TableItems sections;
    for (int i = 0; i < manyRows; ++i)
        sections.emplace_back(HighlightListSection { QStringLiteral("Chapter %1").arg(i), {} });
    table->setItems(sections, NotebookListKind::Chapter, WeakRef<BasicTableViewDataSource>(&source));
    table->clearRowChanges();
    const int askedBefore = source.asked;
    TableItems next = sections;
    next.erase(next.begin() + 2);
    next.emplace_back(HighlightListSection { QStringLiteral("Appendix"), {} });
    table->setItems(next);
    EXPECT_EQ(table->numberOfRows(), manyRows);
    EXPECT_EQ(table->rowChanges(),
        (std::vector<TableRowChange> { { TableRowChange::Kind::Remove, 2, TableRowAnimation::SlideUp },
            { TableRowChange::Kind::Insert, manyRows - 1, TableRowAnimation::SlideDown } }));
    EXPECT_LE(source.asked - askedBefore, 4) << "the merge asked for no views of rows out of sight";
    EXPECT_LE(table->rowViewCount(), rowsInSight() + 6);
}

// Collections

class Card : public KRCollectionViewItem {
public:
    int reuses = 0;
    void prepareForReuse() override
    {
        KRCollectionViewItem::prepareForReuse();
        ++reuses;
    }
};

class Cards : public QObject, public CollectionViewDataSource {
public:
    int count = manyRows;
    int asked = 0;
    int made = 0;
    int numberOfItems(CollectionView*, int) override { return count; }
    QWidget* itemForIndexPath(CollectionView* view, const IndexPath& path) override
    {
        ++asked;
        auto* card = static_cast<Card*>(view->makeItem(QStringLiteral("card")));
        if (!card) {
            card = new Card;
            ++made;
            setReuseIdentifier(card, QStringLiteral("card"));
        }
        card->context = path.item;
        return card;
    }
};

class LongCollection : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        window = std::make_unique<QWidget>();
        window->resize(340, 300);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        view = new KRCollectionView(window.get());
        layout->addWidget(view);
        view->dataSource.set(&cards);
        showActive(window.get());
    }
    void TearDown() override
    {
        window.reset();
        ToolkitTest::TearDown();
    }
    std::unique_ptr<QWidget> window;
    KRCollectionView* view = nullptr;
    Cards cards;
};

TEST_F(LongCollection, aReloadMakesOnlyTheItemsInSightAndLaysOutOnce)
{
    const int before = view->layoutPassCount();
    view->reloadData();
    EXPECT_EQ(view->layoutPassCount() - before, 1);
    EXPECT_EQ(view->numberOfItemsInSection(0), manyRows);
    EXPECT_GT(view->itemViewCount(), 0);
    EXPECT_LE(view->itemViewCount(), 30) << "three columns of 100-point cards, about five lines in sight";
    EXPECT_EQ(cards.asked, view->itemViewCount());
}

TEST_F(LongCollection, scrollingReusesItems)
{
    view->reloadData();
    const int madeAtFirst = cards.made;
    for (int value = 0; value <= view->verticalScrollBar()->maximum(); value += 220)
        view->verticalScrollBar()->setValue(value);
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    EXPECT_LE(cards.made, madeAtFirst + 12);
    EXPECT_LE(view->itemViewCount(), 30);
    auto* last = dynamic_cast<Card*>(view->itemAtIndex(manyRows - 1, false));
    ASSERT_TRUE(last);
    EXPECT_EQ(std::any_cast<int>(last->context), manyRows - 1);
    EXPECT_GT(last->reuses + cards.asked - cards.made, 0);
}

} // namespace
