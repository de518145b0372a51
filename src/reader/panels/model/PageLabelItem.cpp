/*
 * Builds a flat list in which each item holds the collection by value beside its own token.
 */
#include "reader/panels/model/PageLabelItem.h"

namespace reader {

std::vector<PageLabelItem> pageLabelItems(const KRPageLabelCollection& collection)
{
    std::vector<PageLabelItem> items;
    items.reserve(collection.tokens().size());
    for (const auto& token : collection.tokens())
        items.push_back({ token, collection });
    return items;
}

} // namespace reader
