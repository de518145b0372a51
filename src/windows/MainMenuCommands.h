#pragma once

#include <QAction>
#include <QMenuBar>
#include <QPointer>

namespace windows {

// The main menu's items that the application fills in at start-up.
struct MainMenuOutlets {
    QPointer<QAction> aboutProduct;
    QPointer<QAction> mainVersion;
    QPointer<QAction> tessalyVersion;
    QPointer<QAction> hideProduct;
    QPointer<QAction> quitProduct;
    QPointer<QAction> productHelp;
    QPointer<QAction> openRecent;
    QPointer<QAction> openAll;
    QPointer<QAction> signOutUser;
    QPointer<QAction> showFlashcardsPanel;
    QPointer<QAction> figureViewers;
};

// Builds every command of the main menu on the bar. Items carry selectors
// and go up the responder chain; each menu validates its items before it
// opens and before a shortcut fires.
MainMenuOutlets buildMainMenuCommands(QMenuBar* bar);

} // namespace windows
