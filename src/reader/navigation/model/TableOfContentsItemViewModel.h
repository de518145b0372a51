#pragma once

#include "engine/books/KRBookCollections.h"

#include <memory>
#include <vector>

namespace reader {

// One entry of a book's table of contents: its token, the collection that
// answers for it, and its child entries in order.
class TableOfContentsItemViewModel {
public:
    TableOfContentsItemViewModel(KRTableOfContentsToken token, KRTableOfContentsCollection collection);

    const KRTableOfContentsToken token;
    const KRTableOfContentsCollection collection;
    std::vector<std::shared_ptr<TableOfContentsItemViewModel>> children;

    // The tree under a collection's root (depth 1 entries and their
    // children), and the same entries in reading order.
    static std::vector<std::shared_ptr<TableOfContentsItemViewModel>> topLevelItems(
        const KRTableOfContentsCollection& collection);
    static std::vector<std::shared_ptr<TableOfContentsItemViewModel>> flattened(
        const std::vector<std::shared_ptr<TableOfContentsItemViewModel>>& items);
};

using TableOfContentsItemList = std::vector<std::shared_ptr<TableOfContentsItemViewModel>>;

} // namespace reader
