/*
 * Brings up logging, crash reporting and the main window, then starts the application's
 * coordinator and handles window, URL and sign-out events. The coordinator comes from a factory
 * that has to be installed before the view loads. Window events go on to the window manager
 * through a weak reference and are dropped once it is gone. The log files written here are also
 * the source of the crash and log attachments, which are cut by length and, for a crash, by time.
 */
#include "windows/MainViewController.h"

#include "platform/Alert.h"
#include "platform/Application.h"
#include "platform/Bundle.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "platform/Screen.h"
#include "platform/StandardPaths.h"
#include "platform/UserDefaults.h"
#include "shell/logging/MyCustomFormatter.h"
#include "toolkit/accessibility/RotorSearch.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/collections/KRCollectionView.h"
#include "toolkit/layout/ScrollViews.h"
#include "toolkit/tables/BasicTableView.h"
#include "toolkit/text/SearchFields.h"
#include "toolkit/text/TextFields.h"
#include "toolkit/views/BaseViews.h"
#include "windows/TabContentViewController.h"
#include "windows/WindowManager.h"
#include "windows/WindowMenu.h"

#include <QFileDialog>
#include <QFileInfo>

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <ctime>
#include <iostream>
#include <string_view>

namespace windows {
namespace {

MainViewController::CoordinatorFactory& coordinatorFactory()
{
    // A local static is made at first use, so a factory can be installed during static
    // initialisation whatever the order of the source files.
    static MainViewController::CoordinatorFactory factory;
    return factory;
}

std::string logFolder()
{
    return QDir(platform::StandardPaths::appData()).filePath("Logs").toStdString();
}

} // namespace

std::map<QString, MainViewController::ApplicationCommand>& applicationCommands()
{
    static std::map<QString, MainViewController::ApplicationCommand> commands;
    return commands;
}

MainViewController::MainViewController(QObject* parent)
    : TransitionViewController(parent)
    , fileLogger(std::make_shared<logging::RollingFileSink>(logFolder()))
{
}

MainViewController::~MainViewController()
{
    // The crash client was given a plain pointer to this object, so it must be cleared before the
    // object goes.
    crash::Crashes::setDelegate(static_cast<crash::CrashesDelegate*>(nullptr));
    logging::Logger::shared().removeSink(fileLogger);
}

void MainViewController::setCoordinatorFactory(CoordinatorFactory factory)
{
    coordinatorFactory() = std::move(factory);
}

void MainViewController::setApplicationCommand(const QString& selector, ApplicationCommand command)
{
    applicationCommands()[selector] = std::move(command);
}

std::shared_ptr<RootCoordinatorProtocol> MainViewController::appCoordinator()
{
    // Made at first use and then kept, whether viewDidLoad or an early URL asks first. Without a
    // factory the answer is null, and a later call tries again.
    if (!appCoordinator_ && coordinatorFactory())
        appCoordinator_ = coordinatorFactory()(this, fileLogger);
    return appCoordinator_;
}

void MainViewController::viewDidLoad()
{
    // Logging comes first so that messages from the steps below reach the log file.
    initLogger();
    initCrashReporting();
    determineIfVoiceOverIsOn();
    mainViewController = this;

    const auto windows = platform::Window::allWindows();
    if (windows.empty()) {
        LOG_VERBOSE("no windows!");
    } else {
        LOG_VERBOSE("{} window(s)", windows.size());
        // The first window is taken as the main one. With no window the delegate and styling are
        // skipped, but the coordinator still starts.
        mainWindow = windows.front();
        mainWindow->setDelegate(this);
        styleMainWindow();
    }
    if (mainWindow) {
        const platform::Rect f = mainWindow->frame();
        LOG_VERBOSE(
            "mainWindow frame: {{{{{}, {}}}, {{{}, {}}}}}", f.minX(), f.minY(), f.width(), f.height());
    } else {
        LOG_VERBOSE("mainWindow nil!");
    }
    setCustomRotors();

    if (auto coordinator = appCoordinator())
        coordinator->start();
}

void MainViewController::initLogger()
{
    auto& logger = logging::Logger::shared();
    logger.addSink(logging::SystemLogSink::shared());
    // The formatter is set before the sink joins the logger, so no line is written without it;
    // logTextUntil relies on the stamp that begins the lines.
    fileLogger->setFormatter(std::make_shared<shell::MyCustomFormatter>());
    fileLogger->setRollingFrequency(86400);
    fileLogger->setMaximumNumberOfLogFiles(2);
    logger.addSink(fileLogger);
    LOG_DEBUG("{}", std::string(60, '-'));
}

void MainViewController::initCrashReporting()
{
    const platform::Bundle& bundle = platform::Bundle::main();
    crash::Client::shared().setAppVersion(
        bundle.infoString("CFBundleShortVersionString").value_or("8.2.0").toStdString(),
        bundle.infoString("CFBundleVersion").value_or("0").toStdString());
    crash::Client::shared().start(RD_APP_SECRET, crash::Service::Analytics | crash::Service::Crashes);
    crash::Crashes::setDelegate(static_cast<crash::CrashesDelegate*>(this));
    LOG_DEBUG("didCrashInLastSession: {}", crash::Crashes::hasCrashedInLastSession() ? "true" : "false");
    LOG_DEBUG("crash reporting started");
}

void MainViewController::determineIfVoiceOverIsOn()
{
    // Qt reports whether accessibility is active at all, not which screen reader uses it. The
    // state can change while the application runs, so the observer below reads it again.
    voiceOverEnabled = QAccessible::isActive();
    std::cout << "determineIfVoiceOverIsOn() - voiceOverEnabled " << (voiceOverEnabled ? "true" : "false")
              << std::endl;
    auto& center = platform::NotificationCenter::defaultCenter();
    enhancedUIObservation_ = platform::NotificationObservation(center,
        center.addObserver(platform::ApplicationDidChangeAccessibilityEnhancedUserInterfaceNotification,
            [this](const platform::Notification&) {
                voiceOverEnabled = QAccessible::isActive();
                std::cout << "enhancedUIChanged() - voiceOverEnabled "
                          << (voiceOverEnabled ? "true" : "false") << std::endl;
            }));
}

void MainViewController::styleMainWindow()
{
    if (!mainWindow)
        return;
    mainWindow->setTitleHidden(true);
    mainWindow->setTitlebarAppearsTransparent(true);
    mainWindow->setStyleMask(mainWindow->styleMask() | platform::Window::FullSizeContentView);
    mainWindow->setRestorable(false);
    restoreLeastSize();
}

void MainViewController::restoreLeastSize()
{
    if (mainWindow)
        mainWindow->setMinSize(leastSize);
}

void MainViewController::handleGetURLEvent(const QString& text)
{
    // Text without a scheme is dropped: "book/12" parses as a valid relative URL, but its scheme
    // is empty.
    const QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !url.isValid() || url.scheme().isEmpty())
        return;
    if (auto coordinator = appCoordinator())
        coordinator->open(url);
}

