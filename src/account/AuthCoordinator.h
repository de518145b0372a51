#pragma once

#include "account/AuthViewControllerProtocol.h"
#include "account/model/UserViewModel.h"
#include "shell/AppCoordinatorProtocol.h"
#include "shell/config/AppConfiguration.h"
#include "windows/CoordinatorProtocol.h"
#include "windows/TransitionViewController.h"

#include <QPointer>

#include <memory>
#include <optional>

namespace account {

class AuthViewController;
class OfflineViewController;
class WebLoginViewController;

// Registers the sign-in screens under the storyboard "Auth".
void registerScreens();

// Which sign-in screen the main window shows while nobody is signed in: the
// offline screen without a connection, the web sign-in page when the brand
// asks for it, else the native form. Opens the account pages in the browser.
class AuthCoordinator : public windows::CoordinatorProtocol,
                        public AuthViewControllerProtocol,
                        public std::enable_shared_from_this<AuthCoordinator> {
public:
    // Built-in pages for when the service's addresses are not known; their
    // hosts are the settings "SupportSiteURL" and "WebReaderURL".
    static QUrl fallbackRegistrationURL();
    static QUrl fallbackForgotPasswordURL();
    static QUrl fallbackSupportURL();

    static std::shared_ptr<AuthCoordinator> make(windows::TransitionViewController* parentController,
        std::shared_ptr<UserViewModel> userViewModel, bool ssoRequired,
        std::shared_ptr<shell::AppConfiguration> appConfig,
        std::weak_ptr<shell::AppCoordinatorProtocol> appCoordDelegate);
    ~AuthCoordinator() override;

    void start() override;
    void createAccount() override;
    void forgotPassword() override;
    void openSupport() override;

    AuthViewController* authVC();
    OfflineViewController* offlineVC();
    WebLoginViewController* loginWVVC();

    const bool ssoRequired;
    std::optional<KRNetworkLocations> locations;
    std::weak_ptr<shell::AppCoordinatorProtocol> appCoordDelegate;

    AuthCoordinator(windows::TransitionViewController* parentController,
        std::shared_ptr<UserViewModel> userViewModel, bool ssoRequired,
        std::shared_ptr<shell::AppConfiguration> appConfig,
        std::weak_ptr<shell::AppCoordinatorProtocol> appCoordDelegate);

private:
    void bind();
    void openLocationPage(const QString& address, const QUrl& fallback);

    QPointer<windows::TransitionViewController> parentController_;
    std::shared_ptr<UserViewModel> userViewModel_;
    std::shared_ptr<shell::AppConfiguration> appConfig_;
    rx::DisposeBag disposeBag_;
    QPointer<AuthViewController> authVC_;
    QPointer<OfflineViewController> offlineVC_;
    QPointer<WebLoginViewController> loginWVVC_;
};

} // namespace account
