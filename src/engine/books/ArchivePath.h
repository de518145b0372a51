#pragma once

// Paths inside a book container. Every path read from a book (or handed in by
// a caller) goes through resolve() before it names an entry: it is decoded,
// normalised against the folder of the document that holds it, and refused
// when it could name anything but an entry of the container.

#include <QString>

#include <optional>

namespace engine {

struct ArchiveReference {
    QString path; // container-relative, normalised, no leading "/"
    QString fragment; // after "#", decoded; may be empty
};

// Resolves href (a relative URL as written in a book) against baseFolder, a
// container-relative folder ("" for the root, else ending in "/"). Refuses
// (nothing) absolute paths, a scheme or authority, backslashes, NUL and other
// control bytes, invalid percent escapes, and any ".." that leaves the root.
// A query part is dropped; an empty path (pure fragment) names baseDocument.
std::optional<ArchiveReference> resolveArchiveHref(
    const QString& href, const QString& baseFolder, const QString& baseDocument = QString());

// The folder part of a container path, ending in "/" ("" for the root).
QString archiveFolderOf(const QString& path);

} // namespace engine
