#pragma once

// What the package and navigation documents of an EPUB say, with every path
// already resolved and confined to the container (see ArchivePath.h).

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace engine {

struct EpubManifestItem {
    QString id;
    QString path; // container path
    QString mediaType;
    QStringList properties;
};

struct EpubSpineItem {
    QString idref;
    QString path;
    QString mediaType;
    bool linear = true;
};

// One entry of the table of contents (nav "toc" or NCX navMap).
struct EpubNavEntry {
    QString title;
    QString path; // empty for an entry without target
    QString fragment;
    QString href; // as written in the navigation document
    QString epubType;
    std::vector<EpubNavEntry> children;
};

// One entry of a flat navigation list (page list, landmarks, guide).
struct EpubNavTarget {
    QString label;
    QString path;
    QString fragment;
    QString href; // as written
    QString type; // epub:type of a landmark, guide type, NCX pageTarget type
};

struct EpubPackageInfo {
    QString opfPath;
    QString version; // as written, "2.0", "3.0", …
    int majorVersion = 0;

    QString title;
    QStringList authors;
    QString identifier; // the package's unique identifier
    QString isbn; // digits (and X) only; empty when none is given
    QString publisher;
    QString date;
    QString language;
    bool fixedLayout = false;

    std::vector<EpubManifestItem> manifest;
    std::vector<EpubSpineItem> spine;
    QString navPath; // EPUB 3 navigation document
    QString ncxPath; // EPUB 2 NCX
    QString coverImagePath;

    std::vector<EpubNavEntry> toc;
    std::vector<EpubNavTarget> pageList;
    std::vector<EpubNavTarget> landmarks;
    // The document the contents were read from, and folder -> how many of
    // its entries point into that folder as written.
    QString navigationDocument;
    QHash<QString, int> navigationFolders;
};

// A figure of a content document: an image inside <figure>, with its caption.
struct EpubFigure {
    QString id;
    QString imagePath; // container path
    QString altText;
    QString captionTitle;
    QString captionBody;
    int offset = 0; // in the document's plain text
};

// The plain text of a content document and what is anchored in it. Rules:
// head, script and style are skipped; white space is collapsed to one space
// except inside <pre>; each block element (p, div, h1–h6, li, figure,
// figcaption, table rows, …) starts and ends a line ("\n"), <br> breaks one;
// images contribute no text. Offsets are UTF-16 code units into text.
struct EpubContentDocument {
    QString title;
    QString text;
    QHash<QString, int> anchors; // element id -> offset
    QHash<QString, int> names; // element name attribute -> offset (after ids)
    std::vector<EpubFigure> figures;
    bool unreadable = false; // could not be read; stands as an empty chapter
};

} // namespace engine
