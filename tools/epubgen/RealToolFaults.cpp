/*
 * Turns a generated EPUB into a damaged variant by rewriting its zip container. writeEpubWithFault
 * has the generator write an intact book to the target path, loads its entries into memory through
 * readZip, edits them for the chosen fault and lets writeZip replace the file. The order of the
 * entry list becomes the order in the container, so moving or erasing an element moves or drops a
 * file. The text edits look for exact strings in the generator's output and change nothing where a
 * string is absent, so both must stay in step.
 */
#include "RealToolFaults.h"

#include <QFile>
#include <QRegularExpression>

#include <zip.h>

#include <cstdlib>
#include <cstring>

namespace epubgen {

namespace {

struct ZipEntry {
    QString name;
    QByteArray data;
    // Kept for a leading entry that was stored; writeZip deflates the rest.
    bool store = false;
};

bool readZip(const QString& path, std::vector<ZipEntry>* entries, QString* error)
{
    int code = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!zip) {
        *error = QStringLiteral("cannot reopen %1 (libzip error %2)").arg(path).arg(code);
        return false;
    }
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &stat);
        zip_file_t* file = zip_fopen_index(zip, static_cast<zip_uint64_t>(i), 0);
        if (!file) {
            *error = QString::fromUtf8(zip_strerror(zip));
            zip_discard(zip);
            return false;
        }
        QByteArray data(static_cast<qsizetype>(stat.size), '\0');
        zip_fread(file, data.data(), stat.size);
        zip_fclose(file);
        entries->push_back(
            { QString::fromUtf8(stat.name), data, stat.comp_method == ZIP_CM_STORE && i == 0 });
    }
    zip_discard(zip);
    return true;
}

bool writeZip(const QString& path, const std::vector<ZipEntry>& entries, QString* error)
{
    int code = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!zip) {
        *error = QStringLiteral("cannot create %1 (libzip error %2)").arg(path).arg(code);
        return false;
    }
    for (const ZipEntry& entry : entries) {
        // libzip reads the buffer when zip_close writes the archive, so each entry needs a heap
        // copy that lasts until then. The minimum of one byte avoids malloc(0), which may return
        // null.
        void* copy = std::malloc(static_cast<std::size_t>(std::max<qsizetype>(entry.data.size(), 1)));
        std::memcpy(copy, entry.data.constData(), static_cast<std::size_t>(entry.data.size()));
        zip_source_t* source = zip_source_buffer(zip, copy, static_cast<zip_uint64_t>(entry.data.size()), 1);
        const zip_int64_t index = source
            ? zip_file_add(zip, entry.name.toUtf8().constData(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8)
            : -1;
        // Ownership decides the cleanup: a source that was not added still belongs to the caller
        // and takes the copy with it, while without a source the copy itself must be freed.
        if (index < 0) {
            if (source)
                zip_source_free(source);
            else
                std::free(copy);
            *error = QString::fromUtf8(zip_strerror(zip));
            zip_discard(zip);
            return false;
        }
        zip_set_file_compression(
            zip, static_cast<zip_uint64_t>(index), entry.store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 9);
    }
    // A failed close leaves the archive open, so it is discarded, after its error text has been
    // read.
    if (zip_close(zip) != 0) {
        *error = QString::fromUtf8(zip_strerror(zip));
        zip_discard(zip);
        return false;
    }
    return true;
}

// The result points into entries and is null when no name matches exactly, case included.
ZipEntry* find(std::vector<ZipEntry>& entries, const QString& name)
{
    for (ZipEntry& entry : entries) {
        if (entry.name == name)
            return &entry;
    }
    return nullptr;
}

} // namespace

// Kept by hand in enum order: a new fault needs an entry here, a name below and a case in
// writeEpubWithFault.
std::vector<RealToolFault> allRealToolFaults()
{
    return { RealToolFault::NoMimetype, RealToolFault::MimetypeNotFirst, RealToolFault::RawLessThan,
        RealToolFault::HtmlEntities, RealToolFault::TargetsRelativeToPackage, RealToolFault::InflateBomb,
        RealToolFault::InflateBombChapter, RealToolFault::RepeatedSpineEntries,
        RealToolFault::UnreadableChapter, RealToolFault::MalformedNavigation };
}

QString realToolFaultName(RealToolFault fault)
{
    switch (fault) {
    case RealToolFault::NoMimetype:
        return QStringLiteral("NoMimetype");
    case RealToolFault::MimetypeNotFirst:
        return QStringLiteral("MimetypeNotFirst");
    case RealToolFault::RawLessThan:
        return QStringLiteral("RawLessThan");
    case RealToolFault::HtmlEntities:
        return QStringLiteral("HtmlEntities");
    case RealToolFault::TargetsRelativeToPackage:
        return QStringLiteral("TargetsRelativeToPackage");
    case RealToolFault::InflateBomb:
        return QStringLiteral("InflateBomb");
    case RealToolFault::InflateBombChapter:
        return QStringLiteral("InflateBombChapter");
    case RealToolFault::RepeatedSpineEntries:
        return QStringLiteral("RepeatedSpineEntries");
    case RealToolFault::UnreadableChapter:
        return QStringLiteral("UnreadableChapter");
    case RealToolFault::MalformedNavigation:
        return QStringLiteral("MalformedNavigation");
    }
    return QString();
}