namespace {

// The UTC second stamp that begins every line of the log file
// ("2026-12-28 23:24:04 +0000 [Info   ] ..."); stamps of one format compare as
// text.
std::string logStamp(std::chrono::system_clock::time_point time)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm utc {};
    gmtime_r(&seconds, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S +0000", &utc);
    return stamp;
}

bool startsWithLogStamp(std::string_view line)
{
    static const QRegularExpression stamp(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2} \\+0000"));
    // The length is tested first because the conversion reads 25 bytes, the length of a stamp, and
    // a string_view has no closing zero to stop at.
    return line.size() >= 25 && stamp.match(QString::fromUtf8(line.data(), 25)).hasMatch();
}

// The text up to the last line written at or before `until`: the run that
// follows a crash writes on into the same file, and its lines are no part of
// the crashed run's log. A line without a stamp continues the one before it.
std::string logTextUntil(const std::string& text, std::chrono::system_clock::time_point until)
{
    const std::string last = logStamp(until);
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::string_view line(
            text.data() + start, (end == std::string::npos ? text.size() : end) - start);
        // With a limit of 23:24:04, a line stamped 23:24:04 stays and the first one stamped
        // 23:24:05 on the same day ends the text. Only the stamp's length is compared: a whole
        // line is longer than the limit and would sort after it even within the same second.
        if (startsWithLogStamp(line) && line.substr(0, last.size()) > last)
            return text.substr(0, start);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return text;
}

} // namespace

