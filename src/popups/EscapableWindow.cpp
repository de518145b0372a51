/*
 * Hosts one view controller's view in a popup window and adds the window's own behaviour around
 * it. The constructor puts the view into the layout, and the destructor takes it out again when
 * the controller is owned elsewhere. A drag runs through press, move and release, which share
 * dragging_ and dragOffset_. Children are held as QPointers, so one destroyed on its own leaves a
 * null entry that the loops skip.
 */
#include "popups/EscapableWindow.h"

#include "platform/ViewController.h"
#include "platform/input/KeyEvent.h"

#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QSizeGrip>
#include <QWindow>

namespace popups {

EscapableWindow::EscapableWindow(platform::ViewController* content)
    : popupContent_(content)
{
    if (!content)
        return;
    if (!content->parent())
        content->setParent(this);
    QWidget* view = content->view();
    layout()->addWidget(view);
    view->show();
}

EscapableWindow::~EscapableWindow()
{
    for (const auto& child : children_)
        if (child)
            child->close();
    // A QWidget deletes its child widgets when destroyed, so a view whose controller lives on is
    // taken out first. A view that has since moved to another parent is left alone.
    if (popupContent_ && popupContent_->parent() != this && popupContent_->isViewLoaded()) {
        QWidget* view = popupContent_->view();
        if (view->parentWidget() == this) {
            layout()->removeWidget(view);
            view->hide();
            view->setParent(nullptr);
        }
    }
}

void EscapableWindow::setBackgroundColor(const QColor& color)
{
    background_ = color;
    if (color.isValid() && color.alpha() > 0) {
        setAttribute(Qt::WA_TranslucentBackground, false);
        QPalette p = palette();
        p.setColor(QPalette::Window, color);
        setPalette(p);
        setAutoFillBackground(true);
    } else {
        setAutoFillBackground(false);
        setAttribute(Qt::WA_TranslucentBackground, true);
    }
}

void EscapableWindow::setLevel(int level)
{
    level_ = level;
    const bool onTop = level >= statusLevel;
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop)
        return;
    // Qt hides a window when its flags change, so the visibility is read before and restored
    // after.
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (visible)
        show();
}

void EscapableWindow::setSizeGripShown(bool shown)
{
    if (shown && !sizeGrip_) {
        auto* grip = new QSizeGrip(this);
        grip->resize(grip->sizeHint());
        sizeGrip_ = grip;
    }
    if (!sizeGrip_)
        return;
    sizeGrip_->setVisible(shown);
    // In a 300 by 200 window a 16 by 16 grip lands at (284, 184); raising it keeps it above the
    // content view.
    sizeGrip_->move(width() - sizeGrip_->width(), height() - sizeGrip_->height());
    sizeGrip_->raise();
}

void EscapableWindow::resizeEvent(QResizeEvent* event)
{
    platform::Window::resizeEvent(event);
    if (sizeGrip_) {
        sizeGrip_->move(width() - sizeGrip_->width(), height() - sizeGrip_->height());
        sizeGrip_->raise();
    }
}

void EscapableWindow::addChildWindow(platform::Window* child)
{
    if (!child)
        return;
    // Removing first keeps a window added twice to one entry and drops the entries of destroyed
    // windows.
    removeChildWindow(child);
    children_.push_back(child);
    // winId() makes Qt create the native window; until then windowHandle() can be null.
    child->winId();
    winId();
    if (child->windowHandle() && windowHandle())
        child->windowHandle()->setTransientParent(windowHandle());
}

void EscapableWindow::removeChildWindow(platform::Window* child)
{
    std::erase_if(children_, [child](const QPointer<platform::Window>& w) { return !w || w == child; });
    if (child && child->windowHandle())
        child->windowHandle()->setTransientParent(nullptr);
}

std::vector<platform::Window*> EscapableWindow::childWindows() const
{
    std::vector<platform::Window*> list;
    for (const auto& child : children_)
        if (child)
            list.push_back(child);
    return list;
}

void EscapableWindow::keyPressEvent(QKeyEvent* event)
{
    const auto code = platform::keyCodeForQtKey(event->key());
    if (code && *code == VK_Escape) {
        if (auto* d = delegate())
            d->windowShouldClose(this);
        close();
    }
    platform::Window::keyPressEvent(event);
}

void EscapableWindow::mousePressEvent(QMouseEvent* event)
{
    if (movable_ && event->button() == Qt::LeftButton) {
        dragging_ = true;
        // With the frame at (400, 250) and a press at (500, 300) the offset is (100, 50); moving
        // to (520, 310) puts the frame at (420, 260). Local positions would shift with the window.
        dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
    }
    platform::Window::mousePressEvent(event);
}

void EscapableWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (dragging_)
        move(event->globalPosition().toPoint() - dragOffset_);
    platform::Window::mouseMoveEvent(event);
}

void EscapableWindow::mouseReleaseEvent(QMouseEvent* event)
{
    dragging_ = false;
    platform::Window::mouseReleaseEvent(event);
}

} // namespace popups
