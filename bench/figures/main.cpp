// The figures panel of a signed-in reader tab on a generated book of 1,000
// figures in 100 chapters (or a given EPUB): opening it to its first tiles
// with their pictures, scrolling its chapters grid, a double click opening a
// figure viewer on its picture, and a figure search to its sections laid
// out, each beside a floor measured in the same run.
//
//   rd-bench-figures [BOOK.epub]

#include "BenchReport.h"
#include "support/SignedInReader.h"

#include "EpubGenerator.h"
#include "engine/books/KRBook.h"
#include "engine/library/KRBookSearch.h"
#include "popups/KRStack.h"
#include "popups/Popups.h"
#include "popups/StackViewControllers.h"
#include "reader/figures/FigureViewerViewController.h"
#include "reader/figures/FiguresCoordinator.h"
#include "reader/figures/FiguresHeaders.h"
#include "reader/figures/FiguresItemViewController.h"
#include "reader/panels/PanelPaneViewController.h"
#include "reader/panels/PanelViewController2.h"
#include "windows/TabScreens.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <vector>

namespace {

using bench::msSince;
using bench::runUntil;

// These two give the generated book its 100 * 10 = 1,000 figures. The loops below that step by
// figuresPerChapter go from one chapter's first picture to the next.
constexpr int chapterCount = 100;
constexpr int figuresPerChapter = 10;
constexpr int repeats = 5;
// 120 frames of 40 pixels ask for offsets from 0 to 4,760; a shorter scroll range makes them wrap
// round to the top.
constexpr int scrollFrames = 120;
constexpr int scrollStep = 40;
// The generated book, the signed-in reader and the directly opened copy all have to use this one
// identifier.
const QString bookIdentifier = QStringLiteral("9780000009991");

// Does not return, so code after a failed wait may rely on what was waited for. std::exit does not
// unwind the stack: the destructor of a Panel that is open at the time does not run.
[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
}

epubgen::BookSpec figureBook()
{
    epubgen::BookSpec spec;
    spec.title = QStringLiteral("A Thousand Figures");
    spec.authors = { QStringLiteral("A. Writer") };
    spec.isbn = bookIdentifier;
    for (int c = 0; c < chapterCount; ++c) {
        epubgen::Chapter chapter;
        // Padded to three digits, from ch001 to ch100, so the identifiers sort in chapter order.
        chapter.id = QStringLiteral("ch%1").arg(c + 1, 3, 10, QLatin1Char('0'));
        chapter.title = QStringLiteral("Chapter %1").arg(c + 1);
        // As many paragraphs as figures, because figure f is placed after paragraph f below.
        for (int p = 0; p < figuresPerChapter; ++p)
            chapter.paragraphs << QStringLiteral("Paragraph %1 of chapter %2 about cells.").arg(p).arg(c + 1);
        for (int f = 0; f < figuresPerChapter; ++f) {
            epubgen::Figure figure;
            figure.id = QStringLiteral("fig-%1-%2").arg(c + 1).arg(f + 1);
            // Figures 1, 5 and 9 of each chapter are titled "The membrane", which gives the search
            // benchmark three hits a chapter, 300 in the whole book.
            figure.captionTitle
                = QStringLiteral("Figure %1.%2 %3")
                      .arg(c + 1)
                      .arg(f + 1)
                      .arg(f % 4 == 0 ? QStringLiteral("The membrane") : QStringLiteral("A cell part"));
            figure.captionBody = QStringLiteral("What figure %1 of chapter %2 shows.").arg(f + 1).arg(c + 1);
            figure.altText = QStringLiteral("Drawing %1").arg(f + 1);
            // Gives neighbouring figures different hues: chapter index 10, figure index 2 has (370
            // + 22) % 360 = 32.
            figure.color = QColor::fromHsv((c * 37 + f * 11) % 360, 160, 200);
            figure.afterParagraph = f;
            chapter.figures.push_back(figure);
        }
        spec.chapters.push_back(chapter);
    }
    return spec;
}

// Keeps the stack's order and passes over items of other kinds. The viewer benchmark relies on
// that order to pair a tile with its picture.
std::vector<figures::FiguresItemViewController*> tiles(popups::KRStack& stack)
{
    std::vector<figures::FiguresItemViewController*> found;
    for (std::size_t i = 0; i < stack.itemCount(); ++i)
        if (auto* tile = qobject_cast<figures::FiguresItemViewController*>(stack.viewControllerAt(i)))
            found.push_back(tile);
    return found;
}

// The tiles in sight of their scroll area that show their picture.
std::vector<figures::FiguresItemViewController*> shownTiles(popups::KRStack& stack, QWidget* viewport)
{
    // Goes by position alone; whether the pictures have arrived is left to allPictured().
    std::vector<figures::FiguresItemViewController*> shown;
    for (auto* tile : tiles(stack)) {
        QWidget* view = tile->view();
        if (!view->isVisible())
            continue;
        // A tile scrolled out of sight still counts as visible to Qt, so its rectangle is compared
        // with the viewport's as well. A tile 100 high at y = -50 is partly in sight and counts;
        // in a viewport 760 high, one at y = 800 does not. mapTo() needs the viewport to be an
        // ancestor of the tile.
        const QRect inViewport(view->mapTo(viewport, QPoint(0, 0)), view->size());
        if (inViewport.intersects(viewport->rect()))
            shown.push_back(tile);
    }
    return shown;
}

std::vector<figures::FiguresItemViewController*> shownTiles(popups::ScrollingStackViewController* list)
{
    return shownTiles(*list->krStack(), list->scrollView()->viewport());
}

bool allPictured(const std::vector<figures::FiguresItemViewController*>& list)
{
    // No tiles means not ready. Otherwise a wait would end before the panel had laid anything out.
    if (list.empty())
        return false;
    for (auto* tile : list)
        if (tile->figureImageView->image().isNull())
            return false;
    return true;
}

// The PNG bytes of the book's first figures, as the tiles load them.
std::vector<QByteArray> figureImages(const std::shared_ptr<KRBook>& book, std::size_t count)
{
    std::vector<QByteArray> bytes;
    KRFigureCollection collection;
    bool loaded = false;
    auto load = book->loadFigures().subscribe([&](const KRFigureCollection& c) {
        collection = c;
        loaded = true;
    });
    // Runs the event loop until the collection arrives. If it does not, the collection stays
    // empty, no bytes are returned, and main() stops with a message.
    runUntil([&] { return loaded; });
    load.dispose();
    for (const auto& token : collection.tokens()) {
        if (bytes.size() >= count)
            break;
        std::shared_ptr<KRImage> image;
        bool done = false;
        // Either an image or the end of the stream finishes the wait, and an error counts as an
        // end. A figure that gave no image is left out of the result.
        auto d = collection.loadImage(token).subscribe([&](const std::shared_ptr<KRImage>& i) { image = i; },
            [&](const rx::Error&) { done = true; }, [&] { done = true; });
        runUntil([&] { return done || image; });
        d.dispose();
        if (image)
            bytes.push_back(image->getPNGData());
    }
    return bytes;
}

// The total time for all the given pictures, not the time for each. The decoded images are thrown
// away.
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

// The figures panel of a fresh reader tab of the signed-in session.
struct Panel {
    bench::SignedInReader& reader;
    std::shared_ptr<figures::FiguresCoordinator> coordinator;

