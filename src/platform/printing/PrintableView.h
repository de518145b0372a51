#pragma once

// A view that the print operation prints page by page. Its coordinates are
// points; an unflipped view has its origin at the bottom left with y growing
// upwards, a flipped one at the top left with y growing downwards. The
// operation converts to the printer once (PrintOperation::toDevice), so text
// is drawn in device units with fonts sized in points.

#include <QRectF>

class QPainter;

namespace platform {

class PrintableView {
public:
    virtual ~PrintableView() = default;

    // The pages to print (first page and count); false when the view does
    // not know them (nothing is printed).
    virtual bool knowsPageRange(int& firstPage, int& pageCount) = 0;
    // The rectangle of one page, in the view's coordinates.
    virtual QRectF rectForPage(int page) = 0;
    // Draws the page last passed to rectForPage.
    virtual void drawRect(QPainter& painter, const QRectF& rect) = 0;
    virtual bool isFlipped() const { return false; }
};

} // namespace platform
