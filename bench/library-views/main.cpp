// Library screens over a generated library of N books with distinct covers
// (N = 5,000 unless given): frame times scrolling the drill-down's grid and
// its list, and the time from a keystroke in the search field to the
// type-ahead rows, beside the same scroll of a bare QListView of N rows in
// the same run.
//
//   rd-bench-library-views [books]

#include "BenchReport.h"
#include "library-views/LibraryBenchSetup.h"

#include "library/model/BookCollection.h"
#include "library/model/LibraryViewModel_V2.h"
#include "library/views/BookCoverCache.h"
#include "library/views/DrillDownViewController.h"
#include "library/views/LibraryViewController.h"

#include <QApplication>
#include <QBuffer>
#include <QListView>
#include <QScrollBar>
#include <QStringListModel>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

namespace {

using benchlib::millisecondsOf;

// In the scroll bar's own units, whatever the view lets them stand for.
constexpr int scrollStep = 40;

// Gives one time for each step from 0 up to the bar's maximum: a maximum of 100 gives frames at 0,
// 40 and 80. A bar with nothing to scroll still gives one frame, so the list is never empty. The
// maximum is read again on each pass, so a range that grows while scrolling is followed.
std::vector<double> scrollFrames(QWidget* window, QScrollBar* bar)
{
    std::vector<double> frames;
    bar->setValue(0);
    // Paints the starting position outside the stopwatch, so that the jump back to the top is not
    // charged to the first frame.
    window->repaint();
    for (int value = 0; value <= bar->maximum(); value += scrollStep)
        frames.push_back(millisecondsOf([&] {
            bar->setValue(value);
            // Runs the work that scrolling has queued, so that its cost falls into the frame that
            // caused it.
            QApplication::processEvents();
            window->repaint();
        }));
    return frames;
}

void settle()
{
    benchlib::settle(20);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 5000;
    auto library = library::LibraryViewModel_V2::make(nullptr, nullptr, nullptr, nullptr);
    std::vector<std::shared_ptr<BookProtocol>> books;
    QStringList titles;
    for (int i = 0; i < count; ++i) {
        // Neighbouring covers lie 37 degrees of hue apart: books 0, 1 and 10 get hues 0, 37 and
        // 10. As 37 and 360 share no factor, a hue returns only after 360 books; saturation runs
        // from 120 to 219 and brightness from 160 to 239.
        auto book = std::make_shared<benchlib::GeneratedBook>(i,
            QStringLiteral("Generated book %1 on cells and tissues").arg(i),
            QStringLiteral("Author %1").arg(i % 97),
            QColor::fromHsv((i * 37) % 360, 120 + i % 100, 160 + i % 80), false);
        titles << book->metadata()->getTitle();
        books.push_back(book);
    }
    // The model was made from null pointers, so the benchmark pushes the books, and then a
    // collection with no categories, into it by hand.
    library->publish(books);
    library->_collections.onNext(std::make_shared<const library::BookCollection>(
        std::make_shared<library::RootKRCategory>(std::vector<std::shared_ptr<KRCategory>> {}), count, false,
        true));
    auto coordinator = std::make_shared<benchlib::QuietCoordinator>();

    // The bare list: the floor every figure is judged against.
    QWidget bareWindow;
    bareWindow.resize(1200, 800);
    QStringListModel model(titles);
    auto* bare = new QListView(&bareWindow);
    bare->setModel(&model);
    bare->setGeometry(bareWindow.rect());
    bareWindow.show();
    settle();
    const auto bareFrames = scrollFrames(&bareWindow, bare->verticalScrollBar());
    const double bareMedian = bench::quantile(bareFrames, 0.5);
    const double bare99 = bench::quantile(bareFrames, 0.99);
    // Hidden so that it is not painted while the other screens are being measured.
    bareWindow.hide();

    // The drill-down's grid, its covers decoded while it scrolls.
    library::DrillDownViewController drill;
    drill.view()->resize(1200, 800);
    drill.libraryCoordinatorDelegate = coordinator;
    drill.libraryViewModel = library;
    drill.bindButtons();
    drill.showGridView(false);
    drill.view()->show();
    settle();
    const auto gridFrames = scrollFrames(drill.view(), drill.cardsCollectionView()->verticalScrollBar());
    bench::report(QStringLiteral("grid scroll frame median (%1 books)").arg(count),
        bench::quantile(gridFrames, 0.5), QStringLiteral("ms"), bareMedian,
        QStringLiteral("bare QListView scroll frame median"));
    bench::report(QStringLiteral("grid scroll frame p99 (%1 books)").arg(count),
        bench::quantile(gridFrames, 0.99), QStringLiteral("ms"), bare99,
        QStringLiteral("bare QListView scroll frame p99"));

    // The list of rows.
    double listBuild = millisecondsOf([&] {
        drill.showListView();
        settle();
    });
    bench::report(QStringLiteral("list shown (%1 books)").arg(count), listBuild, QStringLiteral("ms"),
        bareMedian, QStringLiteral("bare QListView scroll frame median"));
    const auto listFrames = scrollFrames(drill.view(), drill.bookListScrollView()->verticalScrollBar());
    bench::report(QStringLiteral("list scroll frame median (%1 books)").arg(count),
        bench::quantile(listFrames, 0.5), QStringLiteral("ms"), bareMedian,
        QStringLiteral("bare QListView scroll frame median"));
    bench::report(QStringLiteral("list scroll frame p99 (%1 books)").arg(count),
        bench::quantile(listFrames, 0.99), QStringLiteral("ms"), bare99,
        QStringLiteral("bare QListView scroll frame p99"));
    drill.view()->hide();

    // Keystroke to type-ahead rows, the title search answering at once.
    library->titleSearchOverride = [library](const QString& query) {
        library::BookViewModelList matches;
        for (const auto& [id, book] : library->_bookMap.asKeyValueRange())
            if (book->title().contains(query, Qt::CaseInsensitive)) {
                matches.push_back(book);
                if (matches.size() >= 50)
                    break;
            }
        return rx::just(matches);
    };
    library::LibraryViewController view;
    view.delegate = coordinator;
    view.view()->resize(1200, 800);
    view.setLibraryViewModel(library);
    view.view()->show();
    settle();
    view.searchField()->setFocus();
    std::vector<double> keystrokes;
    // 13 characters typed in five rounds give 65 samples. They must be Latin-1, since toLatin1()
    // turns any other character into 0.
    const QString typed = QStringLiteral("cells and tis");
    for (int round = 0; round < 5; ++round) {
        // Emptied outside the stopwatch, so that each round types the same queries, from "c" to
        // the whole text.
        view.searchField()->clear();
        for (const QChar c : typed)
            keystrokes.push_back(millisecondsOf([&] {
                QTest::keyClick(view.searchField(), c.toLatin1());
                view.view()->repaint();
            }));
    }
    bench::report(QStringLiteral("keystroke to type-ahead median"), bench::quantile(keystrokes, 0.5),
        QStringLiteral("ms"), bareMedian, QStringLiteral("bare QListView scroll frame median"));
    bench::report(QStringLiteral("keystroke to type-ahead p99"), bench::quantile(keystrokes, 0.99),
        QStringLiteral("ms"), bare99, QStringLiteral("bare QListView scroll frame p99"));
    return 0;
}
