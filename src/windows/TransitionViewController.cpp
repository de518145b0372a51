#include "windows/TransitionViewController.h"

#include "windows/MainViewController.h"

#include <QStackedLayout>

namespace windows {

TransitionViewController::TransitionViewController(QObject* parent) : platform::ViewController(parent) {}

void TransitionViewController::loadView()
{
    auto* view = new QWidget;
    view->setMinimumSize(100, 100);
    auto* layout = new QStackedLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    setView(view);
}

void TransitionViewController::embed(platform::ViewController* controller)
{
    if (!controller)
        return;
    if (!childControllers().contains(controller))
        addChild(controller);
    auto* layout = static_cast<QStackedLayout*>(view()->layout());
    QWidget* child = controller->view();
    if (layout->indexOf(child) < 0)
        layout->addWidget(child);
    layout->setCurrentWidget(child);
}

} // namespace windows
