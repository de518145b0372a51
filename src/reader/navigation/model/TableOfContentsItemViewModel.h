#pragma once

#include "engine/books/KRBookCollections.h"
#include "rx/Rx.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace reader {

// One entry of a book's table of contents: its token, the collection that
// answers for it, and its child entries in order, made on first read. Two
// items are equal when their tokens are.
class TableOfContentsItemViewModel {
public:
    TableOfContentsItemViewModel(KRTableOfContentsToken token, KRTableOfContentsCollection collection);

    const KRTableOfContentsToken token;
    const KRTableOfContentsCollection collection;

    // The sub-entries, made on the first read and reused afterwards.
    const std::vector<std::shared_ptr<TableOfContentsItemViewModel>>& children() const;

    QString title() const { return collection.getTitle(token); }
    std::optional<KRBookLocation> location() const { return collection.getBookLocation(token); }
    bool hasChildren() const { return collection.hasChildren(token); }

    // The entry and everything below it, one "title:" line per entry, each
    // indented by one tab per level.
    QString description() const;

    rx::PublishSubject<std::optional<KRBookLocation>> _viewInReaderRequests;
    rx::PublishSubject<std::optional<std::shared_ptr<TableOfContentsItemViewModel>>> _drillDownRequests;
    std::optional<rx::DisposeBag> selectionBag;
    rx::DisposeBag disposeBag;

    bool operator==(const TableOfContentsItemViewModel& other) const { return token.id == other.token.id; }

    // The tree under a collection's root (depth 1 entries and their
    // children), and the same entries in reading order.
    static std::vector<std::shared_ptr<TableOfContentsItemViewModel>> topLevelItems(
        const KRTableOfContentsCollection& collection);
    static std::vector<std::shared_ptr<TableOfContentsItemViewModel>> flattened(
        const std::vector<std::shared_ptr<TableOfContentsItemViewModel>>& items);

private:
    void describe(QString& out, int level) const;

    mutable std::optional<std::vector<std::shared_ptr<TableOfContentsItemViewModel>>> children_;
};

using TableOfContentsItemList = std::vector<std::shared_ptr<TableOfContentsItemViewModel>>;

} // namespace reader
