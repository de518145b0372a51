/*
 * Turns the mouse, key and focus events of a widget into calls on weak delegates. Left-button
 * events go through clicks_, which later calls back singleClickAction or doubleClickAction; keys
 * go through keys_, and a right press is reported at once. Each delegate is locked just before its
 * call and receives the view with its context, so one that has gone is skipped. The focus ring
 * lives on the layer if there is one and is painted by the view otherwise.
 */
#include "toolkit/views/BasicView.h"

#include "platform/accessibility/Accessibility.h"
#include "platform/input/KeyEvent.h"
#include "toolkit/accessibility/FocusRing.h"
#include "toolkit/views/TrackingArea.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace toolkit {

// The callbacks run through this and look up the virtual methods when called, so a subclass's own
// singleClickDelay or singleClickAction takes effect although clicks_ is built here.
BasicView::BasicView(QWidget* parent)
    : ColorView(parent)
    , clicks_(
          this, SingleClickRule::EveryRelease, [this] { return singleClickDelay(); },
          [this] { singleClickAction(); }, [this] { doubleClickAction(); })
{
    setAcceptsFirst(true);
}

void BasicView::setAcceptsFirst(bool accepts)
{
    acceptsFirst_ = accepts;
    setFocusPolicy(accepts ? Qt::StrongFocus : Qt::NoFocus);
}

double BasicView::singleClickDelay() const
{
    return doubleClickInterval();
}

void BasicView::singleClickAction()
{
    // A click delegate is asked for each selector first, so it may take single clicks and leave
    // out the others; the click is then dropped.
    auto d = mouseClickDelegate.lock();
    if (d && d->respondsTo(MouseClickProtocol::Selector::SingleClick))
        d->onSingleClick(this, context);
}

void BasicView::removeAllTrackingAreas()
{
    TrackingAreas::removeAll(this);
}

QString BasicView::rotorTitle() const
{
    return accessibilityLabelOrEmpty(this);
}

bool BasicView::event(QEvent* event)
{
    // Tab and Shift-Tab come to the view first; it decides where focus goes.
    if (event->type() == QEvent::KeyPress && isTabKey(*static_cast<QKeyEvent*>(event))) {
        // QWidget::event would move the focus on Tab before keyPressEvent saw the key, so the base
        // is bypassed here.
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    return ColorView::event(event);
}

void BasicView::mousePressEvent(QMouseEvent* event)
{
    // The right button skips the click count, so it neither waits for the interval nor cancels a
    // pending single click.
    if (event->button() == Qt::RightButton) {
        rightMouseDown();
        return;
    }
    clicks_.handle(event);
}

void BasicView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click arrives only as this event.
    clicks_.handle(event);
}

void BasicView::mouseReleaseEvent(QMouseEvent* event)
{
    clicks_.handle(event);
}

void BasicView::doubleClickAction()
{
    auto d = mouseClickDelegate.lock();
    if (d && d->respondsTo(MouseClickProtocol::Selector::DoubleClick))
        d->onDoubleClick(this, context);
}

void BasicView::rightMouseDown()
{
    auto d = mouseClickDelegate.lock();
    if (d && d->respondsTo(MouseClickProtocol::Selector::RightClick))
        d->onRightClick(this, context);
}

void BasicView::contextMenuEvent(QContextMenuEvent* event)
{
    // No context menu of the view's own.
    event->accept();
}

void BasicView::keyPressEvent(QKeyEvent* event)
{
    // A key that a focused child left unhandled also arrives here; without focus of its own the
    // view does not route it but leaves it to the base.
    if (!hasFocus() || !keys_.keyDown(*event, keyboardPressedDelegate))
        ColorView::keyPressEvent(event);
}

void BasicView::keyReleaseEvent(QKeyEvent* event)
{
    if (keys_.keyUp(*event, keyboardPressedDelegate, this, context) != KeyRouting::KeyUp::Handled)
        ColorView::keyReleaseEvent(event);
}

void BasicView::focusInEvent(QFocusEvent* event)
{
    if (useBasicFocusMe_)
        animateFocusRing(layer(), true);
    if (auto d = focusMeDelegate.lock())
        d->focusMe(this, context, true);
    ColorView::focusInEvent(event);
}

void BasicView::focusOutEvent(QFocusEvent* event)
{
    // The delegate hears of the loss while the ring is still on the layer; clearing comes after.
    if (auto d = focusMeDelegate.lock())
        d->focusMe(this, context, false);
    if (useBasicFocusMe_ && layer() && platform::Accessibility::isFullKeyboardAccessEnabled())
        clearFocusRing(layer());
    ColorView::focusOutEvent(event);
}

void BasicView::paintEvent(QPaintEvent* event)
{
    // The base paints first so that the ring lies on top of the background.
    ColorView::paintEvent(event);
    if (!layer() && useBasicFocusMe_ && hasFocus()) {
        QPainter painter(this);
        drawFocusRing(painter, QRectF(rect()));
    }
}

void BasicView::enterEvent(QEnterEvent*)
{
    forwardMouseEntered(this);
}

void BasicView::leaveEvent(QEvent*)
{
    forwardMouseExited(this);
}

} // namespace toolkit
