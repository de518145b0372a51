/*
 * Registers the account screens first, then gives the storyboard registry a factory for two
 * further screens; a factory runs once per instantiation, so callers get a new controller each
 * time.
 */
#include "app/screens/Screens.h"

#include "account/AuthCoordinator.h"
#include "app/screens/AboutViewController.h"
#include "app/screens/DeveloperOptionsViewController.h"
#include "platform/Storyboard.h"

namespace app {

void registerScreens()
{
    account::registerScreens();
    platform::Storyboard::registerController(
        "Library", "AboutViewController", [] { return new AboutViewController; });
    platform::Storyboard::registerController(
        "Auth", "DeveloperOptionsViewController", [] { return new DeveloperOptionsViewController; });
}

} // namespace app
