#pragma once

// The cascade of one document: the reader's own base sheet, the book's
// sheets and the elements' style attributes, by origin, importance,
// specificity and source order, with inheritance from the parent's computed
// style. Presentational attributes (align, dir, lang, hidden) take part as
// the lowest author rules. One element at a time, so a walk over the tree
// keeps only the styles of the open ancestors.

#include "engine/pageview/css/ComputedStyle.h"
#include "engine/pageview/css/Selector.h"
#include "engine/pageview/css/StyleSheet.h"

#include <QHash>

#include <optional>
#include <vector>

namespace engine {
class HtmlTree;
}

namespace engine::css {

// What a percentage of a width means where the width is not known (the
// page's measure at the default text size).
constexpr double kReferenceWidth = 600;

class Cascade {
public:
    // author outlives the cascade; language is the book's (dc:language).
    Cascade(const HtmlTree& tree, const StyleSheet& author, QString language);

    // The style of the element at node, its parent's computed style given
    // (nullptr for a top element); percentages of margins, paddings and
    // indents are of containingWidth, the width of the block it sits in.
    ComputedStyle styleOf(
        int node, const ComputedStyle* parent, double containingWidth = kReferenceWidth) const;
    // The style of the ::before or ::after of the element at node (its own
    // computed style given), with the text of its content (strings, attr(),
    // quotes); nothing when no rule gives it content.
    std::optional<ComputedStyle> pseudoStyleOf(
        int node, PseudoElement which, const ComputedStyle& element, double containingWidth) const;
    // What the top element inherits from.
    ComputedStyle initialStyle() const;

    // The reader's base sheet (what a browser's default sheet does for HTML).
    static const StyleSheet& baseSheet();

private:
    struct Bucketed {
        const Rule* rule;
        int origin; // 0 base, 1 author
    };
    struct Buckets {
        QHash<QString, std::vector<Bucketed>> ids;
        QHash<QString, std::vector<Bucketed>> classes;
        QHash<QString, std::vector<Bucketed>> tags;
        std::vector<Bucketed> others;
        bool empty = true;
        void add(const Rule& rule, int origin);
    };
    ComputedStyle compute(int node, const ComputedStyle& from, double containingWidth, const Buckets& buckets,
        bool ownDeclarations, bool topElement) const;

    ElementIndex index_;
    Buckets buckets_;
    Buckets beforeBuckets_;
    Buckets afterBuckets_;
    QString language_;
};

// Value readers, shared with the document writer.
std::optional<QColor> parseColor(QStringView value);
// A length in px; em relative to fontSize, rem to rootFontSize, % of
// percentBase; nothing for anything else.
std::optional<double> parseLength(
    QStringView value, double fontSize, double percentBase, double rootFontSize = 16);
// The families of a font-family value, unquoted, in order.
QStringList parseFamilies(QStringView value);

} // namespace engine::css
