/*
 * Turns CSS selector text into compounds joined by combinators, with one number for specificity,
 * and tests them against the elements of an HtmlTree. ElementIndex first walks the tree once to
 * record parent and sibling links between elements, which matching then reads instead of the tree.
 * parseList cuts a selector list at its commas and hands each piece to Selector::parse, which
 * drives a CompoundReader from left to right. Selector::matches goes the other way: it starts at
 * the last compound on the given element and works back through parents and previous siblings.
 * Syntax that the reader does not know makes the selector fail to parse, so it never reaches
 * matching.
 */
#include "engine/pageview/css/Selector.h"

#include "engine/books/HtmlTree.h"

#include <unordered_map>

namespace engine::css {

// Visits each node as a parent and links its element children in one pass. Text and other
// non-element nodes are skipped, so in "<p>text<b/></p>" the b has no previous element and counts
// as a first child.
ElementIndex::ElementIndex(const HtmlTree& tree)
    : tree_(tree)
{
    const auto n = static_cast<std::size_t>(tree.size());
    // -1 means no such element; the matching loops stop on it.
    parent_.assign(n, -1);
    previous_.assign(n, -1);
    last_.assign(n, 0);
    classes_.resize(n);
    for (int i = 0; i < tree.size(); ++i) {
        const HtmlNode& node = tree.node(i);
        int previousElement = -1;
        int lastElement = -1;
        for (int c = node.firstChild; c >= 0; c = tree.node(c).nextSibling) {
            if (!tree.node(c).isElement())
                continue;
            // An element directly under a non-element node gets no parent, so child and descendant
            // steps end there. Its sibling links are still recorded, so + and ~ work between top
            // elements.
            parent_[static_cast<std::size_t>(c)] = node.isElement() ? i : -1;
            previous_[static_cast<std::size_t>(c)] = previousElement;
            previousElement = c;
            lastElement = c;
        }
        if (lastElement >= 0)
            last_[static_cast<std::size_t>(lastElement)] = 1;
    }
}

// Splits the class attribute on the first request for a node and keeps the list, so testing many
// rules on one element splits it once. A const call can therefore write to the index. Repeated
// spaces give no empty class names.
const QStringList& ElementIndex::classes(int node) const
{
    auto& slot = classes_[static_cast<std::size_t>(node)];
    if (!slot)
        slot = tree_.node(node).attribute(u"class").split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return *slot;
}

namespace {

// The backslash counts as a name character so that readName's loop goes on into an escape instead
// of ending the name there.
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_') || c.unicode() >= 0x80
        || c == QLatin1Char('\\');
}

// Reads a CSS identifier at pos (escapes of single characters resolved).
QString readName(QStringView text, qsizetype& pos)
{
    QString out;
    while (pos < text.size() && isNameChar(text[pos])) {
        // Both characters are consumed together, so an escaped delimiter stays in the name:
        // ".a\:b" reads as the class "a:b". A backslash at the very end of the text has nothing to
        // escape and is kept as it is.
        if (text[pos] == QLatin1Char('\\') && pos + 1 < text.size()) {
            out += text[pos + 1];
            pos += 2;
            continue;
        }
        out += text[pos++];
    }
    // Empty when pos is not at a name character, and pos has then not moved; callers use that to
    // reject a bare "." or "#".
    return out;
}

void skipSpaces(QStringView text, qsizetype& pos)
{
    while (pos < text.size() && text[pos].isSpace())
        ++pos;
}

// Reads an attribute value and leaves pos after the closing quote. If the quote is never closed,
// it takes everything to the end of the text, and readAttribute then fails because no "]" follows.
QString readQuotedOrName(QStringView text, qsizetype& pos)
{
    if (pos < text.size() && (text[pos] == QLatin1Char('"') || text[pos] == QLatin1Char('\''))) {
        const QChar quote = text[pos++];
        QString out;
        while (pos < text.size() && text[pos] != quote) {
            if (text[pos] == QLatin1Char('\\') && pos + 1 < text.size())
                ++pos;
            out += text[pos++];
        }
        if (pos < text.size())
            ++pos;
        return out;
    }
    return readName(text, pos);
}

// Cursor and specificity counters for one whole selector. The counters are not reset between
// compounds, so after the last read() they hold the sums for the full chain. After a false return,
// pos and the counters are left partway and must not be used.
struct CompoundReader {
    QStringView text;
    qsizetype pos = 0;
    int ids = 0;
    int classes = 0;
    int types = 0;

