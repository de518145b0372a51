/*
 * Answers questions about highlights from the records given at construction: callers take
 * tokens(), narrow them with the filters, order them with sort() and read details token by token.
 * A token whose id has no record is dropped by the filters and gets an empty or default value from
 * the getters. Writes and highlighter lookups go through store_, which is held weakly; once the
 * store is gone, writes do nothing and getHighlighter() returns null. A write leaves records_
 * unchanged, so this collection goes on giving the old value.
 */
#include "engine/highlights/KRHighlightCollection.h"

#include "engine/highlights/HighlightStore.h"

#include <QSet>

#include <algorithm>
#include <unordered_set>

KRHighlightCollection::KRHighlightCollection(
    std::weak_ptr<engine::HighlightStore> store, std::vector<KRHighlightRecord> records)
    : store_(std::move(store))
    , records_(std::move(records))
{
    // The index holds positions, not pointers: copies of a collection share it while each has its
    // own records_ vector, and a position fits them all. For a duplicate id, emplace keeps the
    // first record.
    auto index = std::make_shared<std::unordered_map<std::int32_t, std::size_t>>();
    index->reserve(records_.size());
    for (std::size_t i = 0; i < records_.size(); ++i)
        index->emplace(records_[i].id, i);
    index_ = std::move(index);
}

// The result points into records_, so it must not outlive this collection. A default-constructed
// collection has no index and finds nothing.
const KRHighlightRecord* KRHighlightCollection::record(const KRHighlightToken& token) const
{
    if (!index_)
        return nullptr;
    const auto found = index_->find(token.id);
    return found == index_->end() ? nullptr : &records_[found->second];
}

std::vector<KRHighlightToken> KRHighlightCollection::tokens() const
{
    std::vector<KRHighlightToken> out;
    out.reserve(records_.size());
    for (const auto& r : records_)
        out.push_back({ r.id });
    return out;
}

std::vector<KRHighlightToken> KRHighlightCollection::sort(
    KRHighlightSortEnum sort, const std::vector<KRHighlightToken>& list) const
{
    std::vector<KRHighlightToken> out = list;
    // Highlights with the same start are ordered by id, so the result does not depend on the order
    // of the list: ids 7 and 3 at one start come out as 3, 7. Tokens without a record go last.
    auto bookOrder = [this](const KRHighlightToken& a, const KRHighlightToken& b) {
        const auto* ra = record(a);
        const auto* rb = record(b);
        if (!ra || !rb)
            return ra != nullptr && rb == nullptr;
        if (ra->range.start() != rb->range.start())
            return ra->range.start() < rb->range.start();
        return ra->id < rb->id;
    };
    if (sort == 1) {
        // Swapping the arguments turns the whole order round, ids at the same start and tokens
        // without a record included, so the latter come first here.
        std::stable_sort(
            out.begin(), out.end(), [&](const auto& a, const auto& b) { return bookOrder(b, a); });
    } else if (sort == 2) {
        // Highlights modified at the same moment keep the order they had in the list.
        std::stable_sort(out.begin(), out.end(), [&](const auto& a, const auto& b) {
            const auto* ra = record(a);
            const auto* rb = record(b);
            if (!ra || !rb)
                return ra != nullptr && rb == nullptr;
            return ra->modified > rb->modified;
        });
    } else {
        std::stable_sort(out.begin(), out.end(), bookOrder);
    }
    return out;
}

std::vector<KRHighlightToken> KRHighlightCollection::filterByKind(
    KRHighlightKindEnum kind, const std::vector<KRHighlightToken>& list) const
{
    // Unknown kinds count as 0. Even then the list is not simply copied, since tokens without a
    // record are left out.
    if (kind != 1 && kind != 2)
        kind = 0;
    std::vector<KRHighlightToken> out;
    for (const auto& t : list) {
        const auto* r = record(t);
        if (!r)
            continue;
        // A note of nothing but white space counts as no note, so kind 2 takes such a highlight
        // and kind 1 does not.
        const bool hasNote = !r->noteText.trimmed().isEmpty();
        if (kind == 0 || (kind == 1 && hasNote) || (kind == 2 && !hasNote))
            out.push_back(t);
    }
    return out;
}