    // Opens the tab at construction, so a benchmark that starts its clock afterwards measures the
    // panel without the cost of the tab.
    explicit Panel(bench::SignedInReader& r)
        : reader(r)
    {
        if (!reader.openTab())
            fail("the book did not open in a reader tab");
    }
    // Undoes things in reverse: the viewers close first, pending events are handled, then the
    // coordinator is released, and only then does the tab go. Without the explicit reset the
    // coordinator would be held until after closeTab(), as members are destroyed after this body.
    ~Panel()
    {
        for (platform::Window* window : platform::Window::windows())
            if (auto* viewer
                = dynamic_cast<figures::FigureViewerViewController*>(windows::figureViewerOf(window)))
                if (viewer->currentPopup())
                    viewer->currentPopup()->close();
        QApplication::processEvents();
        coordinator.reset();
        reader.closeTab();
    }
    // Opens the panel as its tab button does.
    void open()
    {
        // The coordinator is fetched after the panel has been opened and is checked at once,
        // because chapters() uses it without a check. Until open() has run it is null.
        reader.openPanel(reader::SplitViewControllerMasterVCType::figures);
        coordinator = reader.coordinator()->figuresCoordinator();
        if (!coordinator)
            fail("the reader tab made no figures panel");
    }
    popups::ScrollingStackViewController* chapters() const
    {
        return coordinator->contentsStackViewController();
    }
    // Only the tiles in sight are asked about; those further down may still be without pictures.
    bool firstTilesShown() const { return allPictured(shownTiles(chapters())); }
    void openAndWait()
    {
        open();
        if (!runUntil([&] { return firstTilesShown(); }))
            fail("the panel never showed its first tiles with their pictures");
    }
};

// Windows that hold no figure viewer are passed over, so the size of the result is the number of
// viewers open now.
std::vector<figures::FigureViewerViewController*> openViewers()
{
    std::vector<figures::FigureViewerViewController*> viewers;
    for (platform::Window* window : platform::Window::windows())
        if (auto* viewer
            = dynamic_cast<figures::FigureViewerViewController*>(windows::figureViewerOf(window)))
            viewers.push_back(viewer);
    return viewers;
}

void measureFirstTiles(bench::SignedInReader& reader, const std::vector<QByteArray>& all)
{
    std::vector<double> samples;
    std::vector<double> floors;
    std::size_t shownCount = 0;
    for (int r = 0; r < repeats; ++r) {
        // A new tab for each run, closed again at the end of the loop body, so no run finds a
        // panel that is already filled. The grab before the clock stops makes the window paint,
        // which brings drawing into the figure.
        Panel panel(reader);
        QElapsedTimer timer;
        timer.start();
        panel.openAndWait();
        (void)reader.window()->grab();
        samples.push_back(msSince(timer));
        shownCount = shownTiles(panel.chapters()).size();
    }
    // Each chapter tile shows its chapter's first figure.
    std::vector<QByteArray> bytes;
    // Takes every tenth picture up to the number of tiles in sight: for six tiles these are
    // pictures 0, 10, 20, 30, 40 and 50.
    for (std::size_t i = 0; i < all.size() && bytes.size() < shownCount; i += figuresPerChapter)
        bytes.push_back(all[i]);
    for (int r = 0; r < repeats; ++r)
        floors.push_back(decode(bytes));
    bench::report(QStringLiteral("figures_panel_first_tiles_ms"), bench::quantile(samples, 0.5),
        QStringLiteral("ms"), bench::quantile(floors, 0.5),
        QStringLiteral("decoding the PNGs of the first tiles shown"));
}

void measureScroll(bench::SignedInReader& reader, const std::vector<QByteArray>& all)
{
    Panel panel(reader);
    panel.openAndWait();
    QScrollBar* bar = panel.chapters()->scrollView()->verticalScrollBar();
    std::vector<double> frames;
    for (int i = 0; i < scrollFrames; ++i) {
        QElapsedTimer timer;
        timer.start();
        // max() keeps the divisor at 1 when there is nothing to scroll, which leaves the bar at 0.
        // With a maximum of 3,000, frame 100 goes to 4,000 % 3,000 = 1,000.
        bar->setValue((i * scrollStep) % std::max(1, bar->maximum()));
        QCoreApplication::processEvents();
        (void)reader.window()->grab();
        frames.push_back(msSince(timer));
    }
    // The floor: a bare icon grid of the same pictures.
    QListWidget list;
    // The list holds one picture per chapter, as the chapters grid does. The pictures are decoded
    // and the list is shown before its frames are timed, so the floor covers scrolling and
    // painting alone.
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
        // The same steps as above, but wrapped at this list's own maximum, so the two need not
        // stand at the same offset in the same frame.
        listBar->setValue((i * scrollStep) % std::max(1, listBar->maximum()));
        QCoreApplication::processEvents();
        (void)list.grab();
        floorFrames.push_back(msSince(timer));
    }
    const QString floorIs = QStringLiteral("a bare QListView icon grid of the same pictures");
    bench::report(QStringLiteral("figures_grid_scroll_frame_ms_p50"), bench::quantile(frames, 0.5),
        QStringLiteral("ms"), bench::quantile(floorFrames, 0.5), floorIs);
    // For 120 frames the rank is 0.99 * 119 + 0.5 = 118.31, cut to 118: the second slowest frame,
    // so a single outlier does not set the figure.
    bench::report(QStringLiteral("figures_grid_scroll_frame_ms_p99"), bench::quantile(frames, 0.99),
        QStringLiteral("ms"), bench::quantile(floorFrames, 0.99), floorIs);
}

