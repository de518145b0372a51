// The figures panel on a generated book of 1,000 figures in 100 chapters (or
// a given EPUB): opening it to its first tiles with their pictures, scrolling
// its chapters grid, and a figure search to its sections laid out, each
// beside a floor measured in the same run.
//
//   rd-bench-figures [BOOK.epub]

#include "BenchReport.h"

#include "EpubGenerator.h"
#include "engine/books/KRBook.h"
#include "popups/KRStack.h"
#include "popups/StackViewControllers.h"
#include "reader/figures/FiguresCoordinator.h"
#include "reader/figures/FiguresHeaders.h"
#include "reader/figures/FiguresItemViewController.h"
#include "reader/panels/PanelPaneViewController.h"
#include "reader/panels/PanelViewController2.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int chapterCount = 100;
constexpr int figuresPerChapter = 10;
constexpr int repeats = 5;
constexpr int scrollFrames = 120;
constexpr int scrollStep = 40;

double msSince(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// Lets the workers and the main loop run until the condition holds.
bool runUntil(const std::function<bool()>& condition, int limitMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > limitMs)
            return false;
        QThreadPool::globalInstance()->waitForDone(1);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

epubgen::BookSpec figureBook()
{
    epubgen::BookSpec spec;
    spec.title = QStringLiteral("A Thousand Figures");
    spec.authors = { QStringLiteral("A. Writer") };
    spec.isbn = QStringLiteral("9780000009991");
    for (int c = 0; c < chapterCount; ++c) {
        epubgen::Chapter chapter;
        chapter.id = QStringLiteral("ch%1").arg(c + 1, 3, 10, QLatin1Char('0'));
        chapter.title = QStringLiteral("Chapter %1").arg(c + 1);
        for (int p = 0; p < figuresPerChapter; ++p)
            chapter.paragraphs << QStringLiteral("Paragraph %1 of chapter %2 about cells.").arg(p).arg(c + 1);
        for (int f = 0; f < figuresPerChapter; ++f) {
            epubgen::Figure figure;
            figure.id = QStringLiteral("fig-%1-%2").arg(c + 1).arg(f + 1);
            figure.captionTitle
                = QStringLiteral("Figure %1.%2 %3")
                      .arg(c + 1)
                      .arg(f + 1)
                      .arg(f % 4 == 0 ? QStringLiteral("The membrane") : QStringLiteral("A cell part"));
            figure.captionBody = QStringLiteral("What figure %1 of chapter %2 shows.").arg(f + 1).arg(c + 1);
            figure.altText = QStringLiteral("Drawing %1").arg(f + 1);
            figure.color = QColor::fromHsv((c * 37 + f * 11) % 360, 160, 200);
            figure.afterParagraph = f;
            chapter.figures.push_back(figure);
        }
        spec.chapters.push_back(chapter);
    }
    return spec;
}

std::vector<figures::FiguresItemViewController*> tiles(popups::KRStack& stack)
{
    std::vector<figures::FiguresItemViewController*> found;
    for (std::size_t i = 0; i < stack.itemCount(); ++i)
        if (auto* tile = qobject_cast<figures::FiguresItemViewController*>(stack.viewControllerAt(i)))
            found.push_back(tile);
    return found;
}

// The tiles in sight of their scroll area that show their picture.
std::vector<figures::FiguresItemViewController*> shownTiles(popups::ScrollingStackViewController* list)
{
    std::vector<figures::FiguresItemViewController*> shown;
    QWidget* viewport = list->scrollView()->viewport();
    for (auto* tile : tiles(*list->krStack())) {
        QWidget* view = tile->view();
        if (!view->isVisible())
            continue;
        const QRect inViewport(view->mapTo(viewport, QPoint(0, 0)), view->size());
        if (inViewport.intersects(viewport->rect()))
            shown.push_back(tile);
    }
    return shown;
}

bool allPictured(const std::vector<figures::FiguresItemViewController*>& list)
{
    if (list.empty())
        return false;
    for (auto* tile : list)
        if (tile->figureImageView->image().isNull())
            return false;
    return true;
}

struct Panel {
    std::shared_ptr<figures::FiguresCoordinator> coordinator;
    std::unique_ptr<QWidget> window;

    explicit Panel(const std::shared_ptr<KRBook>& book)
    {
        coordinator = figures::FiguresCoordinator::make({ book, nullptr, nullptr, {} });
        // As the reader opens the panel: on its top page, for the whole book.
        coordinator->figureListViewModel()->_figuresInChapterItemSelected.accept(std::nullopt);
        coordinator->resetFigureList();
        window = std::make_unique<QWidget>();
        window->resize(336, 760);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(coordinator->panelViewController()->view());
        window->show();
    }
    ~Panel()
    {
        window.reset();
        coordinator.reset();
    }
    popups::ScrollingStackViewController* chapters() const
    {
        return coordinator->contentsStackViewController();
    }
};

// The PNG bytes of the book's first figures, as the tiles load them.
std::vector<QByteArray> figureImages(const std::shared_ptr<KRBook>& book, std::size_t count)
{
    std::vector<QByteArray> bytes;
    const auto collection = book->figures();
    for (const auto& token : collection.tokens()) {
        if (bytes.size() >= count)
            break;
        std::shared_ptr<KRImage> image;
        bool done = false;
        auto d = collection.loadImage(token).subscribe([&](const std::shared_ptr<KRImage>& i) { image = i; },
            [&](const rx::Error&) { done = true; }, [&] { done = true; });
        runUntil([&] { return done || image; });
        d.dispose();
        if (image)
            bytes.push_back(image->getPNGData());
    }
    return bytes;
}

double decode(const std::vector<QByteArray>& all)
{
    QElapsedTimer timer;
    timer.start();
    for (const auto& bytes : all) {
        QImage image;
        image.loadFromData(bytes);
    }
    return msSince(timer);
}

void measureFirstTiles(const std::shared_ptr<KRBook>& book, const std::vector<QByteArray>& all)
{
    std::vector<double> samples;
    std::vector<double> floors;
    std::size_t shownCount = 0;
    for (int r = 0; r < repeats; ++r) {
        QElapsedTimer timer;
        timer.start();
        Panel panel(book);
        if (!runUntil([&] { return allPictured(shownTiles(panel.chapters())); })) {
            std::fprintf(stderr, "the panel never showed its first tiles with their pictures\n");
            std::exit(1);
        }
        panel.window->repaint();
        samples.push_back(msSince(timer));
        shownCount = shownTiles(panel.chapters()).size();
    }
    // Each chapter tile shows its chapter's first figure.
    std::vector<QByteArray> bytes;
    for (std::size_t i = 0; i < all.size() && bytes.size() < shownCount; i += figuresPerChapter)
        bytes.push_back(all[i]);
    for (int r = 0; r < repeats; ++r)
        floors.push_back(decode(bytes));
    bench::report(QStringLiteral("figures_panel_first_tiles_ms"), bench::quantile(samples, 0.5),
        QStringLiteral("ms"), bench::quantile(floors, 0.5),
        QStringLiteral("decoding the PNGs of the first tiles shown"));
}

void measureScroll(const std::shared_ptr<KRBook>& book, const std::vector<QByteArray>& all)
{
    Panel panel(book);
    runUntil([&] { return allPictured(shownTiles(panel.chapters())); });
    QScrollBar* bar = panel.chapters()->scrollView()->verticalScrollBar();
    std::vector<double> frames;
    for (int i = 0; i < scrollFrames; ++i) {
        QElapsedTimer timer;
        timer.start();
        bar->setValue((i * scrollStep) % std::max(1, bar->maximum()));
        QCoreApplication::processEvents();
        panel.window->repaint();
        frames.push_back(msSince(timer));
    }
    // The floor: a bare icon grid of the same pictures.
    QListWidget list;
    list.setViewMode(QListView::IconMode);
    list.setIconSize(QSize(140, 100));
    list.setUniformItemSizes(true);
    list.resize(336, 760);
    for (std::size_t i = 0; i < all.size(); i += figuresPerChapter) {
        QImage image;
        image.loadFromData(all[i]);
        list.addItem(new QListWidgetItem(QIcon(QPixmap::fromImage(image)), QStringLiteral("Chapter")));
    }
    list.show();
    QCoreApplication::processEvents();
    QScrollBar* listBar = list.verticalScrollBar();
    std::vector<double> floorFrames;
    for (int i = 0; i < scrollFrames; ++i) {
        QElapsedTimer timer;
        timer.start();
        listBar->setValue((i * scrollStep) % std::max(1, listBar->maximum()));
        QCoreApplication::processEvents();
        list.repaint();
        floorFrames.push_back(msSince(timer));
    }
    const QString floorIs = QStringLiteral("a bare QListView icon grid of the same pictures");
    bench::report(QStringLiteral("figures_grid_scroll_frame_ms_p50"), bench::quantile(frames, 0.5),
        QStringLiteral("ms"), bench::quantile(floorFrames, 0.5), floorIs);
    bench::report(QStringLiteral("figures_grid_scroll_frame_ms_p99"), bench::quantile(frames, 0.99),
        QStringLiteral("ms"), bench::quantile(floorFrames, 0.99), floorIs);
}

void measureSearch(const std::shared_ptr<KRBook>& book)
{
    const QString term = QStringLiteral("membrane");
    std::vector<double> samples;
    std::vector<double> floors;
    for (int r = 0; r < repeats; ++r) {
        Panel panel(book);
        runUntil([&] { return allPictured(shownTiles(panel.chapters())); });
        auto* field = panel.coordinator->topHeaderViewController()->searchField.data();
        field->setFocus();
        QTest::keyClicks(field, term);
        QElapsedTimer timer;
        timer.start();
        QTest::keyClick(field, Qt::Key_Return);
        auto* results = panel.coordinator->searchResultsStackViewController();
        if (!runUntil([&] {
                return !panel.coordinator->topPanelPaneViewController()->loadingView->isVisible() && results
                    && !tiles(*results->krStack()).empty();
            })) {
            std::fprintf(stderr, "the search never laid out its sections\n");
            std::exit(1);
        }
        panel.window->repaint();
        samples.push_back(msSince(timer));
    }
    for (int r = 0; r < repeats; ++r) {
        QElapsedTimer timer;
        timer.start();
        const auto hits = book->searchFigures(term);
        (void)hits;
        floors.push_back(msSince(timer));
    }
    bench::report(QStringLiteral("figure_search_ms"), bench::quantile(samples, 0.5), QStringLiteral("ms"),
        bench::quantile(floors, 0.5), QStringLiteral("the engine's figure search alone"));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (path.isEmpty()) {
        path = dir.filePath(QStringLiteral("figures.epub"));
        QString error;
        if (!epubgen::writeEpub(figureBook(), path, epubgen::Breakage::None, &error)) {
            std::fprintf(stderr, "could not write the book: %s\n", qPrintable(error));
            return 1;
        }
    }
    const auto book = KRBook::fromFile(path, QString(), true);
    if (!book) {
        std::fprintf(stderr, "could not open %s\n", qPrintable(path));
        return 1;
    }
    book->index().get();
    const auto images = figureImages(book, static_cast<std::size_t>(chapterCount) * figuresPerChapter);
    measureFirstTiles(book, images);
    measureScroll(book, images);
    measureSearch(book);
    return 0;
}
