#pragma once

#include <QMenuBar>

namespace app {

class AppDelegate;

// Builds the main menu on the window's menu bar and connects the
// application delegate's outlets to its items.
void buildMainMenu(QMenuBar* bar, AppDelegate& delegate);

} // namespace app
