#pragma once

#include "platform/Application.h"
#include "platform/UserNotificationCenter.h"
#include "shell/AppCoordinatorProtocol.h"
#include "windows/MainMenuCommands.h"

#include <QAction>
#include <QPointer>

#include <memory>

namespace logging {
class RollingFileSink;
}

namespace app {

// The application's delegate: sends the start-up usage events, marks a clean
// termination, and passes URLs and files opened with the application to the
// top coordinator. It creates nothing of the application itself.
// The main-menu items the top coordinator fills in at start-up are the
// outlets it inherits.
class AppDelegate : public platform::ApplicationDelegate,
                    public platform::UserNotificationCenterDelegate,
                    public windows::MainMenuOutlets {
public:
    // The top coordinator, set by it while it is made.
    std::weak_ptr<shell::AppCoordinatorProtocol> delegate;
    std::shared_ptr<logging::RollingFileSink> fileLogger;

    // The three start-up event names, in the order they are sent.
    struct StartupEvents {
        std::string startup;
        std::string version;
        std::string system;
    };
    static StartupEvents startupEvents();

    // Takes itself out of the notification centre it answers for.
    ~AppDelegate() override;

    void applicationWillFinishLaunching() override;
    void applicationDidFinishLaunching() override;
    void applicationWillTerminate() override;
    void openURLs(const std::vector<QUrl>& urls) override;
    bool openFile(const QString& path) override;
    void openFiles(const QStringList& paths) override;

    bool userNotificationCenterShouldPresent(const platform::UserNotification& notification) override;
};

} // namespace app
