/*
 * Reads a content document into a tree of nodes held in one vector and linked by index.
 * HtmlTree::parse tries strict XML first and, when that fails, reads the same bytes again by
 * lenient HTML rules into a second tree. Both readers feed an HtmlTreeBuilder, which owns the
 * stack of open elements and applies the node and depth bounds, so they differ only in how they
 * find tags and decide what to close. Once the builder is full both readers stop, and the tree
 * keeps what it has. Lookups and the visitor walk then work on the finished vector, and named
 * character references are resolved from the sorted HTML table in either reading.
 */
#include "engine/books/HtmlTree.h"

#include "engine/books/HtmlEntities.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamEntityResolver>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstring>
#include <optional>

namespace engine {

// A binary search over kHtmlEntities, so the table has to stay sorted in the byte order strcmp
// uses. The name is matched exactly as given: "nbsp;" and "nbsp" are separate entries, and a
// caller that wants either has to ask twice.
std::optional<QString> htmlEntityText(QStringView name)
{
    // No name in the HTML table is this long, so longer input is turned away before it is copied.
    if (name.isEmpty() || name.size() > 40)
        return std::nullopt;
    const QByteArray key = name.toLatin1();
    const HtmlEntity* begin = kHtmlEntities;
    const HtmlEntity* end = kHtmlEntities + kHtmlEntityCount;
    const HtmlEntity* found
        = std::lower_bound(begin, end, key, [](const HtmlEntity& entity, const QByteArray& k) {
              return std::strcmp(entity.name, k.constData()) < 0;
          });
    // lower_bound gives the first entry not less than the key, which may be the end or a different
    // name; only an equal name counts as found.
    if (found == end || std::strcmp(found->name, key.constData()) != 0)
        return std::nullopt;
    // fromUcs4 writes a surrogate pair for a character above 0xffff, so the result may hold more
    // UTF-16 units than the entry has characters.
    QString text = QString::fromUcs4(&found->first, 1);
    if (found->second)
        text += QString::fromUcs4(&found->second, 1);
    return text;
}

// A missing attribute and one written without a value both come back as an empty string;
// hasAttribute tells them apart. Names are compared exactly, so pass them in the form the readers
// store, such as "epub:type".
QString HtmlNode::attribute(QStringView attributeName) const
{
    for (const HtmlAttribute& attribute : attributes) {
        if (attribute.name == attributeName)
            return attribute.value;
    }
    return QString();
}

bool HtmlNode::hasAttribute(QStringView attributeName) const
{
    return std::any_of(attributes.begin(), attributes.end(),
        [&](const HtmlAttribute& attribute) { return attribute.name == attributeName; });
}

// Node 0 is the document itself. The builder relies on it being there: it is the bottom of the
// stack of open elements and the parent of top-level nodes.
HtmlTree::HtmlTree()
{
    HtmlNode document;
    document.kind = HtmlNode::Kind::Document;
    nodes_.push_back(std::move(document));
}

// Text alone does not count: a tree holding the document node and text nodes but no element is
// empty.
bool HtmlTree::isEmpty() const
{
    return std::none_of(nodes_.begin(), nodes_.end(), [](const HtmlNode& node) { return node.isElement(); });
}

// The pointer refers into the node vector, so it is valid only as long as the tree keeps that
// vector unchanged. Being in document order, the first hit is the earliest start tag of that name.
const HtmlNode* HtmlTree::find(QStringView localName) const
{
    // Nodes are stored in document order.
    for (const HtmlNode& node : nodes_) {
        if (node.is(localName))
            return &node;
    }
    return nullptr;
}

namespace {

// Returns true for each element so that the walk reaches all text below the start node, the
// content of script and style elements included.
class TextCollector : public HtmlVisitor {
public:
    bool enterElement(const HtmlNode&) override { return true; }
    void leaveElement(const HtmlNode&) override { }
    void text(const HtmlNode& node) override { result += node.text; }
    QString result;
};

} // namespace

QString HtmlTree::textContent(const HtmlNode& node) const
{
    TextCollector collector;
    walk(node, collector);
    return collector.result;
}

// Depth-first without recursion, following the child, sibling and parent indexes, so deep nesting
// costs no call stack. The start node must belong to this tree, since the walk works from its
// index. The document node is passed through without a call to the visitor.
void HtmlTree::walk(const HtmlNode& from, HtmlVisitor& visitor) const
{
    const int start = indexOf(from);
    int index = start;
    for (;;) {
        const HtmlNode& current = node(index);
        bool descend = true;
        if (current.kind == HtmlNode::Kind::Text)
            visitor.text(current);
        else if (current.kind == HtmlNode::Kind::Element)
            descend = visitor.enterElement(current);
        // A refused element has its children skipped but still gets its leaveElement below, so
        // enter and leave calls stay paired.
        if (descend && current.firstChild >= 0) {
            index = current.firstChild;
            continue;
        }
        // Leave this node, then every ancestor whose last child it was.
        for (;;) {
            const HtmlNode& done = node(index);
            if (done.kind == HtmlNode::Kind::Element)
                visitor.leaveElement(done);
            // Tested before the sibling link is followed; otherwise a walk from an inner node
            // would run on into the nodes after it.
            if (index == start)
                return;
            if (done.nextSibling >= 0) {
                index = done.nextSibling;
                break;
            }
            index = done.parent;
        }
    }
}

// Appends nodes below a stack of open elements.
class HtmlTreeBuilder {
public:
    explicit HtmlTreeBuilder(HtmlTree& tree)
        : tree_(tree)
    {
        // The document node is never popped, so current() has a valid answer even when end tags
        // outnumber start tags. Stack positions from 1 up are elements, which leaves 0 free to
        // mean "not found".
        open_.push_back(0);
    }

