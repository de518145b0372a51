#pragma once

#include <QAction>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

class QMenu;
class QMenuBar;
class QWidget;

namespace platform {

// Something a menu command can reach: a view, a view controller, a window,
// its delegate or the application delegate. Menu items carry a selector
// string (the action name, such as "closeBook:") and no fixed target; the
// command goes to the first responder of the chain that answers it.
class Responder {
public:
    virtual ~Responder() = default;
    // Whether this responder handles the action.
    virtual bool respondsToSelector(const QString& selector) const = 0;
    // Runs the action; the sender is the menu item (or none).
    virtual void performSelector(const QString& selector, QObject* sender) = 0;
    // Asked before a menu opens and before a shortcut fires, for an item
    // whose action this responder handles; may retitle, check or hide it.
    virtual bool validateMenuItem(QAction* item)
    {
        (void)item;
        return true;
    }
};

// The selector of a menu item (its "selector" property); empty when none.
QString selectorOf(const QAction* item);
void setSelector(QAction* item, const QString& selector);
// The represented object of a menu item (QAction::data).
inline QVariant representedObject(const QAction* item)
{
    return item ? item->data() : QVariant();
}

// Walks the responder chain of a window: the focus widget and its ancestor
// views (each view, then the controller whose root view it is), the window,
// its content controller, its delegate, then (from any other window) the main
// window's content controller and delegate, then the application's responder.
class ResponderChain {
public:
    // The chain of the key window (the main window without one).
    static std::vector<Responder*> chain();
    // The chain starting at a widget inside a window.
    static std::vector<Responder*> chain(QWidget* start);
    // The first responder that handles the selector, or none.
    static Responder* target(const QString& selector, QWidget* start = nullptr);
    // Sends the action up the chain; false when nobody handles it.
    static bool sendAction(const QString& selector, QObject* sender, QWidget* start = nullptr);
    // Enables (or disables) the item as its target's validation answers;
    // an item whose action nobody handles is disabled. Items without a
    // selector (submenu holders, separators) keep their state.
    static bool validate(QAction* item, QWidget* start = nullptr);

    // The responder after the window in every chain (the application's
    // delegate); not owned.
    static void setApplicationResponder(Responder* responder);
    static Responder* applicationResponder();
};

// Hooks a menu bar up to the responder chain: every item with a selector
// sends its action up the chain when triggered, each menu validates its
// items before it opens, and items with shortcuts are validated again just
// before a shortcut can fire.
class MenuValidation {
public:
    static void install(QMenuBar* bar);
    // Connects one item (menus made later, such as Open Recent entries).
    static void connect(QAction* item);
    // Validates a menu's items each time it is about to open (once per menu,
    // however often it is called).
    static void watch(QMenu* menu);
    // Validates the items of a menu (not its submenus' items).
    static void validate(QMenu* menu);
};

} // namespace platform
