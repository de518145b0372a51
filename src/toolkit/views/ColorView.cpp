#include "toolkit/views/ColorView.h"

#include "toolkit/palette/ColorPalette.h"

#include <QPainter>

namespace toolkit {

ColorView::ColorView(QWidget* parent)
    : QWidget(parent)
    , LayerBacked(this)
    , borderColor_(cloud2Color())
    , backgroundColor_(cloud2Color())
    , inColor_(cloud2Color())
    , outColor_(neutral2GColor())
{
}

void ColorView::setBackgroundColor(const QColor& color)
{
    if (Layer* l = layer(); l && l->backgroundColor() == backgroundColor_)
        l->setBackgroundColor(color);
    backgroundColor_ = color;
}

void ColorView::setWantsLayer(bool wants)
{
    if (Layer* l = layerSupport_.setWantsLayer(wants)) {
        l->setBorderColor(borderColor_);
        l->setBackgroundColor(backgroundColor_);
    }
}

void ColorView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    layerSupport_.paint(painter);
}

} // namespace toolkit
