#pragma once

// The pass that makes a spine document's XHTML something QTextDocument shows
// as the book means it: HTML5 sectioning and figure elements become blocks;
// content hidden by the `hidden` attribute or a display:none rule goes;
// scripts, forms' scripting, embedded objects and event attributes go; every
// reference (href, src, CSS url()) is resolved against the document or its
// style sheet into the container ("rdbook:" URLs) and anything that would
// leave the container is dropped; dir and CSS direction set the direction;
// inline SVG is rasterised; MathML and ruby show their text; @font-face fonts
// are registered and every font-family names what was registered (the
// book's own fonts), or the reader's chosen family, with the CJK and Arabic
// fallbacks behind it. Runs on any thread.

#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>

namespace engine {

class BookResources;

// The family list of a FontName (empty for 0, the book's own fonts), its
// fallbacks included.
QStringList fontFamiliesFor(int font);
// The families behind every chosen or book family: CJK, Arabic, then a
// face with wide coverage.
const QStringList& fallbackFontFamilies();

struct ConvertedDocument {
    QString html;
    // Images made by the pass (inline SVG), by their "rdbook:" names.
    QHash<QString, QImage> images;
    // The alternative text of each image, by its "rdbook:" source.
    QHash<QString, QString> altTexts;
    bool rightToLeft = false;
    bool wellFormed = true;
};

class XhtmlConverter {
public:
    // resources may be null (no style sheets or fonts are read then). font is
    // a FontName raw value: 0 keeps the book's families, 1–6 replace every
    // family but a monospaced one.
    XhtmlConverter(BookResources* resources, QString documentPath, int font = 0);

    ConvertedDocument convert(const QByteArray& xhtml, bool bookRightToLeft = false);

    // Exposed for tests: a style sheet with every url() resolved against
    // sheetPath, @font-face fonts registered and font families rewritten.
    QString processStyleSheet(const QString& css, const QString& sheetPath);

    // The family list a font-family value becomes.
    QString rewriteFamilies(const QString& value) const;

private:
    struct HiddenRules;
    struct Emitter;

    BookResources* resources_;
    void registerFontFaces(const QString& css, const QString& sheetPath);
    QString rewriteDeclarations(const QString& declarations) const;

    QString documentPath_;
    int font_ = 0;
    QHash<QString, QString> fontFamilies_; // declared family -> registered family
    int inlineCount_ = 0;
};

} // namespace engine
