#pragma once

// Bookmarks of one book: an immutable snapshot; delete goes to the store and
// makes observeUserBookmarks re-emit.

#include "engine/books/KRBookLocation.h"

#include <QDateTime>

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {
class HighlightStore;
}

struct KRBookmarkToken {
    std::int32_t id = 0;
    bool operator==(const KRBookmarkToken& other) const { return id == other.id; }
};

struct KRBookmarkRecord {
    std::int32_t id = 0;
    KRBookLocation location;
    QDateTime marked;
};

class KRBookmarkCollection {
public:
    KRBookmarkCollection() = default;
    KRBookmarkCollection(std::weak_ptr<engine::HighlightStore> store, std::vector<KRBookmarkRecord> records);

    std::vector<KRBookmarkToken> tokens() const;
    // 0 = book order (the only kind; others keep the given order).
    std::vector<KRBookmarkToken> sort(int sortKind, const std::vector<KRBookmarkToken>& list) const;
    KRBookLocation getBookLocation(const KRBookmarkToken& token) const;
    QDateTime getMarkedDate(const KRBookmarkToken& token) const;
    // `delete:`.
    void remove(const KRBookmarkToken& token) const;

private:
    const KRBookmarkRecord* record(const KRBookmarkToken& token) const;

    std::weak_ptr<engine::HighlightStore> store_;
    std::vector<KRBookmarkRecord> records_;
};
