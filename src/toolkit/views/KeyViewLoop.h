#pragma once

#include "toolkit/views/Protocols.h"
#include "toolkit/views/WeakRef.h"

#include <QWidget>

class QKeyEvent;

namespace toolkit {

// A view that names its own previous key view, which Shift-Tab then goes to
// instead of the window's key-view loop.
class PreviousKeyViewOverride {
public:
    virtual ~PreviousKeyViewOverride() = default;
    // Whether the view names one now.
    virtual bool overridesPreviousKeyView() const { return true; }
    // The view Shift-Tab goes to; none = the focus stays.
    virtual QWidget* previousKeyView() const = 0;
};

// Which views of a key-view loop a move passes over.
enum class KeyViewScope {
    // Every view that takes keyboard focus.
    All,
    // Not the views inside the one the move starts from (it walks them
    // itself).
    SkipDescendants,
};

// Moves the focus to the next (or previous) view of the window's key-view
// loop that takes keyboard focus; answers whether the focus moved. Moving
// back from a view that names its previous key view goes there.
bool selectKeyViewFollowing(QWidget* view, KeyViewScope scope = KeyViewScope::All);
bool selectKeyViewPreceding(QWidget* view, KeyViewScope scope = KeyViewScope::All);

// The view a move would go to, without moving (none when there is none).
QWidget* keyViewFollowing(QWidget* view, KeyViewScope scope = KeyViewScope::All);
QWidget* keyViewPreceding(QWidget* view, KeyViewScope scope = KeyViewScope::All);

// Puts the views of a subtree into the window's key-view loop where the
// subtree sits: first inside its holder, or after the whole of the view
// given (a row after the row before it). Qt adds a view given a place later
// (rows made anew, a pane's new content, a panel shown) at the end of the
// window's loop, so Tab would otherwise reach it only after the tab bar, and
// leave it back at the window's start.
void placeInKeyViewLoop(QWidget* subtree, QWidget* after = nullptr);

// Starts following the focus, so that previousFocusWidget can answer.
void trackFocusChanges();

// The widget that had the keyboard focus before the current one (read
// inside a focus-in handler: the one the focus came from).
QWidget* previousFocusWidget();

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

} // namespace toolkit
