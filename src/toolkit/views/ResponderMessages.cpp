/*
 * Hands views focus events directly or moves the real focus; null views are ignored.
 */
#include "toolkit/views/ResponderMessages.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QWidget>

namespace toolkit {

void sendBecomeFirstResponder(QWidget* view)
{
    if (!view)
        return;
    QFocusEvent event(QEvent::FocusIn, Qt::OtherFocusReason);
    // sendEvent returns only after the view has handled the event, so the event can live on the
    // stack.
    QCoreApplication::sendEvent(view, &event);
}

void sendResignFirstResponder(QWidget* view)
{
    if (!view)
        return;
    QFocusEvent event(QEvent::FocusOut, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(view, &event);
}

bool makeFirstResponder(QWidget* view)
{
    // A view inside a hidden parent also counts as not visible.
    if (!view || !view->isVisible())
        return false;
    view->setFocus(Qt::OtherFocusReason);
    return true;
}

} // namespace toolkit
