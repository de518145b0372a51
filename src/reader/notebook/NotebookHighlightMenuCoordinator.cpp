/*
 * Shows the popover menu of a highlight row and carries out the entry picked. showMenu works out
 * the entries for the highlight, remembers both and fills one reusable menu controller with the
 * titles; the menu later reports only an index, which rowSelected looks up in the remembered
 * entries. The coordinator must be owned by a shared_ptr before showMenu runs, because it hands
 * the menu a weak reference made with shared_from_this.
 */
#include "reader/notebook/NotebookHighlightMenuCoordinator.h"

#include "platform/Localization.h"
#include "platform/input/UserInput.h"
#include "popups/ButtonRows.h"
#include "popups/Menus.h"
#include "popups/Popups.h"
#include "popups/StackViewControllers.h"
#include "popups/Storyboards.h"
#include "reader/notebook/NotebookCells.h"
#include "toolkit/views/StoryboardInstantiation.h"

#include <QPushButton>

namespace notebook {

NotebookHighlightMenuCoordinator::NotebookHighlightMenuCoordinator(NotebookResultCellProtocol* row)
    : row_(row)
{
}

NotebookHighlightMenuCoordinator::~NotebookHighlightMenuCoordinator()
{
    // The popup goes first, since it was built around menu_. The QPointer is null if the menu is
    // already gone, and deleting null does nothing.
    closePopup();
    delete menu_.data();
}

std::vector<NotebookHighlightMenuCoordinator::Entry> NotebookHighlightMenuCoordinator::entries(
    const reader::HighlightItem& highlight)
{
    // Tested before the note, so a subscribed highlight that has a note still gets the single
    // entry.
    if (reader::collectionOf(highlight).isSubscribed(reader::tokenOf(highlight)))
        return { Entry::viewInBook };
    if (highlight.hasNote())
        return { Entry::viewInBook, Entry::deleteHighlight, Entry::deleteNote, Entry::editNote };
    return { Entry::viewInBook, Entry::deleteHighlight, Entry::addNote };
}

QString NotebookHighlightMenuCoordinator::title(Entry entry)
{
    switch (entry) {
    case Entry::viewInBook:
        return platform::localized(QStringLiteral("View in Book"));
    case Entry::deleteHighlight:
        return platform::localized(QStringLiteral("Delete highlight"));
    case Entry::addNote:
        return platform::localized(QStringLiteral("Add Note"));
    case Entry::deleteNote:
        return platform::localized(QStringLiteral("Delete Note"));
    case Entry::editNote:
        return platform::localized(QStringLiteral("Edit Note"));
    }
    // Reached only by a value outside the enumerators; with no default case, a compiler can warn
    // when a new entry lacks a title.
    return {};
}

void NotebookHighlightMenuCoordinator::closePopup()
{
    if (popup_)
        popup_->close();
    popup_.reset();
}

void NotebookHighlightMenuCoordinator::showMenu(
    QPushButton* from, const reader::HighlightItem& highlight, const QColor& untintColor)
{
    closePopup();
    highlight_ = highlight;
    // Kept because the same index means different things: index 2 is "Add Note" without a note and
    // "Delete Note" with one.
    entries_ = entries(highlight);
    // Built on first use and then refilled by setup; if the controller was deleted elsewhere, the
    // QPointer is null and a new one is made.
    if (!menu_) {
        popups::registerStoryboardScenes();
        menu_ = toolkit::instantiateController<popups::SimpleMenuViewController>(
            platform::Storyboard::named("Reader"));
    }
    QStringList titles;
    for (const Entry entry : entries_)
        titles.push_back(title(entry));
    const QString name = platform::localized(QStringLiteral("Highlight Menu"));
    menu_->setup(QColor(QStringLiteral("#EAF7FC")),
        toolkit::WeakRef<popups::RowSelectedProtocol>(shared_from_this()), std::nullopt, titles, std::nullopt,
        name, name);
    popups::PopupsOptions options;
    options.sourceView = from;
    // The menu opens at the dots' right edge.
    options.preferredEdge = platform::RectEdge::MaxX;
    options.tintButton = from;
    options.untintColor = untintColor;
    popup_ = std::make_unique<popups::Popups>(popups::PopupStyle::transient, menu_, name, options);
    popup_->show();
    // However it was opened, the menu takes the focus on its first row, so
    // that the keys go on in it (unless the user has moved on meanwhile).
    popups::StackViewController* stack = menu_->contentViewController();
    if (!stack || stack->itemVCs().isEmpty())
        return;
    auto* first = qobject_cast<popups::SingleButtonViewController*>(stack->itemVCs().first().data());
    if (!first || !first->theButton())
        return;
    // The call is deferred, so the menu may be closed or deleted by then; the QPointer and the
    // visibility test cover both.
    platform::focusAfterUnlessUserActs(0.0, [button = QPointer<QWidget>(first->theButton())] {
        if (!button || !button->isVisible())
            return;
        button->window()->activateWindow();
        button->setFocus(Qt::PopupFocusReason);
    });
}

void NotebookHighlightMenuCoordinator::rowSelected(int index)
{
    if (index < 0 || index >= static_cast<int>(entries_.size()) || !highlight_)
        return;
    const Entry entry = entries_[static_cast<std::size_t>(index)];
    // A copy, so the calls below do not depend on highlight_, which another showMenu would
    // replace.
    const reader::HighlightItem highlight = *highlight_;
    closePopup();
    switch (entry) {
    case Entry::viewInBook:
        row_->viewInBook(highlight);
        break;
    case Entry::deleteHighlight:
        row_->deleteHighlight(highlight);
        break;
    case Entry::addNote:
        row_->addNote();
        break;
    case Entry::deleteNote:
        // The collection is written first, so the row is told only after the note has been
        // changed.
        reader::collectionOf(highlight).setNoteText(reader::tokenOf(highlight), QString());
        row_->noteDeleted();
        break;
    case Entry::editNote:
        row_->editNote();
        break;
    }
}

} // namespace notebook
