#pragma once

#include "engine/books/KRBookCollections.h"

#include <vector>

namespace reader {

// One page label of a book: its token and the collection that answers for it.
struct PageLabelItem {
    KRPageLabelToken token;
    KRPageLabelCollection collection;
};

// One item per token of the collection, in the collection's order.
std::vector<PageLabelItem> pageLabelItems(const KRPageLabelCollection& collection);

} // namespace reader
