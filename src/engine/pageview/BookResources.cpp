/*
 * Serves the files of one book's archive by path: raw bytes, decoded images, image sizes and
 * registered fonts. The constructor opens the archive and notes which entries its encryption list
 * names, with the algorithm of each. Everything is read through read(), which gives the bytes as
 * stored; only registerFont() goes on to unmask them. When the archive cannot be opened the object
 * still exists, but its reads find nothing.
 */
#include "engine/pageview/BookResources.h"

#include "engine/books/ArchivePath.h"
#include "engine/books/EpubArchive.h"
#include "engine/books/EpubBook.h"

#include "log/Log.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFontDatabase>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>
#include <QUuid>
#include <QXmlStreamReader>

namespace engine {

namespace {

// The longest side, in pixels, of an image that is scaled down or drawn from SVG.
constexpr int kMaxImageSide = 4096;

} // namespace

BookResources::BookResources(std::shared_ptr<const EpubBook> book)
    : book_(std::move(book))
{
    QString error;
    archive_ = EpubArchive::open(book_->filePath(), ArchiveLimits {}, &error);
    if (!archive_) {
        LOG_ERROR("Book {}: cannot read its resources: {}", book_->filePath(), error);
        return;
    }
    const QString encryption = QStringLiteral("META-INF/encryption.xml");
    if (!archive_->contains(encryption))
        return;
    const auto xml = archive_->read(encryption, &error);
    if (!xml)
        return;
    QXmlStreamReader reader(*xml);
    QString algorithm;
    // Relies on document order: the method of an entry comes before its reference. The algorithm
    // is cleared at each EncryptedData so that an entry without a method does not take over the
    // one before. Broken XML ends the loop and keeps the entries found so far.
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        if (reader.name() == QLatin1String("EncryptedData"))
            algorithm.clear();
        else if (reader.name() == QLatin1String("EncryptionMethod"))
            algorithm = reader.attributes().value(QStringLiteral("Algorithm")).toString();
        else if (reader.name() == QLatin1String("CipherReference")) {
            const auto ref
                = resolveArchiveHref(reader.attributes().value(QStringLiteral("URI")).toString(), {});
            if (ref)
                obfuscation_.insert(ref->path, algorithm);
        }
    }
}

BookResources::~BookResources() = default;

QString BookResources::language() const
{
    return book_ ? book_->package().language : QString();
}

std::optional<QString> BookResources::resolve(const QString& reference, const QString& documentPath)
{
    const QString trimmed = reference.trimmed();
    // A reference already in the internal scheme names its path in full, so it is tried before the
    // reference is taken as relative to the document's folder.
    if (const auto internal = containerPath(trimmed))
        return internal;
    const auto ref = resolveArchiveHref(trimmed, archiveFolderOf(documentPath), documentPath);
    if (!ref)
        return std::nullopt;
    return ref->path;
}

QString BookResources::internalUrl(const QString& containerPath)
{
    // Slashes stay as they are, while a # within a name becomes %23: "a b#1.png" turns into
    // "a%20b%231.png". The first plain # in such a URL therefore starts a fragment, which
    // containerPath() cuts off.
    return QLatin1String(kScheme) + QLatin1Char(':')
        + QString::fromLatin1(QUrl::toPercentEncoding(containerPath, "/"));
}

std::optional<QString> BookResources::containerPath(const QString& url)
{
    const QString prefix = QLatin1String(kScheme) + QLatin1Char(':');
    if (!url.startsWith(prefix))
        return std::nullopt;
    QString rest = url.mid(prefix.size());
    const int hash = rest.indexOf(QLatin1Char('#'));
    if (hash >= 0)
        rest.truncate(hash);
    const auto ref = resolveArchiveHref(rest, {});
    if (!ref)
        return std::nullopt;
    return ref->path;
}

std::optional<QByteArray> BookResources::read(const QString& path)
{
    if (!archive_)
        return std::nullopt;
    const auto ref = resolveArchiveHref(path, {});
    if (!ref || !archive_->contains(ref->path))
        return std::nullopt;
    QString error;
    // Lets one read of the archive run at a time. A path that is not in the archive has already
    // been answered without a warning; only a failed read is logged.
    std::lock_guard lock(mutex_);
    auto data = archive_->read(ref->path, &error);
    if (!data)
        LOG_WARN("Book {}: {}", book_->filePath(), error);
    return data;
}

QImage BookResources::image(const QString& path)
{
    // Not kept here: each chapter's document keeps the images it shows and
    // lets them go with it.
    QImage out;
    if (const auto data = read(path)) {
        // The content is looked at as well as the name, so an SVG stored under another extension
        // is still drawn as one.
        if (path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive) || data->left(512).contains("<svg")) {
            QSvgRenderer renderer(*data);
            if (renderer.isValid()) {
                QSize size = renderer.defaultSize();
                // An SVG need not state a size; imageSize() must use the same fallback, or the
                // room kept for the image would differ from what is drawn.
                if (size.isEmpty())
                    size = QSize(300, 300);
                size = size.boundedTo(QSize(kMaxImageSide, kMaxImageSide));
                out = QImage(size, QImage::Format_ARGB32_Premultiplied);
                out.fill(Qt::transparent);
                QPainter painter(&out);
                renderer.render(&painter);
            }
        } else {
            QBuffer buffer;
            buffer.setData(*data);
            QImageReader reader(&buffer);
            const QSize size = reader.size();
            // Set before reading, so that the reader delivers the smaller image: 8192 × 2048
            // becomes 4096 × 1024. When the size is not known beforehand, the image is read at its
            // own size.
            if (size.isValid() && (size.width() > kMaxImageSide || size.height() > kMaxImageSide))
                reader.setScaledSize(size.scaled(kMaxImageSide, kMaxImageSide, Qt::KeepAspectRatio));
            out = reader.read();
        }
    }
    return out;
}

