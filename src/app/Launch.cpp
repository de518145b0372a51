#include "app/Launch.h"

#include "app/delegate/AppDelegate.h"
#include "platform/Application.h"
#include "platform/Storyboard.h"
#include "platform/Window.h"
#include "shell/fatal/PresentFatalError.h"
#include "windows/MainViewController.h"

#include <QApplication>

namespace app {

void registerStoryboards()
{
    platform::Storyboard::registerController("Main", "MainViewController",
                                             [] { return new windows::MainViewController; });
    platform::Storyboard::registerInitialController("Main", "MainViewController");
}

void loadMainInterface()
{
    auto* controller = platform::Storyboard("Main").instantiateInitialController();
    if (!controller)
        shell::presentFatalError("Fatal Error", "Can't create window");
    auto* window = new platform::Window;
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->resize(1200, 800);
    window->setContentViewController(controller);
    window->makeKeyAndOrderFront();
}

int launch(int argc, char** argv)
{
    QCoreApplication::setApplicationName("reading-desk");
    platform::Application application(argc, argv);
    registerStoryboards();
    AppDelegate delegate;
    application.setDelegate(&delegate);
    return application.run(loadMainInterface);
}

} // namespace app
