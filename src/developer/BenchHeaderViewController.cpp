/*
 * Builds the search field, its cancel button and the count label, and shows the button only while
 * the field holds text. Typing, a click on the button and setSearchText all end in showCancel.
 */
#include "developer/BenchHeaderViewController.h"

#include "platform/Localization.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace developer {

BenchHeaderViewController::BenchHeaderViewController(QObject* parent)
    : ViewController(parent)
{
}

void BenchHeaderViewController::loadView()
{
    auto* root = new QWidget;
    auto* column = new QVBoxLayout(root);
    column->setContentsMargins(12, 8, 12, 8);
    auto* row = new QHBoxLayout;
    searchField_ = new QLineEdit(root);
    searchField_->setObjectName(QStringLiteral("searchField"));
    searchField_->setPlaceholderText(platform::localized(QStringLiteral("Search")));
    cancelButton_ = new QToolButton(root);
    cancelButton_->setObjectName(QStringLiteral("cancelButton"));
    cancelButton_->setText(QStringLiteral("\u2715"));
    // Matches the empty field; textChanged has not fired yet.
    cancelButton_->hide();
    row->addWidget(searchField_, 1);
    row->addWidget(cancelButton_);
    column->addLayout(row);
    countLabel = new QLabel(root);
    countLabel->setObjectName(QStringLiteral("countLabel"));
    column->addWidget(countLabel);
    connect(searchField_, &QLineEdit::textChanged, this, [this] { showCancel(); });
    connect(cancelButton_, &QToolButton::clicked, this, [this] { setSearchText(QString()); });
    setView(root);
}

void BenchHeaderViewController::setSearchText(const QString& text)
{
    // The widgets are created in loadView, so the view is requested before the field is touched.
    view();
    searchField_->setText(text);
    // Needed when the text is unchanged, as textChanged is not emitted then.
    showCancel();
}

void BenchHeaderViewController::showCancel()
{
    cancelButton_->setVisible(!searchField_->text().isEmpty());
}

} // namespace developer
