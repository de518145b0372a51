#pragma once

// CSS selectors: type, universal, class, id, attribute (presence, =, ~=, |=,
// ^=, $=, *=, with the i flag), the descendant, child, adjacent and general
// sibling combinators, :first-child, :last-child and :not() of a simple
// selector, and a last ::before or ::after, with their specificity.
// Selectors with anything else (other pseudo-elements and pseudo-classes)
// are not read, so their rules apply nowhere. Matched against the elements
// of an HtmlTree (a pseudo-element's selector matches its element).

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace engine {
class HtmlTree;
struct HtmlNode;
} // namespace engine

namespace engine::css {

// The element relations a selector needs that the tree does not keep: the
// parent element and the element siblings of each node, by node index.
class ElementIndex {
public:
    explicit ElementIndex(const HtmlTree& tree);

    const HtmlTree& tree() const { return tree_; }
    int parent(int node) const { return parent_[static_cast<std::size_t>(node)]; }
    int previous(int node) const { return previous_[static_cast<std::size_t>(node)]; }
    bool isLast(int node) const { return last_[static_cast<std::size_t>(node)] != 0; }
    // The class names of an element.
    const QStringList& classes(int node) const;

private:
    const HtmlTree& tree_;
    std::vector<int> parent_; // nearest element ancestor, -1 at the top
    std::vector<int> previous_; // previous element sibling, -1 for the first
    std::vector<std::uint8_t> last_;
    mutable std::vector<std::optional<QStringList>> classes_;
};

struct AttributeTest {
    enum class Op : std::uint8_t { Exists, Equals, Includes, DashMatch, Prefix, Suffix, Substring };
    QString name; // lower case; "epub:type" for epub|type
    Op op = Op::Exists;
    QString value;
    bool caseInsensitive = false;
};

enum class PseudoElement : std::uint8_t { None, Before, After };

struct Compound {
    QString tag; // lower case; empty for any element
    QString id;
    QStringList classes;
    std::vector<AttributeTest> attributes;
    bool firstChild = false;
    bool lastChild = false;
    std::vector<Compound> negations; // :not(), each a simple selector
    PseudoElement pseudoElement = PseudoElement::None; // only on the last compound
};

enum class Combinator : std::uint8_t { Descendant, Child, Adjacent, Sibling };

class Selector {
public:
    // Reads one selector (no commas); nothing when it holds anything not
    // listed above.
    static std::optional<Selector> parse(QStringView text);
    // Reads a selector list; the unreadable members are left out.
    static std::vector<Selector> parseList(QStringView text);

    // (ids, classes + attributes + pseudo-classes, types) in one number.
    int specificity() const { return specificity_; }
    bool matches(const ElementIndex& index, int node) const;

    // The rightmost compound, which decides which elements can match at all.
    const Compound& subject() const { return compounds_.back(); }
    // What the selector styles of the element it matches.
    PseudoElement pseudoElement() const { return compounds_.back().pseudoElement; }

private:
    using Memo = std::unordered_map<qint64, bool>;
    bool matchesFrom(const ElementIndex& index, int node, int compound, Memo* memo) const;
    bool matchesStep(const ElementIndex& index, int node, int compound, Memo* memo) const;

    std::vector<Compound> compounds_; // left to right
    std::vector<Combinator> combinators_; // combinators_[i] joins compounds_[i] and compounds_[i + 1]
    int specificity_ = 0;
};

bool matchesCompound(const Compound& compound, const ElementIndex& index, int node);

} // namespace engine::css