QSize BookResources::imageSize(const QString& path)
{
    // Follows the same steps as image(), so a change to the sizes there has to be made here too.
    // Missing or unreadable images give an empty or invalid size.
    const auto data = read(path);
    if (!data)
        return {};
    QSize size;
    if (path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive) || data->left(512).contains("<svg")) {
        QSvgRenderer renderer(*data);
        if (!renderer.isValid())
            return {};
        size = renderer.defaultSize();
        if (size.isEmpty())
            size = QSize(300, 300);
        return size.boundedTo(QSize(kMaxImageSide, kMaxImageSide));
    }
    QBuffer buffer;
    buffer.setData(*data);
    QImageReader reader(&buffer);
    size = reader.size();
    // Some formats do not tell their size without decoding. The image is then read whole and its
    // size taken unscaled, as image() would deliver it.
    if (!size.isValid())
        return reader.canRead() ? reader.read().size() : QSize();
    if (size.width() > kMaxImageSide || size.height() > kMaxImageSide)
        size = size.scaled(kMaxImageSide, kMaxImageSide, Qt::KeepAspectRatio);
    return size;
}

QByteArray BookResources::deobfuscate(const QString& path, QByteArray data) const
{
    // The keys are resolved paths, so path has to be in the form resolve() answers. A path that is
    // not listed, or an algorithm other than the two below, leaves the data unchanged.
    const QString algorithm = obfuscation_.value(path);
    if (algorithm.isEmpty())
        return data;
    if (algorithm == QLatin1String("http://www.idpf.org/2008/embedding")) {
        // Key: SHA-1 of the package's unique identifier without white space;
        // the first 1040 bytes are XORed with it.
        QString id = book_->package().identifier;
        id.remove(QRegularExpression(QStringLiteral("[\\x20\\x09\\x0D\\x0A]")));
        const QByteArray key = QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Sha1);
        // A shorter file is masked over its whole length. The 20 bytes of the digest repeat 52
        // times: byte 20 uses key byte 0 again, and byte 1039 uses key byte 19. XOR undoes itself,
        // so the same loop masks and unmasks.
        const int n = std::min<int>(1040, static_cast<int>(data.size()));
        for (int i = 0; i < n; ++i)
            data[i] = static_cast<char>(data[i] ^ key[i % key.size()]);
    } else if (algorithm == QLatin1String("http://ns.adobe.com/pdf/enc#RC")) {
        // Key: the 16 bytes of the identifier's UUID; the first 1024 bytes.
        QString id = book_->package().identifier;
        id.remove(QStringLiteral("urn:uuid:"));
        const QUuid uuid(id.trimmed());
        // An identifier that is not a UUID gives no key, and the data goes back as it came.
        if (uuid.isNull())
            return data;
        // The bytes come in the order in which the UUID is written, and repeat 64 times over the
        // 1024.
        const QByteArray key = uuid.toRfc4122();
        const int n = std::min<int>(1024, static_cast<int>(data.size()));
        for (int i = 0; i < n; ++i)
            data[i] = static_cast<char>(data[i] ^ key[i % key.size()]);
    }
    return data;
}

QString BookResources::registerFont(const QString& path)
{
    // Held through the whole registration, so that two threads asking for one path do not both do
    // the work. The archive's mutex and then the process-wide one are taken inside it; other code
    // must keep that order.
    std::lock_guard lock(fontMutex_);
    if (const auto it = fonts_.constFind(path); it != fonts_.constEnd())
        return *it;
    QString family;
    if (const auto data = read(path)) {
        // A face is registered once per process, whatever book or opening
        // brings it again: the font database keeps every face it was given
        // (and the font engines of many copies of one face fail).
        static std::mutex registeredMutex;
        static QHash<QByteArray, QString> registered; // by the face's digest
        const QByteArray face = deobfuscate(path, *data);
        // Taken after unmasking: the same font in two books is masked with different keys, yet
        // gives one digest here.
        const QByteArray digest = QCryptographicHash::hash(face, QCryptographicHash::Sha256);
        std::lock_guard registeredLock(registeredMutex);
        if (const auto known = registered.constFind(digest); known != registered.constEnd()) {
            family = *known;
        } else {
            const int id = QFontDatabase::addApplicationFontFromData(face);
            if (id >= 0) {
                const QStringList families = QFontDatabase::applicationFontFamilies(id);
                if (!families.isEmpty())
                    family = families.first();
            } else {
                LOG_WARN("Book {}: the font {} cannot be read", book_->filePath(), path);
            }
            // A face that failed is kept too, with an empty family, so the same bytes are not
            // tried again.
            registered.insert(digest, family);
        }
    }
    // Failures are remembered per path as well, and an empty answer tells the caller that there is
    // no usable font.
    fonts_.insert(path, family);
    return family;
}

} // namespace engine