    // Reads a compound at pos; false on anything unsupported. simpleOnly
    // admits one simple selector (for :not()).
    bool read(Compound& out, bool simpleOnly)
    {
        const qsizetype start = pos;
        int parts = 0;
        // The universal selector leaves the tag empty, which matches any element, and adds nothing
        // to specificity; it still counts as a part, so "*" alone is a complete compound.
        if (pos < text.size() && text[pos] == QLatin1Char('*')) {
            ++pos;
            ++parts;
            if (pos < text.size() && text[pos] == QLatin1Char('|'))
                ++pos, out.tag = readName(text, pos).toLower(), ++types;
        } else if (pos < text.size() && isNameChar(text[pos])) {
            QString name = readName(text, pos);
            // The test that a character follows the bar also makes the text[pos] read after the
            // increment valid. "svg|rect" gives the tag "rect"; "svg|*" gives an empty tag and no
            // type count.
            if (pos < text.size() && text[pos] == QLatin1Char('|') && pos + 1 < text.size()
                && text[pos + 1] != QLatin1Char('=')) {
                ++pos; // a namespace prefix: the local name decides
                name = text[pos] == QLatin1Char('*') ? (++pos, QString()) : readName(text, pos);
            }
            out.tag = name.toLower();
            if (!out.tag.isEmpty())
                ++types;
            ++parts;
        }
        while (pos < text.size()) {
            // Inside :not() reading stops after one simple selector. For ":not(.a.b)" it stops
            // before ".b", and the caller then finds "." where it needs ")" and rejects the
            // selector.
            if (simpleOnly && parts > 0)
                break;
            const QChar c = text[pos];
            if (c == QLatin1Char('#')) {
                ++pos;
                const QString id = readName(text, pos);
                if (id.isEmpty())
                    return false;
                // The element has one id to compare, so "#a#b" can't be expressed by the id field
                // alone. The empty negation makes matchesCompound refuse every element, while both
                // ids still count for specificity.
                if (!out.id.isEmpty() && out.id != id)
                    out.negations.push_back(Compound {}); // never matches: two ids
                out.id = id;
                ++ids;
            } else if (c == QLatin1Char('.')) {
                ++pos;
                const QString name = readName(text, pos);
                if (name.isEmpty())
                    return false;
                out.classes.push_back(name);
                ++classes;
            } else if (c == QLatin1Char('[')) {
                ++pos;
                if (!readAttribute(out))
                    return false;
                ++classes;
            } else if (c == QLatin1Char(':')) {
                ++pos;
                const bool doubled = pos < text.size() && text[pos] == QLatin1Char(':');
                if (doubled)
                    ++pos;
                const QString pseudo = readName(text, pos).toLower();
                // ::before and ::after (also with one colon, as older books
                // write them) end a compound; other pseudo-elements are not
                // read.
                if (!simpleOnly && (pseudo == QLatin1String("before") || pseudo == QLatin1String("after"))) {
                    out.pseudoElement
                        = pseudo == QLatin1String("before") ? PseudoElement::Before : PseudoElement::After;
                    ++types;
                    ++parts;
                    // Returning here skips the class count below, so "p::before" counts as two
                    // types. Whatever follows the pseudo-element is left for Selector::parse to
                    // refuse.
                    return true;
                }
                if (doubled)
                    return false;
                if (pseudo == QLatin1String("first-child")) {
                    out.firstChild = true;
                } else if (pseudo == QLatin1String("last-child")) {
                    out.lastChild = true;
                } else if (pseudo == QLatin1String("only-child")) {
                    out.firstChild = out.lastChild = true;
                } else if (pseudo == QLatin1String("link") || pseudo == QLatin1String("any-link")) {
                    // Expressed as an ordinary test for an href attribute, on "a" unless a tag was
                    // written: ":link" behaves as "a[href]". The count at the end of the branch
                    // gives it the weight of one class.
                    AttributeTest href;
                    href.name = QStringLiteral("href");
                    out.attributes.push_back(href);
                    if (out.tag.isEmpty())
                        out.tag = QStringLiteral("a");
                } else if (pseudo == QLatin1String("not") && !simpleOnly) {
                    if (pos >= text.size() || text[pos] != QLatin1Char('('))
                        return false;
                    ++pos;
                    skipSpaces(text, pos);
                    Compound inner;
                    // The recursive call uses the same cursor and counters, so the argument's
                    // weight is added directly. With simpleOnly set a nested :not() falls through
                    // to the rejection, so the recursion is one level deep.
                    if (!read(inner, true))
                        return false;
                    skipSpaces(text, pos);
                    if (pos >= text.size() || text[pos] != QLatin1Char(')'))
                        return false;
                    ++pos;
                    out.negations.push_back(std::move(inner));
                    // Cancels the increment shared by all pseudo-classes below. ":not(.x)" ends
                    // with one class, from ".x"; ":not(p)" ends with one type and no class.
                    --classes; // :not() counts only its argument
                } else {
                    return false;
                }
                ++classes;
            } else {
                break;
            }
            ++parts;
        }
        // Fails if nothing was read, which is also how a selector ending in a combinator, such as
        // "p >", is refused.
        return pos > start && parts > 0;
    }

