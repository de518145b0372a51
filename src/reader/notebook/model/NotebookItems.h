#pragma once

// The notebook's items as the lists show them: the toolkit's highlight item
// and chapter section, backed by the reading engine's highlight collection.

#include "engine/highlights/KRHighlightCollection.h"
#include "toolkit/tables/NotebookListItems.h"

#include <QColor>
#include <QString>

#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace reader {

using HighlightItem = toolkit::HighlightItem;
using HighlightListSection = toolkit::HighlightListSection;

// One highlight collection as the lists read it.
class NotebookHighlightCollection : public toolkit::HighlightCollectionProtocol {
public:
    explicit NotebookHighlightCollection(KRHighlightCollection collection)
        : collection(std::move(collection))
    {
    }
    QString noteText(std::int32_t tokenId) const override;
    std::shared_ptr<const void> highlighter(std::int32_t tokenId) const override;

    const KRHighlightCollection collection;
};

HighlightItem makeHighlightItem(
    const KRHighlightToken& token, const std::shared_ptr<const NotebookHighlightCollection>& collection);
KRHighlightToken tokenOf(const HighlightItem& item);
// The engine's collection of an item; an empty one for an item made
// elsewhere.
const KRHighlightCollection& collectionOf(const HighlightItem& item);
// Every section's items, sections in order.
std::vector<HighlightItem> flatten(const std::vector<HighlightListSection>& sections);

// The search scope.
enum class NotebookSearchFilterEnum { highlights = 0, notes = 1, both = 2 };
std::optional<NotebookSearchFilterEnum> notebookSearchFilter(int rawValue);

// The rows of the options lists.
struct NotebookFilterRow {
    enum class Kind { checkmark, disclosure, chapter, highlighter };
    Kind kind = Kind::chapter;
    QString title;
    bool on = false; // checkmark rows
    QColor color; // highlighter rows

    static NotebookFilterRow chapter(const QString& title) { return { Kind::chapter, title, false, {} }; }
    static NotebookFilterRow highlighter(const QString& title, const QColor& color)
    {
        return { Kind::highlighter, title, false, color };
    }
};

struct NotebookFilterOptionsSection {
    QString header;
    std::vector<NotebookFilterRow> items;
};

} // namespace reader
