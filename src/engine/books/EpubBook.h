#pragma once

// An EPUB 2 or EPUB 3 book: package and navigation, read when the book is
// opened, and its spine documents, read and turned into plain text when
// first asked for (each once, whatever the number of spine entries naming
// it). The XHTML itself is not kept; it is read from the container each time
// it is asked for, through the one open archive of the book. Safe to share
// between threads.

#include "engine/books/ArchivePath.h"
#include "engine/books/EpubArchive.h"
#include "engine/books/EpubModel.h"
#include "engine/books/KRBookLocation.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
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
    // Opens the book: container, package, navigation and the spine's entries
    // (no spine document is parsed yet). Throws BookOpenError: FileMissing
    // for an absent file, FormatNoLongerSupported for encrypted content or a
    // package older than EPUB 2, AppUpdateRequiredForVersion for one newer
    // than EPUB 3, ContentCorrupted for everything unreadable (not a zip, no
    // container, no package, a malformed package, no spine document that can
    // be read, a container over the size limits, paths leaving the
    // container). A spine document that is missing or over the limits
    // becomes an empty chapter (and a warning in the log). Spine entries
    // naming a document already in the spine fold into its first entry.
    static std::shared_ptr<const EpubBook> open(const QString& filePath, const ArchiveLimits& limits = {});
    // Tests: called by open() on its thread before the file is read (to hold
    // an opening back); null restores normal opening.
    static void setOpeningHookForTesting(std::function<void(const QString& path)> hook);

    // Whether a file is an EPUB book: a zip container whose
    // META-INF/container.xml names a package document that it holds. The
    // "mimetype" entry is not needed. Reads only those two small entries.
    static bool isEpub(const QString& filePath);

    const QString& filePath() const { return filePath_; }
    const EpubPackageInfo& package() const { return package_; }

    int spineCount() const { return static_cast<int>(package_.spine.size()); }
    const EpubSpineItem& spineItem(int index) const
    {
        return package_.spine.at(static_cast<std::size_t>(index));
    }
    // The spine index of a container path, or -1.
    int spineIndexOf(const QString& path) const;
    // The plain text of a spine document ("" outside the spine). Parses the
    // document on first use.
    QString documentText(int spineIndex) const;
    // The XHTML of a spine document as stored ("" outside the spine or when
    // it cannot be read). Read from the container at each call.
    QByteArray documentHtml(int spineIndex) const;
    // The parsed document (parsed on first use, then kept); never null inside
    // the spine.
    const EpubContentDocument* document(int spineIndex) const;
    // The size of a spine document as its container declares it, without
    // reading it (-1 outside the spine or when it is missing).
    std::int64_t documentSize(int spineIndex) const;
    // Whether a document could not be read and stands as an empty chapter.
    bool isDocumentUnreadable(int spineIndex) const;

    // Resolves a reference (href as written in the document at fromPath) to
    // a container entry: relative to that document; when that names no
    // entry, relative to the package document; then by its file name among
    // the manifest items, choosing among items that share it as
    // SameNamedItems.h says. Nothing when none fits or the reference leaves
    // the container.
    std::optional<ArchiveReference> resolveHref(const QString& href, const QString& fromPath) const;

    // The location of a target path#fragment (fragment "" = document start):
    // the element with that id, else the first with that name.
    std::optional<KRBookLocation> locationOf(const QString& path, const QString& fragment) const;
    KRBookLocation startLocation() const;
    KRBookLocation endLocation() const;

    // The whole-book index: these parse every spine document on first use
    // (call them off the main thread).
    const std::vector<LocatedTarget>& pageTargets() const;
    const std::vector<LocatedTarget>& landmarks() const;
    const std::vector<LocatedFigure>& figures() const;

    // Reads a resource of the container. path is taken as written by a
    // caller (percent-encoded or not) relative to the container root and is
    // confined like every path of the book; nothing for a refused or missing
    // path or one over the size limits.
    std::optional<QByteArray> readResource(const QString& path) const;

private:
    EpubBook() = default;
    std::optional<QByteArray> readEntry(const QString& path, QString* error) const;
    void buildIndex() const;

    QString filePath_;
    ArchiveLimits limits_;
    EpubPackageInfo package_;
    QHash<QString, int> spineIndex_;
    std::vector<bool> unreadable_; // per spine entry, known at open

    mutable std::mutex archiveMutex_;
    std::unique_ptr<EpubArchive> archive_;

    mutable std::mutex documentsMutex_;
    mutable std::vector<std::shared_ptr<const EpubContentDocument>> documents_;

    mutable std::once_flag indexOnce_;
    mutable std::vector<LocatedTarget> pageTargets_;
    mutable std::vector<LocatedTarget> landmarks_;
    mutable std::vector<LocatedFigure> figures_;
};

} // namespace engine
