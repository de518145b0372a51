#pragma once

#include "account/model/UserViewModel.h"
#include "platform/ViewController.h"
#include "popups/AlertPresentable.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <functional>
#include <memory>

namespace account {

// The native sign-in form: user name, password and the sign-in button.
class AuthViewController : public platform::ViewController, public popups::AlertPresentableProtocol {
    Q_OBJECT
public:
    std::shared_ptr<UserViewModel> userViewModel;

    QPointer<QLineEdit> usernameField;
    QPointer<QLineEdit> passwordField;
    QPointer<QPushButton> signInButton;

    // Opens the developer options screen; set by the application.
    static void setDeveloperScreenOpener(std::function<void()> opener);
    // The user-name text that opens the developer options screen.
    static const QString& developerText();

    // Return in the user-name field.
    void usernameOnAction();
    // The sign-in button, or Return in the password field.
    void signIn();

protected:
    void loadView() override;

private:
    rx::DisposeBag signInBag_;
};

// The terms-of-use screen: the terms and the accept button.
class TOSViewController : public platform::ViewController {
    Q_OBJECT
public:
    std::shared_ptr<UserViewModel> userViewModel;
    QPointer<QPushButton> acceptButton;

    void accept();

protected:
    void loadView() override;
    void viewDidAppear() override;
};

} // namespace account
