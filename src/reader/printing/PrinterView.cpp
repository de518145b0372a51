/*
 * Lays out and paints printed pages, one per entry in images. print() hands the view to a
 * PrintOperation; knowsPageRange() then stores the imageable bounds in pageRect and rectForPage()
 * stores the page number, and drawRect() reads both, so they have to be set before it paints.
 */
#include "reader/printing/PrinterView.h"

#include "log/Log.h"
#include "platform/printing/PrintOperation.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTextOption>

namespace reader::printing {

// Pages count from 1, so three images give pages 1 to 3; with no images the count is 0 and the
// result is still true.
bool PrinterView::knowsPageRange(int& firstPage, int& pageCount)
{
    const auto* operation = platform::PrintOperation::current();
    if (!operation)
        return false;
    pageRect = operation->imageablePageBounds();
    firstPage = 1;
    pageCount = static_cast<int>(images.size());
    return true;
}

QRectF PrinterView::rectForPage(int page)
{
    currentPage = page;
    return pageRect;
}

QRectF PrinterView::bandRect() const
{
    // Unflipped, y grows upwards and r.top() is the page's lower edge. On a page 792 high starting
    // at 0, the band spans 748 to 778 unflipped and 14 to 44 flipped, both 14 below the upper
    // edge.
    const QRectF& r = pageRect;
    const double y = flipped_ ? r.top() + borderAboveDisclaimer
                              : r.top() + r.height() - disclaimerHeight - borderAboveDisclaimer;
    return { r.left() + leftRightBorder, y, r.width() - 2 * leftRightBorder, disclaimerHeight };
}

QRectF PrinterView::disclaimerRect() const
{
    const QRectF band = bandRect();
    // 2 pt inside the band's lower edge (unflipped) or its upper edge
    // (flipped): the same rectangle either way.
    return { pageRect.left() + 15, band.top() + 2, pageRect.width() - 30, disclaimerHeight - 4 };
}

QRectF PrinterView::imageRect() const
{
    // The 58 is 49 above the image (14 + 30 for the band, then a gap of 5) plus 9 below it.
    const QRectF& r = pageRect;
    const double height = r.height() - 58;
    const double y = flipped_ ? r.top() + 49 : r.top() + 9;
    return { r.left() + leftRightBorder, y, r.width() - 2 * leftRightBorder, height };
}

void PrinterView::drawRect(QPainter& painter, const QRectF&)
{
    const auto* operation = platform::PrintOperation::current();
    if (!operation)
        return;
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(QColor(QStringLiteral("#000000")));
    pen.setWidthF(operation->toDevice(0.5));
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(operation->toDevice(bandRect()));

    QFont font(QStringLiteral("Helvetica"));
    font.setPointSizeF(8);
    painter.setFont(font);
    const QRectF text = operation->toDevice(disclaimerRect());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    // Overlong text is cut at the box; restore() lifts the clip, which would otherwise cut off the
    // image too.
    painter.save();
    painter.setClipRect(text);
    painter.drawText(text, disclaimer, option);
    painter.restore();

    if (currentPage < 1 || currentPage > static_cast<int>(images.size()))
        return;
    QImage image;
    if (!image.loadFromData(images[static_cast<std::size_t>(currentPage - 1)])) {
        LOG_ERROR("page image {} cannot be decoded for printing", currentPage);
        return;
    }
    // Source replaces the pixels underneath instead of blending with them.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setOpacity(1.0);
    painter.drawImage(operation->toDevice(imageRect()), image);
}

bool PrinterView::print()
{
    platform::PrintOperation operation(*this);
    return operation.runOperation(QApplication::activeWindow());
}

} // namespace reader::printing
