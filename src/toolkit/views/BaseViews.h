#pragma once

#include "toolkit/accessibility/RotorItemProtocol.h"
#include "toolkit/views/ColorView.h"
#include "toolkit/views/LayerSupport.h"

#include <QColor>
#include <QFrame>
#include <QPointer>
#include <QWidget>

namespace toolkit {

// A vertical gradient: startingColor at the top, endingColor at the bottom.
class GradientView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor startingColor READ startingColor WRITE setStartingColor)
    Q_PROPERTY(QColor endingColor READ endingColor WRITE setEndingColor)
public:
    explicit GradientView(QWidget* parent = nullptr);
    QColor startingColor() const { return startingColor_; }
    void setStartingColor(const QColor& color);
    QColor endingColor() const { return endingColor_; }
    void setEndingColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor startingColor_;
    QColor endingColor_;
};

// A plain view whose coordinates have their origin at the top left.
class FlippedView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    bool isFlipped() const { return true; }
};

enum class ScrollAxis { None, Horizontal, Vertical };

// A view that asks for the vertical scroll events of the views inside it.
class NoVerticalView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    bool wantsForwardedScrollEventsForAxis(ScrollAxis axis) const { return axis == ScrollAxis::Vertical; }
};

// A view whose accessibility label is its subviews' labels, each after a
// blank, in order; the empty text when none has one.
class AccessibilityWrapperView : public QWidget {
    Q_OBJECT
public:
    explicit AccessibilityWrapperView(QWidget* parent = nullptr);
    QString accessibilityLabel() const;

protected:
    bool event(QEvent* event) override;
};

// Fills its bounds with bgColor; the backing that gives a popover's arrow the
// content's colour.
class ArrowColorBackgroundView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor bgColor READ bgColor WRITE setBgColor)
public:
    explicit ArrowColorBackgroundView(QWidget* parent = nullptr);
    QColor bgColor() const { return bgColor_; }
    void setBgColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QColor bgColor_;
};

// A colour view that, when it arrives in a window with colorArrow set, puts
// an ArrowColorBackgroundView of arrowColor behind everything of the window.
class ArrowColorView : public ColorView {
    Q_OBJECT
    Q_PROPERTY(bool colorArrow READ colorArrow WRITE setColorArrow)
    Q_PROPERTY(QColor arrowColor READ arrowColor WRITE setArrowColor)
public:
    explicit ArrowColorView(QWidget* parent = nullptr);
    bool colorArrow() const { return colorArrow_; }
    void setColorArrow(bool color) { colorArrow_ = color; }
    QColor arrowColor() const { return arrowColor_; }
    void setArrowColor(const QColor& color) { arrowColor_ = color; }

protected:
    bool event(QEvent* event) override;
    virtual void viewDidMoveToWindow();

private:
    bool colorArrow_ = false;
    QColor arrowColor_;
    QPointer<QWidget> lastWindow_;
};

// A colour view that can refuse all mouse input (its subviews' too).
class DisableView : public ColorView {
    Q_OBJECT
    Q_PROPERTY(bool disabled READ disabled WRITE setDisabled)
public:
    explicit DisableView(QWidget* parent = nullptr);
    bool disabled() const { return disabled_; }
    void setDisabled(bool disabled);

private:
    bool disabled_ = false;
};

// A box whose layer takes its background colour when it becomes
// layer-backed.
class ColorBox : public QFrame, public LayerBacked {
    Q_OBJECT
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor)
public:
    explicit ColorBox(QWidget* parent = nullptr);
    QColor backgroundColor() const { return backgroundColor_; }
    // Also the layer's, while the layer shows the box's background (an
    // owner may have given it another colour, such as a hover colour).
    void setBackgroundColor(const QColor& color);

    void setWantsLayer(bool wants);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor backgroundColor_;
};

// A colour box that answers the rotors with its accessibility label.
class BasicBox : public ColorBox, public RotorItemProtocol {
    Q_OBJECT
public:
    using ColorBox::ColorBox;
    QString rotorTitle() const override { return accessibilityLabelOrEmpty(this); }
    QWidget* rotorCell() const override { return nullptr; }
};

} // namespace toolkit
