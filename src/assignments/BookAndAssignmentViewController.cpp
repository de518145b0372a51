#include "assignments/BookAndAssignmentViewController.h"

#include <QVBoxLayout>

namespace assignments {

BookAndAssignmentViewController::BookAndAssignmentViewController(QObject* parent)
    : platform::ViewController(parent)
{
    setIdentifier(QStringLiteral("BookAndAssignmentViewController"));
}

BookAndAssignmentViewController::~BookAndAssignmentViewController() = default;

void BookAndAssignmentViewController::loadView()
{
    auto* root = new QWidget();
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    setView(root);
}

void BookAndAssignmentViewController::setCurrentSubViewController(platform::ViewController* controller)
{
    if (!controller || controller == current_)
        return;
    if (current_ && current_->isViewLoaded())
        current_->view()->hide();
    if (!childControllers().contains(controller))
        addChild(controller);
    view()->layout()->addWidget(controller->view());
    controller->view()->show();
    current_ = controller;
}

} // namespace assignments
