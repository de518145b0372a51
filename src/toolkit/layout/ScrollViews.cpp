/*
 * Paints toolkit widgets, routes their wheel and mouse events, and animates layers. The spinner is
 * a self-rescheduling loop: each frame draws, lowers the angle and books the next one on the main
 * clock until its timer is cancelled. The scroll views decide for each wheel event whether to keep
 * it, forward it to an outer view or let Qt pass it to the parent. The split view hands its own
 * colour and thickness to the handles it creates.
 */
#include "toolkit/layout/ScrollViews.h"

#include "platform/accessibility/Accessibility.h"
#include "toolkit/accessibility/FocusRing.h"
#include "toolkit/images/ImageHelpers.h"
#include "toolkit/palette/ColorPalette.h"

#include <QApplication>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace toolkit {

MySpinner::MySpinner(QImage image, ImageView* view, QObject* parent)
    : QObject(parent)
    , atRestImage(std::move(image))
    , imageView(view)
{
}

MySpinner::~MySpinner()
{
    invalidateTimer();
}

void MySpinner::start()
{
    // A second start leaves the running turn alone instead of jumping back to 360.
    if (isTimerValid())
        return;
    overlayProgressDegrees = 360;
    spinImage();
}

void MySpinner::invalidateTimer()
{
    if (timer_)
        platform::MainClock::current().cancel(*timer_);
    timer_.reset();
}

void MySpinner::spinImage()
{
    // Cancelling first keeps at most one frame pending, even when this is called while another is
    // already booked.
    invalidateTimer();
    // The angle runs 360, 359 down to 1, and the 0 after that wraps to 360, so a turn is 360
    // frames, nominally 1.8 s.
    if (overlayProgressDegrees <= 0)
        overlayProgressDegrees = 360;
    else if (overlayProgressDegrees > 360)
        overlayProgressDegrees = 0;
    if (imageView)
        imageView->setImage(rotatedImage(atRestImage, overlayProgressDegrees));
    overlayProgressDegrees -= 1;
    // The callback holds a guarded pointer, which reads null once the spinner is destroyed.
    QPointer<MySpinner> self(this);
    timer_ = platform::mainAfter(frameInterval, [self] {
        if (self) {
            // This timer has fired, so its id is forgotten before spinImage would try to cancel
            // it.
            self->timer_.reset();
            self->spinImage();
        }
    });
}

BasicScroller::BasicScroller(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent)
    , LayerBacked(this)
{
    setFocusPolicy(Qt::StrongFocus);
}

void BasicScroller::focusInEvent(QFocusEvent* event)
{
    animateFocusRing(layer(), true);
    QScrollBar::focusInEvent(event);
}

void BasicScroller::focusOutEvent(QFocusEvent* event)
{
    if (layer() && platform::Accessibility::isFullKeyboardAccessEnabled())
        clearFocusRing(layer());
    QScrollBar::focusOutEvent(event);
}

void BasicScroller::paintEvent(QPaintEvent* event)
{
    QScrollBar::paintEvent(event);
    // The base class has ended its own painter by now, and painting the layer second puts it over
    // the scroll bar.
    QPainter painter(this);
    layerSupport_.paint(painter);
}

void NoScrollScrollView::wheelEvent(QWheelEvent* event)
{
    if (parentScrollView && parentScrollView->viewport()) {
        // The local position must be relative to the receiving viewport, so it is recomputed from
        // the global one; the rest is copied unchanged.
        QWheelEvent forwarded(parentScrollView->viewport()->mapFromGlobal(event->globalPosition()),
            event->globalPosition(), event->pixelDelta(), event->angleDelta(), event->buttons(),
            event->modifiers(), event->phase(), event->inverted(), event->source());
        QApplication::sendEvent(parentScrollView->viewport(), &forwarded);
        // Accepting stops Qt from also passing the original event up the parent chain, which could
        // scroll the outer view twice.
        event->accept();
        return;
    }
    QScrollArea::wheelEvent(event);
}

