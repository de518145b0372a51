#pragma once

#include "engine/highlights/KRHighlightCollection.h"
#include "rx/Rx.h"

#include <QString>

#include <map>
#include <memory>
#include <optional>

namespace reader {

// A highlight with the collection that answers for it; equal when the tokens
// are.
struct HighlightItem {
    KRHighlightToken token;
    KRHighlightCollection collection;

    friend bool operator==(const HighlightItem& a, const HighlightItem& b) { return a.token == b.token; }
};

// A book's highlights as the reader uses them: the current collection, and
// notes that wait for their highlight.
class NotebookViewModel2 : public std::enable_shared_from_this<NotebookViewModel2> {
public:
    // The book's highlight stream (current collection first, then one after
    // every change).
    static std::shared_ptr<NotebookViewModel2> make(rx::Observable<KRHighlightCollection> highlights);

    // The item of a token the current collection holds.
    std::optional<HighlightItem> highlightItem(const KRHighlightToken& token) const;
    // Writes the note onto the highlight as soon as a collection holds it,
    // however many collections come before that one.
    void addNote(const QString& note, const KRHighlightToken& token);
    // Notes still waiting for their highlight.
    std::size_t pendingNotes() const { return pending_.size(); }

private:
    explicit NotebookViewModel2(rx::Observable<KRHighlightCollection> highlights);

    rx::Observable<KRHighlightCollection> highlights_;
    std::optional<KRHighlightCollection> current_;
    void finish(std::int32_t id, std::uint64_t generation);

    struct Pending {
        std::uint64_t generation = 0;
        rx::DisposeBag bag;
    };
    std::map<std::int32_t, Pending> pending_;
    std::uint64_t nextGeneration_ = 0;
    rx::DisposeBag bag_;
};

} // namespace reader