    bool full() const { return tree_.truncated_; }
    int depth() const { return static_cast<int>(open_.size()) - 1; }
    int current() const { return open_.back(); }
    const HtmlNode& node(int index) const { return tree_.node(index); }
    const std::vector<int>& open() const { return open_; }

    // Returns whether the element was opened (it is not past the depth
    // bound; its content then goes to its parent).
    bool startElement(HtmlNode element, bool selfClosing)
    {
        // The node is added before the depth is checked, so an element at the bound is still in
        // the tree, only without children. A caller must call endElement only for elements that
        // returned true, or it would close the parent.
        const int index = append(std::move(element));
        if (index < 0 || selfClosing || depth() >= HtmlTree::kMaxDepth)
            return false;
        open_.push_back(index);
        return true;
    }

    void endElement()
    {
        if (open_.size() > 1)
            open_.pop_back();
    }
    // Closes the open elements down to and including the one at stack position.
    void popTo(std::size_t position)
    {
        // Position 0 is ignored, which protects the document node. With document, html, body, p
        // and em open, popTo(3) drops p and em and leaves body current.
        if (position >= 1 && position < open_.size())
            open_.resize(position);
    }

    // Joins text to a preceding text node, so a run split by a comment, a CDATA section or a
    // reader's chunks ends up as one node. Joining adds no node and therefore works even when the
    // tree is full.
    void text(QStringView characters)
    {
        if (characters.isEmpty())
            return;
        HtmlNode& parent = tree_.nodes_[static_cast<std::size_t>(current())];
        if (parent.lastChild >= 0) {
            HtmlNode& last = tree_.nodes_[static_cast<std::size_t>(parent.lastChild)];
            if (last.kind == HtmlNode::Kind::Text) {
                last.text += characters;
                return;
            }
        }
        HtmlNode node;
        node.kind = HtmlNode::Kind::Text;
        node.text = characters.toString();
        // append may move the node vector, so the parent reference taken above must not be used
        // after this call.
        append(std::move(node));
    }

private:
    // Adds the node as last child of the current open element and returns its index, or -1 once
    // the bound is reached. The bound counts the document node too.
    int append(HtmlNode node)
    {
        auto& nodes = tree_.nodes_;
        if (static_cast<int>(nodes.size()) >= HtmlTree::kMaxNodes) {
            tree_.truncated_ = true;
            return -1;
        }
        const int index = static_cast<int>(nodes.size());
        const int parentIndex = current();
        node.parent = parentIndex;
        nodes.push_back(std::move(node));
        // Looked up only after push_back, which may reallocate the vector and would leave an
        // earlier reference dangling.
        HtmlNode& parent = nodes[static_cast<std::size_t>(parentIndex)];
        if (parent.lastChild >= 0)
            nodes[static_cast<std::size_t>(parent.lastChild)].nextSibling = index;
        else
            parent.firstChild = index;
        parent.lastChild = index;
        return index;
    }

