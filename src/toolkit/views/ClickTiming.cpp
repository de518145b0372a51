/*
 * Tells single clicks from double clicks. A press or double-click event only updates the counter;
 * the release that follows reads the count and acts on it, scheduling the single click or running
 * the double click. FixedDelayClicks feeds the same logic from an event filter for views that do
 * not pass on their own events.
 */
#include "toolkit/views/ClickTiming.h"

#include "platform/MainClock.h"
#include "toolkit/views/DelayedPerform.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace toolkit {

double doubleClickInterval()
{
    return QApplication::doubleClickInterval() / 1000.0;
}

int ClickCounter::take(const QMouseEvent& event)
{
    if (event.button() != Qt::LeftButton)
        return 0;
    const double now = platform::MainClock::current().now();
    if (event.type() == QEvent::MouseButtonDblClick) {
        count_ = 2;
        lastDoubleClick_ = now;
    } else if (event.type() == QEvent::MouseButtonPress) {
        // With an interval of 0.4 s and a double click at 10.0, a press at 10.3 counts 3 and
        // becomes the new reference time; a next press at 10.8 is 0.5 s later and starts again at
        // 1.
        const bool goesOn
            = count_ >= 2 && lastDoubleClick_ >= 0 && now - lastDoubleClick_ <= doubleClickInterval();
        count_ = goesOn ? count_ + 1 : 1;
        if (goesOn)
            lastDoubleClick_ = now;
    } else {
        // A release leaves the count as it is, which is what lets handle() read it afterwards.
        return 0;
    }
    return count_;
}

ClickTiming::ClickTiming(QWidget* view, SingleClickRule rule, std::function<double()> delay,
    std::function<void()> single, std::function<void()> onDouble)
    : view_(view)
    , rule_(rule)
    , delay_(std::move(delay))
    , single_(std::move(single))
    , onDouble_(std::move(onDouble))
{
}

bool ClickTiming::handle(QEvent* event)
{
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick
        && type != QEvent::MouseButtonRelease)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    if (type != QEvent::MouseButtonRelease) {
        counter_.take(*mouse);
        return true;
    }
    const int clicks = counter_.count();
    QPointer<QWidget> view(view_);
    auto scheduleSingle = [this, view] {
        // The delay is asked for anew at each scheduling, and without a delay function the fixed
        // 0.5 s applies. The delayed call holds a copy of the callback and a guarded view pointer,
        // so it does nothing once the view is deleted.
        performAfterDelay(view_, delay_ ? delay_() : fixedSingleClickDelay, [view, single = single_] {
            if (view && single)
                single();
        });
    };
    // This must come before the cancelling below: under EveryRelease the second release schedules
    // a single click too, and it has to be withdrawn together with the first one.
    if (rule_ == SingleClickRule::EveryRelease || clicks == 1)
        scheduleSingle();
    if (clicks == 2) {
        cancelPreviousPerformRequests(view_);
        if (onDouble_)
            onDouble_();
    }
    return true;
}

FixedDelayClicks::FixedDelayClicks(
    QWidget* view, QWidget* eventSource, std::function<void()> single, std::function<void()> onDouble)
    : QObject(view)
    , timing_(view, SingleClickRule::FirstClickOnly, nullptr, std::move(single), std::move(onDouble))
{
    (eventSource ? eventSource : view)->installEventFilter(this);
}

bool FixedDelayClicks::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
        // Other buttons are swallowed too: the view has no menu of its own.
        timing_.handle(event);
        return true;
    case QEvent::MouseMove:
        return true;
    default:
        return false;
    }
}

} // namespace toolkit
