#include "toolkit/views/KeyViewLoop.h"

#include "platform/MainClock.h"

#include <QApplication>
#include <QKeyEvent>

namespace toolkit {
namespace {

bool takesTabFocus(const QWidget* w)
{
    return (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(w->window())
        && !w->isWindow();
}

bool selectKeyView(QWidget* view, bool forward)
{
    if (!view)
        return false;
    QWidget* window = view->window();
    QWidget* candidate = forward ? view->nextInFocusChain() : view->previousInFocusChain();
    while (candidate && candidate != view) {
        if (candidate->window() == window && takesTabFocus(candidate)) {
            candidate->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
        candidate = forward ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
    }
    return false;
}

} // namespace

bool selectKeyViewFollowing(QWidget* view)
{
    return selectKeyView(view, true);
}

bool selectKeyViewPreceding(QWidget* view)
{
    return selectKeyView(view, false);
}

bool isTabKey(const QKeyEvent& event)
{
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    return event.key() == Qt::Key_Tab || event.key() == Qt::Key_Backtab;
}

bool offerTab(
    const WeakRef<KeyboardPressedProtocol>& delegate, QWidget* sender, const Context& context, bool shift)
{
    auto d = delegate.lock();
    if (!d)
        return false;
    if (shift)
        return d->respondsTo(KeyboardPressedProtocol::Selector::BackTab) && d->onBackTab(sender, context);
    return d->respondsTo(KeyboardPressedProtocol::Selector::Tab) && d->onTab(sender, context);
}

void routeTab(
    const WeakRef<KeyboardPressedProtocol>& delegate, QWidget* sender, const Context& context, bool shift)
{
    if (offerTab(delegate, sender, context, shift))
        return;
    if (shift)
        selectKeyViewPreceding(sender);
    else
        selectKeyViewFollowing(sender);
}

int ClickCounter::press(double interval)
{
    const double now = platform::MainClock::current().now();
    if (count_ > 0 && now - last_ <= interval)
        ++count_;
    else
        count_ = 1;
    last_ = now;
    return count_;
}

double doubleClickInterval()
{
    return QApplication::doubleClickInterval() / 1000.0;
}

} // namespace toolkit