std::string MainViewController::recentLogText(
    std::size_t maxLength, std::optional<std::chrono::system_clock::time_point> until) const
{
    std::string text;
    auto files = fileLogger->sortedLogFileInfos();
    // The list is walked backwards because both cuts below need the oldest text first:
    // logTextUntil stops at the first later line, and the length cut keeps the end. A file that
    // cannot be opened is left out.
    for (auto it = files.rbegin(); it != files.rend(); ++it) {
        QFile file(QString::fromStdString(it->filePath));
        if (file.open(QIODevice::ReadOnly))
            text += file.readAll().toStdString();
    }
    // The time cut comes before the length cut; otherwise lines of the current run could use up
    // the length and push out those of the crashed one.
    if (until)
        text = logTextUntil(text, *until);
    // Counted in characters, so the cut never splits one.
    QString decoded = QString::fromStdString(text);
    // With a limit of 30000, a text of length 40000 loses its first 10000.
    if (static_cast<std::size_t>(decoded.size()) > maxLength)
        decoded = decoded.right(static_cast<qsizetype>(maxLength));
    return decoded.toStdString();
}

std::vector<crash::ErrorAttachmentLog> MainViewController::attachmentsWithCrashes(
    const crash::ErrorReport& report)
{
    // The log as it was at the crash, not what this run has added since.
    std::vector<crash::ErrorAttachmentLog> attachments;
    // When no attachment can be made from the text, the list stays empty.
    if (auto log = crash::ErrorAttachmentLog::text(recentLogText(30000, report.crashTime), "Logfile"))
        attachments.push_back(std::move(*log));
    return attachments;
}

std::vector<crash::ErrorAttachmentLog> MainViewController::logFileAttachments() const
{
    std::vector<crash::ErrorAttachmentLog> attachments;
    if (auto log = crash::ErrorAttachmentLog::text(recentLogText(30000), "Logfile"))
        attachments.push_back(std::move(*log));
    return attachments;
}

void MainViewController::windowWillClose(platform::Window*)
{
    if (auto* app = platform::Application::shared())
        app->terminate();
}

void MainViewController::windowDidResize(platform::Window* window)
{
    const bool fullScreen = window && window->isFullScreen();
    auto manager = windowDelegate.lock();
    if (!manager)
        return;
    // The full-screen size is not reported as the window's frame. The tabs are updated in either
    // mode, but only while signed in.
    if (!fullScreen)
        manager->windowFrameChanged();
    if (manager->signedIn)
        manager->updateTabs(false);
}

void MainViewController::windowDidMove(platform::Window*)
{
    if (auto manager = windowDelegate.lock())
        manager->windowFrameChanged();
}

unsigned MainViewController::windowWillUseFullScreenPresentationOptions(platform::Window*, unsigned) const
{
    // The proposed options are ignored; the stored ones are the whole answer.
    return fullScreenPresentationOptions;
}

void MainViewController::onSignOut()
{
    // The manager is told before the reference to it is dropped.
    if (auto manager = windowManagerInternalDelegate.lock())
        manager->onSignOut();
    windowManagerInternalDelegate.reset();
    LOG_VERBOSE("onSignOut - cleanly");
    LOG_DEBUG("{}\n", std::string(60, '-'));
    platform::UserDefaults::standard().setBool("AppDirtyExit", false);
    // The fixed items stand at the end, so removal from the front stops when only they are left:
    // with 5 actions and 2 fixed ones, the first 3 go. deleteLater waits for the event loop, so an
    // action still delivering its signal is not destroyed under it.
    if (QMenu* menu = recentMenu())
        while (menu->actions().size() > fixedRecentItems) {
            QAction* item = menu->actions().front();
            menu->removeAction(item);
            item->deleteLater();
        }
    // The entries below the main window's own: its tabs and other windows.
    if (const int main = WindowMenu::mainWindowItemIndex(); main >= 1) {
        QMenu* menu = WindowMenu::windowsMenu();
        // actions() returns a copy, so removals do not shift the indexes: with the main entry at 4
        // and 7 actions, those at 5 and 6 go.
        const auto items = menu->actions();
        for (int i = main + 1; i < items.size(); ++i) {
            menu->removeAction(items[i]);
            items[i]->deleteLater();
        }
    }
}

} // namespace windows
