#include "toolkit/views/KeyViewLoop.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

#include <utility>
#include <vector>

namespace toolkit {
namespace {

// A view that hands its focus to a proxy is no stop of its own: the proxy
// has its own place in the loop, and stopping at the holder too would jump
// there from elsewhere and pass over the views in between.
bool takesTabFocus(const QWidget* w)
{
    return (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && w->isEnabled()
        && w->isVisibleTo(w->window()) && !w->isWindow();
}

struct FocusHistory {
    QPointer<QWidget> current;
    QPointer<QWidget> previous;
};

FocusHistory& focusHistory()
{
    static FocusHistory history;
    static const bool tracking = [] {
        if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
            QObject::connect(app, &QApplication::focusChanged, app, [](QWidget*, QWidget* now) {
                focusHistory().previous = focusHistory().current;
                focusHistory().current = now;
            });
            history.current = QApplication::focusWidget();
        }
        return true;
    }();
    (void)tracking;
    return history;
}

QWidget* findKeyView(QWidget* view, bool forward, KeyViewScope scope)
{
    if (!view)
        return nullptr;
    QWidget* window = view->window();
    QWidget* candidate = forward ? view->nextInFocusChain() : view->previousInFocusChain();
    while (candidate && candidate != view) {
        const bool inside = scope == KeyViewScope::SkipDescendants && view->isAncestorOf(candidate);
        if (!inside && candidate->window() == window && takesTabFocus(candidate))
            return candidate;
        candidate = forward ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
    }
    return nullptr;
}

bool selectKeyView(QWidget* view, bool forward, KeyViewScope scope)
{
    if (!view)
        return false;
    if (!forward) {
        if (auto* named = dynamic_cast<const PreviousKeyViewOverride*>(view);
            named && named->overridesPreviousKeyView()) {
            QWidget* target = named->previousKeyView();
            if (!target || !target->isEnabled() || !target->isVisibleTo(target->window()))
                return false;
            target->setFocus(Qt::BacktabFocusReason);
            return true;
        }
    }
    QWidget* target = findKeyView(view, forward, scope);
    if (!target)
        return false;
    target->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

} // namespace

bool selectKeyViewFollowing(QWidget* view, KeyViewScope scope)
{
    focusHistory();
    return selectKeyView(view, true, scope);
}

bool selectKeyViewPreceding(QWidget* view, KeyViewScope scope)
{
    focusHistory();
    return selectKeyView(view, false, scope);
}

QWidget* keyViewFollowing(QWidget* view, KeyViewScope scope)
{
    return findKeyView(view, true, scope);
}

QWidget* keyViewPreceding(QWidget* view, KeyViewScope scope)
{
    return findKeyView(view, false, scope);
}

void placeInKeyViewLoop(QWidget* subtree, QWidget* after)
{
    if (!subtree || subtree->isWindow())
        return;
    QWidget* window = subtree->window();
    if (!after)
        after = subtree->parentWidget();
    if (!after || after->window() != window || after == subtree || subtree->isAncestorOf(after))
        return;
    // The subtree goes right after the view it follows: after the last of
    // that view's own views in the loop that take the focus (views made
    // later, a focus frame, may sit anywhere in it), or first inside its
    // holder.
    QWidget* anchor = after;
    if (!after->isAncestorOf(subtree)) {
        for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
            if (after->isAncestorOf(w) && w->focusPolicy() != Qt::NoFocus)
                anchor = w;
    }
    // Every view of the subtree moves, those that take no focus too, so that
    // the subtree stays together and views placed into it later find their
    // place. Qt moves only views that take the focus: the others are given a
    // policy for the move. A view with a focus proxy passes its policy on,
    // so it keeps its own.
    std::vector<QWidget*> inside { subtree };
    for (QWidget* w = subtree->nextInFocusChain(); w && w != subtree; w = w->nextInFocusChain())
        if (subtree->isAncestorOf(w) && w->window() == window)
            inside.push_back(w);
    std::vector<std::pair<QWidget*, Qt::FocusPolicy>> lent;
    auto lend = [&lent](QWidget* w) {
        if (w->focusPolicy() == Qt::NoFocus && !w->focusProxy()) {
            lent.emplace_back(w, Qt::NoFocus);
            w->setFocusPolicy(Qt::TabFocus);
        }
    };
    lend(anchor);
    for (QWidget* w : inside)
        lend(w);
    for (QWidget* w : inside) {
        if (w->focusPolicy() == Qt::NoFocus)
            continue;
        QWidget::setTabOrder(anchor, w);
        anchor = w;
    }
    for (const auto& [w, policy] : lent)
        w->setFocusPolicy(policy);
}

void trackFocusChanges()
{
    focusHistory();
}

QWidget* previousFocusWidget()
{
    const FocusHistory& history = focusHistory();
    // Inside a focus-in handler the change is not yet recorded: the
    // current entry is still the widget the focus came from.
    if (history.current && history.current != QApplication::focusWidget())
        return history.current;
    return history.previous;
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

} // namespace toolkit
