#pragma once

// The pages of a PDF book through Qt PDF: page sizes, labels, rendering at a
// scale, and the rectangles of search matches. The file is opened only after
// its page tree was read and bounded (checkPdfPageTree), and every page is
// measured once at opening, so the page view never asks Qt PDF for sizes.

#include <QImage>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QPdfDocument;
class QThread;

namespace engine {

class PdfPages {
public:
    // Nothing when the file is not a readable PDF or is refused (error says
    // why). Reads the whole page tree: run it off the main thread.
    static std::unique_ptr<PdfPages> open(const QString& path, QString* error);
    // Stand-in pages while a file opens elsewhere: one US Letter page that
    // shows nothing.
    static std::unique_ptr<PdfPages> placeholder();
    ~PdfPages();

    // Hands the document to another thread (pages opened on a worker and
    // used on the main thread).
    void moveToThread(QThread* thread);
    bool isPlaceholder() const { return !document_; }

    int pageCount() const;
    // In points.
    QSizeF pageSize(int page) const;
    QString pageLabel(int page) const;
    QImage render(int page, QSize pixels) const;
    // The part of a page rendered at pixels (the whole page's size), for a
    // page larger than what shows of it.
    QImage renderPart(int page, QSize pixels, QRect part) const;
    // Match rectangles on a page, in points.
    std::vector<QRectF> find(int page, const QString& text) const;

    // A stretch of a page's text: its characters [start, end), the text, and
    // where it lies, in points.
    struct TextSpan {
        int start = 0;
        int end = 0;
        QString text;
        std::vector<QPolygonF> bounds;
    };
    // The text between two points of a page (in points), in reading order.
    TextSpan textBetween(int page, QPointF from, QPointF to) const;
    // The characters [start, end) of a page.
    TextSpan textAt(int page, int start, int end) const;

    // Tests: called by open() on its thread before the file is read (to hold
    // an opening back); nothing restores normal opening.
    static void setOpeningHookForTesting(std::function<void(const QString& path)> hook);

private:
    PdfPages() = default;
    std::unique_ptr<QPdfDocument> document_;
    std::vector<QSizeF> sizes_;
};

} // namespace engine
