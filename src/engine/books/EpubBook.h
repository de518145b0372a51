#pragma once

// A parsed EPUB 2 or EPUB 3 book: package, navigation and the plain text of
// every spine document, with navigation targets turned into locations.
// Immutable once opened, so it may be shared between threads. Resources
// (images, style sheets) are read from the file on demand.

#include "engine/books/EpubArchive.h"
#include "engine/books/EpubModel.h"
#include "engine/books/KRBookLocation.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace engine {

// A navigation target with its location (nothing when it names no spine
// document of this book).
struct LocatedTarget {
    QString label;
    QString type;
    std::optional<KRBookLocation> location;
};

struct LocatedFigure {
    EpubFigure figure;
    KRBookLocation location;
};

class EpubBook {
public:
    // Opens and checks the whole book. Throws BookOpenError: FileMissing for
    // an absent file, FormatNoLongerSupported for encrypted content or a
    // package older than EPUB 2, AppUpdateRequiredForVersion for one newer than
    // EPUB 3, ContentCorrupted for everything unreadable (not a zip, no
    // container, no package, malformed XML, missing spine documents, entries
    // over the size limits, paths leaving the container).
    static std::shared_ptr<const EpubBook> open(const QString& filePath, const ArchiveLimits& limits = {});

    const QString& filePath() const { return filePath_; }
    const EpubPackageInfo& package() const { return package_; }

    int spineCount() const { return static_cast<int>(package_.spine.size()); }
    const EpubSpineItem& spineItem(int index) const
    {
        return package_.spine.at(static_cast<std::size_t>(index));
    }
    // The spine index of a container path, or -1.
    int spineIndexOf(const QString& path) const;
    // The plain text of a spine document ("" outside the spine).
    QString documentText(int spineIndex) const;
    // The XHTML of a spine document as stored ("" outside the spine).
    QByteArray documentHtml(int spineIndex) const;
    const EpubContentDocument* document(int spineIndex) const;

    // The location of a target path#fragment (fragment "" = document start).
    std::optional<KRBookLocation> locationOf(const QString& path, const QString& fragment) const;
    KRBookLocation startLocation() const;
    KRBookLocation endLocation() const;

    const std::vector<LocatedTarget>& pageTargets() const { return pageTargets_; }
    const std::vector<LocatedTarget>& landmarks() const { return landmarks_; }
    const std::vector<LocatedFigure>& figures() const { return figures_; }

    // Reads a resource of the container. path is taken as written by a
    // caller (percent-encoded or not) relative to the container root and is
    // confined like every path of the book; nothing for a refused or missing
    // path or one over the size limits.
    std::optional<QByteArray> readResource(const QString& path) const;

private:
    EpubBook() = default;

    QString filePath_;
    ArchiveLimits limits_;
    EpubPackageInfo package_;
    std::vector<QByteArray> html_;
    std::vector<EpubContentDocument> documents_;
    QHash<QString, int> spineIndex_;
    std::vector<LocatedTarget> pageTargets_;
    std::vector<LocatedTarget> landmarks_;
    std::vector<LocatedFigure> figures_;
};

} // namespace engine
