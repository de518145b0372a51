#pragma once

#include "account/AuthViewControllerProtocol.h"
#include "platform/ViewController.h"
#include "rx/Rx.h"
#include "shell/config/AppConfiguration.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>

#include <memory>

namespace toolkit {
class BasicButton;
class BasicImageView;
} // namespace toolkit

namespace account {

// Shown instead of sign-in while there is no network connection: the brand,
// the offline line and Retry, which asks the coordinator again after a
// short pause with a spinner.
class OfflineViewController : public platform::ViewController {
    Q_OBJECT
public:
    static constexpr double screenWidth = 900;
    static constexpr double screenHeight = 460;
    static constexpr double retryDelay = 1.0;

    explicit OfflineViewController(QObject* parent = nullptr);

    QPointer<toolkit::BasicImageView> logoView;
    QPointer<QLabel> WelcomeTo;
    QPointer<QLabel> brandLabel;
    QPointer<QLabel> offlineMessage;
    QPointer<toolkit::BasicButton> retryButton;
    QPointer<QProgressBar> workingSpinner;
    rx::DisposeBag disposeBag;
    std::shared_ptr<shell::AppConfiguration> appConfig;
    QColor buttonNormalColor { "#007fad" };
    QColor buttonHightlightColor { "#005a75" };
    std::weak_ptr<AuthViewControllerProtocol> delegate;

    static QString messageText();

    void configure(std::shared_ptr<shell::AppConfiguration> config);
    void resetMessage();
    void retry();

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear() override;

private:
    void bindRetryButton();
    void styleRetry();
};

} // namespace account
