#pragma once

#include "toolkit/views/KeyViewLoop.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace toolkit {

// How long the toolkit's clickable rows, items, click text fields and text
// views wait before a single click counts (a fixed time, not the desktop's
// double-click interval).
constexpr double fixedSingleClickDelay = 0.5;

// The clicks of a view that waits a fixed time before it reports a single
// click. It takes every mouse press, move and release of the view's event
// source (the view, or its viewport), so a click never selects or edits
// anything. When the left button goes up, a click count of 1 schedules
// `single` on the view after 0.5 s, a count of 2 cancels every delayed call
// of the view and runs `onDouble` at once, other counts do nothing: a triple
// click reports what its first two clicks did and no stray single click.
class FixedDelayClicks : public QObject {
public:
    FixedDelayClicks(
        QWidget* view, QWidget* eventSource, std::function<void()> single, std::function<void()> onDouble);

    int count() const { return counter_.count(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* view_;
    std::function<void()> single_;
    std::function<void()> onDouble_;
    ClickCounter counter_;
};

} // namespace toolkit
