#pragma once

#include "engine/books/KRBookCollections.h"
#include "reader/navigation/model/TableOfContentsItemViewModel.h"
#include "rx/Rx.h"
#include "shell/adapters/BookProtocol.h"

#include <memory>
#include <optional>

namespace reader {

// What the reader takes of a book's shared view model: the book, whether it
// has page labels, and its page labels and flattened contents as they load.
class ReaderBookModel {
public:
    virtual ~ReaderBookModel() = default;

    virtual std::shared_ptr<BookProtocol> book() const = 0;
    // What is known so far. A book whose package is read after it opened
    // learns it then, once.
    virtual bool hasPageLabels() const = 0;
    // hasPageLabels now and at each change.
    virtual rx::Observable<bool> observeHasPageLabels() { return rx::just(hasPageLabels()); }
    // False while hasPageLabels may still change.
    virtual bool hasPageLabelsSettled() const { return true; }
    // Empty until the labels are loaded, then the collection.
    virtual rx::Observable<std::optional<KRPageLabelCollection>> pageLabels() = 0;
    // The contents in reading order.
    virtual rx::Observable<TableOfContentsItemList> flattenedTableOfContents() = 0;
};

} // namespace reader
