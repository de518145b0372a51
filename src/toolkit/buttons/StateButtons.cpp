/*
 * Paints the toolkit's state buttons and the translucent button straight onto a painter. Each
 * drawRect lays down the face first and then puts the title or image on top, so the order of the
 * calls is the stacking order. The on state is read from the button at every paint. The state
 * buttons share one routine for the face, which puts the painter back as it was, so what follows
 * is not cut by the face's clip.
 */
#include "toolkit/buttons/StateButtons.h"

#include "toolkit/palette/ColorPalette.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace toolkit {

void drawStateFace(
    QPainter& painter, const QRectF& rect, bool on, const QColor& onColor, const QColor& faceColor)
{
    painter.save();
    if (on) {
        // The ring is stroked 4 wide but clipped to its own outline, so just the inner 2 points
        // show and nothing spills past the rectangle.
        QPainterPath ring;
        ring.setFillRule(Qt::OddEvenFill);
        ring.addRoundedRect(rect, 8, 8);
        painter.setClipPath(ring);
        painter.strokePath(ring, QPen(onColor, 4));
    }
    QPainterPath face;
    face.setFillRule(Qt::OddEvenFill);
    face.addRoundedRect(rect.adjusted(3, 3, -3, -3), 4, 4);
    // When on, the face narrows the ring's clip; when off, no ring clip was set and the face sets
    // its own.
    painter.setClipPath(face, on ? Qt::IntersectClip : Qt::ReplaceClip);
    painter.fillPath(face, faceColor);
    // The clip hides the outer half of this hairline too, which leaves half a point inside the
    // edge.
    painter.strokePath(face, QPen(blackAlpha10Color(), 1));
    painter.restore();
}

void drawCentredTitle(
    QPainter& painter, const QRectF& rect, const QString& title, const QFont& font, const QColor& color)
{
    AttributedString text { title, {} };
    text.attributes.font = font;
    text.attributes.foregroundColor = color;
    const QSizeF size = text.size();
    text.drawAt(
        painter, QPointF(rect.center().x() - size.width() / 2, rect.center().y() - size.height() / 2));
}

TextStateButton::TextStateButton(QWidget* parent)
    : BasicButton(parent)
    , onColor(defaultColor6A())
    , textColor(neutral2GColor())
    , buttonColor(cloud2Color())
{
}

void TextStateButton::drawRect(QPainter& painter, const QRectF& rect)
{
    drawStateFace(painter, rect, isOn(), onColor, buttonColor);
    if (!text().isEmpty())
        drawCentredTitle(painter, rect, attributedTitle().string, drawingFont(18), textColor);
}

ImageOnlyStateButton::ImageOnlyStateButton(QWidget* parent)
    : BasicButton(parent)
    , onColor(defaultColor6A())
    , buttonColor(cloud2Color())
{
}

QRectF ImageOnlyStateButton::imageRect(const QRectF& rect) const
{
    if (image().isNull())
        return {};
    // The smaller ratio keeps the whole image inside. A 200 x 200 image in a 100 x 50 rectangle
    // gets scale 0.25, is drawn 35 x 35 and starts at (32.5, 7.5).
    const double scale = std::min(rect.width() / image().width(), rect.height() / image().height());
    const QSizeF drawn(image().width() * scale * 0.7, image().height() * scale * 0.7);
    // Measured from the button's origin, not the rectangle's.
    return { QPointF((rect.width() - drawn.width()) / 2, (rect.height() - drawn.height()) / 2), drawn };
}

void ImageOnlyStateButton::drawRect(QPainter& painter, const QRectF& rect)
{
    drawStateFace(painter, rect, isOn(), onColor, buttonColor);
    if (!image().isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(imageRect(rect), image());
    }
}

ImageTextStateButton::ImageTextStateButton(QWidget* parent)
    : BasicButton(parent)
    , onColor(defaultColor6A())
    , textColor(neutral2GColor())
    , buttonColor(cloud2Color())
{
}

void ImageTextStateButton::drawRect(QPainter& painter, const QRectF& rect)
{
    if (selectedImage.isNull() || unselectedImage.isNull() || text().isEmpty())
        return;
    const bool on = isOn();
    const QImage& picture = on ? selectedImage : unselectedImage;
    // Passing false leaves out the ring: this button shows its on state by the face colour alone.
    drawStateFace(painter, rect, false, onColor, on ? onColor : buttonColor);
    AttributedString title { attributedTitle().string, {} };
    title.attributes.font = drawingFont(18);
    title.attributes.foregroundColor = textColor;
    const QSizeF titleSize = title.size();
    // Image, gap and title are centred as one group. With a 24 wide image and a 64 wide title the
    // group is 100 wide, so the image starts 50 left of the centre and the title 36 after that.
    const double groupWidth = picture.width() + imageTitleGap + titleSize.width();
    const QPointF imageOrigin(rect.center().x() - groupWidth / 2, rect.center().y() - picture.height() / 2.0);
    painter.drawImage(imageOrigin, picture);
    title.drawIn(painter,
        QRectF(imageOrigin.x() + picture.width() + imageTitleGap, rect.center().y() - titleSize.height() / 2,
            titleSize.width(), titleSize.height()));
}

TransparentButton::TransparentButton(QWidget* parent)
    : BasicButton(parent)
{
    setBackgroundColor(blackAlpha70Color());
}

void TransparentButton::drawRect(QPainter& painter, const QRectF& rect)
{
    // With a layer the colour goes to the layer and the painter draws the title alone.
    if (Layer* l = layer())
        l->setBackgroundColor(backgroundColor());
    else
        painter.fillRect(rect, backgroundColor());
    drawCentredTitle(painter, rect, attributedTitle().string, drawingFont(18), Qt::white);
}

} // namespace toolkit
