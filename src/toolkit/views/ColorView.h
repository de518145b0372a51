#pragma once

#include "toolkit/palette/ColorRole.h"
#include "toolkit/views/LayerSupport.h"

#include <QColor>
#include <QWidget>

#include <optional>

namespace toolkit {

// A view with border and background colours that it copies to its layer when
// it becomes layer-backed. inColor and outColor are for owners that follow
// the pointer; the view does not apply them itself.
class ColorView : public QWidget, public LayerBacked {
    Q_OBJECT
    Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor)
    Q_PROPERTY(QColor inColor READ inColor WRITE setInColor)
    Q_PROPERTY(QColor outColor READ outColor WRITE setOutColor)
public:
    explicit ColorView(QWidget* parent = nullptr);

    QColor borderColor() const { return borderColor_; }
    void setBorderColor(const QColor& color) { borderColor_ = color; }
    QColor backgroundColor() const { return backgroundColor_; }
    // A layer that shows the view's background takes the new one too; one
    // that an owner gave another colour (a hover colour) keeps it.
    void setBackgroundColor(const QColor& color);
    // The background by role (see Layer): the layer takes the role too.
    void setBackgroundColorRole(ColorRole role, const QColor& day = QColor());
    QColor inColor() const { return inColor_; }
    void setInColor(const QColor& color) { inColor_ = color; }
    QColor outColor() const { return outColor_; }
    void setOutColor(const QColor& color) { outColor_ = color; }

    // Once layer-backed, the layer takes borderColor, then backgroundColor.
    virtual void setWantsLayer(bool wants);

    // Whether the view's own coordinates have their origin at the top left.
    virtual bool isFlipped() const { return false; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor borderColor_;
    QColor backgroundColor_;
    std::optional<ColorRole> backgroundRole_;
    QColor inColor_;
    QColor outColor_;
};

} // namespace toolkit
