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

class Cascade {
public:
    // author outlives the cascade; language is the book's (dc:language).
    Cascade(const HtmlTree& tree, const StyleSheet& author, QString language);

    // The style of the element at node, its parent's computed style given
    // (nullptr for a top element).
    ComputedStyle styleOf(int node, const ComputedStyle* parent) const;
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
        void add(const Rule& rule, int origin);
    };

    ElementIndex index_;
    Buckets buckets_;
    QString language_;
};

// Value readers, shared with the document writer.
std::optional<QColor> parseColor(QStringView value);
// A length in px; em relative to fontSize, % of percentBase; nothing for
// anything else.
std::optional<double> parseLength(QStringView value, double fontSize, double percentBase);
// The families of a font-family value, unquoted, in order.
QStringList parseFamilies(QStringView value);

// What a percentage of a width means where the width is not known yet (the
// page's measure at the default text size).
constexpr double kReferenceWidth = 600;

} // namespace engine::css
