#pragma once

// The pass that makes a spine document's XHTML something QTextDocument shows
// as the book means it: HTML5 sectioning and figure elements become blocks;
// content hidden by the `hidden` attribute or a display:none rule goes;
// scripts, forms' scripting, embedded objects and event attributes go; every
// reference (href, src, CSS url()) is resolved against the document or its
// style sheet into the container ("rdbook:" URLs) and anything that would
// leave the container is dropped; dir and CSS direction set the direction;
// inline SVG is rasterised; MathML and ruby show their text; @font-face fonts
// are registered.

#include <QHash>
#include <QImage>
#include <QString>

namespace engine {

class BookResources;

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
    // resources may be null (no style sheets or fonts are read then).
    XhtmlConverter(BookResources* resources, QString documentPath);

    ConvertedDocument convert(const QByteArray& xhtml, bool bookRightToLeft = false);

    // Exposed for tests: a style sheet with every url() resolved against
    // sheetPath and @font-face fonts registered.
    QString processStyleSheet(const QString& css, const QString& sheetPath);

private:
    struct HiddenRules;
    struct Emitter;

    BookResources* resources_;
    QString documentPath_;
    QHash<QString, QString> fontFamilies_; // declared family -> registered family
    int inlineCount_ = 0;
};

} // namespace engine
