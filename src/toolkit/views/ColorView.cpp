/*
 * Keeps a view's colours and copies them to its layer, which does the painting. The fields hold
 * the values while there is no layer, and setWantsLayer hands them over; the background setters
 * also update an existing layer.
 */
#include "toolkit/views/ColorView.h"

#include "toolkit/palette/ColorPalette.h"
#include "toolkit/palette/Theme.h"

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
    // Must run before the field is overwritten, since it compares the layer with the old
    // background.
    if (Layer* l = layer(); l && l->backgroundColor() == backgroundColor_)
        l->setBackgroundColor(color);
    backgroundColor_ = color;
    // A plain colour ends the role; otherwise setWantsLayer would apply the old role again.
    backgroundRole_.reset();
}

void ColorView::setBackgroundColorRole(ColorRole role, const QColor& day)
{
    // Without a valid day colour, the role's own colour in the Day theme stands in.
    const QColor value = day.isValid() ? day : themeColor(role, Theme::Day);
    if (Layer* l = layer(); l && l->backgroundColor() == backgroundColor_)
        l->setBackgroundColorRole(role, value);
    backgroundColor_ = value;
    backgroundRole_ = role;
}

void ColorView::setWantsLayer(bool wants)
{
    if (Layer* l = layerSupport_.setWantsLayer(wants)) {
        l->setBorderColor(borderColor_);
        if (backgroundRole_)
            l->setBackgroundColorRole(*backgroundRole_, backgroundColor_);
        else
            l->setBackgroundColor(backgroundColor_);
    }
}

void ColorView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    layerSupport_.paint(painter);
}

} // namespace toolkit
