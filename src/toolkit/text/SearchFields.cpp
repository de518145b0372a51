/*
 * Extends a line edit with a stored list of recent searches, a menu built from a template, and
 * signals for edits and searches. Typing, Return and picking a recent search all end in
 * searchAction, typing only when immediate sending is on. The editing flag is set by typing and
 * cleared by Return, a picked recent search or loss of focus. Two further fields report a click or
 * the arrival of focus to a delegate.
 */
#include "toolkit/text/SearchFields.h"

#include "platform/UserDefaults.h"
#include "toolkit/text/TextCommands.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace toolkit {

SearchField::SearchField(QWidget* parent)
    : TextField(parent)
{
    setClearButtonEnabled(true);
    connect(this, &QLineEdit::textChanged, this, &SearchField::searchChanged);
    // textEdited fires for the user's edits only, while textChanged also follows setText(); text
    // set by code therefore neither marks the field as being edited nor emits textDidChange.
    connect(this, &QLineEdit::textEdited, this, [this] {
        editing_ = true;
        emit textDidChange();
        if (sendsImmediately_)
            emit searchAction();
    });
}

void SearchField::setRecentsAutosaveName(const QString& name)
{
    autosaveName_ = name;
}

QStringList SearchField::recentSearches() const
{
    // Without an autosave name there is nowhere to keep the list: reading gives an empty one and
    // writing does nothing.
    if (autosaveName_.isEmpty())
        return {};
    return platform::UserDefaults::standard()
        .stringArrayForKey(autosaveName_)
        .value_or(QStringList())
        .mid(0, maximumRecents_);
}

void SearchField::setRecentSearches(const QStringList& searches)
{
    if (autosaveName_.isEmpty())
        return;
    platform::UserDefaults::standard().setStringArray(autosaveName_, searches.mid(0, maximumRecents_));
}

void SearchField::addRecentSearch(const QString& search)
{
    if (search.isEmpty() || autosaveName_.isEmpty())
        return;
    QStringList recents = recentSearches();
    // A repeated search moves to the front instead of appearing twice: adding b to a, b, c gives
    // b, a, c. Storing then drops whatever exceeds the maximum from the end.
    recents.removeAll(search);
    recents.prepend(search);
    setRecentSearches(recents);
}

QMenu* SearchField::searchMenu()
{
    if (template_.empty())
        return nullptr;
    // The menu is built anew on each call so that it shows the present recents. The previous one
    // is deleted later, from the event loop, as it may still be in use; callers should not keep
    // the pointer.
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
                    // The text is set before the signal so that listeners search for the chosen
                    // entry. The order of the recents stays as it was.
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

bool SearchField::performCommand(const QString& selector)
{
    if (selector == TextCommand::insertNewline) {
        editing_ = false;
        // Recorded before the signal, so a listener that reads the recents already finds this
        // search. The command then goes on to the base class as well.
        addRecentSearch(stringValue());
        emit searchAction();
    }
    return TextField::performCommand(selector);
}

bool SearchField::popUpSearchMenu()
{
    QMenu* menu = searchMenu();
    if (!menu)
        return false;
    // The popup is aligned to the first action that can be chosen, passing over disabled titles
    // and separators; null is fine when there is none.
    QAction* first = nullptr;
    for (QAction* action : menu->actions()) {
        if (action->isEnabled() && !action->isSeparator()) {
            first = action;
            break;
        }
    }
    menu->popup(mapToGlobal(QPoint(0, height())), first);
    return true;
}

void SearchField::keyPressEvent(QKeyEvent* event)
{
    // Arrow keys may carry the keypad modifier on some platforms, so it is ignored; with other
    // modifiers, or without a menu template, the key goes to the base class.
    if (event->key() == Qt::Key_Down && (event->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier) {
        if (popUpSearchMenu()) {
            event->accept();
            return;
        }
    }
    TextField::keyPressEvent(event);
}

bool SearchField::event(QEvent* event)
{
    // A changed placeholder sends no signal, so the name is checked at these moments instead.
    if (event->type() == QEvent::Polish || event->type() == QEvent::Show || event->type() == QEvent::FocusIn)
        nameAfterPlaceholder();
    return TextField::event(event);
}

void SearchField::nameAfterPlaceholder()
{
    // A name given by the owner stays; one taken from the placeholder follows later placeholders.
    if (!accessibleName().isEmpty() && !namedByPlaceholder_)
        return;
    if (accessibleName() == placeholderText())
        return;
    namedByPlaceholder_ = true;
    setAccessibleName(placeholderText());
}

void SearchField::focusOutEvent(QFocusEvent* event)
{
    editing_ = false;
    TextField::focusOutEvent(event);
}

void FocusEventSearchField::mousePressEvent(QMouseEvent* event)
{
    // The base class handles the press first, so the cursor is already placed when the delegate
    // hears of it. A delegate that no longer exists is skipped.
    SearchField::mousePressEvent(event);
    if (auto d = focusDelegate.lock())
        d->onFocus(this, {});
}

void ClosePanelSearchField::focusInEvent(QFocusEvent* event)
{
    // The panel is asked to close before the base class handles the focus.
    if (auto coordinator = libraryCoordDelegate.lock())
        coordinator->closeInfoPanel();
    BasicSearchField::focusInEvent(event);
}

} // namespace toolkit
