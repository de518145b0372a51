/*
 * Ties a controller to its root view by two links: a property on the view that leads back to the
 * controller, and an event filter that turns the view's events into life-cycle calls. view() loads
 * the view on demand. Child controllers are linked twice, in the parent's ordered list and as
 * QObject children, and both links have to change together.
 */
#include "platform/ViewController.h"

#include <QEvent>

namespace platform {
namespace {
constexpr auto controllerProperty = "_platformViewController";
}

ViewController::ViewController(QObject* parent)
    : QObject(parent)
{
}

ViewController::~ViewController()
{
    // Null when the parent's own destruction is deleting this child: QPointer is cleared before
    // QObject deletes its children, so the dead list is not touched.
    if (parent_)
        parent_->children_.removeAll(this);
    if (view_) {
        // The filter goes first, so that deleting the view sends no life-cycle calls to a
        // controller already being destroyed.
        view_->removeEventFilter(this);
        view_->setProperty(controllerProperty, QVariant());
        delete view_.data();
    }
}

QWidget* ViewController::view()
{
    if (!view_) {
        // An override hands its widget over with setView(); calling view() there would recurse,
        // since view_ is still null.
        loadView();
        if (!view_)
            attach(new QWidget);
        viewDidLoad();
    }
    return view_;
}

void ViewController::setView(QWidget* view)
{
    if (view_ == view)
        return;
    if (view_) {
        view_->removeEventFilter(this);
        view_->setProperty(controllerProperty, QVariant());
        delete view_.data();
    }
    if (view)
        attach(view);
}

void ViewController::attach(QWidget* view)
{
    view_ = view;
    view->setProperty(controllerProperty, QVariant::fromValue(static_cast<QObject*>(this)));
    view->installEventFilter(this);
}

void ViewController::loadView()
{
    attach(new QWidget);
}

void ViewController::addChild(ViewController* child)
{
    if (!child || child == this || child->parent_ == this)
        return;
    // setParent() moves only the QObject link, so the old parent's list has to be cleared first.
    child->removeFromParent();
    child->parent_ = this;
    child->setParent(this);
    children_.append(child);
}

void ViewController::removeFromParent()
{
    if (!parent_)
        return;
    parent_->children_.removeAll(this);
    parent_ = nullptr;
    // From here no parent deletes the controller; the caller has to own it.
    setParent(nullptr);
}

QList<ViewController*> ViewController::childControllers() const
{
    QList<ViewController*> list;
    for (const auto& child : children_)
        if (child)
            list.append(child);
    return list;
}

ViewController* ViewController::owning(const QWidget* view)
{
    for (const QWidget* w = view; w; w = w->parentWidget()) {
        if (auto* object = w->property(controllerProperty).value<QObject*>())
            if (auto* controller = qobject_cast<ViewController*>(object))
                return controller;
    }
    return nullptr;
}

bool ViewController::eventFilter(QObject* watched, QEvent* event)
{
    // The event's type is read first: a view being destroyed still sends
    // child events, and only these four concern the controller.
    switch (event->type()) {
    case QEvent::Show:
        // appeared_ pairs the calls: a second Show without a Hide between them is ignored.
        if (watched == view_ && !appeared_) {
            appeared_ = true;
            viewWillAppear();
            viewDidAppear();
        }
        break;
    case QEvent::Hide:
        if (watched == view_ && appeared_) {
            appeared_ = false;
            viewWillDisappear();
            viewDidDisappear();
        }
        break;
    case QEvent::Resize:
    case QEvent::LayoutRequest:
        if (watched == view_) {
            viewWillLayout();
            viewDidLayout();
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace platform
