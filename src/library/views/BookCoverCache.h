#pragma once

#include <QHash>
#include <QImage>
#include <QString>

#include <cstddef>
#include <list>
#include <optional>
#include <utility>

namespace library {

// A decoded cover and its blurred copy.
struct ImageCacheItem {
    QImage image;
    QImage blurredImage;
};

// The covers the book cards have decoded and blurred, keyed by book
// identifier and version (a new version's cover is decoded again), shared
// by every card. Bounded: the least recently used entry goes first.
class BookCoverCache {
public:
    static constexpr std::size_t defaultCapacity = 256;

    static BookCoverCache& shared();

    explicit BookCoverCache(std::size_t capacity = defaultCapacity);

    std::optional<ImageCacheItem> find(const QString& identifier, const QString& version);
    void insert(const QString& identifier, const QString& version, ImageCacheItem item);
    void clear();
    std::size_t size() const { return order_.size(); }
    std::size_t capacity() const { return capacity_; }
    void setCapacity(std::size_t capacity);
    bool contains(const QString& identifier, const QString& version) const;

private:
    using Key = std::pair<QString, QString>;
    using Entry = std::pair<Key, ImageCacheItem>;
    void trim();

    std::size_t capacity_;
    std::list<Entry> order_;
    QHash<QString, std::list<Entry>::iterator> index_;
};

} // namespace library
