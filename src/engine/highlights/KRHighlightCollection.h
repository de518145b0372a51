#pragma once

// Highlights of one book: an immutable snapshot for reads. Every write made
// through a snapshot goes to the store, and each matching observeHighlights
// stream then emits a new snapshot on the next main-loop turn.

#include "engine/books/KRBookLocation.h"
#include "engine/highlights/KRHighlighter.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace engine {
class HighlightStore;
}

// One highlight; stable for the highlight across snapshots.
struct KRHighlightToken {
    std::int32_t id = 0;
    bool operator==(const KRHighlightToken& other) const { return id == other.id; }
};

// 0 all, 1 mine, 2 others'.
using KRHighlightOwnerEnum = int;
// 0 notes and highlights, 1 notes, 2 highlights without a note.
using KRHighlightKindEnum = int;
// 0 book order, 1 reverse book order, 2 most recently modified first.
using KRHighlightSortEnum = int;

// The stored facts of one highlight at the time of the snapshot (ours).
struct KRHighlightRecord {
    std::int32_t id = 0;
    QString bookId;
    KRBookTextRange range;
    QString selectionText;
    QString noteText;
    QString highlighterGuid;
    QString publishedBy; // "" for own highlights
    QDateTime modified;
};

class KRHighlightCollection {
public:
    KRHighlightCollection() = default;
    KRHighlightCollection(
        std::weak_ptr<engine::HighlightStore> store, std::vector<KRHighlightRecord> records);

    std::vector<KRHighlightToken> tokens() const;
    std::vector<KRHighlightToken> sort(
        KRHighlightSortEnum sort, const std::vector<KRHighlightToken>& list) const;
    std::vector<KRHighlightToken> filterByKind(
        KRHighlightKindEnum kind, const std::vector<KRHighlightToken>& list) const;
    std::vector<KRHighlightToken> filterByOwner(
        KRHighlightOwnerEnum owner, const std::vector<KRHighlightToken>& list) const;
    std::vector<KRHighlightToken> filterByHighlighterSet(
        const std::vector<std::shared_ptr<KRHighlighter>>& set,
        const std::vector<KRHighlightToken>& list) const;
    std::vector<KRHighlightToken> filterByRangeSet(
        const std::vector<KRBookTextRange>& set, const std::vector<KRHighlightToken>& list) const;

    bool contains(const KRHighlightToken& token) const;
    bool isSubscribed(const KRHighlightToken& token) const;
    QString getSelectionText(const KRHighlightToken& token) const;
    // "" when none.
    QString getNoteText(const KRHighlightToken& token) const;
    // Stores the note; "" removes it.
    // False when the note was not stored (the store failed, or the highlight
    // is gone or read-only).
    bool setNoteText(const KRHighlightToken& token, const QString& note) const;
    void setHighlighter(
        const KRHighlightToken& token, const std::shared_ptr<KRHighlighter>& highlighter) const;
    // Null only when the highlighter no longer exists.
    std::shared_ptr<KRHighlighter> getHighlighter(const KRHighlightToken& token) const;
    // Start of the highlight.
    KRBookLocation getBookLocation(const KRHighlightToken& token) const;
    // The highlighted range (ours).
    KRBookTextRange getRange(const KRHighlightToken& token) const;
    QString publishedBy(const KRHighlightToken& token) const;
    QString getHexColor(const KRHighlightToken& token) const;
    QString getDarkHexColor(const KRHighlightToken& token) const;
    QDateTime getModifiedDate(const KRHighlightToken& token) const;
    // `delete:`: removes the highlight and its note.
    void remove(const KRHighlightToken& token) const;

    const std::vector<KRHighlightRecord>& records() const { return records_; }

private:
    const KRHighlightRecord* record(const KRHighlightToken& token) const;

    std::weak_ptr<engine::HighlightStore> store_;
    std::vector<KRHighlightRecord> records_;
    // Position of each highlight in records_, so that every query is one
    // pass over its list.
    std::shared_ptr<const std::unordered_map<std::int32_t, std::size_t>> index_;
};