void measureViewerOpen(bench::SignedInReader& reader, const std::vector<QByteArray>& all)
{
    Panel panel(reader);
    panel.openAndWait();
    // The first chapter's page, by a click on its tile.
    auto* chapterTile = tiles(*panel.chapters()->krStack()).front();
    QTest::mouseClick(chapterTile->containerView, Qt::LeftButton);
    figures::ChapterFiguresViewController* page = nullptr;
    // The page and its stack may not exist yet, so both are tested before use. Here all the tiles
    // of the page need their pictures, in sight or not, as any of them may be double-clicked next.
    if (!runUntil([&] {
            page = panel.coordinator->chapterFiguresViewController();
            return page && page->krStack() && allPictured(tiles(*page->krStack()));
        }))
        fail("the chapter page never showed its figures");
    std::vector<double> samples;
    std::vector<double> floors;
    const auto figureTiles = tiles(*page->krStack());
    for (int r = 0; r < repeats; ++r) {
        // Five runs open five different figures of a ten-figure chapter; the remainder starts
        // again from the first where a chapter has fewer. The list is not empty, since
        // allPictured() refused an empty one above.
        auto* tile = figureTiles[static_cast<std::size_t>(r) % figureTiles.size()];
        QWidget* target = tile->containerView;
        const QPoint at = target->rect().center();
        QElapsedTimer timer;
        timer.start();
        QTest::mouseDClick(target, Qt::LeftButton, {}, at);
        QTest::mouseRelease(target, Qt::LeftButton, {}, at);
        // Exactly one viewer has to be open, finished loading and holding an image. A viewer left
        // from the run before would make the count two and keep the wait going.
        if (!runUntil([&] {
                const auto viewers = openViewers();
                return viewers.size() == 1 && !viewers.front()->isLoading()
                    && !viewers.front()->imageView->image().isNull();
            }))
            fail("a double click never showed a figure viewer with its picture");
        QApplication::processEvents();
        (void)openViewers().front()->view()->window()->grab();
        samples.push_back(msSince(timer));
        // Closing is not timed. The wait afterwards lets the windows go before the next run counts
        // viewers again.
        for (auto* viewer : openViewers())
            if (viewer->currentPopup())
                viewer->currentPopup()->close();
        runUntil([] { return openViewers().empty(); });
        // The floor: decoding that figure's picture.
        const std::size_t index = static_cast<std::size_t>(r) % figureTiles.size();
        // The page shows the first chapter, whose pictures come first in the list, so tile and
        // picture share an index. The floor decodes the one figure that was just opened.
        if (index < all.size())
            floors.push_back(decode({ all[index] }));
    }
    bench::report(QStringLiteral("figure_viewer_open_ms"), bench::quantile(samples, 0.5),
        QStringLiteral("ms"), bench::quantile(floors, 0.5), QStringLiteral("decoding the figure's PNG"));
}

