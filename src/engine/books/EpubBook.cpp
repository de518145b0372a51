#include "engine/books/EpubBook.h"

#include "engine/EngineErrors.h"
#include "engine/books/ArchivePath.h"
#include "engine/books/EpubParser.h"
#include "engine/books/SameNamedItems.h"
#include "log/Log.h"

#include <QFileInfo>

#include <limits>

namespace engine {

namespace {

[[noreturn]] void corrupted(const QString& filePath, const QString& detail)
{
    const QString text = QStringLiteral("%1: %2").arg(filePath, detail);
    LOG_ERROR("Cannot open book {}", text);
    throw BookOpenError(BookOpenError::Case::ContentCorrupted, text);
}

bool isXhtml(const QString& mediaType)
{
    return mediaType == QLatin1String("application/xhtml+xml") || mediaType == QLatin1String("text/html")
        || mediaType.isEmpty();
}

// A reference as written in the document at fromPath: relative to that
// document, else relative to the package document, else by its file name
// among the manifest items (SameNamedItems.h).
std::optional<ArchiveReference> resolveInBook(
    const EpubArchive& archive, const EpubPackageInfo& package, const QString& href, const QString& fromPath)
{
    auto reference = resolveArchiveHref(href, archiveFolderOf(fromPath), fromPath);
    if (!reference)
        return std::nullopt;
    if (archive.contains(reference->path))
        return reference;
    if (auto beside = resolveArchiveHref(href, archiveFolderOf(package.opfPath), fromPath);
        beside && archive.contains(beside->path))
        return beside;
    if (const auto named = sameNamedItem(package, reference->path, fromPath);
        named && archive.contains(*named))
        return ArchiveReference { *named, reference->fragment };
    return std::nullopt;
}

} // namespace

namespace {

std::mutex& hookMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::function<void(const QString&)>& openingHook()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

} // namespace

void EpubBook::setOpeningHookForTesting(std::function<void(const QString& path)> hook)
{
    std::lock_guard lock(hookMutex());
    openingHook() = std::move(hook);
}

std::shared_ptr<const EpubBook> EpubBook::open(const QString& filePath, const ArchiveLimits& limits)
{
    std::function<void(const QString&)> hook;
    {
        std::lock_guard lock(hookMutex());
        hook = openingHook();
    }
    if (hook)
        hook(filePath);
    const QFileInfo info(filePath);
    if (!info.exists() || !info.isFile()) {
        LOG_ERROR("Cannot open book {}: the file is missing", filePath);
        throw BookOpenError(
            BookOpenError::Case::FileMissing, QStringLiteral("%1: the file is missing").arg(filePath));
    }
    QString error;
    std::unique_ptr<EpubArchive> archive = EpubArchive::open(filePath, limits, &error);
    if (!archive)
        corrupted(filePath, error);

    // A document of the package is read only within its bounds: a huge or
    // deeply nested one refuses the book.
    const auto read = [&](const QString& path, const QString& what) {
        if (archive->declaredSize(path) > kMaxPackageDocumentBytes)
            corrupted(filePath, QStringLiteral("%1 is too large").arg(what));
        auto data = archive->read(path, &error);
        if (!data)
            corrupted(filePath, QStringLiteral("%1: %2").arg(what, error));
        if (!withinPackageBounds(*data, what, &error))
            corrupted(filePath, error);
        return std::move(*data);
    };
    // Navigation is optional: one past the bounds leaves the book without
    // contents.
    const auto readNavigation = [&](const QString& path) -> std::optional<QByteArray> {
        if (archive->declaredSize(path) > kMaxPackageDocumentBytes) {
            error = QStringLiteral("%1 is too large").arg(path);
            return std::nullopt;
        }
        auto data = archive->read(path, &error);
        if (data && !withinPackageBounds(*data, path, &error))
            return std::nullopt;
        return data;
    };

    const QString mimetype = QStringLiteral("mimetype");
    if (archive->contains(mimetype)) {
        const QByteArray type = read(mimetype, mimetype).trimmed();
        if (type != "application/epub+zip")
            corrupted(filePath,
                QStringLiteral("not an EPUB (media type \"%1\")").arg(QString::fromUtf8(type.left(80))));
    }
    const QString containerPath = QStringLiteral("META-INF/container.xml");
    if (!archive->contains(containerPath))
        corrupted(filePath, QStringLiteral("not an EPUB: META-INF/container.xml is missing"));

    const QString encryptionPath = QStringLiteral("META-INF/encryption.xml");
    if (archive->contains(encryptionPath)) {
        bool encrypted = false;
        if (!parseEncryption(read(encryptionPath, encryptionPath), &encrypted, &error))
            corrupted(filePath, error);
        if (encrypted) {
            LOG_ERROR("Cannot open book {}: its content is encrypted", filePath);
            throw BookOpenError(BookOpenError::Case::FormatNoLongerSupported,
                QStringLiteral("%1: the content is encrypted").arg(filePath));
        }
    }

    std::shared_ptr<EpubBook> book(new EpubBook());
    book->filePath_ = filePath;
    book->limits_ = limits;
    QString opfPath;
    if (!parseContainer(read(containerPath, containerPath), &opfPath, &error))
        corrupted(filePath, error);
    if (!archive->contains(opfPath))
        corrupted(filePath, QStringLiteral("the package document %1 is missing").arg(opfPath));
    EpubPackageInfo& package = book->package_;
    if (!parsePackage(read(opfPath, opfPath), opfPath, &package, &error))
        corrupted(filePath, error);
    if (package.majorVersion < 2) {
        LOG_ERROR("Cannot open book {}: package version \"{}\"", filePath, package.version);
        throw BookOpenError(BookOpenError::Case::FormatNoLongerSupported,
            QStringLiteral("%1: package version \"%2\" is not supported").arg(filePath, package.version));
    }
    if (package.majorVersion > 3) {
        LOG_ERROR("Cannot open book {}: package version \"{}\"", filePath, package.version);
        throw BookOpenError(BookOpenError::Case::AppUpdateRequiredForVersion,
            QStringLiteral("%1: package version \"%2\" is newer than supported")
                .arg(filePath, package.version));
    }

    // Spine entries naming a document already in the spine (manifest hrefs
    // with a fragment, or the same item twice) fold into its first entry.
    // A fault a book repeats is logged once, with how often it repeats.
    std::vector<EpubSpineItem> spine;
    int repeats = 0;
    for (EpubSpineItem& item : package.spine) {
        if (book->spineIndex_.contains(item.path)) {
            if (repeats++ == 0)
                LOG_INFO("Book {}: spine entry \"{}\" repeats {}", filePath, item.idref, item.path);
            continue;
        }
        book->spineIndex_.insert(item.path, static_cast<int>(spine.size()));
        spine.push_back(std::move(item));
    }
    package.spine = std::move(spine);
    if (repeats > 1)
        LOG_INFO("Book {}: {} spine entries repeat an earlier one", filePath, repeats);

    // Spine documents: a missing one, or one over the limits, is an empty
    // chapter; at least one must be there.
    int readable = 0;
    int unreadable = 0;
    QString firstProblem;
    for (const EpubSpineItem& item : package.spine) {
        QString problem;
        const std::int64_t size = archive->declaredSize(item.path);
        if (!archive->contains(item.path))
            problem = QStringLiteral("the spine document %1 is missing").arg(item.path);
        else if (size < 0 || size > limits.maxEntryBytes)
            problem = QStringLiteral("the spine document %1 is too large (%2 bytes declared)")
                          .arg(item.path)
                          .arg(size);
        if (!problem.isEmpty()) {
            if (firstProblem.isEmpty()) {
                LOG_WARN("Book {}: {}; it stands as an empty chapter", filePath, problem);
                firstProblem = problem;
            }
            ++unreadable;
        } else {
            ++readable;
        }
        book->unreadable_.push_back(!problem.isEmpty());
    }
    if (unreadable > 1)
        LOG_WARN(
            "Book {}: {} spine documents missing or too large stand as empty chapters", filePath, unreadable);
    if (readable == 0)
        corrupted(filePath, firstProblem);
    book->documents_.resize(package.spine.size());

    // Navigation: the EPUB 3 document, else the NCX. A broken one leaves the
    // book without contents rather than unreadable.
    bool navigated = false;
    if (!package.navPath.isEmpty() && archive->contains(package.navPath)) {
        const auto xml = readNavigation(package.navPath);
        navigated = xml && parseNavDocument(*xml, package.navPath, &package, &error);
        if (!navigated)
            LOG_ERROR("Book {}: navigation document ignored: {}", filePath, error);
    }
    if (!navigated && !package.ncxPath.isEmpty() && archive->contains(package.ncxPath)) {
        const auto xml = readNavigation(package.ncxPath);
        if (!xml || !parseNcx(*xml, package.ncxPath, &package, &error))
            LOG_ERROR("Book {}: NCX ignored: {}", filePath, error);
    }
    if (!package.coverImagePath.isEmpty() && !archive->contains(package.coverImagePath)) {
        LOG_ERROR("Book {}: cover image {} is missing", filePath, package.coverImagePath);
        package.coverImagePath.clear();
    }

    // Targets that name nothing relative to their navigation document are
    // looked up relative to the package document, then by their file name.
    const QString navigation = navigated ? package.navPath : package.ncxPath;
    noteNavigation(package, navigation, [&](const QString& path) { return archive->contains(path); });
    const auto retarget = [&](QString& path, QString& fragment, const QString& href) {
        if (path.isEmpty() && href.isEmpty())
            return;
        if (!path.isEmpty() && archive->contains(path))
            return;
        const auto fallback = resolveArchiveHref(href, archiveFolderOf(package.opfPath), package.opfPath);
        if (fallback && archive->contains(fallback->path)) {
            LOG_DEBUG("Book {}: target \"{}\" found beside the package document", filePath, href);
            path = fallback->path;
            fragment = fallback->fragment;
            return;
        }
        if (path.isEmpty())
            return;
        if (const auto named = sameNamedItem(package, path, navigation); named && archive->contains(*named)) {
            LOG_DEBUG("Book {}: target \"{}\" found by its file name at {}", filePath, href, *named);
            path = *named;
        }
    };
    std::vector<EpubNavEntry*> pending;
    for (EpubNavEntry& entry : package.toc)
        pending.push_back(&entry);
    while (!pending.empty()) {
        EpubNavEntry* entry = pending.back();
        pending.pop_back();
        retarget(entry->path, entry->fragment, entry->href);
        for (EpubNavEntry& child : entry->children)
            pending.push_back(&child);
    }
    for (EpubNavTarget& target : package.pageList)
        retarget(target.path, target.fragment, target.href);
    for (EpubNavTarget& target : package.landmarks)
        retarget(target.path, target.fragment, target.href);

    book->archive_ = std::move(archive);
    return book;
}

bool EpubBook::isEpub(const QString& filePath)
{
    const QFileInfo info(filePath);
    if (!info.isFile())
        return false;
    // The container's size is the opening's concern: a file too large to
    // open is still an EPUB, and says so when it is opened.
    ArchiveLimits limits;
    limits.maxTotalBytes = std::numeric_limits<std::int64_t>::max() / 2;
    limits.ratioFloorBytes = limits.maxTotalBytes;
    QString error;
    const std::unique_ptr<EpubArchive> archive = EpubArchive::open(filePath, limits, &error);
    const QString containerPath = QStringLiteral("META-INF/container.xml");
    if (!archive || !archive->contains(containerPath))
        return false;
    const auto container = archive->read(containerPath, &error);
    QString opfPath;
    return container && parseContainer(*container, &opfPath, &error) && archive->contains(opfPath);
}

std::optional<QByteArray> EpubBook::readEntry(const QString& path, QString* error) const
{
    std::lock_guard lock(archiveMutex_);
    if (!archive_->contains(path)) {
        *error = QStringLiteral("the container has no entry \"%1\"").arg(path);
        return std::nullopt;
    }
    return archive_->read(path, error);
}

int EpubBook::spineIndexOf(const QString& path) const
{
    return spineIndex_.value(path, -1);
}

QString EpubBook::documentText(int spineIndex) const
{
    const EpubContentDocument* doc = document(spineIndex);
    return doc ? doc->text : QString();
}

QByteArray EpubBook::documentHtml(int spineIndex) const
{
    if (spineIndex < 0 || spineIndex >= spineCount() || unreadable_[std::size_t(spineIndex)])
        return QByteArray();
    QString error;
    auto data = readEntry(spineItem(spineIndex).path, &error);
    if (!data) {
        LOG_WARN("Book {}: {}", filePath_, error);
        return QByteArray();
    }
    return std::move(*data);
}

std::int64_t EpubBook::documentSize(int spineIndex) const
{
    if (spineIndex < 0 || spineIndex >= spineCount())
        return -1;
    std::lock_guard lock(archiveMutex_);
    return archive_->declaredSize(spineItem(spineIndex).path);
}

bool EpubBook::isDocumentUnreadable(int spineIndex) const
{
    if (spineIndex < 0 || spineIndex >= spineCount())
        return false;
    if (unreadable_[std::size_t(spineIndex)])
        return true;
    const EpubContentDocument* doc = document(spineIndex);
    return doc && doc->unreadable;
}

const EpubContentDocument* EpubBook::document(int spineIndex) const
{
    if (spineIndex < 0 || spineIndex >= spineCount())
        return nullptr;
    const std::size_t index = std::size_t(spineIndex);
    {
        std::lock_guard lock(documentsMutex_);
        if (documents_[index])
            return documents_[index].get();
    }
    // Parsed outside the lock; should two threads parse the same document,
    // the first result is kept.
    auto parsed = std::make_shared<EpubContentDocument>();
    const EpubSpineItem& item = spineItem(spineIndex);
    if (!unreadable_[index]) {
        QString error;
        const auto html = readEntry(item.path, &error);
        if (!html) {
            LOG_WARN("Book {}: {}; it stands as an empty chapter", filePath_, error);
            parsed->unreadable = true;
        } else if (isXhtml(item.mediaType) && !parseContentDocument(*html, item.path, parsed.get(), &error)) {
            LOG_WARN("Book {}: {}; it stands as an empty chapter", filePath_, error);
            *parsed = EpubContentDocument();
            parsed->unreadable = true;
        }
    } else {
        parsed->unreadable = true;
    }
    std::lock_guard lock(documentsMutex_);
    if (!documents_[index])
        documents_[index] = std::move(parsed);
    return documents_[index].get();
}

std::optional<ArchiveReference> EpubBook::resolveHref(const QString& href, const QString& fromPath) const
{
    std::lock_guard lock(archiveMutex_);
    return resolveInBook(*archive_, package_, href, fromPath);
}

void EpubBook::buildIndex() const
{
    std::call_once(indexOnce_, [this] {
        for (const EpubNavTarget& target : package_.pageList)
            pageTargets_.push_back({ target.label, target.type, locationOf(target.path, target.fragment) });
        for (const EpubNavTarget& target : package_.landmarks)
            landmarks_.push_back({ target.label, target.type, locationOf(target.path, target.fragment) });
        for (int i = 0; i < spineCount(); ++i) {
            const EpubContentDocument& doc = *document(i);
            for (const EpubFigure& figure : doc.figures) {
                bool present = false;
                {
                    std::lock_guard lock(archiveMutex_);
                    present = archive_->contains(figure.imagePath);
                }
                if (!present) {
                    LOG_DEBUG("Book {}: figure image {} is missing", filePath_, figure.imagePath);
                    continue;
                }
                const int offset = std::min(figure.offset, static_cast<int>(doc.text.size()));
                figures_.push_back({ figure, KRBookLocation(i, offset, spineItem(i).idref) });
            }
        }
    });
}

const std::vector<LocatedTarget>& EpubBook::pageTargets() const
{
    buildIndex();
    return pageTargets_;
}

const std::vector<LocatedTarget>& EpubBook::landmarks() const
{
    buildIndex();
    return landmarks_;
}

const std::vector<LocatedFigure>& EpubBook::figures() const
{
    buildIndex();
    return figures_;
}

std::optional<KRBookLocation> EpubBook::locationOf(const QString& path, const QString& fragment) const
{
    const int index = spineIndexOf(path);
    if (index < 0)
        return std::nullopt;
    int offset = 0;
    if (!fragment.isEmpty()) {
        const EpubContentDocument& doc = *document(index);
        const auto id = doc.anchors.constFind(fragment);
        offset = id != doc.anchors.constEnd() ? *id : doc.names.value(fragment, 0);
        offset = std::min(offset, static_cast<int>(doc.text.size()));
    }
    return KRBookLocation(index, offset, package_.spine[static_cast<std::size_t>(index)].idref);
}

KRBookLocation EpubBook::startLocation() const
{
    return KRBookLocation(0, 0, package_.spine.front().idref);
}

KRBookLocation EpubBook::endLocation() const
{
    const int last = spineCount() - 1;
    return KRBookLocation(
        last, static_cast<std::int32_t>(document(last)->text.size()), package_.spine.back().idref);
}

std::optional<QByteArray> EpubBook::readResource(const QString& path) const
{
    if (path.contains(QLatin1Char('#')))
        return std::nullopt;
    const auto reference = resolveArchiveHref(path, QString());
    if (!reference)
        return std::nullopt;
    QString error;
    std::lock_guard lock(archiveMutex_);
    if (!archive_->contains(reference->path))
        return std::nullopt;
    auto data = archive_->read(reference->path, &error);
    if (!data)
        LOG_ERROR("Book {}: {}", filePath_, error);
    return data;
}

} // namespace engine
