#pragma once

// A content document read into a tree of elements and text, by XML rules
// when the document is well-formed and by HTML rules when it is not (raw
// "<" in text, HTML named references without a DTD, unclosed elements). The
// plain text of a chapter and the page view's HTML are both made by walking
// this one tree, so the two agree on what the document says.
//
// Nodes live in one array and point at each other by index, so neither
// building, walking nor destroying a deeply nested document recurses.

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace engine {

enum class HtmlNamespace : std::uint8_t { Html, Svg, MathMl, Other };

struct HtmlAttribute {
    // As written, lower case for documents read by HTML rules. Attributes in
    // the EPUB, XLink and XML namespaces are named "epub:…", "xlink:…" and
    // "xml:…" whatever prefix the document uses.
    QString name;
    QString value; // references decoded
};

struct HtmlNode {
    enum class Kind : std::uint8_t { Document, Element, Text };

    Kind kind = Kind::Element;
    HtmlNamespace ns = HtmlNamespace::Html;
    QString name; // element: local name (lower case for HTML elements)
    QString text; // text node: its characters, references decoded
    std::vector<HtmlAttribute> attributes;
    int parent = -1;
    int firstChild = -1;
    int lastChild = -1;
    int nextSibling = -1;

    bool isElement() const { return kind == Kind::Element; }
    bool isText() const { return kind == Kind::Text; }
    bool is(QStringView localName) const { return kind == Kind::Element && name == localName; }
    // The value of an attribute ("" when absent); hasAttribute tells the two apart.
    QString attribute(QStringView attributeName) const;
    bool hasAttribute(QStringView attributeName) const;
};

// Receives the nodes of a walk in document order.
class HtmlVisitor {
public:
    virtual ~HtmlVisitor() = default;
    // Returns false to skip the element's content (leaveElement still follows).
    virtual bool enterElement(const HtmlNode& element) = 0;
    virtual void leaveElement(const HtmlNode& element) = 0;
    virtual void text(const HtmlNode& text) = 0;
};

class HtmlTree {
public:
    enum class Reading { Xml, Html };

    // Bounds that hold for hostile documents; past them the rest of the
    // document is dropped (truncated() tells).
    static constexpr int kMaxDepth = 256;
    static constexpr int kMaxNodes = 2'000'000;

    // Reads a document from its bytes (any encoding its byte-order mark,
    // XML declaration or meta charset names; UTF-8 otherwise).
    static HtmlTree parse(const QByteArray& bytes);

    Reading reading() const { return reading_; }
    // Why the document was not read as XML ("" when it was).
    const QString& xmlError() const { return xmlError_; }
    bool truncated() const { return truncated_; }
    // Whether the document holds no element at all.
    bool isEmpty() const;

    // The document node is index 0.
    const HtmlNode& root() const { return nodes_.front(); }
    const HtmlNode& node(int index) const { return nodes_[static_cast<std::size_t>(index)]; }
    int size() const { return static_cast<int>(nodes_.size()); }
    int indexOf(const HtmlNode& node) const { return static_cast<int>(&node - nodes_.data()); }

    // The first element of that local name in document order, or nullptr.
    const HtmlNode* find(QStringView localName) const;
    // The text of everything below a node, as written (white space kept).
    QString textContent(const HtmlNode& node) const;

    // Walks the subtree below (and including) from, depth first.
    void walk(HtmlVisitor& visitor) const { walk(root(), visitor); }
    void walk(const HtmlNode& from, HtmlVisitor& visitor) const;

private:
    friend class HtmlTreeBuilder;
    HtmlTree();

    std::vector<HtmlNode> nodes_;
    Reading reading_ = Reading::Xml;
    QString xmlError_;
    bool truncated_ = false;
};

} // namespace engine
