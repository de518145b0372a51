/*
 * Keeps top-level windows in a front-to-back registry and passes their Qt events on to a delegate.
 * Activating a window or bringing it to the front moves it to the head of the registry, which the
 * static lookups read. frame() and setFrame() convert between the desktop convention and Qt's
 * screen coordinates. The wanted minimum size is stored apart from Qt's own, so setFrame() can
 * lower the latter and resizeEvent() can raise it again.
 */
#include "platform/Window.h"

#include "platform/ViewController.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace platform {
namespace {

std::vector<QPointer<Window>>& registry()
{
    static std::vector<QPointer<Window>> windows;
    return windows;
}

int nextWindowNumber()
{
    static int number = 0;
    return ++number;
}

} // namespace

Window::Window(QWidget* parent)
    : QWidget(parent, Qt::Window)
    , number_(nextWindowNumber())
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // A new window joins at the back; it moves forward once it is ordered front or activated.
    registry().push_back(this);
}

Window::~Window()
{
    auto& windows = registry();
    // The window's own entry is matched by address, because its QPointer is not yet null at this
    // point.
    windows.erase(std::remove_if(windows.begin(), windows.end(),
                      [this](const QPointer<Window>& w) { return !w || w == this; }),
        windows.end());
    // Deleted while the window is still whole; the controller deletes its view in turn.
    delete content_.data();
}

void Window::setContentViewController(ViewController* controller)
{
    if (content_ == controller)
        return;
    if (content_) {
        // Takes the old view out of the window before its controller deletes it.
        content_->view()->setParent(nullptr);
        delete content_.data();
    }
    content_ = controller;
    if (!controller)
        return;
    controller->setParent(this);
    layout()->addWidget(controller->view());
}

void Window::setStyleMask(unsigned mask)
{
    styleMask_ = mask;
    Qt::WindowFlags flags = Qt::Window;
    // Borderless is 0, so it can only be compared, not tested as a bit.
    if (mask == Borderless)
        flags |= Qt::FramelessWindowHint;
    else {
        // CustomizeWindowHint drops the default buttons, leaving those added below. Titled |
        // Closable, for example, gives a title bar with a close button and a fixed size.
        flags |= Qt::WindowTitleHint | Qt::CustomizeWindowHint;
        if (mask & Closable)
            flags |= Qt::WindowCloseButtonHint;
        if (mask & Miniaturizable)
            flags |= Qt::WindowMinimizeButtonHint;
        if (mask & Resizable)
            flags |= Qt::WindowMaximizeButtonHint;
    }
    // setWindowFlags() hides the window, so its visibility is read first and restored at the end.
    const bool visible = isVisible();
    setWindowFlags(flags);
    if (!(mask & Resizable) && mask != Borderless)
        setFixedSize(size());
    if (visible)
        show();
}

// Gives the wanted minimum even while Qt's own is lowered for a small frame.
Size Window::minSize() const
{
    return minSize_.value_or(Size { double(minimumWidth()), double(minimumHeight()) });
}

void Window::setMinSize(const Size& size)
{
    minSize_ = size;
    setMinimumSize(int(size.width), int(size.height));
}

// Each side is limited by itself: a wanted 800x600 within 400x700 gives 400x600.
void Window::applyMinSize(const QSize& within)
{
    if (!minSize_)
        return;
    const QSize least(
        std::min(int(minSize_->width), within.width()), std::min(int(minSize_->height), within.height()));
    if (least != minimumSize())
        setMinimumSize(least);
}

Rect Window::frame() const
{
    return fromQtScreen(QRectF(geometry()));
}

void Window::setFrame(const Rect& frame, bool)
{
    // Rounds outwards to whole pixels: a span from 10.5 to 110.5 becomes 10 to 111.
    const QRect geometry = toQtScreen(frame).toAlignedRect();
    settingFrame_ = true;
    // Must come before setGeometry(), which would otherwise enlarge a smaller frame to the old
    // minimum. settingFrame_ keeps resizeEvent() from changing the minimum meanwhile.
    applyMinSize(geometry.size());
    setGeometry(geometry);
    settingFrame_ = false;
}

void Window::setFrameOrigin(const Point& origin)
{
    Rect f = frame();
    f.origin = origin;
    setFrame(f);
}

void Window::setFrameTopLeftPoint(const Point& point)
{
    Rect f = frame();
    // With y pointing up, the origin lies one height below the top: top 900 and height 300 give
    // 600.
    f.origin = { point.x, point.y - f.height() };
    setFrame(f);
}

