#include "toolkit/views/ClickTiming.h"

#include "toolkit/views/DelayedPerform.h"

#include <QMouseEvent>
#include <QWidget>

namespace toolkit {

FixedDelayClicks::FixedDelayClicks(
    QWidget* view, QWidget* eventSource, std::function<void()> single, std::function<void()> onDouble)
    : QObject(view)
    , view_(view)
    , single_(std::move(single))
    , onDouble_(std::move(onDouble))
{
    (eventSource ? eventSource : view)->installEventFilter(this);
}

bool FixedDelayClicks::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            counter_.press(doubleClickInterval());
        return true;
    case QEvent::MouseButtonDblClick:
        // The press of the second click was counted already.
    case QEvent::MouseMove:
        return true;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            return true;
        if (counter_.count() == 1) {
            performAfterDelay(view_, fixedSingleClickDelay, single_);
        } else if (counter_.count() == 2) {
            cancelPreviousPerformRequests(view_);
            if (onDouble_)
                onDouble_();
        }
        return true;
    default:
        return false;
    }
}

} // namespace toolkit
