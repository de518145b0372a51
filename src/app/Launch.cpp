#include "app/Launch.h"

#include "account/LaunchViewController.h"
#include "app/coordinator/AppCoordinator.h"
#include "app/delegate/AppDelegate.h"
#include "app/launch/SessionBusCheck.h"
#include "app/menu/MainMenu.h"
#include "app/probe/StartupProbe.h"
#include "app/screens/Screens.h"
#include "engine/dictionary/WordNetDictionary.h"
#include "engine/pageview/PrintImages.h"
#include "log/Log.h"
#include "platform/Application.h"
#include "platform/StandardPaths.h"
#include "platform/Storyboard.h"
#include "platform/WebModule.h"
#include "platform/Window.h"
#include "platform/dictionary/DictionaryLookup.h"
#include "shell/fatal/PresentFatalError.h"
#include "toolkit/accessibility/ToolkitAccessibility.h"
#include "toolkit/views/FatalError.h"
#include "windows/MainViewController.h"

#include <QApplication>
#include <QLayout>
#include <QMenuBar>

namespace app {

void registerStoryboards(AppDelegate& delegate)
{
    // Before any window: a scroll area made before the first toolkit table
    // would otherwise get Qt's own interface, which reads past its children.
    toolkit::installToolkitAccessibility();
    platform::Storyboard::registerController(
        "Main", "MainViewController", [] { return new windows::MainViewController; });
    platform::Storyboard::registerInitialController("Main", "MainViewController");
    registerScreens();
    platform::Storyboard::registerController(
        "Launch", "LaunchViewController", [] { return new account::LaunchViewController; });
    platform::Storyboard::registerInitialController("Launch", "LaunchViewController");

    AppDelegate* appDelegate = &delegate;
    windows::MainViewController::setCoordinatorFactory(
        [appDelegate](
            windows::MainViewController* parent, std::shared_ptr<logging::RollingFileSink> fileLogger) {
            return AppCoordinator::make(parent, std::move(fileLogger), { appDelegate, {} });
        });
}

void loadMainInterface(AppDelegate& delegate)
{
    auto* controller = platform::Storyboard("Main").instantiateInitialController();
    if (!controller)
        shell::presentFatalError("Fatal Error", "Can't create window");
    auto* window = new platform::Window;
    window->resize(1200, 800);
    auto* bar = new QMenuBar(window);
    buildMainMenu(bar, delegate);
    window->layout()->setMenuBar(bar);
    window->setContentViewController(controller);
    window->makeKeyAndOrderFront();
}

int launch(int argc, char** argv)
{
    StartupProbe::markNow("launch");
    toolkit::setFatalErrorHandler(shell::presentFatalError);
    QCoreApplication::setApplicationName("reading-desk");
    // The user's highlights, notes and settings are nobody else's.
    platform::StandardPaths::makePrivate();
    // The browser engine is loaded with the first web view.
    platform::WebModule::prepare(
        { QStringLiteral("qzk"), QStringLiteral(RD_BUNDLE_URL_SCHEME), QStringLiteral("emitmessage") });
    // The application object's set-up waits on the desktop's message bus:
    // a bus that does not answer is left out rather than waited for.
    if (SessionBusCheck::checkSessionBus() == SessionBusCheck::Outcome::Silent)
        LOG_WARN("the desktop message bus did not answer; this run goes without it");
    platform::Application application(argc, argv);
    StartupProbe::markNow("application");
    StartupProbe::installFromEnvironment();
    engine::PrintImages::installAsPrintPageRenderer();
    platform::DictionaryLookup::setDictionary(std::make_shared<engine::WordNetDictionary>());
    AppDelegate delegate;
    registerStoryboards(delegate);
    application.setDelegate(&delegate);
    return application.run([&delegate] { loadMainInterface(delegate); });
}

} // namespace app
