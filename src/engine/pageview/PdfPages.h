#pragma once

// The pages of a PDF book through Qt PDF: page sizes, labels, rendering at a
// scale, and the rectangles of search matches.

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>
#include <vector>

class QPdfDocument;

namespace engine {

class PdfPages {
public:
    // Nothing when the file is not a readable PDF.
    static std::unique_ptr<PdfPages> open(const QString& path, QString* error);
    ~PdfPages();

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

private:
    PdfPages() = default;
    std::unique_ptr<QPdfDocument> document_;
};

} // namespace engine
