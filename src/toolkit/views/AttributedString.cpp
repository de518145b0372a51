/*
 * Measures and paints text on a single line. Measuring and drawing both take their font from
 * effectiveFont, so size() fits what drawIn paints, and drawAt is drawIn with a rectangle of just
 * that size.
 */
#include "toolkit/views/AttributedString.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QWidget>

#include "toolkit/palette/Theme.h"

namespace toolkit {

QFont TextAttributes::effectiveFont() const
{
    return font.value_or(QGuiApplication::font());
}

QSizeF AttributedString::size() const
{
    const QFontMetricsF metrics(attributes.effectiveFont());
    return { metrics.horizontalAdvance(string), metrics.height() };
}

void AttributedString::drawAt(QPainter& painter, const QPointF& point) const
{
    drawIn(painter, QRectF(point, size()));
}

void AttributedString::drawIn(QPainter& painter, const QRectF& rect) const
{
    painter.save();
    const QFont font = attributes.effectiveFont();
    painter.setFont(font);
    if (attributes.foregroundRole) {
        const QPaintDevice* device = painter.device();
        // Only a widget can tell themeColor which theme surrounds the text; when painting on
        // another device, such as a pixmap, it gets null.
        const QWidget* widget = device && device->devType() == QInternal::Widget
            ? static_cast<const QWidget*>(device)
            : nullptr;
        painter.setPen(themeColor(*attributes.foregroundRole, widget));
    } else {
        painter.setPen(attributes.foregroundColor.value_or(QColor(Qt::black)));
    }
    QString text = string;
    if (attributes.truncatesTail)
        text = QFontMetricsF(font).elidedText(string, Qt::ElideRight, rect.width());
    const Qt::Alignment alignment = attributes.alignment.value_or(Qt::AlignLeft) | Qt::AlignTop;
    // Intersecting keeps a clip the caller has already set; a plain replacement could paint
    // outside it.
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.drawText(rect, static_cast<int>(alignment | Qt::TextSingleLine), text);
    painter.restore();
}

} // namespace toolkit
