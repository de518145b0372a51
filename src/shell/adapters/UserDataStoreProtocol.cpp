/*
 * Forwards the application's recent-search calls to the engine's user data store. Start from
 * wrap() when the store may be null, since the methods dereference store_ without testing it. The
 * two book calls must first get from the abstract book to the engine's one, which works only for a
 * KRBookAdapter.
 */
#include "shell/adapters/UserDataStoreProtocol.h"

#include "engine/storage/KRUserDataStore.h"
#include "shell/adapters/BookProtocol.h"

KRUserDataStoreAdapter::KRUserDataStoreAdapter(std::shared_ptr<KRUserDataStore> store)
    : store_(std::move(store))
{
}

std::shared_ptr<UserDataStoreProtocol> KRUserDataStoreAdapter::wrap(std::shared_ptr<KRUserDataStore> store)
{
    // A null store gives a null interface pointer, so callers test once, here. The condition is
    // evaluated before the move empties the parameter.
    return store ? std::make_shared<KRUserDataStoreAdapter>(std::move(store)) : nullptr;
}

QStringList KRUserDataStoreAdapter::recentTocSearches(std::int32_t count) const
{
    return store_->recentTocSearches(count);
}
void KRUserDataStoreAdapter::insertTocSearch(const QString& text)
{
    store_->insertTocSearch(text);
}
QStringList KRUserDataStoreAdapter::recentFiguresSearches(std::int32_t count) const
{
    return store_->recentFiguresSearches(count);
}
void KRUserDataStoreAdapter::insertFiguresSearch(const QString& text)
{
    store_->insertFiguresSearch(text);
}

QStringList KRUserDataStoreAdapter::recentBookSearches(std::int32_t count, const BookProtocol& book) const
{
    // The pointer form of dynamic_cast yields null for another kind of book, where the reference
    // form would throw.
    const auto* engineBook = dynamic_cast<const KRBookAdapter*>(&book);
    return engineBook ? store_->recentBookSearches(count, *engineBook->book()) : QStringList {};
}

void KRUserDataStoreAdapter::insertBookSearch(const QString& text, const BookProtocol& book)
{
    // For another kind of book the text is dropped without a report, in line with the empty list
    // that recentBookSearches() returns for it.
    if (const auto* engineBook = dynamic_cast<const KRBookAdapter*>(&book))
        store_->insertBookSearch(text, *engineBook->book());
}

QStringList KRUserDataStoreAdapter::recentNotebookSearches(std::int32_t count) const
{
    return store_->recentNotebookSearches(count);
}
void KRUserDataStoreAdapter::insertNotebookSearch(const QString& text)
{
    store_->insertNotebookSearch(text);
}
