#pragma once

#include "engine/books/KRBookCollections.h"

#include <vector>

namespace reader {

// One page label of a book: its token and the collection that answers for it.
struct PageLabelItem {
    KRPageLabelToken token;
    KRPageLabelCollection collection;

    // Items are the same when their tokens are; the collections are not
    // compared.
    friend bool operator==(const PageLabelItem& a, const PageLabelItem& b)
    {
        return a.token.id == b.token.id;
    }
};

// One item per token of the collection, in the collection's order.
std::vector<PageLabelItem> pageLabelItems(const KRPageLabelCollection& collection);

} // namespace reader
