#pragma once

#include "account/AuthViewController.h"
#include "account/model/UserViewModel.h"
#include "shell/AppCoordinatorProtocol.h"
#include "shell/config/AppConfiguration.h"
#include "windows/CoordinatorProtocol.h"
#include "windows/TransitionViewController.h"

#include <QPointer>

#include <memory>

namespace account {

// The sign-in flow: the native sign-in form in the main window.
class AuthCoordinator : public windows::CoordinatorProtocol,
                        public std::enable_shared_from_this<AuthCoordinator> {
public:
    AuthCoordinator(windows::TransitionViewController* parentController,
        std::shared_ptr<UserViewModel> userViewModel, bool ssoRequired,
        std::shared_ptr<shell::AppConfiguration> appConfig,
        std::weak_ptr<shell::AppCoordinatorProtocol> appCoordDelegate);

    void start() override;

    const bool ssoRequired;
    AuthViewController* signInViewController() const { return signIn_; }

private:
    QPointer<windows::TransitionViewController> parentController_;
    std::shared_ptr<UserViewModel> userViewModel_;
    std::shared_ptr<shell::AppConfiguration> appConfig_;
    std::weak_ptr<shell::AppCoordinatorProtocol> appCoordDelegate_;
    QPointer<AuthViewController> signIn_;
};

// The terms-of-use screen.
class TOSCoordinator : public windows::CoordinatorProtocol {
public:
    TOSCoordinator(windows::TransitionViewController* parentController,
        std::shared_ptr<UserViewModel> userViewModel, std::shared_ptr<shell::AppConfiguration> appConfig);

    void start() override;

private:
    QPointer<windows::TransitionViewController> parentController_;
    std::shared_ptr<UserViewModel> userViewModel_;
    std::shared_ptr<shell::AppConfiguration> appConfig_;
};

} // namespace account
