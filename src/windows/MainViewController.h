#pragma once

#include "crash/Crashes.h"
#include "engine/session/KRRecords.h"
#include "log/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/Window.h"
#include "platform/accessibility/CustomRotor.h"
#include "platform/menu/Responder.h"
#include "shell/config/AppConfiguration.h"
#include "toolkit/accessibility/RotorProtocols.h"
#include "windows/CoordinatorProtocol.h"
#include "windows/LibraryCoordinatorProtocol.h"
#include "windows/LibraryModels.h"
#include "windows/TabScreens.h"
#include "windows/TouchBar.h"
#include "windows/TransitionViewController.h"

#include <QMenu>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>

namespace windows {

class WindowManager;

// The content controller of the main window. Its viewDidLoad is where the
// application's own code starts: logging, crash reporting, the VoiceOver
// state, the main window's style, the rotors and the top coordinator. For
// the rest of the run it is the window's delegate, the last responder of the
// main menu's commands, the rotors' search handler, the touch bar's delegate
// and the crash reports' attachment source.
class MainViewController : public TransitionViewController,
                           public platform::WindowDelegate,
                           public platform::Responder,
                           public crash::CrashesDelegate,
                           public toolkit::RotorHandlerProtocol,
                           public toolkit::RotorRegistrationProtocol,
                           public TouchBarDelegate {
    Q_OBJECT
public:
    using CoordinatorFactory = std::function<std::shared_ptr<RootCoordinatorProtocol>(
        MainViewController* parent, std::shared_ptr<logging::RollingFileSink> fileLogger)>;
    // A command the application layer supplies (About, feedback, updates).
    using ApplicationCommand = std::function<void(MainViewController& controller, QObject* sender)>;

    static constexpr int maximumRecentBooks = 10;
    static constexpr int fixedRecentItems = 3;
    static constexpr unsigned fullScreenPresentationOptions = 3077;

    explicit MainViewController(QObject* parent = nullptr);
    ~MainViewController() override;

    // The application sets how the top coordinator is made; without a
    // factory there is none.
    static void setCoordinatorFactory(CoordinatorFactory factory);
    // Registers the body of an application command by selector
    // ("showAbout:", "sendFeedback:", "checkForSoftwareUpdateWithSender:").
    static void setApplicationCommand(const QString& selector, ApplicationCommand command);

    // The top coordinator, made on first use.
    std::shared_ptr<RootCoordinatorProtocol> appCoordinator();

    void initLogger();
    void initCrashReporting();
    void determineIfVoiceOverIsOn();
    void styleMainWindow();
    // The library's and the reader's least size (a sign-in screen may have
    // lowered it to its own).
    static constexpr platform::Size leastSize { 850, 500 };
    void restoreLeastSize();

    // A URL handed over by the desktop.
    void handleGetURLEvent(const QString& text);

    // Called by the library's sign-out before the user is signed out.
    void onSignOut();

    // Open Recent.
    void addRecentBook(const std::shared_ptr<BookViewModel>& book);
    QMenu* recentMenu() const;
    // The open panel: each chosen EPUB goes to the top coordinator.
    void showOpenPanel();
    static bool shouldEnableURL(const QUrl& url);

    // Rotors.
    void setCustomRotors();
    void clearCustomRotors();
    void addRotorItem(QWidget* element, bool isLink) override;
    void removeRotorItem(QWidget* element, bool isLink) override;
    void addRotorHeadingItem(QWidget* view) override;
    void removeRotorHeadingItem(QWidget* view) override;
    std::optional<platform::RotorItemResult> rotorResult(
        const platform::CustomRotor& rotor, const platform::RotorSearchParameters& parameters) const;

    // Touch bar.
    TouchBar* makeTouchBar();
    TouchBar* touchBar() const { return touchBar_.get(); }
    void reloadTabScrubber();
    int numberOfItems() override;
    QString titleOfItem(int index) override;
    void didSelectItem(int index) override;

    // The last characters of all log files, oldest file first; with `until`,
    // of what was written up to that time.
    std::string recentLogText(std::size_t maxLength,
        std::optional<std::chrono::system_clock::time_point> until = std::nullopt) const;
    std::vector<crash::ErrorAttachmentLog> logFileAttachments() const;

    static const QStringList& commands();

    const std::shared_ptr<logging::RollingFileSink> fileLogger;
    QPointer<platform::Window> mainWindow;
    bool voiceOverEnabled = false;
    bool shopNowEnabled = false;
    int selectedTab = 0;
    // Set by the top coordinator: the brand configuration, and the engine's
    // service addresses each time they arrive.
    std::shared_ptr<shell::AppConfiguration> appConfig;
    std::optional<KRNetworkLocations> locations;

    std::weak_ptr<WindowManager> windowManager;
    std::weak_ptr<WindowManager> windowDelegate;
    std::weak_ptr<WindowManager> windowManagerDelegate;
    std::weak_ptr<WindowManager> windowManagerInternalDelegate;
    std::weak_ptr<WindowManager> windowManagerTouchbarDelegate;
    // The Library tab's coordinator, held weakly (the window manager owns it).
    std::weak_ptr<LibraryCoordinatorProtocol> delegate;
    std::weak_ptr<LibraryCoordinatorProtocol> libraryCoordinatorDelegate;

    std::vector<std::shared_ptr<platform::CustomRotor>> accessibilityCustomRotors;
    std::vector<QPointer<QWidget>> rotorHeadingItems;
    std::vector<QPointer<QWidget>> rotorTextFieldItems;
    std::vector<QPointer<QWidget>> rotorLinkItems;
    std::vector<QPointer<QWidget>> rotorButtonItems;
    std::vector<QPointer<QWidget>> rotorGroupItems;

    // crash::CrashesDelegate
    std::vector<crash::ErrorAttachmentLog> attachmentsWithCrashes(const crash::ErrorReport& report) override;

    // platform::WindowDelegate
    void windowWillClose(platform::Window* window) override;
    void windowDidResize(platform::Window* window) override;
    void windowDidMove(platform::Window* window) override;
    // The options the window uses in full screen, whatever is proposed:
    // Dock, menu bar and toolbar hide themselves.
    unsigned windowWillUseFullScreenPresentationOptions(platform::Window* window, unsigned proposed) const;

    // platform::Responder
    bool respondsToSelector(const QString& selector) const override;
    void performSelector(const QString& selector, QObject* sender) override;
    bool validateMenuItem(QAction* item) override;

protected:
    void viewDidLoad() override;

private:
    std::vector<QPointer<QWidget>>* rotorList(QWidget* element, bool isLink);
    platform::Responder* currentResponder() const;
    void clearRecent();

    std::shared_ptr<RootCoordinatorProtocol> appCoordinator_;
    std::unique_ptr<TouchBar> touchBar_;
    platform::NotificationObservation enhancedUIObservation_;
};

} // namespace windows
