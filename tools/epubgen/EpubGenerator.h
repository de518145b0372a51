#pragma once

// Writes EPUB 3 and EPUB 2 books from a description, for the demo catalogue
// and for tests, and the broken variants the book parser must refuse.

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace epubgen {

enum class EpubVersion { Epub2, Epub3 };

// How a written book is damaged.
enum class Breakage {
    None,
    NotAZip, // plain text bytes
    MissingContainer, // no META-INF/container.xml
    MissingOpf, // the container names a package document that is absent
    BadOpfXml, // the package document is not well-formed
    BadChapterXml, // the first spine document is not well-formed
    PathEscape, // the first spine document's manifest path climbs out with "../"
    AbsolutePath, // the first spine document's manifest path is absolute
    MissingSpineItem, // the second spine document is not in the zip
    HugeDeclaredEntry, // the first spine document declares a decompressed size of ~4 GiB
};

std::vector<Breakage> allBreakages(); // every value but None
QString breakageName(Breakage breakage);

struct Figure {
    QString id; // also names the image file
    QString captionTitle;
    QString captionBody;
    QString altText;
    QColor color = QColor(70, 130, 180);
    int afterParagraph = 0; // placed after this paragraph (0-based) of its block
    bool bare = false; // a page image in a paragraph, outside any <figure>
};

struct Section {
    QString id;
    QString title;
    QStringList paragraphs;
    std::vector<Figure> figures;
};

struct Chapter {
    QString id; // file and spine id
    QString title;
    QString partTitle; // consecutive chapters with the same part title are grouped under it
    QString epubType; // "preface", "foreword", … marks front matter (roman page labels)
    QStringList paragraphs;
    std::vector<Figure> figures;
    std::vector<Section> sections;
};

// A file added to the container as given (ours: fonts, images, style sheets).
struct ExtraFile {
    QString path; // inside OEBPS/
    QByteArray data;
    QString mediaType;
    bool obfuscated = false; // IDPF font obfuscation, listed in encryption.xml
};

struct BookSpec {
    QString title;
    QStringList authors;
    QString isbn;
    QString publisher;
    QString date;
    QString language = QStringLiteral("en");
    EpubVersion version = EpubVersion::Epub3;
    bool cover = true;
    QColor coverColor = QColor(40, 90, 140);
    bool pageList = true;
    int paragraphsPerPage = 2;
    std::vector<Chapter> chapters;
    // Chapter id -> the body of its document as written (XHTML), instead of
    // its title, paragraphs, figures and sections.
    QHash<QString, QString> rawBodies;
    // "rtl" for a right-to-left book (spine page-progression-direction).
    QString pageProgression;
    // Appended to the shared style sheet.
    QString extraCss;
    std::vector<ExtraFile> extraFiles;
    // Extra spine entries after the chapters: manifest items whose href names
    // a chapter's document again, with a fragment ("<chapter id>#<fragment>").
    QStringList repeatedSpineEntries;
    // rendition:layout pre-paginated, each document a fixed-size page.
    bool prePaginated = false;
    // The navigation document, NCX, page list and guide name the chapter
    // documents by their file name only, without the folder they sit in (a
    // fault of real books).
    bool hrefsOmitFolder = false;
};

// Writes the book to path (replacing it). Returns false and sets error when
// the file cannot be written.
bool writeEpub(
    const BookSpec& spec, const QString& path, Breakage breakage = Breakage::None, QString* error = nullptr);

// A small book with a preface, a part with two chapters (sections, figures)
// and a closing chapter; page labels i, ii, 1, 2, ….
BookSpec sampleBook(EpubVersion version = EpubVersion::Epub3);

// Variants for the page view's tests.
BookSpec rightToLeftBook(); // Arabic text, dir="rtl", page progression rtl
BookSpec cjkBook(); // long Chinese and Japanese paragraphs, ruby
BookSpec html5Book(); // sections, figures, asides, display:none, hidden, MathML, inline SVG, a script
BookSpec bigContentBook(); // a 3000×2000 image and a wide table
BookSpec prePaginatedBook(); // fixed-layout pages
// The HTML5 book with an embedded, IDPF-obfuscated font (the system's DejaVu
// Sans, when installed) named "Book Face" by its headings, a font shorthand
// on paragraphs and monospaced code.
BookSpec embeddedFontBook();
// A book styled as publishers style theirs, through a linked sheet with an
// @import, a <style> element and style attributes: a navigation bar its
// sheet hides, an inline list, justified and hyphenated paragraphs in
// English and German (lang), class margins and indents, small capitals, a
// bordered table, an embedded font (the system's DejaVu Sans Mono, when
// installed, IDPF-obfuscated) and a chapter that starts on a new page.
BookSpec publisherStyledBook();
// A manual as a documentation tool-chain writes it: percentage line
// heights on every paragraph, floated paragraph numbers, a navigation bar
// with an item floated right, a floated image, highlighted code blocks in
// a block with a background, headings with negative margins, and a page of
// metadata that is not well-formed XML.
BookSpec documentationBook();
// A textbook of about targetBytes of text in chapterCount chapters, with a
// figure every few pages.
BookSpec textbook(int chapterCount = 120, qint64 targetBytes = 10ll * 1024 * 1024);
// A book of chapterCount short chapters of 1 to 10 pages each (at 1440 × 900,
// text size 4); onePage makes every chapter a single short page.
BookSpec shortChaptersBook(int chapterCount = 120, bool onePage = false);
// Two chapters without page labels: a one-line opening page, then a closing
// chapter that fills one page at the opening text size and more at larger
// ones.
BookSpec closingPageBook();
// The sample book with contents and page-list hrefs that omit the documents'
// folder, and in-text links written relative to the package document, to an
// element's name, and to a document the book does not have.
BookSpec subFolderBook();
// The key IDPF font obfuscation uses for a book (SHA-1 of its identifier).
QByteArray obfuscationKey(const BookSpec& spec);
// Writes a PDF of pageCount pages, each with a heading and a label.
bool writePdf(const QString& path, int pageCount, QString* error = nullptr);
// Writes a PDF of pageCount pages of 1224 × 1584 points (larger than any
// view at 100 %), each with a mark in its four corners and its centre.
bool writeOversizedPdf(const QString& path, int pageCount, QString* error = nullptr);

// The demo textbooks of the catalogue.
std::vector<BookSpec> demoBooks();

// The file name a demo book is written under: "<isbn>.epub".
QString demoFileName(const BookSpec& spec);

} // namespace epubgen
