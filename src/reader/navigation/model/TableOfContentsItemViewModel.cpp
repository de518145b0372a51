/*
 * Presents a table of contents as a tree of items, each pairing a token with the collection it is
 * looked up in. topLevelItems makes the roots, and deeper items are created when children is first
 * called on their parent. flattened and description walk the tree and so create the items they
 * pass, down to a fixed depth.
 */
#include "reader/navigation/model/TableOfContentsItemViewModel.h"

namespace reader {

TableOfContentsItemViewModel::TableOfContentsItemViewModel(
    KRTableOfContentsToken token, KRTableOfContentsCollection collection)
    : token(token)
    , collection(std::move(collection))
{
}

const TableOfContentsItemList& TableOfContentsItemViewModel::children() const
{
    if (!children_) {
        // The list is created before asking for children, so an entry without any keeps an empty
        // list and is not looked up again.
        children_.emplace();
        if (collection.hasChildren(token)) {
            for (const auto& child : collection.getChildren(token))
                children_->push_back(std::make_shared<TableOfContentsItemViewModel>(child, collection));
        }
    }
    return *children_;
}

QString TableOfContentsItemViewModel::description() const
{
    QString out;
    describe(out, 0);
    return out;
}

void TableOfContentsItemViewModel::describe(QString& out, int level) const
{
    out += QString(level, QLatin1Char('\t')) + title() + QStringLiteral(":\n");
    // Contents nest a few levels; the bound keeps a malformed tree finite.
    if (level >= 32)
        return;
    for (const auto& child : children())
        child->describe(out, level + 1);
}

namespace {

// Each item comes directly before its descendants. Depth starts at 1, so items at depth 32 are
// still listed but their children are not.
void flatten(const TableOfContentsItemList& items, TableOfContentsItemList& out, int depth)
{
    for (const auto& item : items) {
        out.push_back(item);
        if (depth < 32)
            flatten(item->children(), out, depth + 1);
    }
}

} // namespace

TableOfContentsItemList TableOfContentsItemViewModel::topLevelItems(
    const KRTableOfContentsCollection& collection)
{
    TableOfContentsItemList items;
    for (const auto& token : collection.tokens(1))
        items.push_back(std::make_shared<TableOfContentsItemViewModel>(token, collection));
    return items;
}

TableOfContentsItemList TableOfContentsItemViewModel::flattened(const TableOfContentsItemList& items)
{
    TableOfContentsItemList out;
    flatten(items, out, 1);
    return out;
}

} // namespace reader
