/*
 * Builds a book's contents menu and takes a chosen item to its place in the book. Each menu action
 * carries an index into entries_, the list shared by build, fillSubmenu and handle. build empties
 * that list and adds the chapters, fillSubmenu appends sections as submenus open, and handle looks
 * the index up and navigates. load must run with the object owned by a shared pointer, since its
 * subscription holds it weakly.
 */
#include "reader/core/ReaderTOCMenu.h"

#include "platform/Localization.h"
#include "platform/menu/Responder.h"

#include <QAction>
#include <QMenu>

#include <algorithm>

namespace reader {

ReaderTOCMenu::ReaderTOCMenu(std::shared_ptr<ReaderBookModel> book, Navigate navigate)
    : book_(std::move(book))
    , navigate_(std::move(navigate))
{
}

QAction* ReaderTOCMenu::addItem(QMenu* menu, const std::shared_ptr<TableOfContentsItemViewModel>& entry)
{
    auto* action = menu->addAction(entry->title());
    platform::setSelector(action, QStringLiteral("handleTOCSubLevel:"));
    // The index is the size before the entry is added. With chapter A having sections and chapter
    // B none, build gives A 0, its "Go to" item 1 and B 2; sections opened later start at 3.
    action->setData(int(entries_.size()));
    entries_.push_back(entry);
    platform::MenuValidation::connect(action);
    return action;
}

void ReaderTOCMenu::load()
{
    // The book's contents as the reader already holds them (loaded once per
    // book): the entries that are no entry's child are the top level.
    if (!loadRequested_) {
        loadRequested_ = true;
        bag_.add(book_->flattenedTableOfContents().subscribe(
            rx::weakly(weak_from_this(), [](ReaderTOCMenu& reader, const TableOfContentsItemList& all) {
                // For a list of 1, 1.1 and 2, where 1.1 is a child of 1, the children are just
                // 1.1, so 1 and 2 become the top level, in reading order.
                std::vector<KRTableOfContentsToken> children;
                for (const auto& entry : all)
                    for (const auto& child : entry->children())
                        children.push_back(child->token);
                reader.topLevel_.clear();
                for (const auto& entry : all)
                    if (std::find(children.begin(), children.end(), entry->token) == children.end())
                        reader.topLevel_.push_back(entry);
            })));
    }
}

bool ReaderTOCMenu::build(QAction* item, bool enabled)
{
    QMenu* menu = item ? item->menu() : nullptr;
    if (!menu)
        return false;
    // Built afresh at every validation.
    menu->clear();
    // Indexes start from 0 again, so the list is emptied together with the menu whose actions
    // point into it.
    entries_.clear();
    // Contents that arrive during this call are shown at once; otherwise the menu stays empty
    // until a later validation. It is asked for even when the menu is disabled.
    load();
    if (!enabled || topLevel_.empty())
        return false;
    for (const auto& chapter : topLevel_) {
        QAction* action = addItem(menu, chapter);
        if (!chapter->collection.hasChildren(chapter->token))
            continue;
        // The chapter itself comes first in its submenu; its sections
        // follow when the submenu opens.
        auto* submenu = new QMenu(
            platform::localizedFormat(QStringLiteral("NEVER SEEN? - Go to %@"), chapter->title()), menu);
        addItem(submenu, chapter)
            ->setText(platform::localizedFormat(QStringLiteral("Go to: %@"), chapter->title()));
        action->setMenu(submenu);
        platform::MenuValidation::watch(submenu);
    }
    return true;
}

bool ReaderTOCMenu::fillSubmenu(QAction* item)
{
    if (!item)
        return false;
    bool ok = false;
    const int index = item->data().toInt(&ok);
    if (!ok || index < 0 || std::size_t(index) >= entries_.size())
        return false;
    // Copied, not referenced: addItem below appends to entries_, which may move its elements and
    // leave a reference dangling.
    const auto entry = entries_[std::size_t(index)];
    QMenu* submenu = item->menu();
    // A submenu not yet filled holds only its "Go to" item, so one action means fill and two or
    // more mean it was done; reopening adds no duplicates.
    if (submenu && submenu->actions().size() < 2)
        for (const auto& section : entry->children()) {
            QAction* action = addItem(submenu, section);
            if (section->collection.hasChildren(section->token)) {
                auto* deeper = new QMenu(section->title(), submenu);
                addItem(deeper, section)
                    ->setText(platform::localizedFormat(QStringLiteral("Go to: %@"), section->title()));
                action->setMenu(deeper);
                platform::MenuValidation::watch(deeper);
            }
        }
    return true;
}

void ReaderTOCMenu::handle(QAction* item)
{
    if (!item)
        return;
    bool ok = false;
    const int index = item->data().toInt(&ok);
    // With three entries only 0 to 2 pass; an action without a number fails the conversion and is
    // ignored.
    if (!ok || index < 0 || std::size_t(index) >= entries_.size())
        return;
    const auto& entry = entries_[std::size_t(index)];
    // The location is fetched before navigating, so the entry is not needed once the callback
    // runs.
    if (auto location = entry->collection.getBookLocation(entry->token); location && navigate_)
        navigate_(*location);
}

} // namespace reader
