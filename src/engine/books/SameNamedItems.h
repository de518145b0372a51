#pragma once

// A reference that names no entry of the container, but whose file name
// several manifest items share (a book built in many languages: the same
// chapter.xhtml in a folder per language, its navigation naming only the
// file). The item meant is the one a careful reader would take: of those in
// the spine, the one in the folder the navigation's resolved entries point
// into most, else the one nearest the navigation document; then the one
// nearest the referring document; then the one in the folder of the book's
// language. The same rule serves the contents and the links in the text.

#include "engine/books/EpubModel.h"

#include <QString>

#include <functional>
#include <optional>

namespace engine {

// The manifest item meant by path (a container path that names nothing),
// referred to from the document at fromPath; nothing when no item has its
// file name, or when the rule leaves several.
std::optional<QString> sameNamedItem(
    const EpubPackageInfo& package, const QString& path, const QString& fromPath);

// Notes what the rule reads of the navigation: the document the contents
// were read from, and how many of its entries point into each folder, of
// those whose target exists as written.
void noteNavigation(EpubPackageInfo& package, const QString& navigationDocument,
    const std::function<bool(const QString&)>& exists);

} // namespace engine
