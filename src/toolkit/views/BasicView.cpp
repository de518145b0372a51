#include "toolkit/views/BasicView.h"

#include "platform/accessibility/Accessibility.h"
#include "platform/input/KeyEvent.h"
#include "toolkit/accessibility/FocusRing.h"
#include "toolkit/views/TrackingArea.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace toolkit {

using Selector = KeyboardPressedProtocol::Selector;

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
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    return ColorView::event(event);
}

void BasicView::mousePressEvent(QMouseEvent* event)
{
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
    if (!hasFocus()) {
        ColorView::keyPressEvent(event);
        return;
    }
    const auto key = platform::KeyEvent::fromQt(*event);
    auto d = keyboardPressedDelegate.lock();
    switch (key.keyCode) {
    case platform::KeyCode::Return:
    case platform::KeyCode::Space:
        if (d && d->respondsTo(Selector::Space)) {
            haveKeyDown_ = true;
            return;
        }
        break;
    case platform::KeyCode::Tab:
        haveKeyDown_ = true;
        return;
    case platform::KeyCode::Escape:
        if (d && d->respondsTo(Selector::Escape)) {
            haveKeyDown_ = true;
            return;
        }
        break;
    default:
        break;
    }
    ColorView::keyPressEvent(event);
}

void BasicView::keyReleaseEvent(QKeyEvent* event)
{
    if (!haveKeyDown_) {
        ColorView::keyReleaseEvent(event);
        return;
    }
    haveKeyDown_ = false;
    const auto key = platform::KeyEvent::fromQt(*event);
    auto d = keyboardPressedDelegate.lock();
    switch (key.keyCode) {
    case platform::KeyCode::Return:
    case platform::KeyCode::Space:
        if (d && d->respondsTo(Selector::Space) && d->onSpace(this, context))
            return;
        break;
    case platform::KeyCode::Escape:
        if (d && d->respondsTo(Selector::Escape) && d->onEscape(this, context))
            return;
        break;
    case platform::KeyCode::Tab:
        routeTab(keyboardPressedDelegate, this, context, key.hasShift());
        return;
    default:
        break;
    }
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
    if (auto d = focusMeDelegate.lock())
        d->focusMe(this, context, false);
    if (useBasicFocusMe_ && layer() && platform::Accessibility::isFullKeyboardAccessEnabled())
        clearFocusRing(layer());
    ColorView::focusOutEvent(event);
}

void BasicView::paintEvent(QPaintEvent* event)
{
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
