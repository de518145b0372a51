#pragma once

// One spine document laid out for the page view: a QTextDocument made from the
// converted XHTML, paginated by its page size, with the exact map between the
// engine's plain-text offsets and the document's positions (the two texts come
// from the same content and differ only in white space and object marks).
// Resources come only from the book's container. Any thread may make one;
// it is then used on one thread at a time.

#include "engine/pageview/XhtmlConverter.h"

#include <QHash>
#include <QSizeF>
#include <QTextDocument>
#include <QThread>
#include <QUrl>

#include <memory>
#include <vector>

namespace engine {

class BookResources;

// What a chapter is laid out with.
struct ChapterStyle {
    QSizeF pageSize; // in layout units (the page box divided by the text factor)
    int font = 0; // FontName raw
    float lineHeight = 1.0f;
    int mode = 0; // KRBookContentModeEnum raw
    bool continuous = false; // one page as tall as the content
    // Laid out only to be measured (page tables): images are read for their
    // size and never decoded. Not part of what a layout looks like.
    bool measureOnly = false;
};

class ChapterTextDocument : public QTextDocument {
public:
    ChapterTextDocument(std::shared_ptr<BookResources> resources, const ConvertedDocument* converted,
        QSizeF box, bool measureOnly = false);

    // The size an image shows at (fitted into the page box), read from its
    // file's header without decoding it; empty when unknown.
    QSize shownImageSize(const QString& source) const;
    // Drops the decoded images kept for painting.
    void releaseImages() { loaded_.clear(); }
    // Another page box: images are fitted to it from now on (and decoded
    // anew when painted).
    void setBox(QSizeF box)
    {
        box_ = box;
        loaded_.clear();
    }

protected:
    QVariant loadResource(int type, const QUrl& name) override;

private:
    QVariant load(int type, const QUrl& name);
    QSize fitted(QSize size) const;

    std::shared_ptr<BookResources> resources_;
    const ConvertedDocument* converted_;
    QSizeF box_;
    bool measureOnly_;
    // What loadResource answered, so that a page paints its images without
    // decoding them again.
    QHash<QUrl, QVariant> loaded_;
};

class ChapterDocument {
public:
    // The converted chapter is written into the document; the conversion
    // stays for its images and alt texts (its parsed document only where
    // the chapter is written again at another width).
    ChapterDocument(int spineIndex, QString plainText, std::shared_ptr<ConvertedDocument> converted,
        std::shared_ptr<BookResources> resources, const ChapterStyle& style);
    ChapterDocument(ChapterDocument&&) noexcept = default;
    ChapterDocument& operator=(ChapterDocument&&) noexcept = default;
    ~ChapterDocument();

    int spineIndex() const { return spineIndex_; }
    // Hands a document made on a worker to the thread that paints it. Font
    // engines belong to the thread that made them (and go with it): the
    // layout lets go of those it kept, and the painting thread finds its own.
    void moveToThread(QThread* thread);
    // On the thread it moved to, as it arrives: the timers its layout
    // started on the worker come back to this thread at once (their move is
    // a posted call, which the hand-over's own call can overtake), so the
    // chapter may go at any time after.
    void arrive();
    QTextDocument* document() const { return document_.get(); }
    // Drops the images decoded for painting (while the chapter is not shown).
    void releaseImages() { document_->releaseImages(); }
    // Decodes the images of a page ahead of its painting.
    void preloadImages(int page);
    const ChapterStyle& style() const { return style_; }
    // Lays the same document out again at another page size (a text-size
    // change, a resize): the text, its formats and the offset map stay, the
    // images sized by the page are fitted anew, and the pages are counted
    // again. Where the book's style takes shares of the page width (its
    // percentages) and the width changed, the formats are written anew from
    // the kept conversion, without reading or parsing the chapter again.
    // False, with nothing changed, when more than the page size differs.
    bool relayout(const ChapterStyle& style);
    bool rightToLeft() const { return converted_->rightToLeft; }

    int pageCount() const { return static_cast<int>(pageStarts_.size()); }
    // Engine offset of the first character of a page.
    int pageStartOffset(int page) const;
    // The page that shows an engine offset.
    int pageOfOffset(int offset) const;
    int pageOfPosition(int position) const;
    double contentHeight() const;

    int positionOfOffset(int offset) const;
    int offsetOfPosition(int position) const;
    // The engine offset of the character a document position shows, for a
    // range that starts there: text the document does not show (an element
    // the book's style hides) that sits at the same position stays outside.
    int offsetOfShownPosition(int position) const;
    // The document positions a range of the engine's text starts and ends
    // at (end: the offset just after its last character). Text the book's
    // style wrote (::before, ::after) that stands between the range and the
    // characters beside it stays outside: a range that stops where such
    // text begins does not take it in.
    int positionOfRangeStart(int offset) const;
    int positionOfRangeEnd(int offset) const;
    // Whether any of the document's characters from position to end is text
    // the book's style wrote (::before, ::after), not the book's own.
    bool holdsGeneratedText(int position, int end) const;
    int textLength() const { return static_cast<int>(plainText_.size()); }
    const QString& plainText() const { return plainText_; }
    // The alternative text of an image source.
    QString altText(const QString& source) const { return converted_->altTexts.value(source); }

private:
    // Writes the conversion into the document at the page width, then sets
    // the page size.
    void write();
    void applyStyle();
    void sizeImages();
    void fitImages();
    void buildMap();
    void paginate();

    int spineIndex_;
    QString plainText_;
    std::shared_ptr<ConvertedDocument> converted_;
    ChapterStyle style_;
    std::unique_ptr<ChapterTextDocument> document_;
    std::vector<int> offsetToPosition_; // size textLength() + 1, non-decreasing
    std::vector<bool> generated_; // by document position; empty without generated text
    std::vector<int> pageStarts_; // document positions
    // The images whose shown size comes from the page box, not the book.
    struct FittedImage {
        int position;
        QString name;
    };
    std::vector<FittedImage> fittedImages_;
};

// The font a chapter's text takes where the book names none (layout units:
// 16 pixels at text factor 1), for a FontName raw value.
QFont chapterBaseFont(int font);
// The average character width of that font, in layout units.
double averageCharacterWidth(int font);

// The page and text colours of a content mode.
QColor modeBackground(int mode);
QColor modeText(int mode);

} // namespace engine
