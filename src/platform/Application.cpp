/*
 * Takes the program from its command line to its end. A start first offers its arguments to an
 * instance that is already running; only if none takes them does it launch, with the delegate
 * called around the loading of the interface. Arguments of this start and of later ones pass
 * through the same parser and the same delivery to the delegate. Signals, the last window closing
 * and Qt's own quit all end in one set of termination steps, which a flag limits to a single run.
 */
#include "platform/Application.h"

#include "platform/Bundle.h"
#include "platform/InstanceChannel.h"
#include "platform/NotificationCenter.h"
#include "platform/StandardPaths.h"
#include "platform/TerminationSignals.h"
#include "platform/Window.h"
#include "platform/assets/AssetCatalog.h"

#include "log/Log.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QRegularExpression>

namespace platform {
namespace {

Application* sharedApplication = nullptr;

bool looksLikeUrl(const QString& argument)
{
    // At least two characters must precede the colon, so "C:\notes.txt" stays a path while
    // "mailto:x" is a URL.
    static const QRegularExpression scheme("^[A-Za-z][A-Za-z0-9+.-]+:");
    return scheme.match(argument).hasMatch();
}

} // namespace

OpenRequests parseOpenArguments(const QStringList& arguments, const QString& workingDirectory)
{
    OpenRequests requests;
    for (const QString& argument : arguments) {
        // Options are skipped; a file whose name begins with a dash can still be given as
        // "./-name".
        if (argument.isEmpty() || argument.startsWith('-'))
            continue;
        if (looksLikeUrl(argument)) {
            const QUrl url(argument, QUrl::StrictMode);
            // A malformed URL is dropped here, not retried as a file name.
            if (!url.isValid())
                continue;
            if (url.isLocalFile())
                requests.files << QFileInfo(url.toLocalFile()).absoluteFilePath();
            else
                requests.urls.push_back(url);
            continue;
        }
        // A relative name resolves against the caller's folder, which for a forwarded start is the
        // other process's: "a.txt" from "/home/u" becomes "/home/u/a.txt".
        requests.files << QFileInfo(QDir(workingDirectory), argument).absoluteFilePath();
    }
    return requests;
}

Application::Application(int& argc, char** argv)
{
    // Qt keeps referring to argc and argv, so both must outlive this object.
    if (!QApplication::instance())
        ownedApp_ = std::make_unique<QApplication>(argc, argv);
    arguments_ = QCoreApplication::arguments().mid(1);
    sharedApplication = this;
    // Every state but active counts as resigning, so going inactive and then hidden calls the
    // delegate twice.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (!delegate_)
            return;
        if (state == Qt::ApplicationActive)
            delegate_->applicationDidBecomeActive();
        else
            delegate_->applicationWillResignActive();
    });
    // Catches a quit that did not come through terminate().
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { runTerminationSteps(); });
}

Application::~Application()
{
    if (sharedApplication == this)
        sharedApplication = nullptr;
}

Application* Application::shared()
{
    return sharedApplication;
}

void Application::finishLaunching(const std::function<void()>& loadInterface)
{
    if (delegate_)
        delegate_->applicationWillFinishLaunching();
    if (loadInterface)
        loadInterface();
    if (delegate_)
        delegate_->applicationDidFinishLaunching();
    // Comes last so that the delegate gets the requests with the interface loaded.
    deliverOpenRequests(parseOpenArguments(arguments_, QDir::currentPath()));
}

int Application::run(const std::function<void()>& loadInterface)
{
    auto* channel = new InstanceChannel(
        InstanceChannel::defaultName(Bundle::main().bundleIdentifier(), StandardPaths::appData()), this);
    if (channel->sendToRunningInstance(arguments_, QDir::currentPath()))
        return 0;
    // A desktop that logs out, a terminal's Ctrl-C or hang-up: the same clean
    // end as Quit.
    auto* terminationSignals = new TerminationSignals(this);
    connect(terminationSignals, &TerminationSignals::received, this, [this](int signalNumber) {
        LOG_INFO("signal {} received: terminating", signalNumber);
        terminate();
    });
    channel->listen();
    connect(channel, &InstanceChannel::argumentsReceived, this,
        [this](const QStringList& arguments, const QString& workingDirectory) {
            const OpenRequests requests = parseOpenArguments(arguments, workingDirectory);
            // Arguments holding only options, such as "--verbose", also land here.
            if (requests.urls.empty() && requests.files.isEmpty())
                raiseMainWindow();
            else
                deliverOpenRequests(requests);
        });
    // The desktop ties the windows to the installed desktop entry (named by
    // the bundle identifier) and shows the entry's icon for them.
    QGuiApplication::setDesktopFileName(Bundle::main().bundleIdentifier());
    QApplication::setWindowIcon(AssetCatalog::icon(QStringLiteral("brand_logo")));
    finishLaunching(loadInterface);
    // Closing the last window ends the application through the clean path.
    QApplication::setQuitOnLastWindowClosed(false);
    // Qt emits this signal even with automatic quitting off.
    connect(qApp, &QGuiApplication::lastWindowClosed, this, [this] { terminate(); });
    return QApplication::exec();
}

void Application::deliverOpenRequests(const OpenRequests& requests)
{
    if (!delegate_)
        return;
    if (!requests.urls.empty())
        delegate_->openURLs(requests.urls);
    // The delegate's result from openFile() is ignored.
    if (requests.files.size() == 1)
        delegate_->openFile(requests.files.front());
    else if (requests.files.size() > 1)
        delegate_->openFiles(requests.files);
}

void Application::raiseMainWindow()
{
    Window* window = Window::mainWindow();
    if (!window)
        return;
    LOG_DEBUG("another start of the application: raising the main window");
    // Clears just the minimized bit, so a maximized window comes back maximized.
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->makeKeyAndOrderFront();
}

void Application::terminate()
{
    runTerminationSteps();
    QCoreApplication::quit();
}

void Application::runTerminationSteps()
{
    if (terminated_)
        return;
    // Set before the callbacks: a delegate that calls terminate() again returns at the check
    // above.
    terminated_ = true;
    if (delegate_)
        delegate_->applicationWillTerminate();
    NotificationCenter::defaultCenter().post(ApplicationWillTerminateNotification, {}, this);
}

} // namespace platform
