#pragma once

// The pass that makes a spine document's XHTML what the page view lays out,
// as a browser would show it: the book's style sheets (linked ones inside
// the container, <style>, style attributes, @import, @media for the screen)
// cascade over the elements, and the document is written from the computed
// styles straight into the layout's text document (DocumentWriter), so the
// layout gets only formats it draws. Scripts, forms, embedded objects and
// event attributes go; every reference (href, src, url()) is resolved into
// the container ("rdbook:" URLs) and anything that would leave it is
// dropped; dir and CSS direction set the direction; inline SVG is
// rasterised; MathML and ruby show their text; @font-face fonts from the
// container are registered and every font-family names what was registered
// (the book's own fonts), the nearest installed family, or the reader's
// chosen family, with the CJK and Arabic fallbacks behind it. Nothing is
// ever fetched from outside the container. Runs on any thread.

#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>

class QTextDocument;

namespace engine {

class BookResources;
struct StyledContent;

// The family list of a FontName (empty for 0, the book's own fonts), its
// fallbacks included.
QStringList fontFamiliesFor(int font);
// The families behind every chosen or book family: CJK, Arabic, then a
// face with wide coverage.
const QStringList& fallbackFontFamilies();

struct ConvertedDocument {
    // The parsed document with the sheets that style it.
    std::shared_ptr<const StyledContent> content;
    // Images made by the pass (inline SVG), by their "rdbook:" names; filled
    // as the document is written.
    QHash<QString, QImage> images;
    // The alternative text of each image, by its "rdbook:" source.
    QHash<QString, QString> altTexts;
    bool rightToLeft = false;
    bool wellFormed = true;
    // Some length of the book's style is a share of the page's width, so the
    // written document holds for one width only.
    bool dependsOnWidth = false;
    // Some text comes from the style (::before, ::after), not the book.
    bool hasGeneratedText = false;

    // Replaces document's content with the chapter's, laid out pageWidth
    // wide (the book's percentages of a width are of it).
    void writeInto(QTextDocument& document, double pageWidth = 600);
};

class XhtmlConverter {
public:
    // resources may be null (no style sheets or fonts are read then). font is
    // a FontName raw value: 0 keeps the book's families, 1–6 replace every
    // family but a monospaced one.
    XhtmlConverter(BookResources* resources, QString documentPath, int font = 0);

    ConvertedDocument convert(const QByteArray& xhtml, bool bookRightToLeft = false);

private:
    BookResources* resources_;
    QString documentPath_;
    int font_ = 0;
};

} // namespace engine
