#pragma once

#include "account/model/UserViewModel.h"
#include "rx/Rx.h"
#include "shell/AppCoordinatorProtocol.h"
#include "shell/adapters/SessionProtocol.h"
#include "shell/config/AppConfiguration.h"

#include <QPointer>
#include <QUrl>

#include <memory>
#include <vector>

class QListWidget;

namespace windows {

class TransitionViewController;

// What the top coordinator holds of the window manager.
class WindowManagerProtocol {
public:
    virtual ~WindowManagerProtocol() = default;
    // Copies book files into the side-load folder and has the engine rescan.
    virtual void importSideLoadedBooks(const std::vector<QUrl>& urls) = 0;
};

// The library screen of a signed-in user: the tab view with its first tab,
// the library. Made anew each time the top coordinator shows the library.
class WindowManager : public WindowManagerProtocol, public std::enable_shared_from_this<WindowManager> {
public:
    WindowManager(TransitionViewController* parentController, std::shared_ptr<SessionProtocol> session,
                  std::shared_ptr<account::UserViewModel> userViewModel,
                  std::shared_ptr<shell::AppConfiguration> appConfig,
                  std::weak_ptr<shell::AppCoordinatorProtocol> appCoordDelegate);
    ~WindowManager() override;

    // Builds the tab view and the library tab; none when that fails.
    std::shared_ptr<WindowManagerProtocol> startSession();

    void importSideLoadedBooks(const std::vector<QUrl>& urls) override;

    // Whether the run before ended cleanly, as read at creation.
    const bool appDirtyExit;
    bool signedIn = false;

    // The titles the library tab shows, in order.
    QStringList libraryTitles() const;

private:
    QPointer<TransitionViewController> parentController_;
    std::shared_ptr<SessionProtocol> session_;
    std::shared_ptr<account::UserViewModel> userViewModel_;
    std::shared_ptr<shell::AppConfiguration> appConfig_;
    std::weak_ptr<shell::AppCoordinatorProtocol> appCoordDelegate_;
    QPointer<QListWidget> libraryList_;
    rx::DisposeBag disposeBag_;
};

} // namespace windows
