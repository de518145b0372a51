/*
 * Passes painting and input to the owner's handlers and keeps what screen readers need: the text
 * source, the last text announced and the caret. A handler that is not set is skipped. The owner
 * calls noteShownText after the content may have changed, and it compares keys to decide whether
 * there is anything to announce.
 */
#include "engine/pageview/PageCanvas.h"

#include "engine/pageview/PageAccessibility.h"

#include <QAccessible>

#include <QGestureEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QSwipeGesture>
#include <QWheelEvent>

#include <utility>

namespace engine {

PageCanvas::PageCanvas(QWidget* parent)
    : QWidget(parent)
{
    // Before anything makes the widget's accessible interface.
    installAccessibleFactory();
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(false);
    // Qt no longer clears the background, so the paint handler has to cover the whole exposed
    // area.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(QStringLiteral("Page"));
    grabGesture(Qt::SwipeGesture);
}

// Defined here because the header only declares ShownText, and deleting it needs the full type.
PageCanvas::~PageCanvas() = default;

void PageCanvas::setShownText(std::unique_ptr<ShownText> text)
{
    shownText_ = std::move(text);
    // With key and text forgotten, the next noteShownText announces the new source's text as a
    // change from empty.
    shownKey_.clear();
    shownTextNoted_.clear();
    caret_ = 0;
}

void PageCanvas::noteShownText()
{
    if (!shownText_)
        return;
    const QString key = shownText_->key();
    if (key == shownKey_)
        return;
    shownKey_ = key;
    const QString text = shownText_->text();
    const QString old = std::exchange(shownTextNoted_, text);
    // Set directly, not through setCaret, so the caret notice follows the text notice and is sent
    // even if the caret was already at 0.
    caret_ = 0;
    if (old == text)
        return;
    QAccessibleTextUpdateEvent changed(this, 0, old, text);
    postPageNotice(changed);
    QAccessibleTextCursorEvent moved(this, 0);
    postPageNotice(moved);
}

void PageCanvas::setCaret(int offset)
{
    if (offset == caret_)
        return;
    caret_ = offset;
    QAccessibleTextCursorEvent moved(this, offset);
    postPageNotice(moved);
}

bool PageCanvas::event(QEvent* event)
{
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::SwipeNativeGesture) {
            if (handlers_.swiped)
                handlers_.swiped(gesture->value());
            return true;
        }
    }
    if (event->type() == QEvent::Gesture) {
        auto* gestures = static_cast<QGestureEvent*>(event);
        if (auto* swipe = static_cast<QSwipeGesture*>(gestures->gesture(Qt::SwipeGesture))) {
            // Only the finished state counts, so one swipe reports one angle, not one for each
            // update.
            if (swipe->state() == Qt::GestureFinished && handlers_.swiped)
                handlers_.swiped(swipe->swipeAngle());
            gestures->accept(swipe);
        }
        return true;
    }
    return QWidget::event(event);
}

void PageCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (handlers_.paint)
        handlers_.paint(painter);
}

void PageCanvas::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    if (handlers_.press)
        handlers_.press(event);
}

void PageCanvas::mouseMoveEvent(QMouseEvent* event)
{
    if (handlers_.move)
        handlers_.move(event);
}

void PageCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (handlers_.release)
        handlers_.release(event);
}

void PageCanvas::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (handlers_.doubleClick)
        handlers_.doubleClick(event);
}

void PageCanvas::wheelEvent(QWheelEvent* event)
{
    if (handlers_.wheel)
        handlers_.wheel(event);
}

void PageCanvas::keyPressEvent(QKeyEvent* event)
{
    // Without a handler the base class ignores the key, which lets it travel on to the parent
    // widget.
    if (handlers_.key)
        handlers_.key(event);
    else
        QWidget::keyPressEvent(event);
}

void PageCanvas::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (handlers_.resized)
        handlers_.resized();
}

} // namespace engine
