/*
 * Pairs each key-down it takes with a later key-up and runs the command at the key-up.
 * haveKeyDown_ links the two calls, so both have to go through the same KeyRouting object. The
 * delegate is locked anew in each call, since it may have gone in between.
 */
#include "toolkit/views/KeyRouting.h"

#include "platform/input/KeyEvent.h"
#include "toolkit/views/KeyViewLoop.h"

#include <QKeyEvent>

namespace toolkit {

using Selector = KeyboardPressedProtocol::Selector;

bool isModifierKey(const QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
        return true;
    default:
        return false;
    }
}

bool KeyRouting::keyDown(const QKeyEvent& event, const WeakRef<KeyboardPressedProtocol>& delegate)
{
    const auto key = platform::KeyEvent::fromQt(event);
    auto d = delegate.lock();
    switch (key.keyCode) {
    case platform::KeyCode::Return:
    case platform::KeyCode::Space:
        // Without spaceNeedsSelector a live delegate is enough, so the key-up can still end as
        // SpaceDeclined.
        if (d && (!rules_.spaceNeedsSelector || d->respondsTo(Selector::Space)))
            return haveKeyDown_ = true;
        return false;
    case platform::KeyCode::Tab:
        tabDownWithShift_ = key.hasShift();
        return haveKeyDown_ = true;
    case platform::KeyCode::Escape:
        if (rules_.escape && d && d->respondsTo(Selector::Escape))
            return haveKeyDown_ = true;
        return false;
    default:
        return false;
    }
}

KeyRouting::KeyUp KeyRouting::keyUp(const QKeyEvent& event, const WeakRef<KeyboardPressedProtocol>& delegate,
    QWidget* sender, const Context& context)
{
    // With Shift-Tab and Shift let go first, Shift's key-up leaves here with the flag still set,
    // and Tab's key-up then moves back.
    if (!haveKeyDown_ || isModifierKey(event))
        return KeyUp::PassOn;
    // Cleared before the delegate is called, so a key-up that arrives during that call is passed
    // on.
    haveKeyDown_ = false;
    const auto key = platform::KeyEvent::fromQt(event);
    auto d = delegate.lock();
    switch (key.keyCode) {
    case platform::KeyCode::Return:
    case platform::KeyCode::Space:
        if (d && d->respondsTo(Selector::Space) && d->onSpace(sender, context))
            return KeyUp::Handled;
        return KeyUp::SpaceDeclined;
    case platform::KeyCode::Escape:
        if (rules_.escape && d && d->respondsTo(Selector::Escape) && d->onEscape(sender, context))
            return KeyUp::Handled;
        return KeyUp::PassOn;
    case platform::KeyCode::Tab:
        routeTab(delegate, sender, context, tabDownWithShift_);
        return KeyUp::Handled;
    default:
        return KeyUp::PassOn;
    }
}

} // namespace toolkit