std::vector<KRHighlightToken> KRHighlightCollection::filterByOwner(
    KRHighlightOwnerEnum owner, const std::vector<KRHighlightToken>& list) const
{
    // As in filterByKind, an unknown value means no restriction by owner.
    if (owner != 1 && owner != 2)
        owner = 0;
    std::vector<KRHighlightToken> out;
    for (const auto& t : list) {
        const auto* r = record(t);
        if (!r)
            continue;
        const bool mine = r->publishedBy.isEmpty();
        if (owner == 0 || (owner == 1 && mine) || (owner == 2 && !mine))
            out.push_back(t);
    }
    return out;
}

std::vector<KRHighlightToken> KRHighlightCollection::filterByHighlighterSet(
    const std::vector<std::shared_ptr<KRHighlighter>>& set, const std::vector<KRHighlightToken>& list) const
{
    // The GUIDs are gathered once so that each token costs one lookup. An empty set, or one of
    // null pointers, matches no highlight.
    QSet<QString> guids;
    for (const auto& h : set)
        if (h)
            guids.insert(h->getGUID());
    std::vector<KRHighlightToken> out;
    for (const auto& t : list) {
        const auto* r = record(t);
        if (r && guids.contains(r->highlighterGuid))
            out.push_back(t);
    }
    return out;
}

std::vector<KRHighlightToken> KRHighlightCollection::filterByRangeSet(
    const std::vector<KRBookTextRange>& set, const std::vector<KRHighlightToken>& list) const
{
    std::vector<KRHighlightToken> out;
    for (const auto& t : list) {
        const auto* r = record(t);
        if (!r)
            continue;
        // Touching one range is enough, the highlight need not lie within it, and a highlight that
        // overlaps several is added once. An empty set yields an empty list.
        if (std::any_of(set.begin(), set.end(),
                [&](const KRBookTextRange& range) { return range.overlaps(r->range); }))
            out.push_back(t);
    }
    return out;
}

bool KRHighlightCollection::contains(const KRHighlightToken& token) const
{
    return record(token) != nullptr;
}

bool KRHighlightCollection::isSubscribed(const KRHighlightToken& token) const
{
    const auto* r = record(token);
    return r && !r->publishedBy.isEmpty();
}

QString KRHighlightCollection::getSelectionText(const KRHighlightToken& token) const
{
    const auto* r = record(token);
    return r ? r->selectionText : QString();
}

QString KRHighlightCollection::getNoteText(const KRHighlightToken& token) const
{
    const auto* r = record(token);
    return r ? r->noteText : QString();
}

bool KRHighlightCollection::setNoteText(const KRHighlightToken& token, const QString& note) const
{
    // The id goes to the store without a look at the snapshot, and getNoteText() here still
    // returns the old note afterwards.
    auto s = store_.lock();
    return s && s->setNote(token.id, note);
}

void KRHighlightCollection::setHighlighter(
    const KRHighlightToken& token, const std::shared_ptr<KRHighlighter>& highlighter) const
{
    if (!highlighter)
        return;
    if (auto s = store_.lock())
        s->setHighlightHighlighter(token.id, highlighter->getGUID());
}

std::shared_ptr<KRHighlighter> KRHighlightCollection::getHighlighter(const KRHighlightToken& token) const
{
    // The GUID comes from the snapshot but the highlighter from the live store, so both are
    // needed. The colour getters below build on this and return an empty string on null.
    const auto* r = record(token);
    auto s = store_.lock();
    if (!r || !s)
        return nullptr;
    return s->highlighter(r->highlighterGuid);
}

KRBookLocation KRHighlightCollection::getBookLocation(const KRHighlightToken& token) const
{
    const auto* r = record(token);
    return r ? r->range.start() : KRBookLocation();
}

KRBookTextRange KRHighlightCollection::getRange(const KRHighlightToken& token) const
{
    const auto* r = record(token);
    return r ? r->range : KRBookTextRange();
}

QString KRHighlightCollection::publishedBy(const KRHighlightToken& token) const
{
    const auto* r = record(token);
    return r ? r->publishedBy : QString();
}

QString KRHighlightCollection::getHexColor(const KRHighlightToken& token) const
{
    const auto h = getHighlighter(token);
    return h ? h->getHexColor() : QString();
}

QString KRHighlightCollection::getDarkHexColor(const KRHighlightToken& token) const
{
    const auto h = getHighlighter(token);
    return h ? h->getDarkHexColor() : QString();
}

QDateTime KRHighlightCollection::getModifiedDate(const KRHighlightToken& token) const
{
    const auto* r = record(token);
    return r ? r->modified : QDateTime();
}

void KRHighlightCollection::remove(const KRHighlightToken& token) const
{
    if (auto s = store_.lock())
        s->deleteHighlight(token.id);
}
