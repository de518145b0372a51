#include "windows/TransitionViewController.h"

#include "platform/MainClock.h"
#include "windows/MainViewController.h"

#include <QGraphicsOpacityEffect>
#include <QStackedLayout>
#include <QVariantAnimation>

namespace windows {

TransitionViewController::TransitionViewController(QObject* parent)
    : platform::ViewController(parent)
{
}

void TransitionViewController::loadView()
{
    auto* view = new QWidget;
    view->setMinimumSize(minimumChildSize, minimumChildSize);
    // Every child view stays shown while it is in the stack, so the old one
    // can fade out under the new one; the current view is raised.
    auto* layout = new QStackedLayout(view);
    layout->setStackingMode(QStackedLayout::StackAll);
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
    child->show();
    layout->setCurrentWidget(child);
    current_ = controller;
}

void TransitionViewController::retire(platform::ViewController* controller)
{
    if (!controller || controller == current_)
        return;
    if (controller->isViewLoaded()) {
        QWidget* child = controller->view();
        child->setGraphicsEffect(nullptr);
        static_cast<QStackedLayout*>(view()->layout())->removeWidget(child);
        child->hide();
    }
    controller->removeFromParent();
    // Kept (hidden) until the container goes, so a later transition can show
    // it again and nothing that still points at it is left dangling.
    controller->setParent(this);
}

void TransitionViewController::retireAllButCurrent()
{
    for (platform::ViewController* child : childControllers())
        if (child != current_)
            retire(child);
}

void TransitionViewController::embed(platform::ViewController* controller)
{
    if (!controller)
        return;
    show(controller);
    retireAllButCurrent();
}

void TransitionViewController::transition(platform::ViewController* controller)
{
    if (!controller)
        return;
    const QPointer<platform::ViewController> old = current_;
    show(controller);
    if (!old || old == controller)
        return;

    // The old view fades out while the new one fades in over it.
    const QPointer<QGraphicsOpacityEffect> fadeOut = new QGraphicsOpacityEffect(old->view());
    const QPointer<QGraphicsOpacityEffect> fadeIn = new QGraphicsOpacityEffect(controller->view());
    fadeIn->setOpacity(0);
    old->view()->setGraphicsEffect(fadeOut);
    controller->view()->setGraphicsEffect(fadeIn);
    const QPointer<QVariantAnimation> fade = new QVariantAnimation(view());
    fade->setDuration(static_cast<int>(crossFadeDuration * 1000));
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    QObject::connect(fade, &QVariantAnimation::valueChanged, fade, [fadeOut, fadeIn](const QVariant& value) {
        const double progress = value.toDouble();
        if (fadeOut)
            fadeOut->setOpacity(1 - progress);
        if (fadeIn)
            fadeIn->setOpacity(progress);
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);

    // The end of the fade is the main clock's, so it comes in virtual time
    // under test whatever the animation's own timer does.
    const QPointer<TransitionViewController> self(this);
    const QPointer<platform::ViewController> shown(controller);
    platform::mainAfter(crossFadeDuration, [self, old, shown, fade, fadeOut, fadeIn] {
        if (fade)
            fade->stop();
        if (shown && shown->isViewLoaded() && shown->view()->graphicsEffect() == fadeIn)
            shown->view()->setGraphicsEffect(nullptr);
        if (old && old->isViewLoaded() && old->view()->graphicsEffect() == fadeOut)
            old->view()->setGraphicsEffect(nullptr);
        // A later transition may have shown the old child again; every other
        // screen leaves.
        if (self)
            self->retireAllButCurrent();
    });
}

} // namespace windows
