/*
 * Stores a set of books as named children of one storage entity and turns those names back into
 * books. Adding and removing go straight to the entity under the prefix plus the identifier, while
 * both listing methods share one walk over the child names. No entry is cached here, so each call
 * reads the store afresh.
 */
#include "windows/BookHistory.h"

namespace windows {

BookHistory::BookHistory(std::shared_ptr<StorageEntityProtocol> entity, QString prefix)
    : bookHistoryEntity(std::move(entity))
    , prequel(std::move(prefix))
{
}

void BookHistory::add(const std::shared_ptr<BookViewModel>& book)
{
    if (bookHistoryEntity && book)
        bookHistoryEntity->getOrCreateChild(prequel + book->identifier());
}

void BookHistory::remove(const std::shared_ptr<BookViewModel>& book)
{
    if (bookHistoryEntity && book)
        bookHistoryEntity->removeChildByName(prequel + book->identifier());
}

std::shared_ptr<BookViewModel> BookHistory::book(const QString& key, const BookViewModelList& list) const
{
    QString identifier = key;
    identifier.remove(prequel);
    for (const auto& candidate : list)
        if (candidate && candidate->identifier() == identifier)
            return candidate;
    return nullptr;
}

void BookHistory::forEachEntryName(const std::function<void(const QString&)>& visit) const
{
    if (!bookHistoryEntity)
        return;
    // The count is read once, so a visitor must not add or remove entries during the walk; a
    // missing child ends it early.
    const std::int64_t count = bookHistoryEntity->childCount();
    for (std::int64_t index = 0; index < count; ++index) {
        auto child = bookHistoryEntity->getChildByIndex(index);
        if (!child)
            break;
        visit(child->name());
    }
}

BookViewModelList BookHistory::entries() const
{
    BookViewModelList result;
    // Without a book list there is nothing to match names against, so the store is not walked.
    if (!books)
        return result;
    forEachEntryName([&](const QString& name) {
        if (auto found = book(name, *books))
            result.push_back(found);
    });
    return result;
}

QStringList BookHistory::entryIdentifiers() const
{
    QStringList result;
    forEachEntryName([&](const QString& name) { result << name.mid(prequel.size()); });
    return result;
}

} // namespace windows
