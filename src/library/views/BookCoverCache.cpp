/*
 * Keeps covers in a list ordered from most to least recently used, with a hash from joined key to
 * list position for quick lookup. A hit or an insert moves the entry to the front, and trimming
 * drops entries from the back. List and hash must change together.
 */
#include "library/views/BookCoverCache.h"

#include <algorithm>

namespace library {

namespace {
// Identifiers and versions are joined with a character neither holds.
QString keyOf(const QString& identifier, const QString& version)
{
    return identifier + QChar(0x1F) + version;
}
} // namespace

BookCoverCache& BookCoverCache::shared()
{
    static BookCoverCache cache;
    return cache;
}

// A capacity of 0 becomes 1, so the entry just inserted at the front survives the trim.
BookCoverCache::BookCoverCache(std::size_t capacity)
    : capacity_(std::max<std::size_t>(1, capacity))
{
}

std::optional<ImageCacheItem> BookCoverCache::find(const QString& identifier, const QString& version)
{
    const auto found = index_.constFind(keyOf(identifier, version));
    if (found == index_.cend())
        return std::nullopt;
    // Splicing relinks the node without copying it, so the iterator held in the index stays valid.
    order_.splice(order_.begin(), order_, found.value());
    return order_.front().second;
}

bool BookCoverCache::contains(const QString& identifier, const QString& version) const
{
    return index_.contains(keyOf(identifier, version));
}

void BookCoverCache::insert(const QString& identifier, const QString& version, ImageCacheItem item)
{
    const QString key = keyOf(identifier, version);
    if (const auto found = index_.constFind(key); found != index_.cend()) {
        found.value()->second = std::move(item);
        order_.splice(order_.begin(), order_, found.value());
        return;
    }
    order_.emplace_front(Key { identifier, version }, std::move(item));
    index_.insert(key, order_.begin());
    trim();
}

void BookCoverCache::setCapacity(std::size_t capacity)
{
    capacity_ = std::max<std::size_t>(1, capacity);
    trim();
}

void BookCoverCache::trim()
{
    while (order_.size() > capacity_) {
        // The key refers into the last node, so the index entry has to go before the node is
        // popped.
        const Key& key = order_.back().first;
        index_.remove(keyOf(key.first, key.second));
        order_.pop_back();
    }
}

void BookCoverCache::clear()
{
    order_.clear();
    index_.clear();
}

} // namespace library
