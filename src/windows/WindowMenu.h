#pragma once

#include <QMenu>
#include <QPointer>
#include <QString>

namespace platform {
class Window;
}

namespace windows {

// The application's Window menu and its figure-viewer submenu, as the main
// menu registers them. The submenu starts with five fixed items; one item per
// open figure viewer follows, the most recently added first.
class WindowMenu {
public:
    static constexpr int fixedFigureViewerItems = 5;
    static constexpr int maximumTitleLength = 40;

    static void setWindowsMenu(QMenu* menu);
    static QMenu* windowsMenu();
    static void setFigureViewersMenu(QMenu* menu);
    static QMenu* figureViewersMenu();
    // The main menu's Open Recent item; its submenu is the top coordinator's.
    static void setOpenRecentItem(QAction* item);
    static QAction* openRecentItem();

    // The main window: the one the main view controller fills, whatever
    // stands in front of it; else the frontmost window.
    static platform::Window* mainWindow();
    // The index of the Window menu's entry of the main window (the item
    // titled like it), or -1.
    static int mainWindowItemIndex();

    // A title of at most 40 characters whole, else its first 37 and "...".
    static QString displayTitle(const QString& title);
};

void addFigureViewerMenuItem(platform::Window* window, const QString& title);
void updateFigureViewerMenuItem(platform::Window* window, const QString& title);
void removeFigureViewerMenuItem(platform::Window* window);
bool hasFigureViewerMenuItems();
void bringAllFigureViewersToFront();
void cascadeFigureViewers();
void stackFigureViewers();

} // namespace windows
