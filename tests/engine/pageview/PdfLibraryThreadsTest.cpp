#include "engine/books/BookNavigation.h"
#include "engine/books/PdfNavigation.h"
#include "engine/pageview/PdfPages.h"

#include "support/HostilePdf.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

namespace {

// The PDF library behind Qt PDF keeps state that all documents share: books
// opened, read and drawn on several threads at once (the page view's worker,
// the book's index and the cover's), each with documents of its own, must
// not trip over one another. Without one lock around every use this ends the
// process on a trap or a crash within a few hundred rounds.
TEST(PdfLibraryThreads, DocumentsOpenedReadAndDrawnOnManyThreadsAtOnce)
{
    const QString path
        = testsupport::writeScratchFile(QStringLiteral("threads.pdf"), testsupport::pdfWithPages(4));
    constexpr int kThreads = 4;
    constexpr int kRounds = 400;
    // Per kind of use: how many rounds tried it and how many read the book.
    std::atomic<int> tried[3] {};
    std::atomic<int> read[3] {};
    // Qt threads, as the workers are: a document starts timers of its own.
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(QThread::create([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                const int kind = (t + round) % 3;
                ++tried[kind];
                bool ok = false;
                if (kind == 0) {
                    if (auto pages = engine::PdfPages::open(path, nullptr)) {
                        pages->pageLabel(1);
                        pages->find(0, QStringLiteral("x"));
                        ok = pages->pageCount() == 4 && !pages->render(0, QSize(30, 40)).isNull();
                    }
                } else if (kind == 1) {
                    const auto navigation = engine::pdfNavigation(path);
                    ok = navigation && navigation->pages().size() == 4;
                } else {
                    ok = !engine::pdfCoverImage(path, 24).isNull();
                }
                if (ok)
                    ++read[kind];
            }
        }));
    for (auto& thread : threads)
        thread->start();
    for (auto& thread : threads)
        thread->wait();
    for (int kind = 0; kind < 3; ++kind)
        EXPECT_EQ(read[kind].load(), tried[kind].load()) << "kind " << kind;
}

} // namespace
