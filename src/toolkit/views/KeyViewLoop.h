#pragma once

#include "toolkit/views/Protocols.h"
#include "toolkit/views/WeakRef.h"

#include <QWidget>

class QKeyEvent;

namespace toolkit {

// Moves the focus to the next (or previous) view of the window's key-view
// loop that takes keyboard focus; answers whether the focus moved.
bool selectKeyViewFollowing(QWidget* view);
bool selectKeyViewPreceding(QWidget* view);

// Whether a Qt key press is Tab or Shift-Tab, which Qt would otherwise use
// for its own focus chain before the view sees the key.
bool isTabKey(const QKeyEvent& event);

// Offers Tab (or Shift-Tab) to the delegate; answers true when it handled
// the key.
bool offerTab(
    const WeakRef<KeyboardPressedProtocol>& delegate, QWidget* sender, const Context& context, bool shift);
// Offers Tab to the delegate and, when it does not handle it, moves the focus
// to the following (Shift: preceding) key view.
void routeTab(
    const WeakRef<KeyboardPressedProtocol>& delegate, QWidget* sender, const Context& context, bool shift);

// Counts the clicks of a quick succession of presses on the main clock.
class ClickCounter {
public:
    // Registers a press; answers its click count (1, 2, 3 ...).
    int press(double interval);
    int count() const { return count_; }

private:
    double last_ = 0;
    int count_ = 0;
};

// The desktop's double-click interval in seconds.
double doubleClickInterval();

} // namespace toolkit
