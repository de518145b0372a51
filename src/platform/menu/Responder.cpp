#include "platform/menu/Responder.h"

#include "platform/ViewController.h"
#include "platform/Window.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>

namespace platform {
namespace {

Responder*& appResponder()
{
    static Responder* responder = nullptr;
    return responder;
}

void append(std::vector<Responder*>& chain, Responder* responder)
{
    if (responder && std::find(chain.begin(), chain.end(), responder) == chain.end())
        chain.push_back(responder);
}

// The window the menu bar's commands act on while the menu bar's own window
// holds the activation only because the user clicked the menu bar: on X11 a
// click on a window's menu bar activates that window before the menu opens,
// so the window that was key before (a figure viewer) is remembered until
// the user works in another window.
class KeyWindowMemory : public QObject {
public:
    explicit KeyWindowMemory(QMenuBar* bar)
        : QObject(bar)
        , bar_(bar)
    {
        active_ = QApplication::activeWindow();
    }

    QWidget* remembered() const
    {
        return remembered_ && remembered_->isVisible() && remembered_ != QApplication::activeWindow() && bar_
                && remembered_ != bar_->window()
            ? remembered_.data()
            : nullptr;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!bar_ || !watched->isWidgetType())
            return QObject::eventFilter(watched, event);
        auto* widget = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::WindowActivate:
            if (widget->isWindow() && !isTransient(widget))
                activated(widget);
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            input(widget, false);
            break;
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
            input(widget, true);
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static bool isTransient(const QWidget* window)
    {
        const Qt::WindowType type = window->windowType();
        return type == Qt::Popup || type == Qt::ToolTip || qobject_cast<const QMenu*>(window);
    }

    bool onBar(const QWidget* widget) const { return widget == bar_ || bar_->isAncestorOf(widget); }

    void activated(QWidget* window)
    {
        if (window == active_)
            return;
        before_ = active_;
        active_ = window;
        if (window == bar_->window()) {
            // Activated by a click on the menu bar, or some other way (the
            // window manager's keys): only the first is told by the pointer.
            armed_ = bar_->isVisible() && bar_->rect().contains(bar_->mapFromGlobal(QCursor::pos()));
        } else {
            armed_ = false;
            remembered_ = nullptr;
        }
    }

    void input(QWidget* widget, bool key)
    {
        QWidget* window = widget->window();
        if (isTransient(window))
            return; // the open menu's own keys and clicks
        if (onBar(widget)) {
            // The menu bar's own keys (menus opened by keys) change nothing.
            if (key)
                return;
            if (active_ && active_ != bar_->window() && !isTransient(active_))
                remembered_ = active_; // the press came before the activation
            else if (armed_ && before_ && before_ != bar_->window())
                remembered_ = before_;
            armed_ = false;
            return;
        }
        if (window == bar_->window()) {
            armed_ = false;
            remembered_ = nullptr;
        }
    }

    QPointer<QWidget> bar_; // a QWidget pointer: filters see the bar while it is being destroyed
    QPointer<QWidget> active_;
    QPointer<QWidget> before_;
    QPointer<QWidget> remembered_;
    bool armed_ = false;
};

QPointer<KeyWindowMemory>& keyWindowMemory()
{
    static QPointer<KeyWindowMemory> memory;
    return memory;
}

QWidget* keyWindowWidget()
{
    if (KeyWindowMemory* memory = keyWindowMemory())
        if (QWidget* window = memory->remembered())
            return window;
    if (QWidget* window = Window::keyWindow())
        return window;
    if (QWidget* window = Window::mainWindow())
        return window;
    return QApplication::activeWindow();
}

// Validates the shortcut items of a menu bar just before a key press can
// fire one of them, so a disabled command's shortcut does nothing.
class ShortcutValidator : public QObject {
public:
    explicit ShortcutValidator(QMenuBar* bar)
        : QObject(bar)
        , bar_(bar)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ShortcutOverride && bar_)
            for (QAction* item : bar_->findChildren<QAction*>())
                if (!item->shortcut().isEmpty())
                    ResponderChain::validate(item);
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> bar_; // a QWidget pointer: filters see the bar while it is being destroyed
};

} // namespace

QString selectorOf(const QAction* item)
{
    return item ? item->property("selector").toString() : QString();
}

