/*
 * Has the menu commands built on the bar and stores the resulting outlets in the application
 * delegate.
 */
#include "app/menu/MainMenu.h"

#include "app/delegate/AppDelegate.h"
#include "windows/MainMenuCommands.h"

namespace app {

void buildMainMenu(QMenuBar* bar, AppDelegate& delegate)
{
    // The cast selects the outlets base, so the assignment replaces that part of the delegate and
    // leaves its other members alone.
    static_cast<windows::MainMenuOutlets&>(delegate) = windows::buildMainMenuCommands(bar);
}

} // namespace app
