#include "toolkit/text/SearchFields.h"

#include "platform/UserDefaults.h"
#include "toolkit/text/TextCommands.h"

#include <QMouseEvent>

namespace toolkit {

SearchField::SearchField(QWidget* parent)
    : TextField(parent)
{
    setClearButtonEnabled(true);
    connect(this, &QLineEdit::textChanged, this, &SearchField::searchChanged);
}

void SearchField::setRecentsAutosaveName(const QString& name)
{
    autosaveName_ = name;
}

QStringList SearchField::recentSearches() const
{
    if (autosaveName_.isEmpty())
        return {};
    return platform::UserDefaults::standard().stringArrayForKey(autosaveName_).value_or(QStringList());
}

void SearchField::setRecentSearches(const QStringList& searches)
{
    if (autosaveName_.isEmpty())
        return;
    platform::UserDefaults::standard().setStringArray(autosaveName_, searches.mid(0, maximumRecents));
}

void SearchField::addRecentSearch(const QString& search)
{
    if (search.isEmpty() || autosaveName_.isEmpty())
        return;
    QStringList recents = recentSearches();
    recents.removeAll(search);
    recents.prepend(search);
    setRecentSearches(recents);
}

bool SearchField::performCommand(const QString& selector)
{
    if (selector == TextCommand::insertNewline)
        addRecentSearch(stringValue());
    return TextField::performCommand(selector);
}

void FocusEventSearchField::mousePressEvent(QMouseEvent* event)
{
    SearchField::mousePressEvent(event);
    if (auto d = focusDelegate.lock())
        d->onFocus(this, {});
}

void ClosePanelSearchField::focusInEvent(QFocusEvent* event)
{
    if (auto coordinator = libraryCoordDelegate.lock())
        coordinator->closeInfoPanel();
    BasicSearchField::focusInEvent(event);
}

} // namespace toolkit
