// The main menu as the user meets it: each menu really pops up, and what it
// shows (enabled items, titles) is what validation made of it on opening.
#include "WindowsTestSupport.h"

#include "windows/TabContentViewController.h"

#include <QAccessible>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace windowstest;

namespace {

QMenu* menuNamed(QMenuBar* bar, const QString& title)
{
    for (QAction* item : bar->actions())
        if (item->menu() && item->text() == title)
            return item->menu();
    return nullptr;
}

QAction* itemNamed(QMenu* menu, const QString& selector)
{
    for (QAction* item : menu->actions())
        if (platform::selectorOf(item) == selector)
            return item;
    return nullptr;
}

// Pops the menu up at the window as a click on its title would, and gives
// back each item's title and enabled state as shown.
QStringList popUp(QMenu* menu, QWidget* window)
{
    menu->popup(window->mapToGlobal(QPoint(20, 20)));
    QCoreApplication::processEvents();
    QStringList shown;
    for (QAction* item : menu->actions())
        if (!item->isSeparator() && item->isVisible())
            shown << (item->isEnabled() ? "+" : "-") + item->text();
    menu->hide();
    return shown;
}

QStringList enabledOf(const QStringList& shown)
{
    QStringList result;
    for (const QString& item : shown)
        if (item.startsWith('+'))
            result << item.mid(1);
    return result;
}

QStringList& qtWarnings()
{
    static QStringList list;
    return list;
}

void recordWarning(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        qtWarnings() << text;
}

} // namespace

TEST(MainMenu, IsBuiltWithoutAQtWarning)
{
    qtWarnings().clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordWarning);
    {
        QMenuBar bar;
        windows::buildMainMenuCommands(&bar);
        for (QMenu* menu : bar.findChildren<QMenu*>())
            platform::MenuValidation::watch(menu);
    }
    qInstallMessageHandler(previous);
    EXPECT_TRUE(qtWarnings().isEmpty()) << qtWarnings().join("\n").toStdString();
}

TEST(MainMenu, TheBookMenuIsDisabledOnTheLibraryTabAndLivesWithABook)
{
    Harness h;
    h.addBook("A", "Alpha");
    h.startManager();
    h.publish();
    QMenu* book = menuNamed(h.bar, "Book");
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(enabledOf(popUp(book, &h.window)), QStringList {});

    h.manager->openBook(h.model("A"));
    ASSERT_EQ(h.manager->selectedTabNumber, 1);
    EXPECT_FALSE(enabledOf(popUp(book, &h.window)).isEmpty());
    EXPECT_TRUE(itemNamed(book, "checkForBookUpdateWithSender:")->isEnabled());

    h.manager->selectTab(0);
    EXPECT_EQ(enabledOf(popUp(book, &h.window)), QStringList {});
    // Close Book follows the selected tab too.
    QMenu* file = menuNamed(h.bar, "File");
    EXPECT_FALSE(enabledOf(popUp(file, &h.window)).contains("Close Book"));
    h.manager->selectTab(1);
    EXPECT_TRUE(enabledOf(popUp(file, &h.window)).contains("Close Book"));
}

TEST(MainMenu, TheTabBarItemIsRetitledWhenTheViewMenuOpens)
{
    Harness h;
    h.startManager();
    h.publish();
    QMenu* view = menuNamed(h.bar, "View");
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(popUp(view, &h.window).contains("+Hide Tab Bar"));
    itemNamed(view, "toggleTabBar:")->trigger();
    EXPECT_TRUE(popUp(view, &h.window).contains("+Show Tab Bar"));
    itemNamed(view, "toggleTabBar:")->trigger();
    EXPECT_TRUE(popUp(view, &h.window).contains("+Hide Tab Bar"));
}

TEST(MainMenu, ASubmenuMadeAfterStartUpIsValidatedToo)
{
    Harness h;
    h.addBook("A", "Alpha");
    h.startManager();
    h.publish();
    // The harness gave Open Recent a new submenu after the bar was set up,
    // as the top coordinator does; it opens through the File menu.
    QMenu* file = menuNamed(h.bar, "File");
    popUp(file, &h.window);
    QMenu* recent = h.outlets.openRecent->menu();
    ASSERT_NE(recent, nullptr);
    EXPECT_EQ(popUp(recent, &h.window), (QStringList { "-Open All", "-Clear Menu" }));
    h.manager->openBook(h.model("A"));
    EXPECT_EQ(popUp(recent, &h.window), (QStringList { "+Alpha", "+Open All", "+Clear Menu" }));
}

