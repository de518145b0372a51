/*
 * Builds the main menu and keeps the entries at the end of its Window menu up to date. Most items
 * are bound by selector alone, so the responder that takes the selector decides what happens; a
 * few, such as Quit and Minimize, are connected to a function here. The builder returns some items
 * as outlets and registers the shared menus with WindowMenu. From then on, each opening of the
 * Window menu refreshes the main window's entry and has the window manager rebuild the tab items.
 */
#include "windows/MainMenuCommands.h"

#include "platform/Application.h"
#include "platform/Window.h"
#include "platform/menu/MenuBarKeys.h"
#include "platform/menu/Responder.h"
#include "windows/MainViewController.h"
#include "windows/WindowManager.h"
#include "windows/WindowMenu.h"

#include <QMenu>

namespace windows {
namespace {

// The command is named by text, not connected to a slot, so a misspelt selector still compiles. A
// standard key without a binding on the platform gives an empty sequence, and the action then gets
// no shortcut.
QAction* item(QMenu* menu, const QString& title, const char* selector, const QKeySequence& shortcut = {})
{
    QAction* action = menu->addAction(title);
    platform::setSelector(action, QString::fromLatin1(selector));
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    return action;
}

// Before the Window menu opens: the main window's own entry, then the tabs
// right after it.
void refreshWindowsMenu(QMenu* menu)
{
    platform::Window* main = WindowMenu::mainWindow();
    if (!main)
        return;
    QAction* entry = nullptr;
    // The entry is found by a property, not by its text, because the title can change between
    // openings. An action without the property reads as false.
    for (QAction* candidate : menu->actions())
        if (candidate->property("rd_mainWindowItem").toBool())
            entry = candidate;
    if (!entry) {
        // The separator and the entry are appended once; later openings find the entry again and
        // only renew its text.
        menu->addSeparator();
        entry = menu->addAction(main->title());
        entry->setProperty("rd_mainWindowItem", true);
        // The window is looked up again at the click, so the action holds no pointer to one that
        // may have closed since. With the menu as context, the connection ends when the menu is
        // destroyed.
        QObject::connect(entry, &QAction::triggered, menu, [] {
            if (platform::Window* window = WindowMenu::mainWindow())
                window->makeKeyAndOrderFront();
        });
    }
    entry->setText(main->title());
    // The content may be another controller and the manager may be gone; the main window's entry
    // is then still refreshed and only the tabs are left alone.
    if (auto* controller = dynamic_cast<MainViewController*>(main->contentViewController()))
        if (auto manager = controller->windowManager.lock())
            manager->rebuildWindowsMenuTabItems();
}

} // namespace

MainMenuOutlets buildMainMenuCommands(QMenuBar* bar)
{
    // The outlets are QPointers, so each reads as null once its action has been deleted.
    MainMenuOutlets o;
    QMenu* application = bar->addMenu("Reading Desk");
    o.aboutProduct = item(application, "About", "showAbout:");
    // Both version items only show text, so they are disabled and have neither selector nor
    // handler.
    o.mainVersion = application->addAction("Version");
    o.mainVersion->setEnabled(false);
    o.tessalyVersion = application->addAction("Tessaly Version");
    o.tessalyVersion->setEnabled(false);
    application->addSeparator();
    item(application, "Check for Updates...", "checkForSoftwareUpdateWithSender:");
    application->addSeparator();
    o.hideProduct = application->addAction("Hide");
    // The window is asked for at the click, so the bar may be put into its window after the menu
    // is built.
    QObject::connect(o.hideProduct, &QAction::triggered, bar, [bar] {
        if (QWidget* window = bar->window())
            window->showMinimized();
    });
    o.quitProduct = application->addAction("Quit");
    o.quitProduct->setShortcut(QKeySequence::Quit);
    // Quit is connected directly, so it does not depend on a responder that answers a selector.
    QObject::connect(o.quitProduct, &QAction::triggered, bar, [] {
        if (auto* app = platform::Application::shared())
            app->terminate();
    });

    QMenu* file = bar->addMenu("File");
    item(file, "Open...", "open:", QKeySequence::Open);
    o.openRecent = new QAction("Open Recent", file);
    platform::setSelector(o.openRecent, "openRecentSubmenu:");
    // QAction::setMenu does not take ownership, so the submenu gets the bar as parent, which
    // deletes it.
    o.openRecent->setMenu(new QMenu(bar));
    file->addAction(o.openRecent);
    // Open All is added to no menu here: the caller reaches it through the outlets, and the bar
    // owns it.
    o.openAll = new QAction("Open All", bar);
    platform::setSelector(o.openAll, "openAll:");
    file->addSeparator();
    item(file, "Close Book", "closeBook:", QKeySequence::Close);
    item(file, "Close All", "closeAll:");
    file->addSeparator();
    item(file, "Print...", "printBookWithSender:", QKeySequence::Print);
    file->addSeparator();
    o.signOutUser = item(file, "Sign Out", "signOutWithSender:");

    QMenu* edit = bar->addMenu("Edit");
    item(edit, "Find", "find:", QKeySequence::Find);
    item(edit, "Search Library", "librarySearchWithSender:");
    item(edit, "Copy Book URL", "copyURLWithSender:");

    QMenu* library = bar->addMenu("Library");
    item(library, "Update Book List", "updateBookListWithSender:");
    item(library, "Download Book", "downloadOrOpenBookWithSender:");
    item(library, "Remove Download", "removeDownloadWithSender:");
    library->addSeparator();
    item(library, "Shop", "shopWithSender:");
    item(library, "Shop Now", "showShopWithSender:");
    item(library, "My Account", "myAccountWithSender:");
    item(library, "Manage Highlighters", "manageHighlightersWithSender:");

    QMenu* view = bar->addMenu("View");
    QAction* contents = item(view, "Table of Contents", "handleTOCTopLevel:");
    // Like Open Recent, this item carries both a selector and a submenu that starts empty.
    contents->setMenu(new QMenu(bar));
    item(view, "Show Table of Contents", "showTOCPanel:");
    item(view, "Bookmarks", "showBookmarksPanel:");
    item(view, "Notebook", "showNotebookPanel:");
    item(view, "Figures", "showFiguresPanel:");
    o.showFlashcardsPanel = item(view, "Flashcards", "showFlashcardsPanel:");
    item(view, "Search in Book", "showSearchPanel:");
    item(view, "Close Panels", "closePanels:");
    view->addSeparator();
    item(view, "Increase text size", "increaseTextSizeOrZoom:", QKeySequence::ZoomIn);
    item(view, "Decrease text size", "decreaseTextSizeOrZoom:", QKeySequence::ZoomOut);
    item(view, "Fit Width", "toggleFitWidth:");
    item(view, "Fit Height", "toggleFitHeight:");
    item(view, "Facing Pages", "toggleFacingPages:");
    item(view, "Continuous Scrolling", "toggleContinuousScrolling:");
    item(view, "Fast Highlights", "toggleFastHighlights:");
    view->addSeparator();
    item(view, "Hide Tab Bar", "toggleTabBar:");

    QMenu* go = bar->addMenu("Go");
    item(go, "Book Home", "bookHomeWithSender:");
    item(go, "Go to Page...", "gotoPageWithSender:");
    item(go, "Back", "jumpBack:");
    item(go, "Forward", "jumpForward:");
    item(go, "Next Chapter", "nextChapterWithSender:");
    item(go, "Previous Chapter", "previousChapterWithSender:");
    go->addSeparator();
    item(go, "Next Tab", "selectNextTab:", QKeySequence::NextChild);
    // Shift+Tab reaches Qt as Backtab, which the menu would show as
    // "Ctrl+Shift+Backtab": the item shows the keys the user presses and
    // still answers to the key as it arrives.
    item(go, "Previous Tab", "selectPreviousTab:")
        ->setShortcuts({ QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab) });

