#pragma once

#include <QWidget>

#include <any>

namespace toolkit {

// The value an owner stores in a view to tell its views apart; empty = none.
using Context = std::any;

// Clicks of a view. Every requirement is optional: a view asks respondsTo()
// before it calls one. A delegate that implements only some requirements
// answers false for the others.
class MouseClickProtocol {
public:
    enum class Selector { SingleClick, DoubleClick, RightClick };

    virtual ~MouseClickProtocol() = default;
    virtual bool respondsTo(Selector) const { return true; }
    // "onSingleClick:context:": a single click was confirmed.
    virtual void onSingleClick(QWidget* sender, const Context& context) { (void)sender, (void)context; }
    // "onDoubleClick:context:": the second click of a double click went up.
    virtual void onDoubleClick(QWidget* sender, const Context& context) { (void)sender, (void)context; }
    // "onRightClick:context:": the right button went down.
    virtual void onRightClick(QWidget* sender, const Context& context) { (void)sender, (void)context; }
};

// Keys of a view; each answer is true when the delegate handled the key.
// Requirements are optional as for MouseClickProtocol.
class KeyboardPressedProtocol {
public:
    enum class Selector { Space, Escape, Tab, BackTab };

    virtual ~KeyboardPressedProtocol() = default;
    virtual bool respondsTo(Selector) const { return true; }
    // "onSpace:context:": Return or Space went up.
    virtual bool onSpace(QWidget* sender, const Context& context)
    {
        return (void)sender, (void)context, false;
    }
    // "onEscape:context:": Escape went up.
    virtual bool onEscape(QWidget* sender, const Context& context)
    {
        return (void)sender, (void)context, false;
    }
    // "onTab:context:": Tab went up without Shift.
    virtual bool onTab(QWidget* sender, const Context& context) { return (void)sender, (void)context, false; }
    // "onBackTab:context:": Tab went up with Shift.
    virtual bool onBackTab(QWidget* sender, const Context& context)
    {
        return (void)sender, (void)context, false;
    }
};

// Told when a view becomes (true) or stops being (false) the focus.
class FocusMeProtocol {
public:
    virtual ~FocusMeProtocol() = default;
    virtual void focusMe(QWidget* sender, const Context& context, bool focused) = 0;
};

// Told when the pointer enters or leaves a tracking area of a view; travels
// in the tracking area's user info under "trackingDelegate".
class TrackingProtocol {
public:
    virtual ~TrackingProtocol() = default;
    virtual void onMouseEntered(QWidget* view) = 0;
    virtual void onMouseExited(QWidget* view, bool atRightWindowEdge) = 0;
};

} // namespace toolkit
