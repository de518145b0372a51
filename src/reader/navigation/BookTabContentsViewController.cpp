#include "reader/navigation/BookTabContentsViewController.h"

#include "reader/core/model/ReaderViewModel.h"

#include <QSplitter>
#include <QVBoxLayout>

namespace reader {

BookTabContentsViewController::BookTabContentsViewController(QObject* parent)
    : platform::ViewController(parent)
{
    setIdentifier(QStringLiteral("BookTabContentsViewController"));
}

BookTabContentsViewController::~BookTabContentsViewController() = default;

void BookTabContentsViewController::loadView()
{
    auto* root = new QWidget();
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    splitter_ = new QSplitter(Qt::Horizontal, root);
    panelSide_ = new QWidget(splitter_);
    panelSide_->setObjectName(QStringLiteral("panelSide"));
    panelSide_->hide();
    readerSide_ = new QWidget(splitter_);
    readerSide_->setObjectName(QStringLiteral("readerSide"));
    auto* readerLayout = new QVBoxLayout(readerSide_);
    readerLayout->setContentsMargins(0, 0, 0, 0);
    splitter_->addWidget(panelSide_);
    splitter_->addWidget(readerSide_);
    splitter_->setStretchFactor(1, 1);
    layout->addWidget(splitter_);
    setView(root);
}

void BookTabContentsViewController::embedPanel(platform::ViewController* controller)
{
    if (!controller)
        return;
    view();
    if (!childControllers().contains(controller))
        addChild(controller);
    readerSide_->layout()->addWidget(controller->view());
}

void BookTabContentsViewController::reopenLastPanel()
{
    if (lastOpened == SplitViewControllerMasterVCType::none)
        return;
    const auto panel = std::exchange(lastOpened, SplitViewControllerMasterVCType::none);
    if (auto model = readerViewModel.lock())
        model->_splitVCStatus.accept(SplitViewControllerStatus::open(panel));
}

} // namespace reader
