#pragma once

// The view a print job prints: one page per page image, each with the
// disclaimer in a thin box at the top and the image below it. Never shown
// on screen. Images are kept as their encoded bytes and decoded one at a
// time while a page is drawn.

#include "platform/printing/PrintableView.h"

#include <QByteArray>
#include <QRectF>
#include <QString>

#include <vector>

namespace reader::printing {

class PrinterView : public platform::PrintableView {
public:
    static constexpr double disclaimerHeight = 30;
    static constexpr double borderAboveDisclaimer = 14;
    static constexpr double leftRightBorder = 10;

    QRectF pageRect;
    int currentPage = 0;
    QString disclaimer;
    std::vector<QByteArray> images;

    bool knowsPageRange(int& firstPage, int& pageCount) override;
    QRectF rectForPage(int page) override;
    void drawRect(QPainter& painter, const QRectF& rect) override;
    bool isFlipped() const override { return flipped_; }
    void setFlipped(bool flipped) { flipped_ = flipped; }

    // The three rectangles of a page in the view's coordinates.
    QRectF bandRect() const;
    QRectF disclaimerRect() const;
    QRectF imageRect() const;

    // Prints the pages through the platform print operation (the dialog, or
    // the test PDF). False when cancelled or nothing was printed.
    bool print();

private:
    bool flipped_ = false;
};

} // namespace reader::printing
