#pragma once

// EPUB files whose package attacks the reading of a book: a package
// document that is huge, an entity bomb, nested without end, or simply
// sound, written entry by entry for the tests of the opening roads.

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

namespace testsupport {

using ZipEntries = std::vector<std::pair<QString, QByteArray>>;

// How the entries of a zip are written.
enum class ZipStorage {
    deflatedButTheMimetype, // as a book's container: "mimetype" stored, the rest deflated
    stored, // every entry stored as it is
};

// The bytes of a zip of the entries, in order.
QByteArray zipBytes(const ZipEntries& entries, ZipStorage storage = ZipStorage::deflatedButTheMimetype);

// Writes a zip of the entries (in order) to a file in the scratch folder;
// its path, or empty when it could not be written.
QString writeScratchZip(
    const QString& name, const ZipEntries& entries, ZipStorage storage = ZipStorage::deflatedButTheMimetype);

// A package document (OEBPS/content.opf) whose manifest and spine name one
// chapter, OEBPS/chapter.xhtml; extra goes inside <metadata>.
QByteArray soundPackage(const QByteArray& extraMetadata = {});

// The entries of an EPUB: mimetype, container, the package given and the
// chapter.
ZipEntries epubEntries(const QByteArray& package);

// Hostile package documents.
QByteArray hugePackage(); // a sound package padded past 16 MB
QByteArray entityBombPackage(); // nested internal entities, "billion laughs"
QByteArray deeplyNestedPackage(int depth = 100000); // elements inside elements inside <metadata>

} // namespace testsupport