bool writeEpubWithFault(const BookSpec& spec, const QString& path, RealToolFault fault, QString* error)
{
    QString ignored;
    QString& message = error ? *error : ignored;
    // Tested before anything is written, so a refused book leaves path untouched; chapters[1] is
    // read below.
    if (spec.chapters.size() < 2) {
        message = QStringLiteral("the book needs two chapters");
        return false;
    }
    if (!writeEpub(spec, path, Breakage::None, &message))
        return false;
    std::vector<ZipEntry> entries;
    if (!readZip(path, &entries, &message))
        return false;
    const QString first = QStringLiteral("OEBPS/text/%1.xhtml").arg(spec.chapters[0].id);
    const QString second = QStringLiteral("OEBPS/text/%1.xhtml").arg(spec.chapters[1].id);
    ZipEntry* opf = find(entries, QStringLiteral("OEBPS/content.opf"));
    ZipEntry* chapter = find(entries, first);
    if (!opf || !chapter) {
        message = QStringLiteral("the generated book lacks its package or first chapter");
        return false;
    }
    switch (fault) {
    case RealToolFault::NoMimetype:
        // Relies on the generator putting "mimetype" first.
        entries.erase(entries.begin());
        break;
    case RealToolFault::MimetypeNotFirst: {
        // Copied before the erase, which would invalidate a reference to the front element.
        // Clearing store makes writeZip deflate it.
        ZipEntry mimetype = entries.front();
        mimetype.store = false;
        entries.erase(entries.begin());
        entries.push_back(mimetype);
        break;
    }
    case RealToolFault::RawLessThan:
        chapter->data.replace("</h1>", " if a < b then c</h1>");
        break;
    case RealToolFault::HtmlEntities: {
        // Without a DTD, XML knows just amp, lt, gt, quot and apos, so the references added below
        // are undefined once the declaration is gone.
        static const QRegularExpression doctype(QStringLiteral("<!DOCTYPE[^>]*>\\n?"));
        QString text = QString::fromUtf8(chapter->data);
        text.remove(doctype);
        text.replace(QStringLiteral("</h1>"), QStringLiteral(" &rsaquo;&nbsp;&frac34;&hellip;</h1>"));
        chapter->data = text.toUtf8();
        break;
    }
    case RealToolFault::TargetsRelativeToPackage:
        for (ZipEntry& entry : entries) {
            if (entry.name == QLatin1String("OEBPS/nav.xhtml")
                || entry.name == QLatin1String("OEBPS/toc.ncx"))
                entry.name.replace(QStringLiteral("OEBPS/"), QStringLiteral("OEBPS/navigation/"));
        }
        // The manifest follows the move so both documents are still found; their own links stay as
        // they were, and "text/x.xhtml" now resolves under OEBPS/navigation/.
        opf->data.replace("href=\"nav.xhtml\"", "href=\"navigation/nav.xhtml\"");
        opf->data.replace("href=\"toc.ncx\"", "href=\"navigation/toc.ncx\"");
        break;
    case RealToolFault::InflateBomb:
        entries.push_back({ QStringLiteral("OEBPS/images/padding.bin"), QByteArray(64 * 1024 * 1024, '\0') });
        opf->data.replace("</manifest>",
            "  <item id=\"padding\" href=\"images/padding.bin\" media-type=\"application/octet-stream\"/>\n"
            "  </manifest>");
        break;
    case RealToolFault::InflateBombChapter: {
        QByteArray markup;
        // 12 bytes a unit, so the loop stops after 3,495,254 units, at 41,943,048 bytes. The
        // markup stays well-formed; its size is the fault.
        const QByteArray unit = "<p>sand</p>\n";
        markup.reserve(40 * 1024 * 1024);
        while (markup.size() < 40 * 1024 * 1024)
            markup += unit;
        chapter->data.replace("</h1>", "</h1>\n" + markup);
        break;
    }
    case RealToolFault::RepeatedSpineEntries: {
        const QByteArray id = spec.chapters[0].id.toUtf8();
        opf->data.replace("</manifest>",
            "  <item id=\"" + id + "-again\" href=\"text/" + id
                + ".xhtml#again\" media-type=\"application/xhtml+xml\"/>\n  </manifest>");
        // The one entry becomes four: the chapter, its "-again" item, the chapter, and "-again"
        // once more as non-linear.
        const QByteArray itemref = "<itemref idref=\"" + id + "\"/>";
        opf->data.replace(itemref,
            itemref + "\n    <itemref idref=\"" + id + "-again\"/>\n    " + itemref
                + "\n    <itemref idref=\"" + id + "-again\" linear=\"no\"/>");
        break;
    }
    case RealToolFault::MalformedNavigation:
        // A book without this document, such as one with only an NCX, is written unchanged.
        if (ZipEntry* nav = find(entries, QStringLiteral("OEBPS/nav.xhtml")))
            nav->data.replace("<h1>Contents</h1>", "<h1>Contents&nbsp;&bogus; & more<br></h1>");
        break;
    case RealToolFault::UnreadableChapter:
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            if (it->name == second) {
                // The manifest and spine go on naming the document. The loop must end here, since
                // erasing invalidates the iterator.
                entries.erase(it);
                break;
            }
        }
        break;
    }
    return writeZip(path, entries, &message);
}

} // namespace epubgen
