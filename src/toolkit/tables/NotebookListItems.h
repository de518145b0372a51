#pragma once

#include <QString>

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace toolkit {

// The notebook's list kinds, in this order. The notebook gives a value of it
// as the data context of its tables (it is the notebook's data-source
// context); the table's merge recognises these lists and matches their items
// by identity.
enum class NotebookListKind { NotebookContent, Chapter, RecentSearches };

// The highlight store behind notebook items, as the lists see it (the
// notebook adapts the reading engine's highlight collection to it).
class HighlightCollectionProtocol {
public:
    virtual ~HighlightCollectionProtocol() = default;
    // The note of the highlight with the token identifier ("" = none).
    virtual QString noteText(std::int32_t tokenId) const = 0;
    // The highlighter of the highlight, compared by identity; none when the
    // store knows none.
    virtual std::shared_ptr<const void> highlighter(std::int32_t tokenId) const = 0;
};

// One highlight of the notebook list.
struct HighlightItem {
    std::int32_t tokenId = 0;
    // The engine's token, carried for the notebook's own use.
    std::any token;
    std::shared_ptr<const HighlightCollectionProtocol> collection;

    // The note text trimmed of spaces and tabs is not empty.
    bool hasNote() const;
    QString noteText() const;
};

// One chapter of the notebook list: its title and its highlights.
struct HighlightListSection {
    QString header;
    std::vector<HighlightItem> items;
};

// Both are notebook list kinds, and the same one.
bool isSameNotebookContext(const std::any& a, const std::any& b);

// The item identity of the table's merge: false unless the context is a
// notebook list kind; highlights are the same when their token identifiers,
// their having a note, their note texts and their highlighters agree (two
// highlights without a known highlighter count as different, so the row is
// rebuilt); chapters when their headers are equal; recent-search markers
// when the integers are equal.
bool isSameItem(const std::any& context, const std::any& a, const std::any& b);

// The notebook list kind a context holds, if any.
std::optional<NotebookListKind> notebookListKind(const std::any& context);

} // namespace toolkit
