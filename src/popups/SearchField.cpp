/*
 * Keeps a line edit's recent searches in the user defaults and turns typing, Return and menu
 * choices into signals. Typing sets the editing flag before its signals go out, while Return and a
 * chosen recent clear it first, so a listener can tell from isBeingEdited whether the text is
 * still being typed. Menus and recording both start from a fresh read of the stored list.
 */
#include "popups/SearchField.h"

#include "platform/UserDefaults.h"

#include <QKeyEvent>

namespace popups {

RecentsSearchField::RecentsSearchField(QWidget* parent)
    : QLineEdit(parent)
{
    // textEdited comes only from the user's edits. setText does not raise it, so text set by code
    // neither starts editing nor sends the action.
    connect(this, &QLineEdit::textEdited, this, [this] {
        editing_ = true;
        emit textDidChange();
        if (sendsImmediately_)
            emit searchAction();
    });
}

QStringList RecentsSearchField::recentSearches() const
{
    if (autosaveName_.isEmpty())
        return {};
    // Cut on reading as well as on writing, so a lowered maximum also applies to a longer list
    // stored earlier.
    return platform::UserDefaults::standard()
        .stringArrayForKey(autosaveName_)
        .value_or(QStringList())
        .mid(0, maximumRecents_);
}

void RecentsSearchField::setRecentSearches(const QStringList& recents)
{
    if (autosaveName_.isEmpty())
        return;
    platform::UserDefaults::standard().setStringArray(autosaveName_, recents.mid(0, maximumRecents_));
}

void RecentsSearchField::recordRecent(const QString& text)
{
    if (text.isEmpty())
        return;
    QStringList recents = recentSearches();
    // Removing before prepending moves a repeat to the front: [a, b, c] with c recorded becomes
    // [c, a, b].
    recents.removeAll(text);
    recents.prepend(text);
    setRecentSearches(recents);
}

QMenu* RecentsSearchField::searchMenu()
{
    if (template_.empty())
        return nullptr;
    // Deleted later, not at once, because the old menu may still be handling an event.
    if (menu_)
        menu_->deleteLater();
    auto* menu = new QMenu(this);
    const QStringList recents = recentSearches();
    const bool none = recents.isEmpty();
    for (const MenuTemplateItem& item : template_) {
        if (item.separator) {
            menu->addSeparator();
            continue;
        }
        // An item without a tag counts as 0, which matches no case, and becomes a plain entry.
        switch (item.tag.value_or(0)) {
        case recentsTitleTag: {
            QAction* title = menu->addAction(item.title);
            title->setEnabled(false);
            title->setVisible(!none);
            break;
        }
        case recentsTag:
            for (const QString& recent : recents)
                connect(menu->addAction(recent), &QAction::triggered, this, [this, recent] {
                    setText(recent);
                    editing_ = false;
                    emit searchAction();
                });
            break;
        case noRecentsTag:
            if (none)
                menu->addAction(item.title)->setEnabled(false);
            break;
        case clearRecentsTag: {
            QAction* clear = menu->addAction(item.title);
            clear->setVisible(!none);
            connect(clear, &QAction::triggered, this, [this] { setRecentSearches({}); });
            break;
        }
        default:
            menu->addAction(item.title);
            break;
        }
    }
    menu_ = menu;
    return menu;
}

void RecentsSearchField::mousePressEvent(QMouseEvent* event)
{
    QLineEdit::mousePressEvent(event);
    if (auto delegate = focusDelegate.lock())
        delegate->onFocus(this, toolkit::Context {});
}

void RecentsSearchField::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        editing_ = false;
        recordRecent(text());
        emit searchAction();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void RecentsSearchField::focusOutEvent(QFocusEvent* event)
{
    editing_ = false;
    QLineEdit::focusOutEvent(event);
}

} // namespace popups