    QMenu* book = bar->addMenu("Book");
    item(book, "Add Bookmark", "createBookmark:");
    item(book, "Citations", "showCitations:");
    item(book, "Copy Link", "showCopyURL:");
    item(book, "Figure Viewer", "showFigureViewerWithSender:");
    item(book, "Check for Book Update", "checkForBookUpdateWithSender:");

    QMenu* readAloud = bar->addMenu("Read Aloud");
    item(readAloud, "Read Aloud", "toggleReadAloud:");
    item(readAloud, "Stop Reading", "stopReadAloud:");
    item(readAloud, "Skip Forward", "skipReadAloudForward:");
    item(readAloud, "Skip Back", "skipReadAloudBack:");
    item(readAloud, "Recenter", "recenterReadAloud:");
    item(readAloud, "Read Faster", "increaseReadingSpeed:");
    item(readAloud, "Read Slower", "decreaseReadingSpeed:");
    item(readAloud, "Change Voice...", "changeReadingVoice:");
    item(readAloud, "Read Alternative Text", "toggleReadAltText:");

    QMenu* window = bar->addMenu("Window");
    QAction* minimize = window->addAction("Minimize");
    QObject::connect(minimize, &QAction::triggered, bar, [bar] {
        if (QWidget* top = bar->window())
            top->showMinimized();
    });
    window->addSeparator();
    o.figureViewers = new QAction("Figure Viewers", window);
    platform::setSelector(o.figureViewers, "openFigureViewerSubmenu:");
    auto* viewers = new QMenu(bar);
    // A shortened viewer title shows whole as the entry's tip.
    viewers->setToolTipsVisible(true);
    window->setToolTipsVisible(true);
    item(viewers, "Bring All Figure Viewers to Front", "bringAllFigureViewersToFront:");
    item(viewers, "Cascade Figure Viewers", "cascadeFigureViewers:");
    item(viewers, "Stack Figure Viewers", "stackFigureViewers:");
    viewers->addSeparator();
    item(viewers, "Close All Figure Viewers", "closeAllFigureViewers:");
    o.figureViewers->setMenu(viewers);
    window->addAction(o.figureViewers);
    // aboutToShow fires before the menu is displayed, so the titles and tabs are renewed at each
    // opening.
    QObject::connect(window, &QMenu::aboutToShow, window, [window] { refreshWindowsMenu(window); });

    QMenu* help = bar->addMenu("Help");
    o.productHelp = item(help, "Help", "showHelp:");
    item(help, "Send Feedback...", "sendFeedback:");
    item(help, "Test Crash", "testCrashWithSender:");

    // Registering the menus lets other code reach them through WindowMenu, as the main view
    // controller does when it clears the tab entries at sign-out.
    WindowMenu::setWindowsMenu(window);
    WindowMenu::setFigureViewersMenu(viewers);
    WindowMenu::setOpenRecentItem(o.openRecent);
    // Installed last, when the bar already holds every menu built above.
    platform::MenuValidation::install(bar);
    platform::MenuBarKeys::install(bar);
    return o;
}

} // namespace windows
