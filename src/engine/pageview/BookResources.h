#pragma once

// The resources of one open book, read through one open archive: every
// reference is resolved against the document that holds it and confined to
// the container (no scheme, no absolute path, no ".." leaving the root).
// Embedded fonts are de-obfuscated (IDPF and Adobe schemes) and registered
// once. Safe to use from several threads at once (the page view prepares
// chapters on workers).

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>

namespace engine {

class EpubArchive;
class EpubBook;

class BookResources {
public:
    // The scheme of resolved container references inside converted documents.
    static constexpr const char* kScheme = "rdbook";

    explicit BookResources(std::shared_ptr<const EpubBook> book);
    ~BookResources();

    // A reference as written in a document (href, src, url()) resolved to a
    // container path; nothing for anything that would leave the container.
    static std::optional<QString> resolve(const QString& reference, const QString& documentPath);
    // "rdbook:" + path.
    static QString internalUrl(const QString& containerPath);
    // The container path of an "rdbook:" reference; nothing for other texts.
    static std::optional<QString> containerPath(const QString& url);

    // The bytes of an entry of the container; nothing for a missing or
    // refused path.
    std::optional<QByteArray> read(const QString& containerPath);
    // A decoded image (SVG rasterised); null for anything else.
    QImage image(const QString& containerPath);
    // The size image() would answer, read from the image's header only;
    // empty for anything that is not an image.
    QSize imageSize(const QString& containerPath);

    // The book's language (dc:language), "" when it names none.
    QString language() const;

    // Registers an embedded font (de-obfuscated when the container says so)
    // and answers the family it gives; "" when it cannot be read.
    QString registerFont(const QString& containerPath);

private:
    QByteArray deobfuscate(const QString& containerPath, QByteArray data) const;

    std::shared_ptr<const EpubBook> book_;
    std::mutex mutex_; // the archive
    std::mutex fontMutex_; // the font table, held through a registration
    std::unique_ptr<EpubArchive> archive_;
    QHash<QString, QString> obfuscation_; // container path -> algorithm
    QHash<QString, QString> fonts_; // container path -> family
};

} // namespace engine
