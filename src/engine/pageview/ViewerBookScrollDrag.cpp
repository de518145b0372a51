/*
 * Turns single wheel events into drags with one start and one end. Events with phases end the drag
 * themselves, while those without restart a timer whose firing ends it. The dragging flag keeps
 * the two streams paired.
 */
#include "engine/pageview/ViewerBookScrollDrag.h"

#include <QWheelEvent>

ViewerBookScrollDrag::ViewerBookScrollDrag(std::function<QSize()> viewSize)
    : viewSize_(std::move(viewSize))
{
}

ViewerBookScrollDrag::~ViewerBookScrollDrag()
{
    cancelTimer();
    *self_ = nullptr;
}

void ViewerBookScrollDrag::cancelTimer()
{
    if (timer_)
        platform::MainClock::current().cancel(timer_);
    timer_ = 0;
}

void ViewerBookScrollDrag::complete()
{
    cancelTimer();
    began_.onCompleted();
    ended_.onCompleted();
}

void ViewerBookScrollDrag::begin(const QPoint& point)
{
    // Stored even in mid-drag, so that the end reports the latest position.
    point_ = point;
    if (dragging_)
        return;
    dragging_ = true;
    began_.onNext(point);
}

void ViewerBookScrollDrag::end()
{
    cancelTimer();
    if (!dragging_)
        return;
    dragging_ = false;
    ended_.onNext(KRScrollDraggingEndedEvent { point_, viewSize_ ? viewSize_() : QSize() });
}

void ViewerBookScrollDrag::track(QWheelEvent* event)
{
    const QPoint point = event->position().toPoint();
    switch (event->phase()) {
    case Qt::ScrollBegin:
    case Qt::ScrollUpdate:
        begin(point);
        return;
    case Qt::ScrollEnd:
        point_ = point;
        end();
        return;
    case Qt::ScrollMomentum:
        return; // the fingers are off: no drag
    case Qt::NoScrollPhase:
        break;
    }
    begin(point);
    cancelTimer();
    // Notches at 0 and 0.2 seconds end the drag at 0.5. The weak handle lets a late call find this
    // object gone and do nothing.
    timer_ = platform::mainAfter(kWheelRestSeconds, [weak = std::weak_ptr<ViewerBookScrollDrag*>(self_)] {
        const auto self = weak.lock();
        if (!self || !*self)
            return;
        (*self)->timer_ = 0;
        (*self)->end();
    });
}
