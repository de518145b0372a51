// Speed and memory of printing a page range: the print job (print data,
// page images fetched one at a time from the embedded service, the printed
// PDF) beside the engine rendering the same pages in the same run.
//
//   rd-bench-print [PAGES=50] [BIG=200]

#include "BenchReport.h"

#include "EpubGenerator.h"
#include "engine/books/KRBook.h"
#include "engine/pageview/PrintImages.h"
#include "engine/service/LoopbackHttpServer.h"
#include "engine/service/PrintPageServer.h"
#include "platform/printing/PrintOperation.h"
#include "reader/printing/PrintJobDelegate.h"
#include "reader/printing/PrintToastViewController.h"
#include "shell/adapters/BookProtocol.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <malloc.h>
#include <unistd.h>

namespace {

// Prints two page ranges of one generated book through the print job, and sets their figures
// beside the engine's own rendering of the same pages. The smaller range gives the time, the
// larger one mainly the memory. Order matters: the page renderer, the listening server and the
// book's print pages are put in place before a job starts, and the baseline is read and the peak
// reset just before the large job. Memory comes from /proc/self, where an unreadable file counts
// as 0.
double residentMegabytes()
{
    malloc_trim(0);
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    if (fields.size() < 2)
        return 0;
    return fields.at(1).toDouble() * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The peak resident size since the last reset, in MB.
double peakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // The kernel gives this value in kB, so a line of 204800 kB comes to 200 MB.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// Writing 5 to clear_refs sets the kernel's peak back to the current resident size; without it the
// peak would still include everything done before the job. If the file cannot be opened, the old
// peak stays.
void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

double msSince(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// Receives the end of a job and offers no presenter for alerts. The result passed in is ignored,
// so finished says only that the job ended; success is judged from the PDF.
class Reader : public reader::printing::PrintJobDelegate {
public:
    bool finished = false;
    platform::ViewController* printAlertPresenter() override { return nullptr; }
    void printJobFinished(const std::any&) override { finished = true; }
};

// A book of at least `pages` page labels "1", "2", …: one paragraph a page.
std::shared_ptr<KRBook> writeBook(const QString& folder, int pages)
{
    epubgen::BookSpec spec = epubgen::sampleBook();
    spec.paragraphsPerPage = 1;
    spec.chapters.clear();
    for (int c = 0; c < 5; ++c) {
        epubgen::Chapter chapter;
        chapter.id = QStringLiteral("c%1").arg(c);
        chapter.title = QStringLiteral("Chapter %1").arg(c + 1);
        // The two extra paragraphs outweigh what the whole-number division drops: 200 pages give
        // 42 in each of five chapters, 210 in all, and 7 pages give 3 each, 15 in all.
        for (int n = 0; n < pages / 5 + 2; ++n)
            chapter.paragraphs.append(
                QStringLiteral("Paragraph %1 of chapter %2, long enough to fill a few lines of the printed "
                               "page with ordinary text that wraps and wraps again.")
                    .arg(n)
                    .arg(c + 1));
        spec.chapters.push_back(chapter);
    }
    const QString path = folder + QStringLiteral("/print-bench.epub");
    if (!epubgen::writeEpub(spec, path))
        return nullptr;
    auto book = KRBook::fromFile(path, QStringLiteral("9780000000105"));
    // Waits for the index here, so that building it does not run alongside the timed work.
    book->index().wait();
    return book;
}

// One job from the print command to the PDF closed; the milliseconds, or a
// negative number on failure.
double printJob(const std::shared_ptr<BookProtocol>& book, const QString& to, const QString& pdf)
{
    // Removes the last job's PDF, since the check at the end takes the file's presence as a sign
    // that this job wrote it.
    QFile::remove(pdf);
    platform::PrintOperation::setPdfOutputForTesting(pdf);
    // The job is handed only a weak pointer, so this variable keeps the delegate alive until the
    // job reports back.
    auto reader = std::make_shared<Reader>();
    reader::printing::PrintToastViewController toast;
    toast.view();
    QElapsedTimer timer;
    timer.start();
    toast.startPrintJob(QStringLiteral("1"), to, 0, 0, book, QStringLiteral("Printed for Bench Reader"),
        std::weak_ptr<reader::printing::PrintJobDelegate>(reader), {});
    // Keeps events flowing while the job runs; after ten minutes without an end it counts as
    // failed.
    while (!reader->finished && timer.elapsed() < 600000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const double ms = msSince(timer);
    return reader->finished && QFile::exists(pdf) ? ms : -1;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Numbers below 1, and text that atoi reads as 0, become 1. The book is sized by the second
    // number alone.
    const int pages = argc > 1 ? std::max(1, atoi(argv[1])) : 50;
    const int big = argc > 2 ? std::max(1, atoi(argv[2])) : 200;
    QTemporaryDir folder;
    auto krBook = writeBook(folder.path(), big);
    if (!krBook) {
        std::fprintf(stderr, "the book could not be written\n");
        return 1;
    }
    engine::PrintImages::installAsPrintPageRenderer();
    engine::LoopbackHttpServer server;
    if (!server.listen()) {
        std::fprintf(stderr, "the loopback server could not listen\n");
        return 1;
    }
    auto printPages = engine::PrintPageServer::create(&server);
    krBook->setPrintPages(printPages);
    const auto book = KRBookAdapter::wrap(krBook);
    const QString pdf = folder.path() + QStringLiteral("/job.pdf");

    // The floor: the engine rendering the same pages as PNG, nothing else.
    QElapsedTimer timer;
    timer.start();
    for (int n = 1; n <= pages; ++n)
        engine::PrintImages::pagePng(*krBook, QString::number(n));
    const double render = msSince(timer);

    const double job = printJob(book, QString::number(pages), pdf);
    if (job < 0) {
        std::fprintf(stderr, "the %d-page job failed\n", pages);
        return 1;
    }
    bench::report(QStringLiteral("print %1 pages: Print to the PDF closed").arg(pages), job,
        QStringLiteral("ms"), render, QStringLiteral("the engine rendering the same pages as PNG"));

    // Memory: what a 200-page job adds at its peak, while it holds every
    // page image, and what stays after it.
    qint64 pngBytes = 0;
    // Adds up the encoded sizes for the comparison. These renderings come before the baseline is
    // read, so whatever they leave resident is not counted against the job.
    for (int n = 1; n <= big; ++n)
        pngBytes += engine::PrintImages::pagePng(*krBook, QString::number(n)).size();
    const double before = residentMegabytes();
    resetPeak();
    const double bigJob = printJob(book, QString::number(big), pdf);
    if (bigJob < 0) {
        std::fprintf(stderr, "the %d-page job failed\n", big);
        return 1;
    }
    const double peak = peakMegabytes();
    const double after = residentMegabytes();
    const double encoded = static_cast<double>(pngBytes) / (1024.0 * 1024.0);
    bench::report(QStringLiteral("print %1 pages: peak resident memory growth").arg(big), peak - before,
        QStringLiteral("MB"), encoded, QStringLiteral("the encoded page images of the job"));
    bench::report(QStringLiteral("print %1 pages: resident memory kept after the job").arg(big),
        after - before, QStringLiteral("MB"), 0, QStringLiteral("nothing kept"));
    bench::report(QStringLiteral("print %1 pages: Print to the PDF closed").arg(big), bigJob,
        QStringLiteral("ms"), 0, QStringLiteral("none"));
    platform::PrintOperation::setPdfOutputForTesting(QString());
    return 0;
}
