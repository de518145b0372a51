#include "library/views/LoadingViewController.h"

#include "platform/Localization.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace library {

void LoadingViewController::loadView()
{
    auto* view = new QWidget;
    auto* layout = new QVBoxLayout(view);
    layout->addStretch();
    message_ = new QLabel(platform::localized("Retrieving Library Information..."), view);
    message_->setObjectName("message");
    message_->setAlignment(Qt::AlignCenter);
    details_ = new QLabel(view);
    details_->setObjectName("details");
    details_->setAlignment(Qt::AlignCenter);
    andThen_ = new QPushButton(platform::localized("And then..."), view);
    layout->addWidget(message_);
    layout->addWidget(details_);
    layout->addWidget(andThen_, 0, Qt::AlignCenter);
    layout->addStretch();
    setView(view);
}

void LoadingViewController::setMessage(const QString& message, const QString& details)
{
    view();
    message_->setText(message);
    details_->setText(details);
}

OverlayView::OverlayView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName("overlay");
    auto* layout = new QVBoxLayout(this);
    title_ = new QLabel(this);
    title_->setObjectName("overlayTitle");
    details_ = new QLabel(this);
    details_->setObjectName("overlayDetails");
    layout->addWidget(title_, 0, Qt::AlignCenter);
    layout->addWidget(details_, 0, Qt::AlignCenter);
    hide();
}

void OverlayView::setOverlay(const QString& title, const QString& details)
{
    title_->setText(title);
    details_->setText(details);
    setVisible(!title.isEmpty());
}

} // namespace library
