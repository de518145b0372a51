/*
 * Paints a horizontal slider as a flat two-colour bar with an optional round knob. Each paint
 * splits the rectangle from barRect at the current value, fills both parts and centres the knob on
 * the split. The colours and knobVisible are plain fields read while painting, so a change to them
 * shows only at the next repaint.
 */
#include "toolkit/controls/Slider.h"

#include "toolkit/accessibility/FocusRing.h"

#include "toolkit/palette/ColorPalette.h"

#include <QPainter>

namespace toolkit {

std::pair<QRectF, QRectF> sliderBarParts(
    double value, double minimum, double maximum, const QRectF& r, bool rtl)
{
    const double range = maximum - minimum;
    // An empty range must not reach the division, and the clamp keeps both widths non-negative.
    // Value 30 in 20 to 60 gives 0.25, or 50 of a 200 wide bar.
    const double fraction = range > 0 ? std::clamp((value - minimum) / range, 0.0, 1.0) : 0.0;
    const double f = fraction * r.width();
    if (rtl)
        return { QRectF(r.right() - f, r.top(), f, r.height()),
            QRectF(r.left(), r.top(), r.width() - f, r.height()) };
    return { QRectF(r.left(), r.top(), f, r.height()),
        QRectF(r.left() + f, r.top(), r.width() - f, r.height()) };
}

CustomSlider::CustomSlider(QWidget* parent)
    : QSlider(Qt::Horizontal, parent)
    , filledColor(neutral3GColor())
    , emptyColor(cloud3Color())
{
}

QRectF CustomSlider::barRect() const
{
    // Half a knob stays free at each end so the knob is not cut off at the minimum or maximum: a
    // width of 100 gives a bar from 8 to 92.
    const double inset = knobDiameter / 2;
    return QRectF(inset, (height() - barHeight) / 2, std::max(0.0, width() - 2 * inset), barHeight);
}

void CustomSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bar = barRect();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const auto [filled, empty] = sliderBarParts(value(), minimum(), maximum(), bar, rtl);
    painter.fillRect(filled, filledColor);
    painter.fillRect(empty, emptyColor);
    if (knobVisible) {
        const double x = rtl ? filled.left() : filled.right();
        const QRectF knob(
            x - knobDiameter / 2, height() / 2.0 - knobDiameter / 2, knobDiameter, knobDiameter);
        painter.setPen(QPen(cloud4Color(), 1));
        painter.setBrush(neutral2GColor());
        painter.drawEllipse(knob);
    }
    if (hasFocus()) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        drawFocusRing(painter, QRectF(rect()));
    }
}

} // namespace toolkit