    // Expects pos just after "[" and leaves it after "]".
    bool readAttribute(Compound& out)
    {
        skipSpaces(text, pos);
        AttributeTest test;
        QString name = readName(text, pos);
        // A bar followed by "=" is the operator, otherwise it separates a prefix: "[lang|=en]"
        // keeps the name "lang", while "[epub|type]" becomes "epub:type", the form in which
        // findAttribute compares names.
        if (pos < text.size() && text[pos] == QLatin1Char('|')
            && !(pos + 1 < text.size() && text[pos + 1] == QLatin1Char('='))) {
            ++pos;
            const QString local = readName(text, pos);
            name = name.isEmpty() ? local : name + QLatin1Char(':') + local;
        }
        if (name.isEmpty())
            return false;
        test.name = name.toLower();
        skipSpaces(text, pos);
        if (pos >= text.size())
            return false;
        if (text[pos] != QLatin1Char(']')) {
            const QChar c = text[pos];
            if (c == QLatin1Char('=')) {
                test.op = AttributeTest::Op::Equals;
                ++pos;
            } else if (pos + 1 < text.size() && text[pos + 1] == QLatin1Char('=')) {
                switch (c.unicode()) {
                case '~':
                    test.op = AttributeTest::Op::Includes;
                    break;
                case '|':
                    test.op = AttributeTest::Op::DashMatch;
                    break;
                case '^':
                    test.op = AttributeTest::Op::Prefix;
                    break;
                case '$':
                    test.op = AttributeTest::Op::Suffix;
                    break;
                case '*':
                    test.op = AttributeTest::Op::Substring;
                    break;
                default:
                    return false;
                }
                pos += 2;
            } else {
                return false;
            }
            skipSpaces(text, pos);
            test.value = readQuotedOrName(text, pos);
            skipSpaces(text, pos);
            if (pos < text.size() && (text[pos] == QLatin1Char('i') || text[pos] == QLatin1Char('I'))) {
                test.caseInsensitive = true;
                ++pos;
                skipSpaces(text, pos);
            } else if (pos < text.size()
                && (text[pos] == QLatin1Char('s') || text[pos] == QLatin1Char('S'))) {
                ++pos;
                skipSpaces(text, pos);
            }
        }
        if (pos >= text.size() || text[pos] != QLatin1Char(']'))
            return false;
        ++pos;
        out.attributes.push_back(std::move(test));
        return true;
    }
};

// The attribute of an element by a selector's name: "epub:type" also finds
// an unprefixed name, and HTML attribute names are matched without case.
const HtmlAttribute* findAttribute(const HtmlNode& node, const QString& name)
{
    // A direct hit wins; xml:lang is consulted only for "lang" and only when the element has no
    // lang attribute.
    for (const HtmlAttribute& a : node.attributes)
        if (a.name.compare(name, Qt::CaseInsensitive) == 0)
            return &a;
    if (name == QLatin1String("lang"))
        for (const HtmlAttribute& a : node.attributes)
            if (a.name == QLatin1String("xml:lang"))
                return &a;
    return nullptr;
}

bool attributeMatches(const AttributeTest& test, const HtmlNode& node)
{
    const HtmlAttribute* attribute = findAttribute(node, test.name);
    if (!attribute)
        return false;
    const Qt::CaseSensitivity cs = test.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const QString& v = attribute->value;
    switch (test.op) {
    case AttributeTest::Op::Exists:
        return true;
    case AttributeTest::Op::Equals:
        return v.compare(test.value, cs) == 0;
    case AttributeTest::Op::Includes:
        // A word split at spaces can neither be empty nor contain a space, so such a value can't
        // match.
        if (test.value.isEmpty() || test.value.contains(QLatin1Char(' ')))
            return false;
        for (const QStringView word : QStringView(v).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            if (word.compare(test.value, cs) == 0)
                return true;
        return false;
    case AttributeTest::Op::DashMatch:
        // The hyphen is part of the prefix, so "en" matches "en" and "en-GB" but not "eng".
        return v.compare(test.value, cs) == 0 || v.startsWith(test.value + QLatin1Char('-'), cs);
    case AttributeTest::Op::Prefix:
        // Every string starts with, ends with and contains the empty string, so without this check
        // an empty value would match any element that has the attribute.
        return !test.value.isEmpty() && v.startsWith(test.value, cs);
    case AttributeTest::Op::Suffix:
        return !test.value.isEmpty() && v.endsWith(test.value, cs);
    case AttributeTest::Op::Substring:
        return !test.value.isEmpty() && v.contains(test.value, cs);
    }
    return false;
}

} // namespace

// All conditions that are set must hold, and a compound with none set matches any element. Tags
// are compared without case, ids and classes with it. The pseudo-element is not looked at, so
// "p::before" matches the p it belongs to, and the caller has to tell the two apart.
bool matchesCompound(const Compound& compound, const ElementIndex& index, int node)
{
    const HtmlNode& element = index.tree().node(node);
    if (!element.isElement())
        return false;
    if (!compound.tag.isEmpty() && element.name.compare(compound.tag, Qt::CaseInsensitive) != 0)
        return false;
    if (!compound.id.isEmpty() && element.attribute(u"id") != compound.id)
        return false;
    if (!compound.classes.isEmpty()) {
        const QStringList& classes = index.classes(node);
        for (const QString& c : compound.classes)
            if (!classes.contains(c))
                return false;
    }
    for (const AttributeTest& test : compound.attributes)
        if (!attributeMatches(test, element))
            return false;
    if (compound.firstChild && index.previous(node) >= 0)
        return false;
    if (compound.lastChild && !index.isLast(node))
        return false;
    for (const Compound& negation : compound.negations) {
        // An empty negation stands for a compound that can never match.
        const bool empty = negation.tag.isEmpty() && negation.id.isEmpty() && negation.classes.isEmpty()
            && negation.attributes.empty() && !negation.firstChild && !negation.lastChild;
        // ":not(*)" also yields an empty negation, and never matching is the right result for it
        // too. The recursion ends at once, because an inner compound has no negations of its own.
        if (empty || matchesCompound(negation, index, node))
            return false;
    }
    return true;
}

// Alternates between a compound and the combinator after it, so there is always one combinator
// fewer than compounds, and combinators_[i] joins compounds i and i + 1. A returned selector has
// at least one compound.
std::optional<Selector> Selector::parse(QStringView text)
{
    Selector selector;
    CompoundReader reader { text.trimmed() };
    const QStringView t = reader.text;
    if (t.isEmpty())
        return std::nullopt;
    while (true) {
        Compound compound;
        if (!reader.read(compound, false))
            return std::nullopt;
        const bool pseudo = compound.pseudoElement != PseudoElement::None;
        selector.compounds_.push_back(std::move(compound));
        // Remembered to tell whether spaces were skipped: "p b" moves the cursor and means a
        // descendant, while in "p%" it stays put and the selector is refused.
        const qsizetype before = reader.pos;
        skipSpaces(t, reader.pos);
        if (reader.pos >= t.size())
            break;
        if (pseudo)
            return std::nullopt; // a pseudo-element comes last

        Combinator combinator = Combinator::Descendant;
        const QChar c = t[reader.pos];
        if (c == QLatin1Char('>') || c == QLatin1Char('+') || c == QLatin1Char('~')) {
            combinator = c == QLatin1Char('>') ? Combinator::Child
                : c == QLatin1Char('+')        ? Combinator::Adjacent
                                               : Combinator::Sibling;
            ++reader.pos;
            skipSpaces(t, reader.pos);
        } else if (reader.pos == before) {
            return std::nullopt; // something unreadable follows the compound
        }
        selector.combinators_.push_back(combinator);
        // Checked before the next compound is read, so a chain can reach 33 compounds. The highest
        // index is then 32, which fits the six bits that the memo key in matchesFrom reserves for
        // it; raising this limit past 63 would make keys collide.
        if (selector.compounds_.size() > 32)
            return std::nullopt;
    }
    // Two decimal digits for each kind, so plain integer comparison orders selectors: "#a p" gives
    // 10001 and "li.note:first-child" gives 201. The cap keeps one kind from spilling into the
    // next: 150 classes give 9900, still below one id.
    selector.specificity_
        = std::min(reader.ids, 99) * 10000 + std::min(reader.classes, 99) * 100 + std::min(reader.types, 99);
    return selector;
}

// Each piece stands alone: one that does not parse is dropped and the others are kept, so "p,
// a:hover, b" gives the selectors for p and b. The order of the text is kept.
std::vector<Selector> Selector::parseList(QStringView text)
{
    std::vector<Selector> out;
    // Commas inside :not() or attribute values do not separate selectors.
    int nesting = 0;
    QChar quote;
    qsizetype start = 0;
    // Runs one step past the end with an imaginary comma, so the last piece is handled like the
    // others. If a quote or bracket is still open there, that piece is not parsed.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const QChar c = i < text.size() ? text[i] : QLatin1Char(',');
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\''))
            quote = c;
        else if (c == QLatin1Char('(') || c == QLatin1Char('['))
            ++nesting;
        else if (c == QLatin1Char(')') || c == QLatin1Char(']'))
            --nesting;
        else if (c == QLatin1Char(',') && nesting <= 0) {
            if (auto selector = parse(text.mid(start, i - start)))
                out.push_back(std::move(*selector));
            start = i + 1;
        }
    }
    return out;
}

