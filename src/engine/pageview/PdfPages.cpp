#include "engine/pageview/PdfPages.h"

#include <QPdfDocument>
#include <QPdfDocumentRenderOptions>
#include <QPdfSearchModel>

namespace engine {

std::unique_ptr<PdfPages> PdfPages::open(const QString& path, QString* error)
{
    std::unique_ptr<PdfPages> pages(new PdfPages);
    pages->document_ = std::make_unique<QPdfDocument>();
    const auto result = pages->document_->load(path);
    if (result != QPdfDocument::Error::None || pages->document_->pageCount() <= 0) {
        if (error)
            *error = QStringLiteral("%1 is not a readable PDF").arg(path);
        return nullptr;
    }
    return pages;
}

PdfPages::~PdfPages() = default;

int PdfPages::pageCount() const
{
    return document_->pageCount();
}

QSizeF PdfPages::pageSize(int page) const
{
    return document_->pagePointSize(page);
}

QString PdfPages::pageLabel(int page) const
{
    return document_->pageLabel(page);
}

QImage PdfPages::render(int page, QSize pixels) const
{
    if (pixels.isEmpty())
        return {};
    return document_->render(page, pixels);
}

QImage PdfPages::renderPart(int page, QSize pixels, QRect part) const
{
    part = part.intersected(QRect(QPoint(0, 0), pixels));
    if (pixels.isEmpty() || part.isEmpty())
        return {};
    QPdfDocumentRenderOptions options;
    options.setScaledSize(pixels);
    options.setScaledClipRect(part);
    return document_->render(page, part.size(), options);
}

std::vector<QRectF> PdfPages::find(int page, const QString& text) const
{
    std::vector<QRectF> out;
    if (text.isEmpty())
        return out;
    QPdfSearchModel model;
    model.setDocument(document_.get());
    model.setSearchString(text);
    for (const auto& link : model.resultsOnPage(page))
        for (const QRectF& r : link.rectangles())
            out.push_back(r);
    return out;
}

} // namespace engine
