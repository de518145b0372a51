#include "engine/books/EpubBook.h"

#include "engine/EngineErrors.h"
#include "engine/books/ArchivePath.h"
#include "engine/books/EpubParser.h"
#include "log/Log.h"

#include <QFileInfo>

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

} // namespace

std::shared_ptr<const EpubBook> EpubBook::open(const QString& filePath, const ArchiveLimits& limits)
{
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

    const auto read = [&](const QString& path, const QString& what) {
        auto data = archive->read(path, &error);
        if (!data)
            corrupted(filePath, QStringLiteral("%1: %2").arg(what, error));
        return std::move(*data);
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

    // Spine documents: all must be there and readable.
    for (int i = 0; i < static_cast<int>(package.spine.size()); ++i) {
        const EpubSpineItem& item = package.spine[static_cast<std::size_t>(i)];
        if (!archive->contains(item.path))
            corrupted(filePath, QStringLiteral("the spine document %1 is missing").arg(item.path));
        QByteArray html = read(item.path, item.path);
        EpubContentDocument document;
        if (isXhtml(item.mediaType) && !parseContentDocument(html, item.path, &document, &error))
            corrupted(filePath, error);
        if (!book->spineIndex_.contains(item.path))
            book->spineIndex_.insert(item.path, i);
        book->html_.push_back(std::move(html));
        book->documents_.push_back(std::move(document));
    }

    // Navigation: the EPUB 3 document, else the NCX. A broken one leaves the
    // book without contents rather than unreadable.
    bool navigated = false;
    if (!package.navPath.isEmpty() && archive->contains(package.navPath)) {
        const auto xml = archive->read(package.navPath, &error);
        navigated = xml && parseNavDocument(*xml, package.navPath, &package, &error);
        if (!navigated)
            LOG_ERROR("Book {}: navigation document ignored: {}", filePath, error);
    }
    if (!navigated && !package.ncxPath.isEmpty() && archive->contains(package.ncxPath)) {
        const auto xml = archive->read(package.ncxPath, &error);
        if (!xml || !parseNcx(*xml, package.ncxPath, &package, &error))
            LOG_ERROR("Book {}: NCX ignored: {}", filePath, error);
    }
    if (!package.coverImagePath.isEmpty() && !archive->contains(package.coverImagePath)) {
        LOG_ERROR("Book {}: cover image {} is missing", filePath, package.coverImagePath);
        package.coverImagePath.clear();
    }

    for (const EpubNavTarget& target : package.pageList)
        book->pageTargets_.push_back(
            { target.label, target.type, book->locationOf(target.path, target.fragment) });
    for (const EpubNavTarget& target : package.landmarks)
        book->landmarks_.push_back(
            { target.label, target.type, book->locationOf(target.path, target.fragment) });
    for (int i = 0; i < static_cast<int>(book->documents_.size()); ++i) {
        const EpubContentDocument& document = book->documents_[static_cast<std::size_t>(i)];
        for (const EpubFigure& figure : document.figures) {
            if (!archive->contains(figure.imagePath)) {
                LOG_DEBUG("Book {}: figure image {} is missing", filePath, figure.imagePath);
                continue;
            }
            const int offset = std::min(figure.offset, static_cast<int>(document.text.size()));
            book->figures_.push_back(
                { figure, KRBookLocation(i, offset, package.spine[std::size_t(i)].idref) });
        }
    }
    return book;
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
    if (spineIndex < 0 || spineIndex >= static_cast<int>(html_.size()))
        return QByteArray();
    return html_[static_cast<std::size_t>(spineIndex)];
}

const EpubContentDocument* EpubBook::document(int spineIndex) const
{
    if (spineIndex < 0 || spineIndex >= static_cast<int>(documents_.size()))
        return nullptr;
    return &documents_[static_cast<std::size_t>(spineIndex)];
}

std::optional<KRBookLocation> EpubBook::locationOf(const QString& path, const QString& fragment) const
{
    const int index = spineIndexOf(path);
    if (index < 0)
        return std::nullopt;
    const EpubContentDocument& doc = documents_[static_cast<std::size_t>(index)];
    int offset = 0;
    if (!fragment.isEmpty())
        offset = std::min(doc.anchors.value(fragment, 0), static_cast<int>(doc.text.size()));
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
        last, static_cast<std::int32_t>(documents_.back().text.size()), package_.spine.back().idref);
}

std::optional<QByteArray> EpubBook::readResource(const QString& path) const
{
    if (path.contains(QLatin1Char('#')))
        return std::nullopt;
    const auto reference = resolveArchiveHref(path, QString());
    if (!reference)
        return std::nullopt;
    QString error;
    std::unique_ptr<EpubArchive> archive = EpubArchive::open(filePath_, limits_, &error);
    if (!archive || !archive->contains(reference->path))
        return std::nullopt;
    auto data = archive->read(reference->path, &error);
    if (!data)
        LOG_ERROR("Book {}: {}", filePath_, error);
    return data;
}

} // namespace engine
