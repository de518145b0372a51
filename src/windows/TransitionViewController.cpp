#include "windows/TransitionViewController.h"

#include "platform/MainClock.h"
#include "windows/MainViewController.h"

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QStackedLayout>

namespace windows {

TransitionViewController::TransitionViewController(QObject* parent)
    : platform::ViewController(parent)
{
}

void TransitionViewController::loadView()
{
    auto* view = new QWidget;
    view->setMinimumSize(minimumChildSize, minimumChildSize);
    auto* layout = new QStackedLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    setView(view);
}

void TransitionViewController::show(platform::ViewController* controller)
{
    if (!childControllers().contains(controller))
        addChild(controller);
    auto* layout = static_cast<QStackedLayout*>(view()->layout());
    QWidget* child = controller->view();
    child->setMinimumSize(minimumChildSize, minimumChildSize);
    if (layout->indexOf(child) < 0)
        layout->addWidget(child);
    layout->setCurrentWidget(child);
    current_ = controller;
}

void TransitionViewController::embed(platform::ViewController* controller)
{
    if (controller)
        show(controller);
}

void TransitionViewController::transition(platform::ViewController* controller)
{
    if (!controller)
        return;
    const QPointer<platform::ViewController> old = current_;
    show(controller);
    if (!old || old == controller)
        return;
    // Cross-fade in the new view, then let the old child go.
    auto* effect = new QGraphicsOpacityEffect(controller->view());
    controller->view()->setGraphicsEffect(effect);
    auto* fade = new QPropertyAnimation(effect, "opacity", effect);
    fade->setDuration(static_cast<int>(crossFadeDuration * 1000));
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    const QPointer<TransitionViewController> self(this);
    const QPointer<platform::ViewController> shown(controller);
    platform::mainAfter(crossFadeDuration, [self, old, shown] {
        if (shown && shown->isViewLoaded())
            shown->view()->setGraphicsEffect(nullptr);
        if (!self || !old || old == self->current_)
            return;
        auto* layout = static_cast<QStackedLayout*>(self->view()->layout());
        if (old->isViewLoaded())
            layout->removeWidget(old->view());
        old->removeFromParent();
    });
}

} // namespace windows
