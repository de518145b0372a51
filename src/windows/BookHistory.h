#pragma once

#include "shell/adapters/StorageEntityProtocol.h"
#include "windows/LibraryModels.h"

#include <functional>
#include <memory>
#include <optional>

namespace windows {

// A persisted set of books: one child entity per book, named by the prefix
// followed by the book's identifier, under one storage entity. Walking it
// yields, in the store's child order, the books of `books` that have an
// entry; entries of other books are passed over and stay in the store.
class BookHistory {
public:
    BookHistory(std::shared_ptr<StorageEntityProtocol> bookHistoryEntity, QString prequel);

    void add(const std::shared_ptr<BookViewModel>& book);
    void remove(const std::shared_ptr<BookViewModel>& book);
    // The book of an entry name among the list; none when none matches.
    std::shared_ptr<BookViewModel> book(const QString& key, const BookViewModelList& list) const;
    // The books of the entries, in entry order (empty while `books` is absent).
    BookViewModelList entries() const;
    // The identifiers of every entry, in entry order.
    QStringList entryIdentifiers() const;

    const std::shared_ptr<StorageEntityProtocol> bookHistoryEntity;
    const QString prequel;
    std::optional<BookViewModelList> books;

private:
    // Each entry's child name, in the store's order.
    void forEachEntryName(const std::function<void(const QString&)>& visit) const;
};

} // namespace windows