    HtmlTree& tree_;
    std::vector<int> open_;
};

namespace {

const QString kXhtmlNamespace = QStringLiteral("http://www.w3.org/1999/xhtml");
const QString kSvgNamespace = QStringLiteral("http://www.w3.org/2000/svg");
const QString kMathMlNamespace = QStringLiteral("http://www.w3.org/1998/Math/MathML");
const QString kOpsNamespace = QStringLiteral("http://www.idpf.org/2007/ops");
const QString kXlinkNamespace = QStringLiteral("http://www.w3.org/1999/xlink");
const QString kXmlNamespace = QStringLiteral("http://www.w3.org/XML/1998/namespace");

// ---- XML rules ----

class FullEntityResolver : public QXmlStreamEntityResolver {
public:
    QString resolveUndeclaredEntity(const QString& name) override
    {
        // XML passes the name without its ";", while the table keys carry it. An unknown name
        // gives a null string, which the stream reader reports as an undeclared entity, and that
        // error sends the document to the HTML rules.
        return htmlEntityText(name + QLatin1Char(';')).value_or(QString());
    }
};

HtmlNamespace namespaceOf(QStringView uri)
{
    // Elements without any namespace count as HTML, so a document that lacks the xmlns declaration
    // is still read as one.
    if (uri.isEmpty() || uri == kXhtmlNamespace)
        return HtmlNamespace::Html;
    if (uri == kSvgNamespace)
        return HtmlNamespace::Svg;
    if (uri == kMathMlNamespace)
        return HtmlNamespace::MathMl;
    return HtmlNamespace::Other;
}

// Gives known namespaces a fixed prefix whatever prefix the document chose: with x bound to the
// OPS namespace, x:type becomes "epub:type". The HTML reader keeps prefixes as written, so for the
// usual prefixes both readings yield the same names.
QString attributeName(const QXmlStreamAttribute& attribute)
{
    const QStringView uri = attribute.namespaceUri();
    if (uri.isEmpty())
        return attribute.qualifiedName().toString();
    if (uri == kOpsNamespace)
        return QStringLiteral("epub:") + attribute.name().toString();
    if (uri == kXlinkNamespace)
        return QStringLiteral("xlink:") + attribute.name().toString();
    if (uri == kXmlNamespace)
        return QStringLiteral("xml:") + attribute.name().toString();
    return attribute.qualifiedName().toString();
}

// Returns false with the error set if the document is not well-formed; the builder's tree then
// holds only what came before the error and is of no use to the caller.
bool readXml(const QByteArray& bytes, HtmlTreeBuilder& builder, QString* error)
{
    QXmlStreamReader reader(bytes);
    FullEntityResolver resolver;
    reader.setNamespaceProcessing(true);
    // The reader keeps a plain pointer and takes no ownership, so the resolver has to live as long
    // as the reading does.
    reader.setEntityResolver(&resolver);
    // An entity that expands past this many characters makes the document count as not
    // well-formed, which bounds the text a small declaration can produce.
    reader.setEntityExpansionLimit(4096);
    std::vector<bool> opened; // per open element: whether it took a stack place
    while (!reader.atEnd() && !builder.full()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            HtmlNode element;
            element.ns = namespaceOf(reader.namespaceUri());
            element.name = reader.name().toString();
            // Lookups use lower-case HTML names, so P and p must be the same here. SVG and MathML
            // names are case-sensitive and stay as written.
            if (element.ns == HtmlNamespace::Html)
                element.name = element.name.toLower();
            const QXmlStreamAttributes attributes = reader.attributes();
            element.attributes.reserve(static_cast<std::size_t>(attributes.size()));
            for (const QXmlStreamAttribute& attribute : attributes)
                element.attributes.push_back({ attributeName(attribute), attribute.value().toString() });
            opened.push_back(builder.startElement(std::move(element), false));
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!opened.empty()) {
                // An element past the depth bound took no stack place, so its end tag must not pop
                // one. If a, b and c nest and c was refused, opened holds true, true, false, and
                // the end of c leaves b current.
                if (opened.back())
                    builder.endElement();
                opened.pop_back();
            }
            break;
        case QXmlStreamReader::Characters:
            builder.text(reader.text());
            break;
        default:
            break;
        }
    }
    // A loop ended by a full builder has no error, so the truncated tree is accepted and not read
    // again by HTML rules.
    if (!reader.hasError())
        return true;
    *error = QStringLiteral("line %1: %2").arg(reader.lineNumber()).arg(reader.errorString());
    return false;
}

// ---- HTML rules ----

QString decodeBytes(const QByteArray& bytes)
{
    std::optional<QStringConverter::Encoding> encoding = QStringConverter::encodingForData(bytes);
    if (!encoding) {
        static const QRegularExpression declaration(
            QStringLiteral(R"(^\s*<\?xml[^>]*encoding\s*=\s*["']([A-Za-z0-9._-]+)["'])"));
        // The declaration is ASCII and has to stand at the start, so the first 256 bytes read as
        // Latin-1 are enough to find it before the encoding is known. A name Qt does not recognise
        // leaves the encoding unset, and the search goes on.
        const auto match = declaration.match(QString::fromLatin1(bytes.left(256)));
        if (match.hasMatch())
            encoding = QStringConverter::encodingForName(match.captured(1).toLatin1().constData());
    }
    if (!encoding)
        encoding = QStringConverter::encodingForHtml(bytes);
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringConverter::Utf8);
    QString text = decoder.decode(bytes);
    // A byte order mark that survived decoding would otherwise become text in front of the first
    // tag.
    if (text.startsWith(QChar(0xfeff)))
        text.remove(0, 1);
    return text;
}

