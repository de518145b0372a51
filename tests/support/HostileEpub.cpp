/*
 * Builds zip containers in memory with libzip, for EPUBs whose package document is sound,
 * oversized, full of nested entities or deeply nested. The hostile packages are soundPackage()
 * with something added to its metadata; epubEntries() sets a package beside the other entries of a
 * book, and zipBytes() or writeScratchZip() turns them into a zip. Failure comes back as an empty
 * array or path, so callers must check for that first.
 */
#include "support/HostileEpub.h"

#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace testsupport {

QByteArray zipBytes(const ZipEntries& entries, ZipStorage storage)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_error_fini(&error);
    if (!buffer)
        return {};
    // The archive frees the source it was opened on at its close: keep it to
    // read the written bytes back.
    zip_source_keep(buffer);
    // ZIP_TRUNCATE starts a new archive; without it the zero-byte buffer would be opened as an
    // existing zip.
    zip_t* zip = zip_open_from_source(buffer, ZIP_TRUNCATE, nullptr);
    if (!zip) {
        zip_source_free(buffer);
        return {};
    }
    for (const auto& [entry, data] : entries) {
        // The archive frees the copy with its source; an empty entry has none.
        void* copy = data.isEmpty() ? nullptr : std::malloc(static_cast<std::size_t>(data.size()));
        if (copy)
            std::memcpy(copy, data.constData(), static_cast<std::size_t>(data.size()));
        // The last argument passes ownership to libzip, which releases the data with free(); the
        // copy must therefore come from malloc.
        zip_source_t* source
            = zip_source_buffer(zip, copy, static_cast<zip_uint64_t>(data.size()), copy ? 1 : 0);
        // With ZIP_FL_OVERWRITE a name that occurs twice ends up as one entry holding the later
        // data.
        const zip_int64_t index
            = source ? zip_file_add(zip, entry.toUtf8().constData(), source, ZIP_FL_OVERWRITE) : -1;
        // What exists decides the clean-up: a source that was not added is still ours and frees
        // the copy with it, while without a source the copy itself is ours. Sources added earlier
        // belong to the archive and go with zip_discard().
        if (index < 0) {
            if (source)
                zip_source_free(source);
            else
                std::free(copy);
            zip_discard(zip);
            zip_source_free(buffer);
            return {};
        }
        // An EPUB's type is recognised from the plain bytes of "mimetype" near the start of the
        // file, so it stays uncompressed even when the rest is deflated.
        const bool store = storage == ZipStorage::stored || entry == QStringLiteral("mimetype");
        zip_set_file_compression(
            zip, static_cast<zip_uint64_t>(index), store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    }
    // The entries are written into the buffer here, not while they are added. Success also frees
    // zip; after a failure it still exists and has to be discarded.
    if (zip_close(zip) != 0) {
        zip_discard(zip);
        zip_source_free(buffer);
        return {};
    }
    QByteArray bytes;
    zip_stat_t stat;
    if (zip_source_stat(buffer, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) && zip_source_open(buffer) == 0) {
        bytes.resize(static_cast<qsizetype>(stat.size));
        const zip_int64_t read = zip_source_read(buffer, bytes.data(), stat.size);
        zip_source_close(buffer);
        // A short read empties the result, so the caller gets the whole zip or nothing.
        if (read != static_cast<zip_int64_t>(stat.size))
            bytes.clear();
    }
    zip_source_free(buffer);
    return bytes;
}

QString writeScratchZip(const QString& name, const ZipEntries& entries, ZipStorage storage)
{
    const QByteArray bytes = zipBytes(entries, storage);
    const QString path = QDir(scratchDir()).filePath(name);
    QFile file(path);
    // Emptiness is tested before open(), so a failed zip neither creates the file nor truncates an
    // old one.
    if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(bytes) != bytes.size())
        return {};
    return path;
}

QByteArray soundPackage(const QByteArray& extraMetadata)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\" unique-identifier=\"id\">\n"
           "<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
           "<dc:identifier id=\"id\">urn:isbn:9780000000112</dc:identifier>\n"
           "<dc:title>A package</dc:title><dc:language>en</dc:language>\n"
        + extraMetadata
        + "</metadata>\n"
          "<manifest><item id=\"c1\" href=\"chapter.xhtml\" "
          "media-type=\"application/xhtml+xml\"/></manifest>\n"
          "<spine><itemref idref=\"c1\"/></spine>\n"
          "</package>\n";
}

ZipEntries epubEntries(const QByteArray& package)
{
    // The names have to agree: full-path gives the package entry, and the manifest's chapter.xhtml
    // is resolved against OEBPS/.
    return {
        { QStringLiteral("mimetype"), "application/epub+zip" },
        { QStringLiteral("META-INF/container.xml"),
            "<?xml version=\"1.0\"?>\n"
            "<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">"
            "<rootfiles><rootfile full-path=\"OEBPS/content.opf\" "
            "media-type=\"application/oebps-package+xml\"/></rootfiles></container>\n" },
        { QStringLiteral("OEBPS/content.opf"), package },
        { QStringLiteral("OEBPS/chapter.xhtml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>One</title></head>"
            "<body><h1>One</h1><p>The only chapter of the book.</p></body></html>\n" },
    };
}

QByteArray hugePackage()
{
    // Comments are kept by no parser, but they are read. Their text does not
    // compress, so the container holds as much as it declares.
    QByteArray padding;
    QRandomGenerator random(34);
    while (padding.size() < 17 * 1024 * 1024) {
        QByteArray bytes(750, Qt::Uninitialized);
        random.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
        // Base64 has no hyphen, so the text cannot hold the "--" that XML forbids in a comment.
        // 750 bytes become 1000 characters, and a round adds 1010 bytes.
        padding += "<!-- " + bytes.toBase64() + " -->\n";
    }
    return soundPackage(padding);
}

QByteArray entityBombPackage()
{
    QByteArray dtd = "<!DOCTYPE package [\n<!ENTITY a0 \"lol\">\n";
    // Ten references per level: a1 expands to 30 characters, a2 to 300, and a12 to 3 * 10^12, from
    // a few hundred bytes of declarations.
    for (int i = 1; i <= 12; ++i)
        dtd += "<!ENTITY a" + QByteArray::number(i) + " \""
            + QByteArray("&a" + QByteArray::number(i - 1) + ";").repeated(10) + "\">\n";
    dtd += "]>\n";
    QByteArray package = soundPackage("<dc:description>&a12;</dc:description>\n");
    // The DOCTYPE must stand between the XML declaration and the root element. This relies on
    // soundPackage() ending its declaration with the first newline.
    return package.insert(package.indexOf('\n') + 1, dtd);
}

QByteArray deeplyNestedPackage(int depth)
{
    // Each opening tag has its closing one, so the package stays well-formed and depth is what the
    // parser has to cope with.
    return soundPackage(QByteArray("<x>").repeated(depth) + QByteArray("</x>").repeated(depth) + "\n");
}

} // namespace testsupport
