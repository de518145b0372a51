#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QEvent;
class QMouseEvent;
class QWidget;

namespace toolkit {

// How long the toolkit's clickable rows, items, click text fields and text
// views wait before a single click counts (a fixed time, not the desktop's
// double-click interval).
constexpr double fixedSingleClickDelay = 0.5;

// The desktop's double-click interval in seconds.
double doubleClickInterval();

// The click count of the left button as Qt reports clicks: a press starts a
// run (1), the second press of a double click arrives as a double-click
// event (2), and a press soon after a double click (within the double-click
// interval on the main clock) goes on counting (3, 4 ...).
class ClickCounter {
public:
    // Takes a press or double-click event of the left button; answers its
    // click count (0 for any other event).
    int take(const QMouseEvent& event);
    int count() const { return count_; }

private:
    double lastDoubleClick_ = -1;
    int count_ = 0;
};

// When a single click is scheduled.
enum class SingleClickRule {
    // Only for the first click of a run; the second cancels it and reports a
    // double click at once; later clicks add nothing.
    FirstClickOnly,
    // On every release; the second click of a run cancels them all and
    // reports a double click, so a third click schedules one more single
    // click.
    EveryRelease,
};

// The click timing of one view: counts the left-button clicks that reach it
// (press, double click, release), schedules the single click on the main
// clock as a delayed call of the view and runs the double click at once.
class ClickTiming {
public:
    ClickTiming(QWidget* view, SingleClickRule rule, std::function<double()> delay,
        std::function<void()> single, std::function<void()> onDouble);

    // Feeds one mouse event; answers whether it was a left-button press,
    // double click or release (the caller then takes it).
    bool handle(QEvent* event);
    int count() const { return counter_.count(); }

private:
    QWidget* view_;
    SingleClickRule rule_;
    std::function<double()> delay_;
    std::function<void()> single_;
    std::function<void()> onDouble_;
    ClickCounter counter_;
};

// The clicks of a view that waits a fixed 0.5 s before it reports a single
// click. It takes every mouse press, double click, move and release of the
// view's event source (the view, or its viewport), so a click never selects
// or edits anything.
class FixedDelayClicks : public QObject {
public:
    FixedDelayClicks(
        QWidget* view, QWidget* eventSource, std::function<void()> single, std::function<void()> onDouble);

    int count() const { return timing_.count(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ClickTiming timing_;
};

} // namespace toolkit