bool isAsciiAlpha(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
        || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

bool isAsciiAlnum(QChar c)
{
    return isAsciiAlpha(c) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

// Only the ASCII white space of HTML; a no-break space is not a separator and stays part of a name
// or value.
bool isSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')
        || c == QLatin1Char('\f');
}

// Returns -1 for anything that is not a digit of the base, which is how the caller finds the end
// of a number.
int digitValue(QChar c, bool hex)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (hex && u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (hex && u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// What numeric references to C1 controls stand for in HTML (windows-1252).
char32_t remapNumeric(char32_t value)
{
    static const char16_t c1[32] = { 0x20ac, 0x81, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021, 0x02c6,
        0x2030, 0x0160, 0x2039, 0x0152, 0x8d, 0x017d, 0x8f, 0x90, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022,
        0x2013, 0x2014, 0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0x9d, 0x017e, 0x0178 };
    // Zero, surrogates and values past the Unicode range are not characters and become the
    // replacement character. This also keeps fromUcs4 from being handed an invalid code point.
    if (value == 0 || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
        return 0xfffd;
    // For example 150 is 0x96, index 22 of the table, which gives 0x2013.
    if (value >= 0x80 && value <= 0x9f)
        return c1[value - 0x80];
    return value;
}

// Decodes the character references of text or an attribute value.
QString decodeReferences(QStringView in, bool inAttribute)
{
    if (!in.contains(QLatin1Char('&')))
        return in.toString();
    QString out;
    out.reserve(in.size());
    qsizetype i = 0;
    const qsizetype n = in.size();
    while (i < n) {
        const QChar c = in[i];
        if (c != QLatin1Char('&')) {
            out.append(c);
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        if (j < n && in[j] == QLatin1Char('#')) {
            ++j;
            const bool hex = j < n && (in[j] == QLatin1Char('x') || in[j] == QLatin1Char('X'));
            if (hex)
                ++j;
            const qsizetype digitsStart = j;
            char32_t value = 0;
            while (j < n) {
                const int digit = digitValue(in[j], hex);
                if (digit < 0)
                    break;
                // Stops accumulating once the value is out of range but still consumes the digits.
                // The largest product is 0x10ffff * 16 + 15, which fits 32 bits, so a long number
                // cannot wrap round to a valid character.
                if (value <= 0x10ffff)
                    value = value * (hex ? 16 : 10) + static_cast<char32_t>(digit);
                ++j;
            }
            // "&#" or "&#x" without digits is plain text: only the "&" is written here, and the
            // rest follows as ordinary characters.
            if (j == digitsStart) {
                out.append(QLatin1Char('&'));
                ++i;
                continue;
            }
            if (j < n && in[j] == QLatin1Char(';'))
                ++j;
            const char32_t decoded = remapNumeric(value);
            out.append(QString::fromUcs4(&decoded, 1));
            i = j;
            continue;
        }
        while (j < n && j - i <= 40 && isAsciiAlnum(in[j]))
            ++j;
        const QStringView name = in.mid(i + 1, j - i - 1);
        // The full name with its ";" goes first, since a prefix match would cut a longer name
        // short.
        if (!name.isEmpty() && j < n && in[j] == QLatin1Char(';')) {
            if (const auto text = htmlEntityText(in.mid(i + 1, j - i))) {
                out.append(*text);
                i = j + 1;
                continue;
            }
        }
        // Legacy references may stand without ";", matched by their longest prefix.
        bool matched = false;
        // In text "&notit;" has no entry of its own; the lengths 5 and 4 fail, "not" matches, and
        // "it;" follows as text.
        for (qsizetype length = std::min<qsizetype>(name.size(), 6); length >= 2; --length) {
            const auto text = htmlEntityText(name.left(length));
            if (!text)
                continue;
            const qsizetype after = i + 1 + length;
            // In an attribute value such as "?a=1&copy=2" the "&copy" is part of a query string,
            // so a legacy name followed by "=" or a letter or digit is left alone. Shorter
            // prefixes are not tried either.
            if (inAttribute && after < n && (in[after] == QLatin1Char('=') || isAsciiAlnum(in[after])))
                break;
            out.append(*text);
            i = after;
            matched = true;
            break;
        }
        if (!matched) {
            out.append(QLatin1Char('&'));
            ++i;
        }
    }
    return out;
}

bool isVoidElement(QStringView name)
{
    static const QStringList names = { QStringLiteral("area"), QStringLiteral("base"), QStringLiteral("br"),
        QStringLiteral("col"), QStringLiteral("embed"), QStringLiteral("hr"), QStringLiteral("img"),
        QStringLiteral("input"), QStringLiteral("link"), QStringLiteral("meta"), QStringLiteral("param"),
        QStringLiteral("source"), QStringLiteral("track"), QStringLiteral("wbr"), QStringLiteral("basefont"),
        QStringLiteral("bgsound"), QStringLiteral("frame"), QStringLiteral("keygen") };
    return names.contains(name);
}

// Start tags that close an open paragraph.
bool closesParagraph(QStringView name)
{
    static const QStringList names = { QStringLiteral("address"), QStringLiteral("article"),
        QStringLiteral("aside"), QStringLiteral("blockquote"), QStringLiteral("center"),
        QStringLiteral("details"), QStringLiteral("dialog"), QStringLiteral("dir"), QStringLiteral("div"),
        QStringLiteral("dl"), QStringLiteral("fieldset"), QStringLiteral("figcaption"),
        QStringLiteral("figure"), QStringLiteral("footer"), QStringLiteral("form"), QStringLiteral("h1"),
        QStringLiteral("h2"), QStringLiteral("h3"), QStringLiteral("h4"), QStringLiteral("h5"),
        QStringLiteral("h6"), QStringLiteral("header"), QStringLiteral("hgroup"), QStringLiteral("hr"),
        QStringLiteral("li"), QStringLiteral("dd"), QStringLiteral("dt"), QStringLiteral("main"),
        QStringLiteral("menu"), QStringLiteral("nav"), QStringLiteral("ol"), QStringLiteral("p"),
        QStringLiteral("pre"), QStringLiteral("section"), QStringLiteral("summary"), QStringLiteral("table"),
        QStringLiteral("ul") };
    return names.contains(name);
}

bool isHeading(QStringView name)
{
    return name.size() == 2 && name[0] == QLatin1Char('h') && name[1] >= QLatin1Char('1')
        && name[1] <= QLatin1Char('6');
}

// SVG names that HTML rules would otherwise lower-case.
QString svgName(const QString& lower)
{
    static const QHash<QString, QString> names = {
        { QStringLiteral("clippath"), QStringLiteral("clipPath") },
        { QStringLiteral("foreignobject"), QStringLiteral("foreignObject") },
        { QStringLiteral("lineargradient"), QStringLiteral("linearGradient") },
        { QStringLiteral("radialgradient"), QStringLiteral("radialGradient") },
        { QStringLiteral("textpath"), QStringLiteral("textPath") },
        { QStringLiteral("viewbox"), QStringLiteral("viewBox") },
        { QStringLiteral("preserveaspectratio"), QStringLiteral("preserveAspectRatio") },
        { QStringLiteral("gradientunits"), QStringLiteral("gradientUnits") },
        { QStringLiteral("gradienttransform"), QStringLiteral("gradientTransform") },
    };
    return names.value(lower, lower);
}

// A single pass over the decoded text with pos_ as the only cursor. run() finds the tags, markup()
// consumes one construct, and openElement() and endTag() turn it into calls on the builder. The
// string is held by reference and must outlive the reader.
class HtmlReader {
public:
    HtmlReader(const QString& text, HtmlTreeBuilder& builder)
        : in_(text)
        , builder_(builder)
    {
    }

    // Characters are only skipped here and handed over in one piece when markup starts. Each pass
    // has to move pos_ forward, in this loop or in markup(), or the loop would not end.
    void run()
    {
        const qsizetype n = in_.size();
        qsizetype textStart = 0;
        while (pos_ < n && !builder_.full()) {
            if (in_[pos_] != QLatin1Char('<')) {
                ++pos_;
                continue;
            }
            const qsizetype tagStart = pos_;
            // A "<" as the very last character is stepped over, so the final flush includes it as
            // text.
            if (pos_ + 1 >= n) {
                ++pos_;
                break;
            }
            const QChar next = in_[pos_ + 1];
            if (!isAsciiAlpha(next) && next != QLatin1Char('/') && next != QLatin1Char('!')
                && next != QLatin1Char('?')) {
                ++pos_; // a raw "<" in text
                continue;
            }
            flushText(textStart, tagStart);
            markup();
            textStart = pos_;
        }
        flushText(textStart, std::min(pos_, n));
    }

private:
    void flushText(qsizetype from, qsizetype to)
    {
        if (to > from)
            builder_.text(decodeReferences(QStringView(in_).mid(from, to - from), false));
    }

    // Returns the length of the input when nothing is found, so an unclosed construct runs to the
    // end. Callers add the length of the terminator and therefore clamp the sum to the input size.
    qsizetype indexOf(QLatin1String what, qsizetype from) const
    {
        const qsizetype found = in_.indexOf(what, from);
        return found < 0 ? in_.size() : found;
    }

    // Expects pos_ on a "<" with at least one character after it, which run() has checked, and
    // leaves pos_ just past the construct.
    void markup()
    {
        const QChar next = in_[pos_ + 1];
        if (next == QLatin1Char('!')) {
            if (QStringView(in_).mid(pos_, 4) == QLatin1String("<!--")) {
                const qsizetype end = indexOf(QLatin1String("-->"), pos_ + 4);
                pos_ = std::min(in_.size(), end + 3);
            } else if (QStringView(in_).mid(pos_, 9) == QLatin1String("<![CDATA[")) {
                const qsizetype end = indexOf(QLatin1String("]]>"), pos_ + 9);
                // The content of a CDATA section is literal, so it goes to the builder without
                // decoding references.
                builder_.text(QStringView(in_).mid(pos_ + 9, end - pos_ - 9));
                pos_ = std::min(in_.size(), end + 3);
            } else {
                pos_ = std::min(in_.size(), indexOf(QLatin1String(">"), pos_) + 1);
            }
            return;
        }
        if (next == QLatin1Char('?')) {
            pos_ = std::min(in_.size(), indexOf(QLatin1String(">"), pos_) + 1);
            return;
        }
        if (next == QLatin1Char('/')) {
            if (pos_ + 2 < in_.size() && isAsciiAlpha(in_[pos_ + 2])) {
                pos_ += 2;
                const QString name = readName();
                pos_ = std::min(in_.size(), indexOf(QLatin1String(">"), pos_) + 1);
                endTag(name);
            } else {
                // "</" without a letter after it names no element; everything up to the next ">"
                // is skipped.
                pos_ = std::min(in_.size(), indexOf(QLatin1String(">"), pos_) + 1);
            }
            return;
        }
        ++pos_;
        startTag();
    }

    // A tag or attribute name, lower case, any prefix dropped for elements.
    QString readName()
    {
        const qsizetype start = pos_;
        while (pos_ < in_.size() && !isSpace(in_[pos_]) && in_[pos_] != QLatin1Char('/')
            && in_[pos_] != QLatin1Char('>'))
            ++pos_;
        QString name = in_.mid(start, pos_ - start).toLower();
        const qsizetype colon = name.lastIndexOf(QLatin1Char(':'));
        // "svg:rect" becomes "rect", so prefixed elements match the plain names that the rules
        // below compare with.
        if (colon >= 0)
            name = name.mid(colon + 1);
        return name;
    }

    void skipSpace()
    {
        while (pos_ < in_.size() && isSpace(in_[pos_]))
            ++pos_;
    }

    // Starts just past the "<". The element is handed to openElement only when its closing ">" was
    // reached.
    void startTag()
    {
        HtmlNode element;
        element.name = readName();
        bool selfClosing = false;
        const qsizetype n = in_.size();
        for (;;) {
            skipSpace();
            if (pos_ >= n)
                return; // a tag cut off by the end of the document is dropped
            if (in_[pos_] == QLatin1Char('>')) {
                ++pos_;
                break;
            }
            if (in_[pos_] == QLatin1Char('/')) {
                ++pos_;
                if (pos_ < n && in_[pos_] == QLatin1Char('>')) {
                    selfClosing = true;
                    ++pos_;
                    break;
                }
                // A slash that is not directly before ">" is skipped like white space.
                continue;
            }
            const qsizetype nameStart = pos_;
            // Taking one character unconditionally also guarantees progress: on a lone "=" the
            // loop below would stop at once and the same position would be read for ever.
            ++pos_; // a name may start with "="
            while (pos_ < n && !isSpace(in_[pos_]) && in_[pos_] != QLatin1Char('/')
                && in_[pos_] != QLatin1Char('>') && in_[pos_] != QLatin1Char('='))
                ++pos_;
            QString name = in_.mid(nameStart, pos_ - nameStart).toLower();
            QString value;
            skipSpace();
            if (pos_ < n && in_[pos_] == QLatin1Char('=')) {
                ++pos_;
                skipSpace();
                if (pos_ < n && (in_[pos_] == QLatin1Char('"') || in_[pos_] == QLatin1Char('\''))) {
                    const QChar quote = in_[pos_];
                    const qsizetype valueStart = ++pos_;
                    const qsizetype end = in_.indexOf(quote, valueStart);
                    if (end < 0)
                        return;
                    value = decodeReferences(QStringView(in_).mid(valueStart, end - valueStart), true);
                    pos_ = end + 1;
                } else {
                    const qsizetype valueStart = pos_;
                    // A slash does not end an unquoted value: in <a href=x/> the value is "x/" and
                    // the tag is not self-closing.
                    while (pos_ < n && !isSpace(in_[pos_]) && in_[pos_] != QLatin1Char('>'))
                        ++pos_;
                    value = decodeReferences(QStringView(in_).mid(valueStart, pos_ - valueStart), true);
                }
            }
            // The first of several attributes with the same name wins, as HTML has it. One without
            // "=" is stored with an empty value.
            if (!element.hasAttribute(name))
                element.attributes.push_back({ std::move(name), std::move(value) });
        }
        openElement(std::move(element), selfClosing);
    }

    // Gives the namespace a new child inherits. The name is compared in the spelling svgName
    // restores, so openElement has to rename an SVG element before opening it.
    HtmlNamespace currentNamespace() const
    {
        const int current = builder_.current();
        const HtmlNode& node = builder_.node(current);
        if (node.kind != HtmlNode::Kind::Element || node.is(u"foreignObject"))
            return HtmlNamespace::Html;
        return node.ns;
    }

    // The stack position of the innermost open HTML element of that name,
    // searched down to the first of the boundaries; 0 when there is none.
    std::size_t openPosition(QStringView name, const QStringList& boundaries) const
    {
        const std::vector<int>& open = builder_.open();
        for (std::size_t i = open.size(); i-- > 1;) {
            const HtmlNode& node = builder_.node(open[i]);
            // Leaving HTML ends the search, so a tag inside an embedded svg or math element cannot
            // implicitly close HTML elements around it.
            if (node.ns != HtmlNamespace::Html)
                return 0;
            // Tested before the boundaries, so an element that is itself a boundary can still be
            // found.
            if (node.name == name)
                return i;
            if (boundaries.contains(node.name))
                return 0;
        }
        return 0;
    }

    // Also closes whatever is open inside the found element, since popTo drops everything above it
    // on the stack.
    void closeIfOpen(QStringView name, const QStringList& boundaries)
    {
        if (const std::size_t position = openPosition(name, boundaries))
            builder_.popTo(position);
    }

    // Applies the implied end tags before the element is added. The order matters: the namespace
    // decides which rules apply, the closings decide which node becomes the parent, and only then
    // is the element opened.
    void openElement(HtmlNode element, bool selfClosing)
    {
        static const QStringList scope = { QStringLiteral("html"), QStringLiteral("table"),
            QStringLiteral("td"), QStringLiteral("th"), QStringLiteral("caption"), QStringLiteral("object"),
            QStringLiteral("template"), QStringLiteral("button") };
        static const QStringList listScope
            = scope + QStringList { QStringLiteral("ul"), QStringLiteral("ol") };
        static const QStringList definitionScope = scope + QStringList { QStringLiteral("dl") };
        static const QStringList tableScope = { QStringLiteral("html"), QStringLiteral("table") };
        static const QStringList rowScope = tableScope + QStringList { QStringLiteral("tr") };

        const HtmlNamespace parentNamespace = currentNamespace();
        if (element.name == QLatin1String("svg"))
            element.ns = HtmlNamespace::Svg;
        else if (element.name == QLatin1String("math"))
            element.ns = HtmlNamespace::MathMl;
        else
            element.ns = parentNamespace;
        if (element.ns == HtmlNamespace::Svg) {
            element.name = svgName(element.name);
            for (HtmlAttribute& attribute : element.attributes)
                attribute.name = svgName(attribute.name);
        }

        const QString& name = element.name;
        if (element.ns == HtmlNamespace::Html) {
            // A second html, head or body tag is dropped with its attributes while one is open;
            // the content after it goes on in the current element.
            if ((name == QLatin1String("html") || name == QLatin1String("head")
                    || name == QLatin1String("body"))
                && openPosition(name, {}) > 0)
                return;
            // "<p>a<p>b" gives two sibling paragraphs. The scope stops at a table cell, so a block
            // inside a cell does not close a paragraph outside the table.
            if (closesParagraph(name))
                closeIfOpen(u"p", scope);
            // The search stops at the nearest list: in "<ul><li>a<ul><li>b" the inner li finds the
            // inner ul first and stays nested, while a second li in the same list closes the
            // first.
            if (name == QLatin1String("li"))
                closeIfOpen(u"li", listScope);
            if (name == QLatin1String("dt") || name == QLatin1String("dd")) {
                closeIfOpen(u"dt", definitionScope);
                closeIfOpen(u"dd", definitionScope);
            }
            if (name == QLatin1String("tr"))
                closeIfOpen(u"tr", tableScope);
            // A new cell ends the previous one of either kind, but the search stops at the row, so
            // cells of an outer table stay open.
            if (name == QLatin1String("td") || name == QLatin1String("th")) {
                closeIfOpen(u"td", rowScope);
                closeIfOpen(u"th", rowScope);
            }
            if (name == QLatin1String("option"))
                closeIfOpen(u"option", scope);
            // Only a heading that is the current node itself is closed. This runs after the
            // closings above, so current() is already the element that would become the parent.
            if (isHeading(name) && isHeading(builder_.node(builder_.current()).name))
                builder_.endElement();
            // Void elements have no end tag; left open, they would take in all the content that
            // follows.
            if (isVoidElement(name))
                selfClosing = true;
        }
        const bool rawText = element.ns == HtmlNamespace::Html
            && (name == QLatin1String("script") || name == QLatin1String("style")
                || name == QLatin1String("title") || name == QLatin1String("textarea"));
        const bool decoded = name == QLatin1String("title") || name == QLatin1String("textarea");
        // A copy, because name refers into element, which the next line moves away. The two flags
        // above are computed before the move for the same reason.
        const QString rawName = name;
        const bool opened = builder_.startElement(std::move(element), selfClosing);
        // A self-closing tag is honoured for every element, as XML does. For <title/> this matters
        // most: looking for its end tag could swallow the rest of the document.
        if (!rawText || selfClosing)
            return;
        // The content of these runs to their end tag, markup and all.
        const QString endTag = QStringLiteral("</") + rawName;
        qsizetype end = pos_;
        for (;;) {
            end = in_.indexOf(endTag, end, Qt::CaseInsensitive);
            if (end < 0) {
                end = in_.size();
                break;
            }
            const qsizetype after = end + endTag.size();
            // The name has to end here: "</titles" does not close a title, and the search goes on
            // behind it. Without any end tag the content runs to the end of the input.
            if (after >= in_.size() || isSpace(in_[after]) || in_[after] == QLatin1Char('>')
                || in_[after] == QLatin1Char('/'))
                break;
            end = after;
        }
        const QStringView content = QStringView(in_).mid(pos_, end - pos_);
        // Title and textarea may contain references, while script and style are taken literally.
        builder_.text(decoded ? decodeReferences(content, false) : content.toString());
        pos_ = std::min(in_.size(), indexOf(QLatin1String(">"), end) + 1);
        // An element refused by the depth bound has no stack place; closing here regardless would
        // end its parent.
        if (opened)
            builder_.endElement();
    }

    // Unlike implied closing, this search has no boundaries and crosses namespaces. Elements
    // opened inside the match are closed with it, so in "<b><i>x</b>" the i ends as well.
    void endTag(const QString& name)
    {
        // HTML treats "</br>" as a line break, so it adds an element instead of closing one.
        if (name == QLatin1String("br")) {
            HtmlNode element;
            element.name = name;
            builder_.startElement(std::move(element), true);
            return;
        }
        // Close up to the innermost open element of the name (SVG names are
        // compared as HTML rules wrote them, in lower case).
        const std::vector<int>& open = builder_.open();
        for (std::size_t i = open.size(); i-- > 1;) {
            const HtmlNode& node = builder_.node(open[i]);
            if (node.name.compare(name, Qt::CaseInsensitive) == 0) {
                builder_.popTo(i);
                return;
            }
        }
        // An end tag with nothing to close is ignored.
    }

    const QString& in_;
    HtmlTreeBuilder& builder_;
    qsizetype pos_ = 0;
};

} // namespace

// Does not fail: input that is not well-formed XML still gives a tree, which may be empty. A
// caller can tell from the reading mode and the stored XML error which rules were used.
HtmlTree HtmlTree::parse(const QByteArray& bytes)
{
    HtmlTree tree;
    HtmlTreeBuilder builder(tree);
    QString error;
    if (readXml(bytes, builder, &error))
        return tree;
    // Starts again with a fresh tree, because the first one already holds the nodes read before
    // the XML error and would otherwise contain them twice.
    HtmlTree html;
    html.reading_ = Reading::Html;
    html.xmlError_ = error;
    HtmlTreeBuilder htmlBuilder(html);
    const QString text = decodeBytes(bytes);
    HtmlReader(text, htmlBuilder).run();
    return html;
}

} // namespace engine
