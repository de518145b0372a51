#pragma once

#include "toolkit/views/Layer.h"

#include <QPointer>
#include <QWidget>

namespace toolkit {

// The layer of a layer-backed widget: made when the widget asks for one,
// repainted with the widget whenever it changes.
class LayerSupport {
public:
    explicit LayerSupport(QWidget* host)
        : host_(host)
    {
    }

    bool wantsLayer() const { return wants_; }
    // Returns the layer when the widget is now layer-backed.
    Layer* setWantsLayer(bool wants);
    // None while the widget is not layer-backed.
    Layer* layer() const { return wants_ ? layer_.data() : nullptr; }

    // Paints the layer (or some of its parts) over the host's bounds.
    void paint(QPainter& painter, Layer::Parts parts = Layer::Parts::All) const;

private:
    QWidget* host_;
    bool wants_ = false;
    QPointer<Layer> layer_;
};

// The layer accessors of a layer-backed widget: what wantsLayer and layer
// answer come from its one LayerSupport. How the widget becomes
// layer-backed (setWantsLayer) is its own.
class LayerBacked {
public:
    bool wantsLayer() const { return layerSupport_.wantsLayer(); }
    // None while the widget is not layer-backed.
    Layer* layer() const { return layerSupport_.layer(); }

protected:
    explicit LayerBacked(QWidget* host)
        : layerSupport_(host)
    {
    }
    ~LayerBacked() = default;

    LayerSupport layerSupport_;
};

} // namespace toolkit