// Items retitled by validation show texts, never the keys of the string table.
TEST(MainMenu, TheReadAloudItemShowsItsTitleNotItsKey)
{
    Harness h;
    h.addBook("A", "Alpha");
    h.startManager();
    h.publish();
    h.manager->openBook(h.model("A"));
    QMenu* readAloud = menuNamed(h.bar, "Read Aloud");
    ASSERT_NE(readAloud, nullptr);
    auto reader = std::dynamic_pointer_cast<windows::ReaderCoordinator>(h.manager->tabs[1].tabType.reader);
    ASSERT_NE(reader, nullptr);
    struct Case {
        bool on, paused;
        QString title;
    };
    for (const Case& c : { Case { false, false, "Read Aloud" }, Case { true, false, "Read Aloud" },
             Case { true, true, "Pause Reading" } }) {
        reader->state.readAloudOn = c.on;
        reader->state.readAloudPaused = c.paused;
        const QStringList shown = popUp(readAloud, &h.window);
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_EQ(shown.front().mid(1), c.title);
        for (const QString& item : shown)
            EXPECT_FALSE(item.contains('_')) << item.toStdString();
    }
}

// From another window (a figure viewer, a popup) the commands still reach the
// main window's controller, after that window's own responders.
TEST(MainMenu, CommandsFromAnotherWindowEndInTheMainWindowsController)
{
    Harness h;
    h.addBook("A", "Alpha");
    h.startManager();
    h.publish();
    h.manager->openBook(h.model("A"));
    h.window.show();
    platform::Window viewer;
    auto* field = new QWidget(&viewer);
    viewer.show();
    const auto chain = platform::ResponderChain::chain(field);
    ASSERT_FALSE(chain.empty());
    EXPECT_NE(std::find(chain.begin(), chain.end(), static_cast<platform::Responder*>(h.main)), chain.end());
    EXPECT_EQ(
        platform::ResponderChain::target("closeBook:", field), static_cast<platform::Responder*>(h.main));
    QAction close("Close Book");
    platform::setSelector(&close, "closeBook:");
    EXPECT_TRUE(platform::ResponderChain::validate(&close, field));
    EXPECT_TRUE(platform::ResponderChain::sendAction("closeBook:", &close, field));
    EXPECT_EQ(h.tabTitles(), QStringList { "Library" });
}

// The item shows the keys the user presses, to the eye and to a screen
// reader, and those keys still move to the previous tab.
TEST(MainMenu, ThePreviousTabItemShowsControlShiftTabAndAnswersToIt)
{
    Harness h;
    h.addBook("A", "Alpha");
    h.startManager();
    h.publish();
    h.manager->openBook(h.model("A"));
    ASSERT_EQ(h.manager->selectedTabNumber, 1);
    QMenu* go = menuNamed(h.bar, "Go");
    ASSERT_NE(go, nullptr);
    QAction* previous = itemNamed(go, "selectPreviousTab:");
    ASSERT_NE(previous, nullptr);
    go->popup(h.window.mapToGlobal(QPoint(20, 20)));
    QCoreApplication::processEvents();
    QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(go);
    ASSERT_NE(menu, nullptr);
    QString told;
    for (int i = 0; i < menu->childCount(); ++i)
        if (QAccessibleInterface* child = menu->child(i);
            child && child->text(QAccessible::Name) == "Previous Tab")
            told = child->text(QAccessible::Accelerator);
    go->hide();
    EXPECT_EQ(told, "Ctrl+Shift+Tab");
    EXPECT_EQ(previous->shortcut().toString(QKeySequence::NativeText), "Ctrl+Shift+Tab");

    h.window.activateWindow();
    QTest::keyClick(&h.window, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(h.manager->selectedTabNumber, 0);
}
