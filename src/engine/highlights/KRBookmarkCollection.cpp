/*
 * Answers lookups about bookmarks from records_, a vector given at construction, by scanning it
 * for the token's id; a token without a record gets a default location or date. remove() is the
 * one method that reaches the store, and it leaves records_ as it was, so tokens() still lists the
 * deleted bookmark.
 */
#include "engine/highlights/KRBookmarkCollection.h"

#include "engine/highlights/HighlightStore.h"

#include <algorithm>

KRBookmarkCollection::KRBookmarkCollection(
    std::weak_ptr<engine::HighlightStore> store, std::vector<KRBookmarkRecord> records)
    : store_(std::move(store))
    , records_(std::move(records))
{
}

const KRBookmarkRecord* KRBookmarkCollection::record(const KRBookmarkToken& token) const
{
    for (const auto& r : records_)
        if (r.id == token.id)
            return &r;
    return nullptr;
}

std::vector<KRBookmarkToken> KRBookmarkCollection::tokens() const
{
    std::vector<KRBookmarkToken> out;
    for (const auto& r : records_)
        out.push_back({ r.id });
    return out;
}

std::vector<KRBookmarkToken> KRBookmarkCollection::sort(
    int sortKind, const std::vector<KRBookmarkToken>& list) const
{
    std::vector<KRBookmarkToken> out = list;
    if (sortKind != 0)
        return out;
    // A token without a record goes behind those with one, and two such tokens compare equal,
    // which keeps this a strict weak ordering. The stable sort leaves them, and bookmarks at equal
    // locations, in the order given.
    std::stable_sort(out.begin(), out.end(), [this](const KRBookmarkToken& a, const KRBookmarkToken& b) {
        const auto* ra = record(a);
        const auto* rb = record(b);
        if (!ra || !rb)
            return ra != nullptr && rb == nullptr;
        return ra->location < rb->location;
    });
    return out;
}

KRBookLocation KRBookmarkCollection::getBookLocation(const KRBookmarkToken& token) const
{
    const auto* r = record(token);
    return r ? r->location : KRBookLocation();
}

QDateTime KRBookmarkCollection::getMarkedDate(const KRBookmarkToken& token) const
{
    const auto* r = record(token);
    return r ? r->marked : QDateTime();
}

void KRBookmarkCollection::remove(const KRBookmarkToken& token) const
{
    if (auto s = store_.lock())
        s->deleteBookmark(token.id);
}
