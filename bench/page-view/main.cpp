// Speed and memory of the page view on one EPUB (given, or a generated 10 MB
// textbook with 120 chapters and figures, or with --short-chapters a
// generated book of 120 chapters of 1 to 10 pages).
//
//   rd-bench-page-view [BOOK.epub | --short-chapters] [--png DIR]

#include "BenchReport.h"

#include "EpubGenerator.h"
#include "engine/books/EpubArchive.h"
#include "engine/books/EpubBook.h"
#include "engine/books/KRBook.h"
#include "engine/pageview/BookResources.h"
#include "engine/pageview/ChapterPreparer.h"
#include "engine/pageview/ViewerBookViewController.h"
#include "engine/pageview/XhtmlConverter.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QWidget>

#include <cstdio>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Takes a book from the arguments or generates one in a scratch folder, then runs it through one
// page view in a fixed order: opening, converting the first chapter, turning pages, memory, and
// two text-size changes. The main figures go to bench::report beside a floor measured in the same
// run, such as inflating the spine or painting a blank image. The stages share the view, the timer
// and the collected blank paints, so moving one changes what the later ones find already laid out
// or resident.
constexpr QSize kWindow(1440, 900);

// Field 1 of statm counts resident pages, so 25600 pages of 4096 bytes come to 100 MB. An
// unreadable or short file gives 0 rather than an error.
double residentMegabytes()
{
    malloc_trim(0); // what was freed does not count

    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    if (fields.size() < 2)
        return 0;
    return fields.at(1).toDouble() * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Five passes rather than one, because an event handled in one pass can post others that only a
// later pass delivers. It does not wait: work on another thread may still be running afterwards.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Goes through nanoseconds to keep fractions of a millisecond, which elapsed() would drop; 1500000
// ns give 1.5.
double msSince(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// Inflating every spine document with libzip: the floor of opening.
double inflateAll(const QString& path)
{
    QElapsedTimer timer;
    timer.start();
    const auto book = engine::EpubBook::open(path);
    QString error;
    auto archive = engine::EpubArchive::open(path, engine::ArchiveLimits {}, &error);
    const double parse = msSince(timer);
    // Opening the book and the archive is left out: the clock starts again here, so the result
    // covers the reads alone. The book serves only to name the spine paths.
    timer.restart();
    for (int i = 0; archive && i < book->spineCount(); ++i)
        archive->read(book->spineItem(i).path, &error);
    (void)parse;
    return msSince(timer);
}

// Paints into an image of the widget's size, not into the widget itself. The image is allocated
// before the clock starts.
double blankPaint(QWidget* widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    QElapsedTimer timer;
    timer.start();
    QPainter painter(&image);
    painter.fillRect(image.rect(), Qt::white);
    painter.end();
    return msSince(timer);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QString bookPath;
    QString pngDir;
    bool shortChapters = false;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--png") && i + 1 < args.size())
            pngDir = args.at(++i);
        else if (args.at(i) == QLatin1String("--short-chapters"))
            shortChapters = true;
        else
            bookPath = args.at(i);
    }
    // Lives to the end of main, since a generated book is read from this folder long after it is
    // written; the folder is removed with the object.
    QTemporaryDir scratch;
    // A given path wins over --short-chapters. When this branch fills bookPath, the textbook
    // branch below is skipped.
    if (bookPath.isEmpty() && shortChapters) {
        bookPath = scratch.filePath(QStringLiteral("short-chapters.epub"));
        QString error;
        std::fprintf(stderr, "generating a book of 120 short chapters...\n");
        if (!epubgen::writeEpub(epubgen::shortChaptersBook(), bookPath, epubgen::Breakage::None, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
    }
    if (bookPath.isEmpty()) {
        bookPath = scratch.filePath(QStringLiteral("textbook.epub"));
        QString error;
        std::fprintf(stderr, "generating a 10 MB textbook...\n");
        if (!epubgen::writeEpub(epubgen::textbook(), bookPath, epubgen::Breakage::None, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
    }

    // Taken once the application object exists, so the toolkit's own start-up does not count as
    // growth.
    const double rssBefore = residentMegabytes();
    const double inflate = inflateAll(bookPath);

    // Opening: the book's checks, the page view and its first painted page.
    QElapsedTimer timer;
    timer.start();
    std::shared_ptr<KRBook> book;
    std::unique_ptr<ViewerBookViewController> view;
    try {
        book = KRBook::fromFile(bookPath);
        view = std::make_unique<ViewerBookViewController>(book);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(bookPath), e.what());
        return 1;
    }
    view->view()->resize(kWindow);
    view->view()->show();
    settle();
    // A large first chapter is laid out on a worker: the book has opened
    // once the view stands on its first page.
    while (!view->currentLocation() && timer.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    settle();
    QWidget* page = view->pageWidget();
    // Grabbing renders the page widget into a picture at once, so the first paint falls inside the
    // opening time.
    QImage first = page->grab().toImage();
    const double open = msSince(timer);
    bench::report(QStringLiteral("open_first_page_ms"), open, QStringLiteral("ms"), inflate,
        QStringLiteral("inflating every spine document of the same book with libzip"));
    if (!pngDir.isEmpty()) {
        QDir().mkpath(pngDir);
        first.save(QDir(pngDir).filePath(QStringLiteral("page-view-first.png")));
    }
    first = QImage(); // the bench's own picture is no part of the page view's memory

    // The first page's chapter again, its conversion alone (the cascade and
    // the writing of its text document) beside the whole chapter laid out;
    // the least of five runs each.
    {
        const auto content = book->openContent();
        auto resources = std::make_shared<engine::BookResources>(content);
        double convert = 1e9;
        double whole = 1e9;
        for (int run = 0; run < 5; ++run) {
            QElapsedTimer part;
            part.start();
            engine::XhtmlConverter converter(resources.get(), content->spineItem(0).path);
            engine::ConvertedDocument converted = converter.convert(content->documentHtml(0));
            QTextDocument document;
            converted.writeInto(document);
            convert = std::min(convert, msSince(part));
            engine::ChapterStyle style;
            // Half the window's width at its full height, 720 by 900.
            style.pageSize = QSizeF(kWindow.width() / 2.0, kWindow.height());
            // The clock starts over, so the whole-chapter figure does not include the conversion
            // just timed.
            part.restart();
            const auto chapter = engine::buildChapter(*content, resources, 0, style);
            whole = std::min(whole, msSince(part));
        }
        bench::report(QStringLiteral("first_chapter_convert_ms"), convert, QStringLiteral("ms"), whole,
            QStringLiteral("converting and laying out the same chapter"));
    }

    // Page turns through the whole book, chapter ends included.
    std::vector<double> turns;
    std::vector<double> blanks;
    std::vector<double> crossingTurns;
    int crossings = 0;
    int crossingsUnready = 0;
    int spineAtMiddle = book->openContent()->spineCount() / 2;
    bool middleWritten = false;
    // The cap bounds the run on a very long book; the figures then cover its first 20000 turns.
    while (view->hasNextPage() && turns.size() < 20000) {
        settle(); // the reader's pause between turns
        timer.restart();
        const int before = view->currentLocation() ? view->currentLocation()->spineIndex() : -1;
        // Asked before the turn, because the turn itself may have to lay that chapter out. With no
        // current location, before is -1 and the next chapter counts as not ready.
        const bool ready = before >= 0 && view->isChapterLaidOut(before + 1);
        view->nextPage();
        // repaint() paints before it returns, where update() would only queue the paint and leave
        // it out of the timing.
        page->repaint();
        turns.push_back(msSince(timer));
        if (view->currentLocation() && view->currentLocation()->spineIndex() != before) {
            ++crossings;
            if (!ready)
                ++crossingsUnready;
            crossingTurns.push_back(turns.back());
        }
        // One blank paint for each turn, so both sets of times are sampled under like conditions
        // and their quantiles can be set side by side.
        blanks.push_back(blankPaint(page));
        if (!middleWritten && !pngDir.isEmpty() && view->currentLocation()
            && view->currentLocation()->spineIndex() >= spineAtMiddle) {
            page->grab().toImage().save(QDir(pngDir).filePath(QStringLiteral("page-view-middle.png")));
            middleWritten = true;
        }
    }
    const double blank50 = bench::quantile(blanks, 0.5);
    const double blank99 = bench::quantile(blanks, 0.99);
    bench::report(QStringLiteral("page_turn_ms_p50"), bench::quantile(turns, 0.5), QStringLiteral("ms"),
        blank50, QStringLiteral("painting a blank page of the same size"));
    bench::report(QStringLiteral("page_turn_ms_p99"), bench::quantile(turns, 0.99), QStringLiteral("ms"),
        blank99, QStringLiteral("painting a blank page of the same size"));

    // Memory after paging through the whole book, against its plain text.
    settle();
    const double rssAfter = residentMegabytes();
    double textMegabytes = 0;
    const auto epub = book->openContent();
    // size() counts UTF-16 units of two bytes, so 524288 of them make 1 MB.
    for (int i = 0; i < epub->spineCount(); ++i)
        textMegabytes += static_cast<double>(epub->documentText(i).size()) * 2.0 / (1024.0 * 1024.0);
    bench::report(QStringLiteral("memory_growth_mb"), rssAfter - rssBefore, QStringLiteral("MB"),
        textMegabytes + 32.0, QStringLiteral("the book's plain text plus 32 MB"));

    // A text-size change: the shown page, then every chapter of the book.
    view->navigate(KRBookLocation(spineAtMiddle, 0));
    timer.restart();
    view->setTextSize(5);
    page->repaint();
    const double sizePage = msSince(timer);
    bench::report(QStringLiteral("text_size_change_page_ms"), sizePage, QStringLiteral("ms"),
        bench::quantile(blanks, 0.5), QStringLiteral("painting a blank page of the same size"));
    // The shown page's number in the book: every chapter before it measured.
    auto chaptersBeforeMeasured = [&] {
        for (int s = 0; s < spineAtMiddle; ++s)
            if (!view->pageStarts(s))
                return false;
        return true;
    };
    // Completed page tables also end the wait. The timer still runs from the size change, so this
    // figure includes the shown page's time.
    while (!chaptersBeforeMeasured() && !view->arePageTablesComplete())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    bench::report(QStringLiteral("text_size_change_number_ms"), msSince(timer), QStringLiteral("ms"), inflate,
        QStringLiteral("inflating every spine document of the same book with libzip"));
    // Lets the remaining tables finish, so work left from size 5 does not run into the next
    // measurement.
    while (!view->arePageTablesComplete())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // The whole book: the shown chapter at once, every other chapter's page
    // table on workers.
    view->navigate(KRBookLocation(0, 0));
    rusage ru0 {};
    // RUSAGE_SELF sums all threads of the process, so the workers count too: 4000 ms of processor
    // time in 1000 ms would mean four cores busy on average.
    getrusage(RUSAGE_SELF, &ru0);
    timer.restart();
    view->setTextSize(4);
    while (!view->arePageTablesComplete())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double sizeBook = msSince(timer);
    rusage ru1 {};
    getrusage(RUSAGE_SELF, &ru1);
    // User and system time added up in milliseconds: 2 s and 500000 microseconds give 2500.
    auto cpu = [](const rusage& r) {
        return static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1e3
            + static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e3;
    };
    std::fprintf(stderr, "the whole book's text-size change took %.0f ms of processor time in %.0f ms\n",
        cpu(ru1) - cpu(ru0), sizeBook);
    std::size_t pages = 0;
    int chapters = 0;
    // Chapters without a page table are left out of both counts.
    for (int s = 0; s < epub->spineCount(); ++s)
        if (const auto starts = view->pageStarts(s)) {
            pages += starts->size();
            ++chapters;
        }
    bench::report(QStringLiteral("text_size_change_book_ms"), sizeBook, QStringLiteral("ms"), inflate,
        QStringLiteral("inflating every spine document of the same book with libzip"));
    std::fprintf(stderr, "%zu pages at text size 4 in %d chapters\n", pages, chapters);
    std::fprintf(stderr,
        "%zu page turns; %d over a chapter end (%d found the next chapter not laid out yet; p50 %.1f ms)\n",
        turns.size(), crossings, crossingsUnready, bench::quantile(crossingTurns, 0.5));
    view->view()->hide();
    return 0;
}
