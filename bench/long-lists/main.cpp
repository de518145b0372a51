// Long lists: reloads and scrolls a table of N rows and a collection of N
// items (N = 5,000 unless given), beside a bare QListView of N rows in the
// same run.
//
//   rd-bench-long-lists [rows]

#include "BenchReport.h"

#include "toolkit/collections/KRCollectionView.h"
#include "toolkit/tables/BasicTableView.h"
#include "toolkit/tables/TableCells.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QStringListModel>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int reloads = 5;
constexpr int scrollStep = 40;
// Set on each new cell and asked for again in rowView(); the two must agree for a used cell to be
// found.
const QString rowIdentifier = QStringLiteral("row");
const QString itemIdentifier = QStringLiteral("item");

double millisecondsOf(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// The reload times and the frame times of scrolling from top to bottom.
struct Figures {
    std::vector<double> reload;
    std::vector<double> frames;
};

// Scrolls the bar from top to bottom in steps, painting a frame after each.
std::vector<double> scrollFrames(QWidget* window, QScrollBar* bar)
{
    std::vector<double> frames;
    bar->setValue(0);
    window->repaint();
    for (int value = 0; value <= bar->maximum(); value += scrollStep) {
        // Times only the move and the paint it forces; queued events are not run between frames.
        frames.push_back(millisecondsOf([&] {
            bar->setValue(value);
            window->repaint();
        }));
    }
    return frames;
}

// Shows the list in a window, reloads it a few times and scrolls it through.
Figures measure(QWidget& window, QAbstractScrollArea* list, const std::function<void()>& reload)
{
    window.show();
    QApplication::processEvents();
    Figures f;
    for (int i = 0; i < reloads; ++i) {
        f.reload.push_back(millisecondsOf([&] {
            reload();
            window.repaint();
        }));
    }
    f.frames = scrollFrames(&window, list->verticalScrollBar());
    return f;
}

class RowCell : public toolkit::BasicTableCellView {
public:
    RowCell()
        : label(new QLabel(this))
    {
        label->setGeometry(12, 4, 300, 22);
        toolkit::setReuseIdentifier(this, rowIdentifier);
    }
    QLabel* label;
};

// Supplies rows whose item is simply their number. The item must hold an int, or std::any_cast
// throws.
class RowSource : public QObject, public toolkit::BasicTableViewDataSource {
public:
    QWidget* rowView(toolkit::BasicTableView* table, const toolkit::TableItem& item, const std::any&, bool,
        toolkit::BasicTableViewProtocol*, bool) override
    {
        // Asks the table for a used cell first and makes a new one only when there is none. The
        // cast holds because RowCell alone carries this identifier. A used cell still shows its
        // earlier row, so the set-up and the text below are done every time.
        auto* cell = static_cast<RowCell*>(table->makeView(rowIdentifier));
        if (!cell)
            cell = new RowCell;
        cell->setup(true, item, {}, {}, Qt::white);
        cell->label->setText(QStringLiteral("Row %1").arg(std::any_cast<int>(item)));
        return cell;
    }
    double estimatedRowHeight(const std::any&) override { return 30; }
    double rowHeight(const toolkit::TableItem&, const std::any&) override { return 30; }
};

Figures table(int rows)
{
    QWidget window;
    window.resize(400, 600);
    auto* view = new toolkit::BasicTableView(&window);
    view->setGeometry(window.rect());
    view->configure(
        0, toolkit::WeakRef<toolkit::BasicTableViewProtocol>(view), QStringLiteral("bench"), {}, {});
    // Leaves the row height to the source's fixed 30.
    view->setUsesAutomaticRowHeights(false);
    RowSource source;
    toolkit::TableItems items;
    // Item i is the number i, which rowView() turns into the row's text.
    for (int i = 0; i < rows; ++i)
        items.emplace_back(i);
    view->myDataSource.set(&source);
    view->dataSourceItems = items;
    return measure(window, view, [view] { view->reloadData(); });
}

class Card : public toolkit::KRCollectionViewItem {
public:
    Card()
        : label(new QLabel(this))
    {
        label->setGeometry(8, 8, 84, 20);
        toolkit::setReuseIdentifier(this, itemIdentifier);
    }
    QLabel* label;
};

class CardSource : public QObject, public toolkit::CollectionViewDataSource {
public:
    // Has to be set before the first reload, as 0 means an empty collection. The same count is
    // given for whichever section is asked.
    int count = 0;
    int numberOfItems(toolkit::CollectionView*, int) override { return count; }
    QWidget* itemForIndexPath(toolkit::CollectionView* view, const toolkit::IndexPath& path) override
    {
        auto* card = static_cast<Card*>(view->makeItem(itemIdentifier));
        if (!card)
            card = new Card;
        // Set on used cards as well as new ones, since a used card still carries the item it
        // showed before.
        card->context = path.item;
        card->label->setText(QStringLiteral("Item %1").arg(path.item));
        return card;
    }
};

Figures collection(int items)
{
    QWidget window;
    window.resize(400, 600);
    auto* view = new toolkit::KRCollectionView(&window);
    view->setGeometry(window.rect());
    CardSource source;
    source.count = items;
    view->dataSource.set(&source);
    return measure(window, view, [view] { view->reloadData(); });
}

Figures listView(int rows)
{
    QWidget window;
    window.resize(400, 600);
    auto* view = new QListView(&window);
    view->setGeometry(window.rect());
    // Lets the view measure one row and take the rest to be alike, instead of measuring all of
    // them.
    view->setUniformItemSizes(true);
    QStringList strings;
    for (int i = 0; i < rows; ++i)
        strings.append(QStringLiteral("Row %1").arg(i));
    QStringListModel model;
    view->setModel(&model);
    // Makes the bar count pixels. In the default per-item mode a step of 40 would jump 40 rows at
    // a time.
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Setting the strings resets the model, and doItemsLayout() lays the rows out at once rather
    // than later, so the layout is part of the reload time. The model is still empty when the
    // window is first shown.
    return measure(window, view, [&] {
        model.setStringList(strings);
        view->doItemsLayout();
    });
}

// Sets each quantile beside the same quantile of the floor, so a p99 is judged against a p99.
void reportAgainst(const char* subject, const Figures& f, const Figures& floor, int rows)
{
    const QString floorIs = QStringLiteral("QListView of %1 rows").arg(rows);
    const QString name = QString::fromLatin1(subject);
    bench::report(name + QStringLiteral("_reload_p50"), bench::quantile(f.reload, 0.5), QStringLiteral("ms"),
        bench::quantile(floor.reload, 0.5), floorIs);
    bench::report(name + QStringLiteral("_frame_p50"), bench::quantile(f.frames, 0.5), QStringLiteral("ms"),
        bench::quantile(floor.frames, 0.5), floorIs);
    bench::report(name + QStringLiteral("_frame_p99"), bench::quantile(f.frames, 0.99), QStringLiteral("ms"),
        bench::quantile(floor.frames, 0.99), floorIs);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int rows = 5000;
    if (argc > 1) {
        bool ok = false;
        // Input such as "12x", "0" or a number too large for an int ends the run with status 2
        // instead of falling back to a default.
        rows = QString::fromLocal8Bit(argv[1]).toInt(&ok);
        if (!ok || rows < 1) {
            std::fprintf(stderr, "usage: rd-bench-long-lists [rows], rows a whole number above 0\n");
            return 2;
        }
    }
    // Measured once and used for both views. Each function's window is gone before the next one
    // opens, so just one list is on show at a time.
    const Figures floor = listView(rows);
    reportAgainst("table", table(rows), floor, rows);
    reportAgainst("collection", collection(rows), floor, rows);
    return 0;
}
