#pragma once

#include "toolkit/views/Protocols.h"
#include "toolkit/views/WeakRef.h"

class QKeyEvent;
class QWidget;

namespace toolkit {

// The keys of the base view and the base button: Return and Space are one
// command (onSpace:context:) acted on at key-up, Escape likewise, and Tab
// and Shift-Tab go to the delegate first, else along the key-view loop. A
// key-up is acted on only after its key-down was taken. The direction of a
// Tab is read from its key-down: X sends the key-up without Shift when Shift
// was let go first, as fast typists (and xdotool) do; and the key-up of a
// modifier (Shift let go before Tab) is not the one owed.
// Whether the key is a modifier of its own (Shift, Control, Alt, Meta).
bool isModifierKey(const QKeyEvent& event);

class KeyRouting {
public:
    struct Rules {
        // Whether Escape goes to the delegate.
        bool escape = true;
        // Whether Return and Space are taken only from a delegate that
        // answers onSpace (else from any delegate).
        bool spaceNeedsSelector = true;
    };
    enum class KeyUp {
        // Handled here; the view does nothing more.
        Handled,
        // Return or Space that the delegate did not handle.
        SpaceDeclined,
        // Not ours: the view passes it on.
        PassOn,
    };

    explicit KeyRouting(Rules rules)
        : rules_(rules)
    {
    }

    // Answers whether the view takes the key-down (it then passes nothing
    // on).
    bool keyDown(const QKeyEvent& event, const WeakRef<KeyboardPressedProtocol>& delegate);
    KeyUp keyUp(const QKeyEvent& event, const WeakRef<KeyboardPressedProtocol>& delegate, QWidget* sender,
        const Context& context);
    bool haveKeyDown() const { return haveKeyDown_; }

private:
    Rules rules_;
    bool haveKeyDown_ = false;
    bool tabDownWithShift_ = false;
};

} // namespace toolkit
