/*
 * Reads the page tree, loads the document and measures its pages, then answers questions about
 * pages from two members: the document and the list of sizes. Page count and size come from the
 * list alone, while labels, rendering, search and text go to Qt PDF under the lock from
 * lockPdfLibrary. Placeholder pages have a size but no document, so those calls return empty
 * results for them.
 */
#include "engine/pageview/PdfPages.h"

#include "engine/books/PdfLibraryLock.h"
#include "engine/books/PdfPageTree.h"

#include <QPdfDocument>
#include <QPdfDocumentRenderOptions>
#include <QPdfSearchModel>
#include <QPdfSelection>

#include <algorithm>
#include <mutex>

namespace engine {

namespace {

std::mutex& hookMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::function<void(const QString&)>& openingHook()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

// US Letter, in points.
const QSizeF kLetter(612, 792);

} // namespace

void PdfPages::setOpeningHookForTesting(std::function<void(const QString& path)> hook)
{
    std::lock_guard lock(hookMutex());
    openingHook() = std::move(hook);
}

std::unique_ptr<PdfPages> PdfPages::open(const QString& path, QString* error)
{
    // The hook is copied under the mutex and called after it is released, so a hook that blocks
    // does not hold up setOpeningHookForTesting.
    std::function<void(const QString&)> hook;
    {
        std::lock_guard lock(hookMutex());
        hook = openingHook();
    }
    if (hook)
        hook(path);
    QString problem;
    const auto count = checkPdfPageTree(path, &problem);
    if (!count) {
        if (error)
            *error = QStringLiteral("%1 is refused: %2").arg(path, problem);
        return nullptr;
    }
    // Declared before the library lock on purpose: on the failure return below, the lock is
    // released first and the destructor can then take it itself.
    std::unique_ptr<PdfPages> pages(new PdfPages);
    const auto pdfLibrary = lockPdfLibrary();
    pages->document_ = std::make_unique<QPdfDocument>();
    const auto result = pages->document_->load(path);
    // Qt PDF must see the pages the tree has; more would be pages nobody
    // checked.
    const int loaded = result == QPdfDocument::Error::None ? pages->document_->pageCount() : 0;
    // With 10 pages in the tree, 8 loaded pages are accepted, but 12 or none are refused.
    if (loaded <= 0 || loaded > *count) {
        if (error)
            *error = QStringLiteral("%1 is not a readable PDF").arg(path);
        return nullptr;
    }
    pages->sizes_.reserve(static_cast<std::size_t>(loaded));
    for (int p = 0; p < loaded; ++p) {
        const QSizeF size = pages->document_->pagePointSize(p);
        pages->sizes_.push_back(size.isEmpty() ? kLetter : size);
    }
    return pages;
}

std::unique_ptr<PdfPages> PdfPages::placeholder()
{
    std::unique_ptr<PdfPages> pages(new PdfPages);
    pages->sizes_.push_back(kLetter);
    return pages;
}

PdfPages::~PdfPages()
{
    // The document is reset by hand while the lock is held; left to member destruction, it would
    // go after the lock was released.
    const auto pdfLibrary = lockPdfLibrary();
    document_.reset();
}

void PdfPages::moveToThread(QThread* thread)
{
    if (document_)
        document_->moveToThread(thread);
}

int PdfPages::pageCount() const
{
    return static_cast<int>(sizes_.size());
}

QSizeF PdfPages::pageSize(int page) const
{
    // Out-of-range pages get the nearest page's size. The clamp needs at least one entry, which
    // both open() and placeholder() provide.
    return sizes_[static_cast<std::size_t>(std::clamp(page, 0, pageCount() - 1))];
}

QString PdfPages::pageLabel(int page) const
{
    if (!document_)
        return {};
    const auto pdfLibrary = lockPdfLibrary();
    return document_->pageLabel(page);
}

QImage PdfPages::render(int page, QSize pixels) const
{
    if (!document_ || pixels.isEmpty())
        return {};
    const auto pdfLibrary = lockPdfLibrary();
    return document_->render(page, pixels);
}

QImage PdfPages::renderPart(int page, QSize pixels, QRect part) const
{
    // For a page of 1000 by 2000 pixels, a part 800 high starting at 1500 is cut to 500, and the
    // image is 1000 by 500.
    part = part.intersected(QRect(QPoint(0, 0), pixels));
    if (!document_ || pixels.isEmpty() || part.isEmpty())
        return {};
    const auto pdfLibrary = lockPdfLibrary();
    QPdfDocumentRenderOptions options;
    options.setScaledSize(pixels);
    options.setScaledClipRect(part);
    return document_->render(page, part.size(), options);
}

std::vector<QRectF> PdfPages::find(int page, const QString& text) const
{
    std::vector<QRectF> out;
    if (!document_ || text.isEmpty())
        return out;
    const auto pdfLibrary = lockPdfLibrary();
    // Declared after the lock, so the model lets go of the document before the lock is released.
    QPdfSearchModel model;
    model.setDocument(document_.get());
    model.setSearchString(text);
    for (const auto& link : model.resultsOnPage(page))
        for (const QRectF& r : link.rectangles())
            out.push_back(r);
    return out;
}

namespace {

PdfPages::TextSpan spanOf(const QPdfSelection& selection)
{
    PdfPages::TextSpan span;
    if (!selection.isValid())
        return span;
    span.start = selection.startIndex();
    span.end = selection.endIndex();
    span.text = selection.text();
    for (const QPolygonF& polygon : selection.bounds())
        span.bounds.push_back(polygon);
    return span;
}

} // namespace

PdfPages::TextSpan PdfPages::textBetween(int page, QPointF from, QPointF to) const
{
    if (!document_ || page < 0 || page >= pageCount())
        return {};
    const auto pdfLibrary = lockPdfLibrary();
    return spanOf(document_->getSelection(page, from, to));
}

PdfPages::TextSpan PdfPages::textAt(int page, int start, int end) const
{
    if (!document_ || page < 0 || page >= pageCount() || end <= start)
        return {};
    const auto pdfLibrary = lockPdfLibrary();
    // Qt takes a start and a length, so [10, 15) is asked for as 10 and 5.
    return spanOf(document_->getSelectionAtIndex(page, start, end - start));
}

} // namespace engine
