/*
 * Widgets that show an image centred and in proportion. paintImage does the placing for the whole
 * family; ColorImageView paints its layer beneath it, and BasicImageView adds focus reporting.
 * Setting an image refreshes both the size hint and the picture.
 */
#include "toolkit/images/ImageViews.h"

#include "toolkit/images/ImageHelpers.h"
#include "toolkit/palette/ColorPalette.h"

#include <QPainter>

namespace toolkit {

ImageView::ImageView(QWidget* parent)
    : QWidget(parent)
{
    platform::Accessibility::setRole(this, platform::AccessibilityRole::Image);
}

void ImageView::setImage(const QImage& image)
{
    image_ = image;
    updateGeometry();
    update();
}

void ImageView::setImageScaling(Scaling scaling)
{
    scaling_ = scaling;
    update();
}

// show() and hide() call this virtual too, so they also keep the accessibility state in step.
void ImageView::setVisible(bool visible)
{
    QWidget::setVisible(visible);
    platform::Accessibility::setElement(this, visible);
}

QSize ImageView::sizeHint() const
{
    return image_.isNull() ? QSize(0, 0) : image_.size();
}

void ImageView::paintImage(QPainter& painter)
{
    if (image_.isNull())
        return;
    QRectF target = aspectFitRect(QSizeF(image_.size()), QSizeF(size()));
    // Both sides share one scale, so testing the width is enough. A 50 pixel square in a 200
    // square stays 50, placed at 75, 75.
    if (scaling_ == Scaling::ProportionallyDown && target.width() > image_.width()) {
        target = QRectF(QPointF((width() - image_.width()) / 2.0, (height() - image_.height()) / 2.0),
            QSizeF(image_.size()));
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image_);
}

void ImageView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintImage(painter);
}

BasicImageView::BasicImageView(QWidget* parent)
    : ImageView(parent)
{
}

bool BasicImageView::isAccessibilityFocused()
{
    if (auto d = focusMeDelegate.lock())
        d->focusMe(this, context, true);
    return hasFocus();
}

ColorImageView::ColorImageView(QWidget* parent)
    : ImageView(parent)
    , LayerBacked(this)
    , borderColor_(cloud2Color())
    , backgroundColor_(cloud2Color())
{
}

void ColorImageView::setWantsLayer(bool wants)
{
    // The colour setters only store their value, so colours meant for the layer must be set before
    // this call.
    if (Layer* l = layerSupport_.setWantsLayer(wants)) {
        l->setBorderColor(borderColor_);
        l->setBackgroundColor(backgroundColor_);
    }
}

void ColorImageView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    layerSupport_.paint(painter);
    paintImage(painter);
}

} // namespace toolkit
