#include "library/views/NullLibraryViewController.h"

#include "platform/Localization.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace library {

using platform::localized;

void NullLibraryViewController::loadView()
{
    auto* view = new QWidget;
    auto* layout = new QVBoxLayout(view);
    welcome_ = new QLabel(view);
    welcome_->setObjectName("welcome");
    welcome_->setWordWrap(true);
    assignments_ = new QLabel(view);
    assignments_->setObjectName("assignments");
    overlay_ = new OverlayView(view);
    cardHolder_ = new QWidget(view);
    new QVBoxLayout(cardHolder_);
    shop_ = new QPushButton(localized("Shop Now"), view);
    debug_ = new QPushButton(localized("Debug"), view);
    layout->addWidget(welcome_);
    layout->addWidget(overlay_);
    layout->addWidget(cardHolder_);
    layout->addWidget(assignments_);
    layout->addWidget(shop_, 0, Qt::AlignLeft);
    layout->addWidget(debug_, 0, Qt::AlignLeft);
    layout->addStretch();
    setView(view);
    connect(shop_, &QPushButton::clicked, this, [this] {
        if (auto coordinator = delegate.lock())
            coordinator->showShop();
    });
}

void NullLibraryViewController::viewDidLayout()
{
    if (auto coordinator = delegate.lock())
        coordinator->libraryViewDidLayout();
}

void NullLibraryViewController::configure(const std::shared_ptr<BookViewModel>& book)
{
    view();
    delete card_.data();
    overlay_->setOverlay(QString(), QString());
    if (!book) {
        welcome_->setText(localized("Welcome! Your library has no books yet."));
        assignments_->clear();
        return;
    }
    welcome_->setText(localized("Welcome! Here is the book of your library."));
    card_ = new BookCardView(book, delegate, cardHolder_);
    cardHolder_->layout()->addWidget(card_);
    assignments_->setText(bookUnarchivedAssignmentsCount > 0
            ? localized("%d assignments").replace("%d", QString::number(bookUnarchivedAssignmentsCount))
            : QString());
}

void NullLibraryViewController::setOverlay(const QString& title, const QString& details)
{
    view();
    overlay_->setOverlay(title, details);
}

} // namespace library
