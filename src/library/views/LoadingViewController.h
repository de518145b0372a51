#pragma once

#include "library/model/LibraryCoordinatorProtocol.h"

#include "platform/ViewController.h"

#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

namespace shell {
class AppConfiguration;
}

namespace library {

// The Library tab's first screen, while the book list is read.
class LoadingViewController : public platform::ViewController {
    Q_OBJECT
public:
    std::weak_ptr<LibraryCoordinatorProtocol> delegate;

    // The brand's waiting image shows once a configuration is set.
    void setAppConfig(std::shared_ptr<shell::AppConfiguration> config);
    void setMessage(const QString& message, const QString& details);
    QLabel* waitingImage() const { return waitingImage_; }
    QLabel* messageLabel() const { return message_; }
    QLabel* detailsLabel() const { return details_; }
    QProgressBar* progressBar() const { return progress_; }
    QWidget* innerView() const { return inner_; }
    QPushButton* andThenButton() const { return andThen_; }

protected:
    void loadView() override;
    void viewDidLayout() override;

private:
    void showWaitingImage();

    std::shared_ptr<shell::AppConfiguration> appConfig_;
    QLabel* waitingImage_ = nullptr;
    QLabel* message_ = nullptr;
    QLabel* details_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QWidget* inner_ = nullptr;
    QPushButton* andThen_ = nullptr;
    bool laidOut_ = false;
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
