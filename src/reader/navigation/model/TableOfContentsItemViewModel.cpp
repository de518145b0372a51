#include "reader/navigation/model/TableOfContentsItemViewModel.h"

namespace reader {

TableOfContentsItemViewModel::TableOfContentsItemViewModel(
    KRTableOfContentsToken token, KRTableOfContentsCollection collection)
    : token(token)
    , collection(std::move(collection))
{
}

namespace {

std::shared_ptr<TableOfContentsItemViewModel> makeItem(
    const KRTableOfContentsToken& token, const KRTableOfContentsCollection& collection, int depth)
{
    auto item = std::make_shared<TableOfContentsItemViewModel>(token, collection);
    // Contents nest a few levels; the bound keeps a malformed tree finite.
    if (depth < 32 && collection.hasChildren(token)) {
        for (const auto& child : collection.getChildren(token))
            item->children.push_back(makeItem(child, collection, depth + 1));
    }
    return item;
}

void flatten(const TableOfContentsItemList& items, TableOfContentsItemList& out)
{
    for (const auto& item : items) {
        out.push_back(item);
        flatten(item->children, out);
    }
}

} // namespace

TableOfContentsItemList TableOfContentsItemViewModel::topLevelItems(
    const KRTableOfContentsCollection& collection)
{
    TableOfContentsItemList items;
    for (const auto& token : collection.tokens(1))
        items.push_back(makeItem(token, collection, 1));
    return items;
}

TableOfContentsItemList TableOfContentsItemViewModel::flattened(const TableOfContentsItemList& items)
{
    TableOfContentsItemList out;
    flatten(items, out);
    return out;
}

} // namespace reader
