/*
 * Chooses the screen a signed-out user sees and opens the account pages in the browser. make()
 * builds the object and then subscribes it; start() moves the parent container to one screen,
 * which the getters make on first use and keep. Two streams of the view model feed it: the
 * service's addresses, which decide between service pages and built-in ones, and the count of
 * failed sign-ins, which opens the support page by itself. The screens call back through a weak
 * delegate, so they do not keep the coordinator alive.
 */
#include "account/AuthCoordinator.h"

#include "account/AuthViewController.h"
#include "account/OfflineViewController.h"
#include "account/TOSViewController.h"
#include "account/WebLoginViewController.h"
#include "engine/net/ReactiveReachability.h"
#include "log/Log.h"
#include "platform/Storyboard.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"

namespace account {
namespace {

// The default serves only when the setting is missing; a setting that does not parse strictly
// gives an empty URL, which openLocationPage does not open.
QUrl fallbackPage(const QString& setting, const QString& defaultBase, const QString& path)
{
    const QString base = platform::UserDefaults::standard().stringForKey(setting).value_or(defaultBase);
    QUrl url(base, QUrl::StrictMode);
    if (!url.isValid())
        return {};
    // Replaces any path in the setting: a base ending in "/old" still leads to the given page on
    // the same host.
    url.setPath(path);
    return url;
}

// Deletion waits for the event loop, so a screen still handling an event is not destroyed under
// it. A screen with a parent controller is left to that container.
template <class T> void forget(QPointer<T>& screen)
{
    // A screen no container holds any more goes with its coordinator.
    if (screen && !screen->parentController())
        screen->deleteLater();
}

} // namespace

// Has to run before the getters below ask the storyboard for a screen; where the storyboard yields
// nothing, they construct the screen directly.
void registerScreens()
{
    platform::Storyboard::registerController(
        "Auth", "AuthViewController", [] { return new AuthViewController; });
    platform::Storyboard::registerController(
        "Auth", "OfflineViewController", [] { return new OfflineViewController; });
    platform::Storyboard::registerController(
        "Auth", "WebLoginViewController", [] { return new WebLoginViewController; });
    platform::Storyboard::registerController(
        "Auth", "TOSViewController", [] { return new TOSViewController; });
}

QUrl AuthCoordinator::fallbackRegistrationURL()
{
    QUrl url = fallbackPage("WebReaderURL", "https://reader.example.com", "/");
    // A fragment alone would make an empty QUrl count as valid, and openLocationPage would then
    // open it.
    if (url.isValid())
        url.setFragment("/user/registration");
    return url;
}

QUrl AuthCoordinator::fallbackForgotPasswordURL()
{
    return fallbackPage("SupportSiteURL", "https://support.example.com",
        "/hc/en-us/articles/201856436-Resetting-your-Password");
}

QUrl AuthCoordinator::fallbackSupportURL()
{
    return fallbackPage("SupportSiteURL", "https://support.example.com", "/hc/en-us");
}

std::shared_ptr<AuthCoordinator> AuthCoordinator::make(windows::TransitionViewController* parentController,
    std::shared_ptr<UserViewModel> userViewModel, bool ssoRequired,
    std::shared_ptr<shell::AppConfiguration> appConfig,
    std::weak_ptr<shell::AppCoordinatorProtocol> appCoordDelegate)
{
    auto coordinator = std::make_shared<AuthCoordinator>(parentController, std::move(userViewModel),
        ssoRequired, std::move(appConfig), std::move(appCoordDelegate));
    // Subscribing waits until the shared_ptr exists: inside the constructor weak_from_this() is
    // still empty, and the callbacks would never reach the object.
    coordinator->bind();
    return coordinator;
}

AuthCoordinator::AuthCoordinator(windows::TransitionViewController* parentController,
    std::shared_ptr<UserViewModel> userViewModel, bool ssoRequired,
    std::shared_ptr<shell::AppConfiguration> appConfig,
    std::weak_ptr<shell::AppCoordinatorProtocol> appCoordDelegate)
    : ssoRequired(ssoRequired)
    , appCoordDelegate(std::move(appCoordDelegate))
    , parentController_(parentController)
    , userViewModel_(std::move(userViewModel))
    , appConfig_(std::move(appConfig))
{
}

AuthCoordinator::~AuthCoordinator()
{
    forget(authVC_);
    forget(offlineVC_);
    forget(loginWVVC_);
}

void AuthCoordinator::bind()
{
    // The subscriptions live in this object's own bag, so a strong pointer in them would form a
    // cycle and keep the coordinator alive.
    const std::weak_ptr<AuthCoordinator> weak = weak_from_this();
    userViewModel_->locations()
        .observeOn(rx::MainScheduler::instance())
        .catchErrorJustReturn(std::nullopt)
        .subscribe(rx::weakly(weak,
            [](AuthCoordinator& self, const std::optional<KRNetworkLocations>& value) {
                // A failed lookup arrives as nullopt too, which sends the page methods to their
                // fallbacks.
                self.locations = value;
            }))
        .disposed(disposeBag_);
    userViewModel_->_failedLoginAttempts.asObservable()
        .subscribe(rx::weakly(weak,
            [](AuthCoordinator& self, int failures) {
                // Support opens at failures 3, 6, 9 and so on. Zero is ruled out by name because 0
                // % 3 is also 0.
                if (failures > 0 && failures % 3 == 0)
                    self.openSupport();
            }))
        .disposed(disposeBag_);
}

// The connection is tested first, so without one even a brand with web sign-in gets the offline
// screen. Each call may run again on the same kept screens.
void AuthCoordinator::start()
{
    if (!parentController_)
        return;
    if (ReactiveReachability::shared().connection() == Reachability::Connection::none) {
        auto* screen = offlineVC();
        screen->resetMessage();
        parentController_->transition(screen);
        return;
    }
    if (ssoRequired) {
        auto* screen = loginWVVC();
        // A fresh bag drops the subscriptions of an earlier start, so bindViewModel does not leave
        // the reused screen bound twice.
        screen->disposeBag = rx::DisposeBag();
        screen->bindViewModel();
        parentController_->transition(screen);
        return;
    }
    parentController_->transition(authVC());
}

AuthViewController* AuthCoordinator::authVC()
{
    // The QPointer turns null when the screen is deleted elsewhere, and the next call then builds
    // a new one.
    if (!authVC_) {
        authVC_
            = platform::Storyboard("Auth").instantiateController<AuthViewController>("AuthViewController");
        if (!authVC_)
            authVC_ = new AuthViewController;
        authVC_->delegate = weak_from_this();
        authVC_->userViewModel = userViewModel_;
        if (parentController_)
            authVC_->mainViewController = parentController_->mainViewController;
        // Loads the widgets. The view model must be set before this, since viewDidLoad binds it,
        // and configure must follow, since it styles those widgets.
        authVC_->view();
        authVC_->configure(appConfig_);
    }
    return authVC_;
}

OfflineViewController* AuthCoordinator::offlineVC()
{
    if (!offlineVC_) {
        offlineVC_ = platform::Storyboard("Auth").instantiateController<OfflineViewController>(
            "OfflineViewController");
        if (!offlineVC_)
            offlineVC_ = new OfflineViewController;
        offlineVC_->delegate = weak_from_this();
        offlineVC_->view();
        offlineVC_->configure(appConfig_);
    }
    return offlineVC_;
}

WebLoginViewController* AuthCoordinator::loginWVVC()
{
    if (!loginWVVC_) {
        loginWVVC_ = platform::Storyboard("Auth").instantiateController<WebLoginViewController>(
            "WebLoginViewController");
        if (!loginWVVC_)
            loginWVVC_ = new WebLoginViewController;
        loginWVVC_->userViewModel = userViewModel_;
        loginWVVC_->appCoordDelegate = appCoordDelegate;
        loginWVVC_->view();
        // An empty scheme leaves the screen's own value. Lower case matches how QUrl reports
        // schemes.
        if (appConfig_ && !appConfig_->urlScheme.isEmpty())
            loginWVVC_->ourScheme = appConfig_->urlScheme.toLower();
    }
    return loginWVVC_;
}

void AuthCoordinator::openLocationPage(const QString& address, const QUrl& fallback)
{
    if (locations) {
        const QUrl url(address, QUrl::StrictMode);
        // The scheme test matters because "help/page" parses as a valid relative URL; it goes to
        // the fallback instead.
        if (!address.isEmpty() && url.isValid() && !url.scheme().isEmpty()) {
            platform::Workspace::shared().openURL(url);
            return;
        }
    }
    if (fallback.isValid())
        platform::Workspace::shared().openURL(fallback);
}

void AuthCoordinator::createAccount()
{
    const QString address = locations ? locations->getRegistrationUrl() : QString();
    // replace() edits in place, hence the copy of the const address. Without known locations the
    // address is empty and the fallback opens.
    openLocationPage(QString(address).replace("{url-to-redirect-to}", "qzk://"), fallbackRegistrationURL());
}

void AuthCoordinator::forgotPassword()
{
    openLocationPage(locations ? locations->getForgotPasswordUrl() : QString(), fallbackForgotPasswordURL());
}

// Reached from the form's support button and from the failure count in bind().
void AuthCoordinator::openSupport()
{
    openLocationPage(locations ? locations->getSupportUrl() : QString(), fallbackSupportURL());
}

} // namespace account
