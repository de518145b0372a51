#pragma once

#include "platform/accessibility/Accessibility.h"
#include "toolkit/accessibility/RotorItemProtocol.h"
#include "toolkit/views/LayerSupport.h"
#include "toolkit/views/Protocols.h"
#include "toolkit/views/WeakRef.h"

#include <QImage>
#include <QWidget>

namespace toolkit {

// An image view: draws its image scaled proportionally into its bounds
// (by default never larger than the image), centred. A hidden image view is
// no accessibility element; a shown one is.
class ImageView : public QWidget {
    Q_OBJECT
public:
    enum class Scaling {
        ProportionallyDown, // shrinks to fit, never grows past the image's size
        ProportionallyUpOrDown, // fills the bounds, keeping the image's shape
    };

    explicit ImageView(QWidget* parent = nullptr);

    QImage image() const { return image_; }
    void setImage(const QImage& image);

    Scaling imageScaling() const { return scaling_; }
    void setImageScaling(Scaling scaling);

    void setVisible(bool visible) override;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void paintImage(QPainter& painter);

private:
    QImage image_;
    Scaling scaling_ = Scaling::ProportionallyDown;
};

// An image view that reports the accessibility focus to a delegate.
class BasicImageView : public ImageView, public RotorItemProtocol, public platform::AccessibilityFocusQuery {
    Q_OBJECT
public:
    explicit BasicImageView(QWidget* parent = nullptr);

    WeakRef<FocusMeProtocol> focusMeDelegate;
    Context context;

    // Tells the delegate (focused true) each time it is asked, then answers
    // whether the view has the focus.
    bool isAccessibilityFocused() override;

    QString rotorTitle() const override { return accessibilityLabelOrEmpty(this); }
    QWidget* rotorCell() const override { return const_cast<BasicImageView*>(this); }
};

// An image view with layer border and background colours.
class ColorImageView : public ImageView, public LayerBacked {
    Q_OBJECT
    Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor)
public:
    explicit ColorImageView(QWidget* parent = nullptr);

    QColor borderColor() const { return borderColor_; }
    void setBorderColor(const QColor& color) { borderColor_ = color; }
    QColor backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const QColor& color) { backgroundColor_ = color; }

    void setWantsLayer(bool wants);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor borderColor_;
    QColor backgroundColor_;
};

} // namespace toolkit
