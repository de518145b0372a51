#pragma once

#include "toolkit/accessibility/RotorItemProtocol.h"
#include "toolkit/buttons/DrawnButtons.h"
#include "toolkit/images/ImageViews.h"
#include "toolkit/views/LayerSupport.h"

#include "platform/MainClock.h"

#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>

namespace toolkit {

// The initial width of the side-panel screens.
constexpr double defaultSidePanelWidth = 336.0;

// Turns an image view's image while it runs: one degree per 0.005 s,
// clockwise. Owners start it (degrees 360, then spinImage) and stop it.
class MySpinner : public QObject {
    Q_OBJECT
public:
    static constexpr double frameInterval = 0.005;

    MySpinner(QImage atRestImage, ImageView* imageView, QObject* parent = nullptr);
    ~MySpinner() override;

    const QImage atRestImage;
    const QPointer<ImageView> imageView;
    double overlayProgressDegrees = 0;

    bool isTimerValid() const { return timer_.has_value(); }
    // Starts when not running.
    void start();
    void invalidateTimer();
    // Draws one frame and schedules the next.
    virtual void spinImage();

private:
    std::optional<platform::MainClock::TimerId> timer_;
};

// A scroller that takes keyboard focus and shows the focus ring.
class BasicScroller : public QScrollBar, public LayerBacked {
    Q_OBJECT
public:
    explicit BasicScroller(Qt::Orientation orientation, QWidget* parent = nullptr);
    static bool isCompatibleWithOverlayScrollers() { return true; }
    void setWantsLayer(bool wants) { layerSupport_.setWantsLayer(wants); }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

// An inner scroll view that hands the wheel to an outer one.
class NoScrollScrollView : public QScrollArea {
    Q_OBJECT
public:
    using QScrollArea::QScrollArea;
    QPointer<QAbstractScrollArea> parentScrollView;

protected:
    void wheelEvent(QWheelEvent* event) override;
};

// A scroll view that answers the rotors with its accessibility label.
class BasicScrollView : public QScrollArea, public RotorItemProtocol {
    Q_OBJECT
public:
    using QScrollArea::QScrollArea;
    QString rotorTitle() const override { return accessibilityLabelOrEmpty(this); }
    QWidget* rotorCell() const override { return nullptr; }
};

// Scrolls along one axis only: a gesture is judged at its start (or each
// wheel notch by itself) and the gestures that go mostly across go to the
// enclosing view.
class OneDirectionScrollView : public BasicScrollView {
    Q_OBJECT
    Q_PROPERTY(bool isVertical MEMBER isVertical)
public:
    using BasicScrollView::BasicScrollView;
    bool currentScrollMatches = false;
    bool isVertical = true;

    // Whether the event scrolls this view (else it goes to the enclosing one).
    bool takesWheel(QWheelEvent* event);

protected:
    void wheelEvent(QWheelEvent* event) override;
};

// The clip view of stacked content: laid out from the top; clicks on its
// empty parts are swallowed.
class FlippedClipped : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    bool isFlipped() const { return true; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// The reader's side-panel split: a 3-point divider of cloud3Color, none at
// all while hidden.
class mySplitView : public QSplitter {
    Q_OBJECT
    Q_PROPERTY(bool dividerHidden READ dividerHidden WRITE setDividerHidden)
public:
    static constexpr double dividerWidth = 3.0;

    explicit mySplitView(QWidget* parent = nullptr);
    bool dividerHidden() const { return dividerHidden_; }
    void setDividerHidden(bool hidden);
    double dividerThickness() const { return dividerHidden_ ? 0 : dividerWidth; }
    QColor dividerColor() const;

protected:
    QSplitterHandle* createHandle() override;

private:
    bool dividerHidden_ = false;
};

// The card turn (0.5 s from callers): translation to half the width and
// scale to 0, each half the duration, auto-reversing.
void flipAnimation(Layer* layer, double frameWidth, double duration);
// The card swipe: out to one side, back in from the other.
void swipeAnimation(Layer* layer, double frameWidth, bool toLeft, double duration);

} // namespace toolkit
