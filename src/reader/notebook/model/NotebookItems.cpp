/*
 * Packs an engine token and its collection into the toolkit's highlight item, and gets both back
 * out for code that needs the engine's types.
 */
#include "reader/notebook/model/NotebookItems.h"

namespace reader {

QString NotebookHighlightCollection::noteText(std::int32_t tokenId) const
{
    return collection.getNoteText({ tokenId });
}

std::shared_ptr<const void> NotebookHighlightCollection::highlighter(std::int32_t tokenId) const
{
    return collection.getHighlighter({ tokenId });
}

HighlightItem makeHighlightItem(
    const KRHighlightToken& token, const std::shared_ptr<const NotebookHighlightCollection>& collection)
{
    HighlightItem item;
    item.tokenId = token.id;
    item.token = token;
    item.collection = collection;
    return item;
}

// An item whose token isn't a KRHighlightToken still gives one, built from the id alone.
KRHighlightToken tokenOf(const HighlightItem& item)
{
    if (const auto* token = std::any_cast<KRHighlightToken>(&item.token))
        return *token;
    return { item.tokenId };
}

// The reference points into the item's shared collection and lasts no longer than that; the
// fallback is static and outlives the call.
const KRHighlightCollection& collectionOf(const HighlightItem& item)
{
    static const KRHighlightCollection empty;
    if (const auto* own = dynamic_cast<const NotebookHighlightCollection*>(item.collection.get()))
        return own->collection;
    return empty;
}

std::vector<HighlightItem> flatten(const std::vector<HighlightListSection>& sections)
{
    std::vector<HighlightItem> out;
    for (const auto& section : sections)
        out.insert(out.end(), section.items.begin(), section.items.end());
    return out;
}

// The cast comes only after the range check: 2 gives both, 3 gives no value.
std::optional<NotebookSearchFilterEnum> notebookSearchFilter(int rawValue)
{
    if (rawValue < 0 || rawValue > 2)
        return std::nullopt;
    return static_cast<NotebookSearchFilterEnum>(rawValue);
}

} // namespace reader
