#pragma once

// Writes a converted chapter into a text document with the text cursor:
// every element's computed style (the cascade of the book's sheets) becomes
// block, character, list and table formats, so the layout gets only what it
// draws. Block margins collapse as a browser's do; nested blocks add their
// left and right margins, paddings and borders to the indents; list items
// become the document's lists, tables its tables (with their spans). Text is
// hyphenated with soft hyphens where the style asks for it. Runs on any
// thread.

#include "engine/books/HtmlTree.h"
#include "engine/pageview/css/StyleSheet.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QTextFormat>

class QTextDocument;

namespace engine {

struct ConvertedDocument;

// What the conversion reads out of a document before it is written.
struct StyledContent {
    explicit StyledContent(HtmlTree parsed)
        : tree(std::move(parsed))
    {
    }
    HtmlTree tree;
    css::StyleSheet sheet; // the book's sheets for this document, in order
    QString documentPath;
    QString language; // the book's (dc:language)
    int font = 0; // FontName raw: 0 keeps the book's families
    QHash<QString, QString> embeddedFamilies; // declared family (lower case) -> registered family
};

// The families a font-family list stands for on this system: generic names
// as the faces they mean, the book's embedded faces as registered, other
// names as fontconfig's nearest installed family (dropped when none), then
// the fallbacks; or the reader's chosen family (but for monospaced text).
QStringList resolveFamilies(const QStringList& families, const QHash<QString, QString>& embedded, int font);

// The character property that marks text a ::before or ::after rule wrote
// (the book's text has none of it).
constexpr int kGeneratedTextProperty = QTextFormat::UserProperty + 1;
// The frame property that marks a floated image's frame whose width is the
// image's, known once the image is sized.
constexpr int kFloatedImageProperty = QTextFormat::UserProperty + 2;

// pageWidth: the width the page lays its text out in (layout units), what
// the book's percentages of a width are of.
void writeDocument(
    const StyledContent& content, ConvertedDocument& out, QTextDocument& document, double pageWidth);

} // namespace engine
