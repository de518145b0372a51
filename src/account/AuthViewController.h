#pragma once

#include "account/AuthViewControllerProtocol.h"
#include "account/model/UserViewModel.h"
#include "shell/config/AppConfiguration.h"
#include "toolkit/text/FocusProtocol.h"
#include "windows/TransitionViewController.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>

#include <functional>
#include <memory>

namespace platform {
class WebView;
}
namespace toolkit {
class BasicButton;
class BasicImageView;
class BasicTextField;
} // namespace toolkit

namespace account {

// The native sign-in form: e-mail and password, Sign In and Cancel, the
// account links, saved credentials, the welcome heading with the brand and
// its logo (or mascot), progress and the error line.
class AuthViewController : public windows::TransitionViewController, public toolkit::FocusProtocol {
    Q_OBJECT
public:
    static constexpr double formWidth = 850;
    static constexpr double formHeight = 600;

    explicit AuthViewController(QObject* parent = nullptr);

    std::weak_ptr<AuthViewControllerProtocol> delegate;
    std::shared_ptr<UserViewModel> userViewModel;

    QPointer<toolkit::BasicTextField> usernameField;
    QPointer<toolkit::BasicTextField> passwordField;
    QPointer<QProgressBar> progressView;
    QPointer<QLabel> userNameLabel;
    QPointer<QLabel> passwordLabel;
    QPointer<toolkit::BasicImageView> appIcon;
    QPointer<toolkit::BasicButton> signInButton;
    QPointer<toolkit::BasicButton> optionsButton;
    QPointer<toolkit::BasicButton> supportButton;
    QPointer<toolkit::BasicButton> cancelButton;
    QPointer<QLabel> errorMessageLabel;
    QPointer<toolkit::BasicButton> createAccountButton;
    QPointer<toolkit::BasicButton> forgotPasswordButton;
    QPointer<QLabel> brandLabel;
    int brandLabelLeadingConstraint = 69;
    QPointer<QCheckBox> saveUsernamePassword;
    QPointer<platform::WebView> webView;

    rx::DisposeBag disposeBag;
    std::shared_ptr<shell::AppConfiguration> appConfig;
    QColor buttonNormalColor { "#007fad" };
    QColor buttonHightlightColor { "#005a75" };
    bool enableAccountCreation = false;
    QString errorMessage;
    bool saveUsernamePasswordHidden = false;
    bool showOptionsButton = false;

    // The developer text that opens Advanced Options from the user-name field.
    static QString developerText() { return QStringLiteral("+++devmode+++"); }
    // Opens the developer options screen; set by the application.
    static void setDeveloperScreenOpener(std::function<void()> opener);

    void configure(std::shared_ptr<shell::AppConfiguration> config);

    void handleUsernameAction();
    void setFieldsHidden(bool hidden);
    void showErrorMessage();
    // A tenth of a second later the e-mail field takes the focus.
    void focusUsernameLater();
    void clearErrorMessage();
    void showAdvancedOptions();
    // The keychain rule: keep the typed credentials after a successful
    // sign-in with the box on, blank both with the box off.
    void saveCredentials();

    // toolkit::FocusProtocol
    void onFocus(QWidget* sender, const toolkit::Context& context) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear() override;
    void viewWillDisappear() override;

private:
    void restoreCredentials();
    void bindViewModel();
    void bindButtons();
    void buildWelcomeHeading();
    void buildCreateAccountLine(const QString& link);
    void startMascot();
    void styleButtons();
    void idle(bool isIdle);

    QString createAccountLink_;
};

} // namespace account
