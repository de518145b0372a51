#pragma once

#include "EpubGenerator.h"
#include "engine/books/EpubBook.h"
#include "engine/books/KRBook.h"
#include "engine/pageview/ViewerBookViewController.h"
#include "rx/TestScheduler.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QThreadPool>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace pageviewtest {

inline QString writeBook(
    const epubgen::BookSpec& spec, const QString& name, epubgen::Breakage breakage = epubgen::Breakage::None)
{
    const QString path = QDir(testsupport::scratchDir()).filePath(name + QStringLiteral(".epub"));
    QString error;
    EXPECT_TRUE(epubgen::writeEpub(spec, path, breakage, &error)) << error.toStdString();
    return path;
}

enum class PdfPages {
    a5, // A5 pages of text
    large, // pages of 1224 × 1584 points: at 100 % far larger than the view
};

// A book record of a generated PDF of the given pages.
inline std::shared_ptr<KRBook> pdfBook(const QString& name, int pages, PdfPages size = PdfPages::a5)
{
    KRBookInfo info;
    info.identifier = name;
    info.title = QStringLiteral("A Portable Document");
    info.filePath = QDir(testsupport::scratchDir()).filePath(name + QStringLiteral(".pdf"));
    QString error;
    const bool written = size == PdfPages::large ? epubgen::writeOversizedPdf(info.filePath, pages, &error)
                                                 : epubgen::writePdf(info.filePath, pages, &error);
    EXPECT_TRUE(written) << error.toStdString();
    return std::make_shared<KRBook>(info);
}

// Runs the main loop's queued calls (no waiting).
inline void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Lets every worker finish and delivers what they handed to the main thread
// (no waiting on a clock).
inline void drainWorkers()
{
    for (int round = 0; round < 50; ++round) {
        QThreadPool::globalInstance()->waitForDone();
        settle();
        if (QThreadPool::globalInstance()->activeThreadCount() == 0) {
            QThreadPool::globalInstance()->waitForDone();
            settle();
            if (QThreadPool::globalInstance()->activeThreadCount() == 0)
                return;
        }
    }
}

// The same through a test clock installed as the main clock: what the
// workers hand over comes through it, and no time passes.
inline void drainWorkers(rx::TestScheduler& clock)
{
    for (int i = 0; i < 10; ++i) {
        QThreadPool::globalInstance()->waitForDone();
        clock.advanceBy(0);
        settle();
    }
}

// A page view of a book file in a shown offscreen widget of the given size.
struct OpenPageView {
    std::shared_ptr<KRBook> book;
    std::unique_ptr<ViewerBookViewController> view;

    OpenPageView(const QString& path, QSize size = QSize(700, 900))
        : OpenPageView(KRBook::fromFile(path), size)
    {
    }
    explicit OpenPageView(std::shared_ptr<KRBook> openedBook, QSize size = QSize(700, 900))
        : book(std::move(openedBook))
    {
        view = std::make_unique<ViewerBookViewController>(book);
        view->view()->resize(size);
        view->view()->show();
        settle();
        // A PDF opens on a worker.
        if (book && book->isPdf())
            drainWorkers();
    }
    ~OpenPageView()
    {
        if (view && view->isViewLoaded())
            view->view()->hide();
        view.reset();
    }
    QWidget* canvas() const { return view->view()->findChild<QWidget*>(QStringLiteral("pageDocument")); }
    QImage grab() const { return canvas()->grab().toImage(); }
};

} // namespace pageviewtest
