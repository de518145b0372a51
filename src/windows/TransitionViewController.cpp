#include "windows/TransitionViewController.h"

#include "platform/MainClock.h"
#include "platform/accessibility/Accessibility.h"
#include "windows/MainViewController.h"

#include <QPainter>
#include <QStackedLayout>
#include <QVariantAnimation>

namespace windows {

// A picture of the screen that leaves, drawn at a falling opacity over the
// screen that comes. It takes no clicks and is nothing to a screen reader.
class TransitionViewController::FadingPicture : public QWidget {
public:
    FadingPicture(const QPixmap& picture, QWidget* parent)
        : QWidget(parent)
        , picture_(picture)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        platform::Accessibility::setElement(this, false);
    }

    void setOpacity(double opacity)
    {
        if (opacity == opacity_)
            return;
        opacity_ = opacity;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setOpacity(opacity_);
        painter.drawPixmap(rect(), picture_);
    }

private:
    QPixmap picture_;
    double opacity_ = 1;
};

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
    delete overlay_;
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

    // The old view is drawn once into a picture that lies over the new one
    // and fades out, so the new view shows through it as it goes. No graphics
    // effect: an effect would draw both whole screens offscreen at every
    // paint, and the new screen fills itself in while the fade runs.
    delete overlay_;
    auto* overlay = new FadingPicture(old->view()->grab(), view());
    overlay_ = overlay;
    overlay->setGeometry(view()->rect());
    overlay->show();
    overlay->raise();
    // The animation belongs to the picture and goes with it, and with it
    // the connection, so it never drives a picture that has gone.
    auto* fade = new QVariantAnimation(overlay);
    fade->setDuration(static_cast<int>(crossFadeDuration * 1000));
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    const QPointer<QWidget> container(view());
    QObject::connect(
        fade, &QVariantAnimation::valueChanged, fade, [overlay, container](const QVariant& value) {
            if (container)
                overlay->setGeometry(container->rect());
            overlay->setOpacity(1 - value.toDouble());
        });
    fade->start();

    // The end of the fade is the main clock's, so it comes in virtual time
    // under test whatever the animation's own timer does.
    const QPointer<TransitionViewController> self(this);
    const QPointer<QWidget> picture(overlay);
    platform::mainAfter(crossFadeDuration, [self, picture] {
        delete picture.data();
        // A later transition may have shown the old child again; every other
        // screen leaves.
        if (self)
            self->retireAllButCurrent();
    });
}

} // namespace windows
