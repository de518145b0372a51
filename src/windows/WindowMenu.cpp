/*
 * Holds the registered menus through guarded static pointers and keeps the figure-viewer submenu
 * in step with the open viewer windows. A submenu item is tied to its window by the selector and
 * the window number stored as its data, so adding, retitling and removing share that one key.
 * Arranging the viewers bypasses the menu and works on the window list itself. The submenu must be
 * registered, with its fixed items in place, before viewer items are added; until it is registered
 * these calls do nothing.
 */
#include "windows/WindowMenu.h"

#include "platform/Screen.h"
#include "platform/Window.h"
#include "platform/menu/Responder.h"
#include "windows/MainViewController.h"
#include "windows/TabScreens.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace windows {
namespace {

// The QPointer turns null when the menu is destroyed, so readers get null instead of a dangling
// pointer. Returning a reference lets the setter assign through the same function.
QPointer<QMenu>& windowsMenuRef()
{
    static QPointer<QMenu> menu;
    return menu;
}

QPointer<QAction>& openRecentRef()
{
    static QPointer<QAction> item;
    return item;
}

QPointer<QMenu>& figureMenuRef()
{
    static QPointer<QMenu> menu;
    return menu;
}

// The type test comes before the comparison because toInt() on an item without data yields 0,
// which would match a window numbered 0.
bool belongsTo(const QAction* item, const platform::Window* window)
{
    return platform::selectorOf(item) == "selectFigureViewer:" && item->data().typeId() == QMetaType::Int
        && item->data().toInt() == window->windowNumber();
}

// Counts user-perceived characters.
int graphemeCount(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() >= 0)
        ++count;
    return count;
}

// Stops at the last boundary found, so a text shorter than count comes back whole, and a base
// letter is never cut from its combining accent.
QString graphemePrefix(const QString& text, int count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int position = 0;
    for (int i = 0; i < count; ++i) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            break;
        position = static_cast<int>(next);
    }
    return text.left(position);
}

std::vector<platform::Window*> figureViewerWindows()
{
    std::vector<platform::Window*> result;
    for (platform::Window* window : platform::Window::windows())
        if (figureViewerOf(window))
            result.push_back(window);
    return result;
}

// Does nothing, not even reordering, with fewer than three windows of any kind. The target is the
// leftmost edge and the highest top among the viewers. Viewers with left edges 100 and 200 and
// tops 700 and 650 cascade to (100, 700) and (115, 670), or both stack at (100, 700).
void arrange(bool move, bool cascade)
{
    const auto all = platform::Window::windows();
    if (all.size() < 3)
        return;
    const auto viewers = figureViewerWindows();
    double x = 0;
    // The screen width is only an upper start value for the minimum below; without a screen x
    // starts at 0, and just a viewer further left can change it.
    if (const auto screen = platform::Screen::of(all.front()))
        x = screen->frame().width();
    double y = 0;
    for (platform::Window* viewer : viewers) {
        x = std::min(x, viewer->frame().minX());
        y = std::max(y, viewer->frame().maxY());
    }
    // Ordering each viewer above the last one leaves them in list order.
    for (auto it = viewers.rbegin(); it != viewers.rend(); ++it)
        (*it)->orderFront();
    for (platform::Window* viewer : viewers) {
        if (!move)
            continue;
        viewer->setFrameTopLeftPoint({ x, y });
        if (cascade) {
            x += 15;
            // The vertical axis points up, so subtracting moves the next viewer down.
            y -= 30;
        }
    }
}

} // namespace

void WindowMenu::setWindowsMenu(QMenu* menu)
{
    windowsMenuRef() = menu;
}
QMenu* WindowMenu::windowsMenu()
{
    return windowsMenuRef();
}
void WindowMenu::setFigureViewersMenu(QMenu* menu)
{
    figureMenuRef() = menu;
}
QMenu* WindowMenu::figureViewersMenu()
{
    return figureMenuRef();
}
void WindowMenu::setOpenRecentItem(QAction* item)
{
    openRecentRef() = item;
}
QAction* WindowMenu::openRecentItem()
{
    return openRecentRef();
}

platform::Window* WindowMenu::mainWindow()
{
    const auto windows = platform::Window::allWindows();
    for (platform::Window* window : windows)
        if (dynamic_cast<MainViewController*>(window->contentViewController()))
            return window;
    return windows.empty() ? nullptr : windows.front();
}

int WindowMenu::mainWindowItemIndex()
{
    QMenu* menu = windowsMenu();
    platform::Window* main = mainWindow();
    if (!menu || !main)
        return -1;
    const auto items = menu->actions();
    // Separators are passed over but still counted, so the result indexes the menu's full action
    // list.
    for (int i = 0; i < items.size(); ++i)
        if (!items[i]->isSeparator() && items[i]->text() == main->title())
            return i;
    return -1;
}

QString WindowMenu::displayTitle(const QString& title)
{
    if (graphemeCount(title) <= maximumTitleLength)
        return title;
    // 37 characters and three dots make 40, so a shortened title just meets the limit.
    return graphemePrefix(title, maximumTitleLength - 3) + "...";
}

void addFigureViewerMenuItem(platform::Window* window, const QString& title)
{
    QMenu* menu = WindowMenu::figureViewersMenu();
    if (!menu || !window)
        return;
    auto* item = new QAction(WindowMenu::displayTitle(title), menu);
    item->setToolTip(WindowMenu::displayTitle(title) == title ? QString() : title);
    platform::setSelector(item, "selectFigureViewer:");
    item->setData(window->windowNumber());
    platform::MenuValidation::connect(item);
    // The list is read before the insertion. With the five fixed items alone there is no index 5
    // and the null argument appends; with six, the new item goes in front of the newest viewer.
    const auto items = menu->actions();
    menu->insertAction(items.size() > WindowMenu::fixedFigureViewerItems
            ? items[WindowMenu::fixedFigureViewerItems]
            : nullptr,
        item);
}

void updateFigureViewerMenuItem(platform::Window* window, const QString& title)
{
    QMenu* menu = WindowMenu::figureViewersMenu();
    if (!menu || !window)
        return;
    for (QAction* item : menu->actions())
        if (belongsTo(item, window)) {
            item->setText(WindowMenu::displayTitle(title));
            // Set again even when the title fits, since a previous longer title may have left a
            // tooltip behind.
            item->setToolTip(WindowMenu::displayTitle(title) == title ? QString() : title);
        }
}

void removeFigureViewerMenuItem(platform::Window* window)
{
    QMenu* menu = WindowMenu::figureViewersMenu();
    if (!menu || !window)
        return;
    const auto items = menu->actions();
    for (int i = WindowMenu::fixedFigureViewerItems; i < items.size(); ++i)
        if (belongsTo(items[i], window)) {
            menu->removeAction(items[i]);
            // removeAction() only detaches the item. Deferred deletion keeps it valid if the
            // removal was reached from its own triggered signal.
            items[i]->deleteLater();
            return;
        }
}

bool hasFigureViewerMenuItems()
{
    QMenu* menu = WindowMenu::figureViewersMenu();
    return menu && menu->actions().size() > WindowMenu::fixedFigureViewerItems;
}

void bringAllFigureViewersToFront()
{
    arrange(false, false);
}
void cascadeFigureViewers()
{
    arrange(true, true);
}
void stackFigureViewers()
{
    arrange(true, false);
}

} // namespace windows