void measureSearch(bench::SignedInReader& reader)
{
    // In the generated book this word stands only in figure titles, not in the paragraphs. A given
    // EPUB has to contain it too, because a search without sections does not satisfy the wait
    // below.
    const QString term = QStringLiteral("membrane");
    std::vector<double> samples;
    std::vector<double> floors;
    for (int r = 0; r < repeats; ++r) {
        Panel panel(reader);
        panel.openAndWait();
        auto* field = panel.coordinator->topHeaderViewController()->searchField.data();
        field->setFocus();
        // Typed before the clock starts: the figure runs from Return to the painted sections.
        QTest::keyClicks(field, term);
        QElapsedTimer timer;
        timer.start();
        QTest::keyClick(field, Qt::Key_Return);
        // The panel must have switched to results, hidden its loading view and laid out at least
        // one item. The results controller can still be null at this point, so it is tested before
        // its stack is read.
        if (!runUntil([&] {
                auto* results = panel.coordinator->searchResultsStackViewController();
                return panel.coordinator->showingSearchResults()
                    && !panel.coordinator->topPanelPaneViewController()->loadingView->isVisible() && results
                    && results->krStack()->itemCount() > 0;
            }))
            fail("the search never laid out its sections");
        (void)reader.window()->grab();
        samples.push_back(msSince(timer));
    }
    // The floor: the engine's search that the panel runs, of the text and
    // the figures (option 3), to its answer on the main thread.
    const auto book = reader.book();
    for (int r = 0; r < repeats; ++r) {
        QElapsedTimer timer;
        timer.start();
        bool done = false;
        // The first answer ends the wait, as do an error and completion. The subscription is
        // disposed of within the same pass because its callbacks write to a local of that pass.
        auto search
            = book->search(term, 3, {})
                  .subscribe([&](const std::optional<std::shared_ptr<KRBookSearchResults>>&) { done = true; },
                      [&](const rx::Error&) { done = true; }, [&] { done = true; });
        if (!runUntil([&] { return done; }))
            fail("the engine's search never answered");
        floors.push_back(msSince(timer));
        search.dispose();
    }
    bench::report(QStringLiteral("figure_search_ms"), bench::quantile(samples, 0.5), QStringLiteral("ms"),
        bench::quantile(floors, 0.5), QStringLiteral("the engine's text-and-figures search the panel runs"));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // What the reader logs to standard output goes with the other logs, so
    // that standard output holds the report lines alone.
    std::cout.rdbuf(std::cerr.rdbuf());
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
    // One signed-in session serves all four benchmarks, each of which opens and closes its own
    // tabs in it.
    bench::SignedInReader reader(path, bookIdentifier);
    if (!reader.signIn())
        fail("could not sign in to the embedded service");
    // A second copy of the book, opened straight from the file. It supplies the picture bytes for
    // the floors, while the panels under measure use the reader's own book.
    const auto book = KRBook::fromFile(path, bookIdentifier);
    if (!book) {
        std::fprintf(stderr, "could not open %s\n", qPrintable(path));
        return 1;
    }
    // Waits for this copy's index before asking about figures, so that work is not still going on
    // during the measurements.
    book->waitForIndex();
    if (!book->hasFigures())
        fail("the book has no figures");
    // At most 1,000 pictures are loaded, so from a larger EPUB only the first 1,000 take part in
    // the floors.
    const auto images = figureImages(book, static_cast<std::size_t>(chapterCount) * figuresPerChapter);
    if (images.empty())
        fail("the book's figures gave no pictures");
    measureFirstTiles(reader, images);
    measureScroll(reader, images);
    measureViewerOpen(reader, images);
    measureSearch(reader);
    return 0;
}