// Works in Qt's coordinates throughout, so no conversion is needed. Without a screen the window
// stays where it is.
void Window::center()
{
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s)
        return;
    const QRect available = s->availableGeometry();
    QRect g = geometry();
    g.moveCenter(available.center());
    setGeometry(g);
}

void Window::setDelegate(WindowDelegate* delegate)
{
    delegate_ = delegate;
    delegateObject_ = dynamic_cast<QObject*>(delegate);
    // Remembered separately, since a destroyed QObject delegate and one that never was a QObject
    // both leave delegateObject_ null. The latter is held as a plain pointer and must stay alive
    // while it is set.
    delegateIsObject_ = delegateObject_ != nullptr;
}

WindowDelegate* Window::delegate() const
{
    // A delegate that is a QObject is held weakly: once it is gone, none.
    if (delegateIsObject_ && !delegateObject_)
        return nullptr;
    return delegate_;
}

void Window::makeKeyAndOrderFront()
{
    show();
    raise();
    activateWindow();
    // Done at once rather than on WindowActivate, which arrives later if the window manager grants
    // the focus.
    bringToFrontOfRegistry();
}

void Window::orderFront()
{
    show();
    raise();
    bringToFrontOfRegistry();
}

void Window::orderOut()
{
    hide();
}

void Window::performClose()
{
    close();
}

bool Window::isKeyWindow() const
{
    // The second test holds when no Window is active and this one is the frontmost visible.
    return isActiveWindow() || keyWindow() == this;
}

void Window::bringToFrontOfRegistry()
{
    auto& windows = registry();
    windows.erase(std::remove_if(windows.begin(), windows.end(),
                      [this](const QPointer<Window>& w) { return !w || w == this; }),
        windows.end());
    windows.insert(windows.begin(), this);
}

std::vector<Window*> Window::windows()
{
    std::vector<Window*> list;
    for (const auto& w : registry())
        if (w && w->isVisible())
            list.push_back(w);
    return list;
}

std::vector<Window*> Window::allWindows()
{
    std::vector<Window*> list;
    for (const auto& w : registry())
        if (w)
            list.push_back(w);
    return list;
}

Window* Window::mainWindow()
{
    // An active window of another class fails the cast, and the frontmost visible Window is given
    // instead; null when there is none.
    if (auto* active = qobject_cast<Window*>(QApplication::activeWindow()))
        return active;
    const auto list = windows();
    return list.empty() ? nullptr : list.front();
}

Window* Window::keyWindow()
{
    return mainWindow();
}

void Window::closeEvent(QCloseEvent* event)
{
    if (auto* d = delegate(); d && !d->windowShouldClose(this)) {
        event->ignore();
        return;
    }
    // Looked up again, as windowShouldClose() may have replaced or destroyed the delegate.
    if (auto* d = delegate())
        d->windowWillClose(this);
    event->accept();
}

// With a wanted minimum of 800x600 lowered to 400x300, growing the window to 600x700 raises Qt's
// minimum to 600x600. It is not lowered here, and the delegate is told after the change.
void Window::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A window grown again (by the user or the window manager) takes back
    // as much of its minimum as its size allows.
    if (minSize_ && !settingFrame_ && minimumSize() != QSize(int(minSize_->width), int(minSize_->height)))
        applyMinSize(size().expandedTo(minimumSize()));
    if (auto* d = delegate())
        d->windowDidResize(this);
}

void Window::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    if (auto* d = delegate())
        d->windowDidMove(this);
}

bool Window::event(QEvent* event)
{
    if (event->type() == QEvent::Show) {
        // Sent before the native window is mapped.
        QWidget* parent = transientParent_ ? transientParent_->window() : nullptr;
        if (parent && parent != this && windowHandle() && parent->windowHandle())
            windowHandle()->setTransientParent(parent->windowHandle());
    } else if (event->type() == QEvent::WindowActivate) {
        // Reordered before the delegate is told, so a delegate that reads windows() finds this
        // window first.
        bringToFrontOfRegistry();
        if (auto* d = delegate())
            d->windowDidBecomeKey(this);
    } else if (event->type() == QEvent::WindowDeactivate) {
        if (auto* d = delegate())
            d->windowDidResignKey(this);
    }
    return QWidget::event(event);
}

} // namespace platform
