#pragma once

#include "library/model/LibraryCoordinatorProtocol.h"

#include "platform/ViewController.h"

#include <memory>

class QLabel;
class QPushButton;

namespace library {

// The Library tab's first screen, while the book list is read.
class LoadingViewController : public platform::ViewController {
    Q_OBJECT
public:
    std::weak_ptr<LibraryCoordinatorProtocol> delegate;

    void setMessage(const QString& message, const QString& details);
    QLabel* messageLabel() const { return message_; }
    QLabel* detailsLabel() const { return details_; }
    QPushButton* andThenButton() const { return andThen_; }

protected:
    void loadView() override;

private:
    QLabel* message_ = nullptr;
    QLabel* details_ = nullptr;
    QPushButton* andThen_ = nullptr;
};

// The busy overlay of the library views: a title and details over the view.
class OverlayView : public QWidget {
    Q_OBJECT
public:
    explicit OverlayView(QWidget* parent);
    // Shows the overlay with the texts; without a title it hides.
    void setOverlay(const QString& title, const QString& details);
    QLabel* titleLabel() const { return title_; }
    QLabel* detailsLabel() const { return details_; }

private:
    QLabel* title_;
    QLabel* details_;
};

} // namespace library
