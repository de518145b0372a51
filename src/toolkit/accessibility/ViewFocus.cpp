/*
 * Keeps, for each view, the inner widget that last had the keyboard focus and hands the focus back
 * to it later. remember has to run while the focus is still inside the view; otherwise it leaves
 * the earlier note as it was. giveTo focuses what target picks, then reports the item a collection
 * shows as focused.
 */
#include "toolkit/accessibility/ViewFocus.h"

#include "platform/accessibility/Accessibility.h"

#include <QApplication>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace toolkit {

namespace {

QHash<const QWidget*, QPointer<QWidget>>& rememberedByView()
{
    static QHash<const QWidget*, QPointer<QWidget>> map;
    return map;
}

bool takesFocus(const QWidget* widget)
{
    return widget && widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus);
}

// The first widget inside view that Tab reaches.
QWidget* firstTabStop(QWidget* view)
{
    // The focus chain is a ring through the whole window, so the walk ends when it comes back to
    // view, and widgets outside view are skipped.
    for (QWidget* w = view->nextInFocusChain(); w && w != view; w = w->nextInFocusChain()) {
        if (view->isAncestorOf(w) && takesFocus(w) && !w->focusProxy())
            return w;
    }
    return nullptr;
}

} // namespace

void ViewFocus::remember(QWidget* view)
{
    if (!view)
        return;
    QWidget* focused = QApplication::focusWidget();
    if (!focused || !view->isAncestorOf(focused))
        return;
    auto& map = rememberedByView();
    // Connected once per view, however often it is remembered. Removing the entry matters because
    // a new widget could get the same address and inherit the note.
    if (!map.contains(view))
        QObject::connect(view, &QObject::destroyed, [view] { rememberedByView().remove(view); });
    map.insert(view, focused);
}

QWidget* ViewFocus::target(QWidget* view)
{
    if (!view)
        return nullptr;
    if (view->focusProxy() || (view->focusPolicy() & Qt::TabFocus))
        return view;
    const QPointer<QWidget> remembered = rememberedByView().value(view);
    if (remembered && view->isAncestorOf(remembered) && remembered->isVisible() && remembered->isEnabled())
        return remembered;
    if (QWidget* first = firstTabStop(view))
        return first;
    return view;
}

void ViewFocus::giveTo(QWidget* view)
{
    QWidget* widget = target(view);
    if (!widget)
        return;
    widget->setFocus(Qt::OtherFocusReason);
    // A collection that shows its focus on one of its items: Qt tells the bus
    // of the collection, which does not read as focused; the item does.
    if (platform::Accessibility::shownFocus(widget)) {
        const QPointer<QWidget> guarded(widget);
        // Posted from the event loop, after the focus change has been delivered. By then the focus
        // may have moved on or the widget died, hence both checks.
        QTimer::singleShot(0, widget, [guarded] {
            if (!guarded || !guarded->hasFocus())
                return;
            if (QWidget* shown = platform::Accessibility::shownFocus(guarded))
                platform::Accessibility::postFocusChanged(shown);
        });
    }
}

} // namespace toolkit
