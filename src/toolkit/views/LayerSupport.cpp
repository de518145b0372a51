/*
 * Makes the host's layer on first demand and paints it over the host's bounds.
 */
#include "toolkit/views/LayerSupport.h"

#include <QPainter>

namespace toolkit {

Layer* LayerSupport::setWantsLayer(bool wants)
{
    wants_ = wants;
    // Switching off keeps the layer, so switching on again returns the same one.
    if (wants_ && !layer_) {
        layer_ = new Layer(host_);
        QObject::connect(layer_, &Layer::changed, host_, qOverload<>(&QWidget::update));
    }
    host_->update();
    return layer();
}

void LayerSupport::paint(QPainter& painter, Layer::Parts parts) const
{
    if (Layer* l = layer())
        l->paint(painter, QRectF(host_->rect()), parts);
}

} // namespace toolkit