void setSelector(QAction* item, const QString& selector)
{
    if (item)
        item->setProperty("selector", selector);
}

std::vector<Responder*> ResponderChain::chain()
{
    return chain(nullptr);
}

std::vector<Responder*> ResponderChain::chain(QWidget* start)
{
    std::vector<Responder*> result;
    QWidget* window = start ? start->window() : keyWindowWidget();
    if (!start && window) {
        QWidget* focus = QApplication::focusWidget();
        // A remembered key window keeps the focus it had when it was active.
        if (keyWindowMemory() && window == keyWindowMemory()->remembered())
            focus = window->focusWidget();
        start = focus && focus->window() == window ? focus : window;
    }
    for (QWidget* view = start; view; view = view->parentWidget()) {
        append(result, dynamic_cast<Responder*>(view));
        if (ViewController* owner = ViewController::owning(view);
            owner && owner->isViewLoaded() && owner->view() == view)
            append(result, dynamic_cast<Responder*>(owner));
        if (view == window)
            break;
    }
    if (auto* platformWindow = qobject_cast<Window*>(window)) {
        append(result, dynamic_cast<Responder*>(platformWindow->contentViewController()));
        append(result, dynamic_cast<Responder*>(platformWindow->delegate()));
    }
    // From another window (a popup, a figure viewer) the chain goes on to the
    // main window's controller before it reaches the application.
    if (Window* main = Window::mainWindow(); main && main != window) {
        append(result, dynamic_cast<Responder*>(main->contentViewController()));
        append(result, dynamic_cast<Responder*>(main->delegate()));
    }
    append(result, appResponder());
    return result;
}

Responder* ResponderChain::target(const QString& selector, QWidget* start)
{
    if (selector.isEmpty())
        return nullptr;
    for (Responder* responder : chain(start))
        if (responder->respondsToSelector(selector))
            return responder;
    return nullptr;
}

bool ResponderChain::sendAction(const QString& selector, QObject* sender, QWidget* start)
{
    Responder* responder = target(selector, start);
    if (!responder)
        return false;
    if (auto* item = qobject_cast<QAction*>(sender); item && !validate(item, start))
        return false;
    responder->performSelector(selector, sender);
    return true;
}

bool ResponderChain::validate(QAction* item, QWidget* start)
{
    const QString selector = selectorOf(item);
    if (!item || item->isSeparator() || selector.isEmpty())
        return item && item->isEnabled();
    Responder* responder = target(selector, start);
    const bool enabled = responder && responder->validateMenuItem(item);
    item->setEnabled(enabled);
    return enabled;
}

void ResponderChain::setApplicationResponder(Responder* responder)
{
    appResponder() = responder;
}

Responder* ResponderChain::applicationResponder()
{
    return appResponder();
}

void MenuValidation::install(QMenuBar* bar)
{
    if (!bar)
        return;
    for (QMenu* menu : bar->findChildren<QMenu*>())
        watch(menu);
    for (QAction* item : bar->actions())
        if (item->menu())
            watch(item->menu());
    qApp->installEventFilter(new ShortcutValidator(bar));
    // Installed last, so it hears a key before the shortcuts are validated.
    keyWindowMemory() = new KeyWindowMemory(bar);
    qApp->installEventFilter(keyWindowMemory());
}

void MenuValidation::watch(QMenu* menu)
{
    if (!menu || menu->property("rd_validated").toBool())
        return;
    menu->setProperty("rd_validated", true);
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] { validate(menu); });
    for (QAction* item : menu->actions())
        connect(item);
}

void MenuValidation::connect(QAction* item)
{
    if (!item || item->property("rd_responderConnected").toBool())
        return;
    item->setProperty("rd_responderConnected", true);
    QObject::connect(item, &QAction::triggered, item, [item] {
        const QString selector = selectorOf(item);
        if (!selector.isEmpty())
            ResponderChain::sendAction(selector, item);
    });
}

void MenuValidation::validate(QMenu* menu)
{
    if (!menu)
        return;
    for (QAction* item : menu->actions()) {
        connect(item);
        ResponderChain::validate(item);
        // A submenu made after the menu bar was hooked up (Open Recent is
        // rebuilt at start-up) is validated when it opens, too.
        watch(item->menu());
    }
}

} // namespace platform
