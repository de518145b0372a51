#include "account/AuthCoordinator.h"

#include "account/AuthViewController.h"
#include "log/Log.h"

namespace account {

AuthCoordinator::AuthCoordinator(windows::TransitionViewController* parentController,
    std::shared_ptr<UserViewModel> userViewModel, bool ssoRequired,
    std::shared_ptr<shell::AppConfiguration> appConfig,
    std::weak_ptr<shell::AppCoordinatorProtocol> appCoordDelegate)
    : ssoRequired(ssoRequired)
    , parentController_(parentController)
    , userViewModel_(std::move(userViewModel))
    , appConfig_(std::move(appConfig))
    , appCoordDelegate_(std::move(appCoordDelegate))
{
}

void AuthCoordinator::start()
{
    if (!parentController_)
        return;
    auto* controller = new AuthViewController;
    controller->userViewModel = userViewModel_;
    parentController_->embed(controller);
    signIn_ = controller;
    if (controller->usernameField)
        controller->usernameField->setFocus();
}

TOSCoordinator::TOSCoordinator(windows::TransitionViewController* parentController,
    std::shared_ptr<UserViewModel> userViewModel, std::shared_ptr<shell::AppConfiguration> appConfig)
    : parentController_(parentController)
    , userViewModel_(std::move(userViewModel))
    , appConfig_(std::move(appConfig))
{
}

void TOSCoordinator::start()
{
    if (!parentController_)
        return;
    auto* controller = new TOSViewController;
    controller->userViewModel = userViewModel_;
    parentController_->embed(controller);
}

} // namespace account