bool Selector::matches(const ElementIndex& index, int node) const
{
    // Up to one combinator no candidate is tried twice; longer selectors
    // remember what each (element, compound) gave, so that a hostile chain
    // of descendant combinators over a deep tree stays linear.
    std::unordered_map<qint64, bool> memo;
    return matchesFrom(
        index, node, static_cast<int>(compounds_.size()) - 1, compounds_.size() > 2 ? &memo : nullptr);
}

bool Selector::matchesFrom(const ElementIndex& index, int node, int compound, Memo* memo) const
{
    if (memo) {
        // Node and compound index packed into one number: node 5 with compound 2 gives 5 * 64 + 2
        // = 322.
        const qint64 key = (static_cast<qint64>(node) << 6) | compound;
        if (const auto it = memo->find(key); it != memo->end())
            return it->second;
        const bool result = matchesStep(index, node, compound, memo);
        // Stored only once the answer is known. The recursion can't ask for the same key
        // meanwhile, because each step lowers the compound index by one.
        memo->emplace(key, result);
        return result;
    }
    return matchesStep(index, node, compound, memo);
}

// Answers whether compounds 0 to compound can be satisfied with this node in the last place.
// Reaching compound 0 means that the whole chain has been placed.
bool Selector::matchesStep(const ElementIndex& index, int node, int compound, Memo* memo) const
{
    // Right to left; the descendant and general sibling combinators try each
    // candidate.
    if (!matchesCompound(compounds_[static_cast<std::size_t>(compound)], index, node))
        return false;
    if (compound == 0)
        return true;
    const Combinator combinator = combinators_[static_cast<std::size_t>(compound) - 1];
    switch (combinator) {
    case Combinator::Child: {
        const int parent = index.parent(node);
        return parent >= 0 && matchesFrom(index, parent, compound - 1, memo);
    }
    case Combinator::Descendant:
        // Stopping at the nearest match would be wrong. For "section > div em" with two nested
        // divs inside the section, the inner div fails because its parent is a div, and only the
        // outer one completes the chain.
        for (int a = index.parent(node); a >= 0; a = index.parent(a))
            if (matchesFrom(index, a, compound - 1, memo))
                return true;
        return false;
    case Combinator::Adjacent: {
        const int previous = index.previous(node);
        return previous >= 0 && matchesFrom(index, previous, compound - 1, memo);
    }
    case Combinator::Sibling:
        for (int s = index.previous(node); s >= 0; s = index.previous(s))
            if (matchesFrom(index, s, compound - 1, memo))
                return true;
        return false;
    }
    return false;
}

} // namespace engine::css
