#pragma once

#include "crash/Crashes.h"
#include "engine/session/KRRecords.h"
#include "shell/config/AppConfiguration.h"
#include "log/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/Window.h"
#include "windows/CoordinatorProtocol.h"
#include "windows/TransitionViewController.h"

#include <QPointer>

#include <functional>
#include <memory>

namespace windows {

// The content controller of the main window. Its viewDidLoad is where the
// application's own code starts: logging, crash reporting, the VoiceOver
// state, the main window's style, and the top coordinator.
class MainViewController : public TransitionViewController,
                           public platform::WindowDelegate,
                           public crash::CrashesDelegate {
    Q_OBJECT
public:
    using CoordinatorFactory = std::function<std::shared_ptr<RootCoordinatorProtocol>(
        MainViewController* parent, std::shared_ptr<logging::RollingFileSink> fileLogger)>;

    explicit MainViewController(QObject* parent = nullptr);
    ~MainViewController() override;

    // The application sets how the top coordinator is made; without a
    // factory there is none.
    static void setCoordinatorFactory(CoordinatorFactory factory);

    // The top coordinator, made on first use.
    std::shared_ptr<RootCoordinatorProtocol> appCoordinator();

    void initLogger();
    void initCrashReporting();
    void determineIfVoiceOverIsOn();
    void styleMainWindow();

    // A URL handed over by the desktop.
    void handleGetURLEvent(const QString& text);

    // The last characters of all log files, oldest file first.
    std::string recentLogText(std::size_t maxLength) const;

    const std::shared_ptr<logging::RollingFileSink> fileLogger;
    QPointer<platform::Window> mainWindow;
    bool voiceOverEnabled = false;
    // Set by the top coordinator: the brand configuration, and the engine's
    // service addresses each time they arrive.
    std::shared_ptr<shell::AppConfiguration> appConfig;
    std::optional<KRNetworkLocations> locations;

    // crash::CrashesDelegate
    std::vector<crash::ErrorAttachmentLog> attachmentsWithCrashes(const crash::ErrorReport& report) override;

    // platform::WindowDelegate
    void windowWillClose(platform::Window* window) override;

protected:
    void viewDidLoad() override;

private:
    std::shared_ptr<RootCoordinatorProtocol> appCoordinator_;
    platform::NotificationObservation enhancedUIObservation_;
};

} // namespace windows
