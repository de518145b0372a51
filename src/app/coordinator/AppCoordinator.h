#pragma once

#include "account/AuthCoordinator.h"
#include "account/model/UserViewModel.h"
#include "feedback/FeedbackCoordinator.h"
#include "popups/AlertPresentable.h"
#include "popups/Popups.h"
#include "shell/adapters/SessionProtocol.h"
#include "shell/config/JSONAppConfiguration.h"
#include "shell/update/UpdateWrangler.h"
#include "windows/CoordinatorProtocol.h"
#include "windows/TransitionViewController.h"
#include "windows/WindowManager.h"

#include <QMenu>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace logging {
class RollingFileSink;
}

namespace app {

class AppDelegate;

// The root coordinator: builds what lives as long as the process (the brand
// configuration, the engine's session, the user view model), then routes
// between the launch, sign-in, terms-of-use and library screens, and handles
// URLs and files handed to the application.
class AppCoordinator : public windows::RootCoordinatorProtocol,
                       public account::SignOutDelegate,
                       public popups::AlertPresentableProtocol,
                       public std::enable_shared_from_this<AppCoordinator> {
public:
    enum class ScreenShowing { SignIn, TOS, Library };

    // The parts made elsewhere: the session (the engine's, unless a test
    // gives one) and the application delegate.
    struct Environment {
        AppDelegate* appDelegate = nullptr;
        std::function<std::shared_ptr<SessionProtocol>(std::shared_ptr<shell::AppConfiguration>)> makeSession;
    };

    static std::shared_ptr<AppCoordinator> make(windows::TransitionViewController* parentController,
        std::shared_ptr<logging::RollingFileSink> fileLogger, Environment environment);
    ~AppCoordinator() override;

    void start() override;
    bool open(const QUrl& url) override;

    rx::Observable<std::shared_ptr<KRLink>> ssoSignOutAction(std::shared_ptr<KRLink> link) override;

    void showSignIn();
    void showTOS();
    void showLibrary();
    void waitForUserRecord();
    // The brand's web sign-in switch, or the "DevelopmentShowWebviewSignIn" setting when set.
    bool showWebviewSignIn() const;
    void offerDefaultEPUBReader();
    bool isDefaultEPUBReader() const;
    void appWillTerminate();

    // The URL text offered to the engine: the brand's own scheme becomes
    // "qzk"; other schemes stay as they are.
    static QString linkText(const QUrl& url, const QString& brandScheme);

    feedback::FeedbackCoordinator& feedbackCoordinator();

    // The About window, in a popup of its own; a second call replaces it.
    void showAbout();
    // The developer options screen, as a modal window.
    void showDeveloperOptions();

    std::shared_ptr<shell::JSONAppConfiguration> appConfig;
    std::shared_ptr<SessionProtocol> session;
    std::shared_ptr<account::UserViewModel> userViewModel;
    std::shared_ptr<windows::CoordinatorProtocol> child;
    std::shared_ptr<windows::WindowManagerProtocol> windowManagerDelegate;
    std::shared_ptr<windows::WindowManager> windowManager;
    QPointer<QMenu> recentlyOpenedSubMenu;
    std::optional<ScreenShowing> screenShowing;
    // The software-update feed of the last network locations the service
    // gave in this run; the updater is set up once per feed.
    QString updateFeedURL;
    std::shared_ptr<shell::UpdateWrangler> updateWrangler;
    QPointer<platform::ViewController> aboutVC;

private:
    bool updaterIsSetUp_ = false;
    AppCoordinator(windows::TransitionViewController* parentController, Environment environment);
    void initialise(std::shared_ptr<logging::RollingFileSink> fileLogger);
    // Tells the user how the data store opened: a fatal alert naming the
    // file or folder when there is none, an alert naming both files when a
    // damaged one was replaced.
    void reportStoreOpening(const engine::StoreOpening& opening);
    void localizeMainMenu();
    void buildOpenRecentMenu();
    QWidget* mainWindow() const;

    QPointer<windows::TransitionViewController> parentController_;
    Environment environment_;
    rx::DisposeBag disposeBag_;
    rx::DisposeBag udDisposeBag_;
    std::unique_ptr<feedback::FeedbackCoordinator> feedbackCoordinator_;
    platform::NotificationObservation terminateObservation_;
    std::unique_ptr<popups::Popups> aboutPopup_;
};

} // namespace app
