#pragma once

// A scroll drag in continuous scrolling (a wheel or a touchpad), from its
// first scroll to its end: a touchpad's own end phase (its glide after the
// fingers left is no drag), a mouse wheel's rest for a moment on the main
// clock. Told at its start (the pointer) and at its end (the last pointer
// position and the page view's size).

#include "engine/pageview/PageViewEvents.h"
#include "platform/MainClock.h"
#include "rx/Rx.h"

#include <QPoint>
#include <QSize>

#include <functional>
#include <memory>

class QWheelEvent;

class ViewerBookScrollDrag {
public:
    // A mouse wheel's drag ends once the wheel rested this long.
    static constexpr double kWheelRestSeconds = 0.3;

    // viewSize: the page view's size when a drag ends.
    explicit ViewerBookScrollDrag(std::function<QSize()> viewSize);
    ~ViewerBookScrollDrag();
    ViewerBookScrollDrag(const ViewerBookScrollDrag&) = delete;
    ViewerBookScrollDrag& operator=(const ViewerBookScrollDrag&) = delete;

    // A scroll of the wheel or the touchpad.
    void track(QWheelEvent* event);
    // The page view goes: no drag ends later, and the streams complete.
    void complete();

    rx::Observable<QPoint> began() const { return began_.asObservable(); }
    rx::Observable<KRScrollDraggingEndedEvent> ended() const { return ended_.asObservable(); }

private:
    void begin(const QPoint& point);
    void end();
    void cancelTimer();

    std::function<QSize()> viewSize_;
    bool dragging_ = false;
    QPoint point_;
    platform::MainClock::TimerId timer_ = 0;
    // The timer's hold on this, dropped with it.
    std::shared_ptr<ViewerBookScrollDrag*> self_ = std::make_shared<ViewerBookScrollDrag*>(this);
    rx::PublishSubject<QPoint> began_;
    rx::PublishSubject<KRScrollDraggingEndedEvent> ended_;
};
