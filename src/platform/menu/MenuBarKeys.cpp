#include "platform/menu/MenuBarKeys.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>

namespace platform {
namespace {

QString plainTitle(const QString& title)
{
    QString plain = title;
    plain.remove(QLatin1Char('&'));
    return plain;
}

QList<QAction*> menuActions(const QMenuBar* bar)
{
    QList<QAction*> actions;
    for (QAction* action : bar->actions())
        if (action->menu() && action->isVisible() && !action->isSeparator())
            actions.append(action);
    return actions;
}

// Watches the keys on their way to the widgets of the bar's window.
class MenuBarKeyFilter : public QObject {
public:
    explicit MenuBarKeyFilter(QMenuBar* bar)
        : QObject(bar)
        , bar_(bar)
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !bar_ || !bar_->isVisible())
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window() != bar_->window() || QApplication::activePopupWidget())
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->isAutoRepeat())
            return false;
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (key->key() == Qt::Key_F10 && modifiers == Qt::NoModifier)
            return MenuBarKeys::openMenu(bar_, 0);
        if (modifiers != Qt::AltModifier || key->key() < Qt::Key_A || key->key() > Qt::Key_Z)
            return false;
        const QChar letter = QChar(u'a' + (key->key() - Qt::Key_A));
        const QList<QAction*> actions = menuActions(bar_);
        QStringList titles;
        for (QAction* action : actions)
            titles.append(action->text());
        const QList<QChar> letters = MenuBarKeys::accessLetters(titles);
        for (int i = 0; i < letters.size(); ++i)
            if (letters[i] == letter)
                return MenuBarKeys::openMenu(bar_, i);
        return false;
    }

private:
    QPointer<QMenuBar> bar_;
};

// Tells a screen reader which item of a menu is current; a menu whose items
// are all disabled has none, and its title on the bar is told instead (else
// the reader is left on the window's widget that the last menu gave the
// focus back to).
void tellCurrentItem(QMenu* menu, QMenuBar* bar, QAction* holder)
{
    if (!menu || !menu->isVisible() || !QAccessible::isActive())
        return;
    if (menu->activeAction()) {
        QAccessibleEvent event(menu, QAccessible::Focus);
        event.setChild(int(menu->actions().indexOf(menu->activeAction())));
        QAccessible::updateAccessibility(&event);
        return;
    }
    if (!bar || !holder || !bar->actions().contains(holder))
        return;
    QAccessibleEvent event(bar, QAccessible::Focus);
    event.setChild(int(bar->actions().indexOf(holder)));
    QAccessible::updateAccessibility(&event);
}

} // namespace

void MenuBarKeys::install(QMenuBar* bar)
{
    if (!bar || bar->property("rd_menuBarKeys").toBool())
        return;
    bar->setProperty("rd_menuBarKeys", true);
    qApp->installEventFilter(new MenuBarKeyFilter(bar));
    // Left and Right close one menu and open the next on its first item;
    // the closing gives the focus back to the window's widget, after the new
    // item was told. The current item is told again once both are done.
    for (QAction* holder : bar->actions()) {
        QMenu* menu = holder->menu();
        if (!menu)
            continue;
        QPointer<QMenu> guarded(menu);
        QPointer<QMenuBar> guardedBar(bar);
        QPointer<QAction> guardedHolder(holder);
        QObject::connect(menu, &QMenu::aboutToShow, menu, [guarded, guardedBar, guardedHolder] {
            QTimer::singleShot(0, guarded, [guarded, guardedBar, guardedHolder] {
                tellCurrentItem(guarded, guardedBar, guardedHolder);
            });
        });
    }
}

QList<QChar> MenuBarKeys::accessLetters(const QStringList& titles)
{
    QList<QChar> letters;
    auto taken = [&letters](QChar c) { return !c.isLetter() || letters.contains(c); };
    for (const QString& raw : titles) {
        const QString title = plainTitle(raw).toLower();
        const qsizetype marked = raw.indexOf(QLatin1Char('&'));
        QChar chosen = u' ';
        if (marked >= 0 && marked + 1 < raw.size() && !taken(raw[marked + 1].toLower()))
            chosen = raw[marked + 1].toLower();
        if (chosen == u' ' && !title.isEmpty() && !taken(title[0]))
            chosen = title[0];
        if (chosen == u' ') {
            for (qsizetype i = 1; i < title.size(); ++i)
                if (title[i - 1] == u' ' && !taken(title[i])) {
                    chosen = title[i];
                    break;
                }
        }
        if (chosen == u' ') {
            for (const QChar c : title)
                if (!taken(c)) {
                    chosen = c;
                    break;
                }
        }
        letters.append(chosen);
    }
    return letters;
}

bool MenuBarKeys::openMenu(QMenuBar* bar, int index)
{
    if (!bar)
        return false;
    const QList<QAction*> actions = menuActions(bar);
    if (index < 0 || index >= actions.size())
        return false;
    QAction* holder = actions[index];
    bar->setActiveAction(holder);
    QMenu* menu = holder->menu();
    if (!menu || !menu->isVisible())
        return true;
    // The menu's own Down key makes its first item current without opening
    // that item's submenu (the View menu starts on the chapters' submenu):
    // the keys stay in the menu the bar opened.
    if (!menu->activeAction()) {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QCoreApplication::sendEvent(menu, &down);
    }
    return true;
}

} // namespace platform
