/*
 * Places and paints the text of fields, with variants that centre it, mask it, border it or
 * underline it. drawWithFrame() leads to the virtual drawInteriorWithFrame(), which asks
 * titleRectForBounds() for the place and hands it to the shared drawText(). The centring cells
 * override the rectangle, so their drawing and their editing frame agree. The underline bars come
 * from a separate text layout in underlineBars().
 */
#include "toolkit/text/FieldCells.h"

#include "toolkit/layout/LayoutHelpers.h"
#include "toolkit/palette/ColorPalette.h"
#include "toolkit/palette/FontPalette.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace toolkit {

QRectF TextFieldCell::titleRectForBounds(const QRectF& b) const
{
    return b.adjusted(titleInset, 0, -titleInset, 0);
}

void TextFieldCell::drawText(QPainter& painter, const QRectF& rect) const
{
    // Work on a copy: the fallback font and the bullets must not reach the stored value. A font in
    // the text's own attributes wins over the cell's.
    AttributedString text = attributedStringValue;
    if (!text.attributes.font && font)
        text.attributes.font = font;
    // One bullet stands for each UTF-16 unit, so a character outside the basic plane shows as two.
    if (isSecure())
        text.string = QString(text.string.size(), QChar(0x2022));
    text.drawIn(painter, rect);
}

void TextFieldCell::drawInteriorWithFrame(QPainter& painter, const QRectF& frame, QWidget*) const
{
    drawText(painter, titleRectForBounds(frame));
}

void TextFieldCell::drawWithFrame(QPainter& painter, const QRectF& frame, QWidget* view) const
{
    drawInteriorWithFrame(painter, frame, view);
}

// Only the top moves; the height shrinks by the same offset. With bounds at y 0, a title height of
// 40 and a text height of 20, the offset is 10 and the result runs from y 10 to 40. A text taller
// than the title gives a negative offset and starts above the bounds.
QRectF centredTitleRect(const QRectF& b, const QRectF& t, double h)
{
    const double offset = (t.height() - h) * 0.5;
    return QRectF(t.x(), b.y() + offset, t.width(), t.height() - offset);
}

QRectF VerticallyCenteredTextFieldCell::titleRectForBounds(const QRectF& b) const
{
    // The font is chosen by the same rule as in drawText(), or the measured height would not match
    // the drawn text.
    AttributedString measured = attributedStringValue;
    if (!measured.attributes.font && font)
        measured.attributes.font = font;
    return centredTitleRect(b, TextFieldCell::titleRectForBounds(b), measured.size().height());
}

void VerticallyCenteredTextFieldCell::drawInteriorWithFrame(
    QPainter& painter, const QRectF& frame, QWidget*) const
{
    // The inherited interior drawing in the centred rectangle.
    drawText(painter, titleRectForBounds(frame));
}

void VerticallyCenteredTextFieldCell::drawWithFrame(
    QPainter& painter, const QRectF& frame, QWidget* view) const
{
    QPainterPath path;
    // Half a pixel inwards puts the one-wide border stroke wholly inside the frame.
    path.addRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), borderRadius, borderRadius);
    painter.save();
    painter.setClipPath(path, Qt::IntersectClip);
    // The base method calls the virtual interior drawing, so this comes back to the centred
    // override, now clipped to the rounded shape.
    TextFieldCell::drawWithFrame(painter, frame, view);
    // The clip has to go before the border is stroked, as it would cut off the outer half of the
    // line.
    painter.restore();
    painter.setPen(QPen(cloud6Color(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

QRectF NoBorderVerticallyCenteredTextFieldCell::titleRectForBounds(const QRectF& b) const
{
    const double h = heightForWidth(attributedStringValue, b.width(), font.value_or(systemFont16()), maxRows);
    return centredTitleRect(b, TextFieldCell::titleRectForBounds(b), h);
}

void NoBorderVerticallyCenteredTextFieldCell::drawInteriorWithFrame(
    QPainter& painter, const QRectF& frame, QWidget*) const
{
    if (drawsBackground && backgroundColor)
        painter.fillRect(frame, *backgroundColor);
    drawText(painter, titleRectForBounds(frame));
}

void UnderlinedTextFieldCell::drawInteriorWithFrame(QPainter& painter, const QRectF& frame, QWidget*) const
{
    drawText(painter, titleRectForBounds(frame));
    if (!underlineColor)
        return;
    for (const QRectF& bar : underlineBars(attributedStringValue.string, frame.width()))
        painter.fillRect(bar, *underlineColor);
}

std::vector<QRectF> underlineBars(const QString& text, double width)
{
    std::vector<QRectF> bars;
    if (text.isEmpty())
        return bars;
    QTextLayout layout(text, systemFont14());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    double usedWidth = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
        // The widest line of the whole text, not just of the first two, limits the bars.
        usedWidth = std::max(usedWidth, line.naturalTextWidth());
    }
    layout.endLayout();
    if (layout.lineCount() == 0)
        return bars;

    const double lineHeight = layout.lineAt(0).height();
    // Width of one position as the distance between two cursor places; where the cursor runs
    // leftwards the difference is negative and counts as 0.
    auto glyphWidth = [&layout](int i) {
        const QTextLine line = layout.lineForTextPosition(i);
        const double from = line.cursorToX(i);
        const double to = i + 1 <= line.textStart() + line.textLength() ? line.cursorToX(i + 1) : from;
        return std::max(0.0, to - from);
    };
    auto bar = [&](double barY, double lineWidth) {
        bars.emplace_back(UnderlinedTextFieldCell::barX, barY, std::min(lineWidth, usedWidth),
            UnderlinedTextFieldCell::barHeight);
    };

    double barY = lineHeight + 1;
    double lineWidth = 0;
    bool onSecondLine = false;
    for (int i = 0; i < text.size(); ++i) {
        const double top = layout.lineForTextPosition(i).y();
        const double w = glyphWidth(i);
        if (onSecondLine && top > lineHeight) {
            lineWidth += w;
            break;
        }
        if (!onSecondLine && top > 0) {
            bar(barY, lineWidth);
            barY += lineHeight;
            onSecondLine = true;
            lineWidth = w;
            continue;
        }
        lineWidth += w;
    }
    // The last bar is still pending after the loop: the only one for a one-line text, otherwise
    // the second.
    if (lineWidth > 0)
        bar(barY, lineWidth);
    return bars;
}

} // namespace toolkit