bool OneDirectionScrollView::takesWheel(QWheelEvent* event)
{
    const QPointF delta
        = event->pixelDelta().isNull() ? QPointF(event->angleDelta()) : QPointF(event->pixelDelta());
    // For a vertical view a delta of (3, -10) gives main -10 and cross 3, so it matches; a tie
    // does not. Later events of the gesture reuse the first verdict, even if the direction drifts.
    const double main = isVertical ? delta.y() : delta.x();
    const double cross = isVertical ? delta.x() : delta.y();
    // Qt reports no may-begin phase; a gesture is judged at its first event.
    if (event->phase() == Qt::ScrollBegin || event->phase() == Qt::NoScrollPhase)
        currentScrollMatches = std::abs(main) > std::abs(cross);
    return currentScrollMatches;
}

void OneDirectionScrollView::wheelEvent(QWheelEvent* event)
{
    // An ignored wheel event is offered by Qt to the parent widget, which is how the enclosing
    // view gets it.
    if (takesWheel(event))
        BasicScrollView::wheelEvent(event);
    else
        event->ignore();
}

// The empty body matters: QWidget's own handler would ignore the press and let it reach the
// parent.
void FlippedClipped::mousePressEvent(QMouseEvent*) { }

void FlippedClipped::mouseReleaseEvent(QMouseEvent*) { }

namespace {

class DividerHandle : public QSplitterHandle {
public:
    DividerHandle(Qt::Orientation orientation, mySplitView* parent)
        : QSplitterHandle(orientation, parent)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The base paint is not called, so the style's grip is not drawn. The cast holds because
        // the constructor accepts only a mySplitView as parent.
        QPainter painter(this);
        painter.fillRect(rect(), static_cast<mySplitView*>(splitter())->dividerColor());
    }
};

} // namespace

mySplitView::mySplitView(QWidget* parent)
    : QSplitter(parent)
{
    setHandleWidth(static_cast<int>(dividerThickness()));
}

void mySplitView::setDividerHidden(bool hidden)
{
    dividerHidden_ = hidden;
    // QSplitter keeps its own copy of the width, so it must be set again after the flag changes: 3
    // when shown, 0 when hidden.
    setHandleWidth(static_cast<int>(dividerThickness()));
}

QColor mySplitView::dividerColor() const
{
    return cloud3Color();
}

QSplitterHandle* mySplitView::createHandle()
{
    return new DividerHandle(orientation(), this);
}

void flipAnimation(Layer* layer, double frameWidth, double duration)
{
    if (!layer)
        return;
    AnimationGroup group;
    // With a width of 300 and 0.5 s, the layer shrinks to nothing while moving 150 in 0.25 s, then
    // both reverse in the remaining 0.25 s.
    group.animations.push_back({ QStringLiteral("transform.scale.x"), 1.0, 0.0, duration / 2, 0, true });
    group.animations.push_back(
        { QStringLiteral("transform.translation.x"), 0.0, frameWidth / 2, duration / 2, 0, true });
    group.duration = duration;
    layer->addAnimation(group);
}

void swipeAnimation(Layer* layer, double frameWidth, bool toLeft, double duration)
{
    if (!layer)
        return;
    const double out = toLeft ? -frameWidth : frameWidth;
    AnimationGroup group;
    group.animations.push_back(
        { QStringLiteral("transform.translation.x"), 0.0, out, duration / 2, 0, false });
    // The second leg starts when the first ends. With a width of 300 to the left over 0.5 s, the
    // layer goes from 0 to -300, then jumps to 300 and returns to 0 from 0.25 s on.
    group.animations.push_back(
        { QStringLiteral("transform.translation.x"), -out, 0.0, duration / 2, duration / 2, false });
    group.duration = duration;
    layer->addAnimation(group);
}

} // namespace toolkit
