#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

class QApplication;

namespace platform {

class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual void applicationWillFinishLaunching() { }
    virtual void applicationDidFinishLaunching() { }
    virtual void applicationDidBecomeActive() { }
    virtual void applicationWillResignActive() { }
    virtual void applicationWillTerminate() { }
    // Files and URLs the desktop (or a second start of the program) asks the
    // application to open.
    virtual void openURLs(const std::vector<QUrl>&) { }
    virtual bool openFile(const QString&) { return false; }
    virtual void openFiles(const QStringList&) { }
};

// What the command line asks the application to open: URLs with a scheme,
// and files (made absolute).
struct OpenRequests {
    std::vector<QUrl> urls;
    QStringList files;
};
OpenRequests parseOpenArguments(const QStringList& arguments, const QString& workingDirectory);

// The application object: owns the Qt application, runs the launch sequence
// and the termination steps.
class Application : public QObject {
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    ~Application() override;

    static Application* shared();

    void setDelegate(ApplicationDelegate* delegate) { delegate_ = delegate; }
    ApplicationDelegate* delegate() const { return delegate_; }

    // Launches: will-finish-launching, then loadInterface (the main window),
    // did-finish-launching, the open requests of the command line, then the
    // event loop. Returns the exit status. When the application already runs
    // in this session on the same data folder, the arguments go to it (none:
    // it raises its main window) and this start ends at once. SIGTERM, SIGINT
    // and SIGHUP end the run as terminate() does.
    int run(const std::function<void()>& loadInterface);

    // The launch sequence without the event loop (tests).
    void finishLaunching(const std::function<void()>& loadInterface);

    // Hands open requests to the delegate, as the desktop would.
    void deliverOpenRequests(const OpenRequests& requests);
    // Shows the main window in front of the others (a second start with
    // nothing to open).
    void raiseMainWindow();

    // Ends the application cleanly: tells the delegate and posts the
    // will-terminate notification, then leaves the event loop.
    void terminate();
    bool isTerminating() const { return terminated_; }

    void setAutomaticCustomizeTouchBarMenuItemEnabled(bool enabled) { touchBarCustomizeItem_ = enabled; }
    bool automaticCustomizeTouchBarMenuItemEnabled() const { return touchBarCustomizeItem_; }

    const QStringList& launchArguments() const { return arguments_; }

private:
    void runTerminationSteps();

    std::unique_ptr<QApplication> ownedApp_;
    ApplicationDelegate* delegate_ = nullptr;
    QStringList arguments_;
    bool terminated_ = false;
    bool touchBarCustomizeItem_ = false;
};

} // namespace platform
