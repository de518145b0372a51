#pragma once

// The bench's header, as the notebook panel has one: the result count line
// and the search field, whose cancel button shows while it holds text.

#include "platform/ViewController.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

namespace developer {

class BenchHeaderViewController : public platform::ViewController {
    Q_OBJECT
public:
    static constexpr const char* storyboardIdentifier = "BenchHeaderViewController";

    explicit BenchHeaderViewController(QObject* parent = nullptr);

    QPointer<QLabel> countLabel;
    QLineEdit* searchField() const { return searchField_; }
    QToolButton* cancelButton() const { return cancelButton_; }

    // Puts a query into the search field.
    void setSearchText(const QString& text);

protected:
    void loadView() override;

private:
    void showCancel();

    QPointer<QLineEdit> searchField_;
    QPointer<QToolButton> cancelButton_;
};

} // namespace developer
