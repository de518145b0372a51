/*
 * Opens a zip container for reading and hands out its entries by name, within the limits given at
 * opening. open() indexes the names and checks the entry count and the declared sizes of the whole
 * container before anything is inflated. read() then holds each entry to its declared size, which
 * is what makes those checks count for the real data. The object owns the zip handle from opening
 * to destruction, and both functions report failure through an error text.
 */
#include "engine/books/EpubArchive.h"

#include <QFile>

#include <algorithm>

#include <zip.h>

namespace engine {

// Returns null with the cause in *error when the file cannot be opened or passes a limit. error is
// written without a check, so it must point to a string.
std::unique_ptr<EpubArchive> EpubArchive::open(
    const QString& filePath, const ArchiveLimits& limits, QString* error)
{
    int code = 0;
    zip_t* zip = zip_open(QFile::encodeName(filePath).constData(), ZIP_RDONLY, &code);
    if (!zip) {
        zip_error_t zerror;
        zip_error_init_with_code(&zerror, code);
        *error = code == ZIP_ER_NOZIP ? QStringLiteral("not a zip container")
                                      : QStringLiteral("cannot read the container (%1)")
                                            .arg(QString::fromUtf8(zip_error_strerror(&zerror)));
        // Comes after the message is built, because the text from zip_error_strerror() belongs to
        // zerror.
        zip_error_fini(&zerror);
        return nullptr;
    }
    std::unique_ptr<EpubArchive> archive(new EpubArchive());
    archive->filePath_ = filePath;
    archive->limits_ = limits;
    // From here the archive owns the handle, so the early returns below close it through the
    // destructor.
    archive->zip_ = zip;
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    // Stands before the loops, so that an oversized directory is not walked. A negative count
    // means that libzip could not tell the number.
    if (count < 0 || count > limits.maxEntries) {
        *error = QStringLiteral("the container has too many entries (%1)").arg(count);
        return nullptr;
    }
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(zip, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        if (!name)
            continue;
        const QString entry = QString::fromUtf8(name);
        // Folder entries are not documents; the first of duplicate names wins.
        if (entry.isEmpty() || entry.endsWith(QLatin1Char('/')) || archive->entries_.contains(entry))
            continue;
        // Maps the name to its index in the zip, by which entries are later examined and opened
        // without another search by name.
        archive->entries_.insert(entry, static_cast<std::uint64_t>(i));
    }
    // Bounds for the whole container, from the sizes it declares; reads never
    // pass a declared size, so these hold for what is actually inflated.
    std::int64_t inflated = 0;
    std::int64_t compressed = 0;
    // Runs over all indexes, so folder entries and duplicate names count as well. An entry without
    // size data adds nothing here, and read() refuses it later, as declaredSize() gives -1.
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &stat) != 0)
            continue;
        // Capped at 2^40 per entry, so that a huge declared value cannot turn negative in the cast
        // and lower the sum.
        if (stat.valid & ZIP_STAT_SIZE)
            inflated += static_cast<std::int64_t>(std::min<zip_uint64_t>(stat.size, 1ull << 40));
        if (stat.valid & ZIP_STAT_COMP_SIZE)
            compressed += static_cast<std::int64_t>(std::min<zip_uint64_t>(stat.comp_size, 1ull << 40));
    }
    archive->totalDeclared_ = inflated;
    if (inflated > limits.maxTotalBytes) {
        *error
            = QStringLiteral("the container inflates to more than allowed (%1 bytes declared)").arg(inflated);
        return nullptr;
    }
    // Small containers up to the floor may compress at any ratio. With a ratio of 100 and 50
    // compressed bytes, more than 5000 declared bytes are refused once past the floor. The 1 keeps
    // the bound above zero when no compressed size is known.
    if (inflated > limits.ratioFloorBytes
        && inflated > limits.maxInflateRatio * std::max<std::int64_t>(compressed, 1)) {
        *error = QStringLiteral("the container inflates to more than allowed (%1 bytes from %2)")
                     .arg(inflated)
                     .arg(compressed);
        return nullptr;
    }
    return archive;
}

EpubArchive::~EpubArchive()
{
    // Closes the handle without writing anything back to the file.
    if (zip_)
        zip_discard(zip_);
}

bool EpubArchive::contains(const QString& path) const
{
    return entries_.contains(path);
}

// Gives -1 both for an unknown path and for an entry whose size the zip does not tell.
std::int64_t EpubArchive::declaredSize(const QString& path) const
{
    const auto found = entries_.constFind(path);
    if (found == entries_.constEnd())
        return -1;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(zip_, found.value(), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
        return -1;
    return static_cast<std::int64_t>(stat.size);
}

// Returns the whole entry or nothing, never a part of it. path must match an entry name exactly,
// and error must point to a string.
std::optional<QByteArray> EpubArchive::read(const QString& path, QString* error)
{
    const auto found = entries_.constFind(path);
    if (found == entries_.constEnd()) {
        *error = QStringLiteral("the container has no entry \"%1\"").arg(path);
        return std::nullopt;
    }
    const std::int64_t declared = declaredSize(path);
    if (declared < 0) {
        *error = QStringLiteral("the entry \"%1\" cannot be read").arg(path);
        return std::nullopt;
    }
    // Must come before the reserve() below, which takes memory for the full declared size.
    if (declared > limits_.maxEntryBytes) {
        *error = QStringLiteral("the entry \"%1\" is too large (%2 bytes declared)").arg(path).arg(declared);
        return std::nullopt;
    }
    zip_file_t* file = zip_fopen_index(zip_, found.value(), 0);
    if (!file) {
        *error = QStringLiteral("the entry \"%1\" cannot be opened (%2)")
                     .arg(path, QString::fromUtf8(zip_strerror(zip_)));
        return std::nullopt;
    }
    // Read no more than the entry declares: a declared size can lie.
    QByteArray data;
    data.reserve(static_cast<qsizetype>(declared));
    char buffer[64 * 1024];
    // Stays empty until the end of the entry is reached, so leaving the loop on an error returns
    // nothing.
    std::optional<QByteArray> result;
    for (;;) {
        const zip_int64_t n = zip_fread(file, buffer, sizeof buffer);
        if (n < 0) {
            *error = QStringLiteral("the entry \"%1\" is damaged (%2)")
                         .arg(path, QString::fromUtf8(zip_file_strerror(file)));
            break;
        }
        if (n == 0) {
            result = std::move(data);
            break;
        }
        // Tested before appending, so data never outgrows what was declared. With 100000 declared,
        // reads of 65536 and 34464 bytes fit exactly, and one byte more ends in the error.
        if (data.size() + n > declared) {
            *error = QStringLiteral("the entry \"%1\" decompresses beyond the allowed size").arg(path);
            break;
        }
        data.append(buffer, static_cast<qsizetype>(n));
    }
    // Reached from every exit of the loop, and after the error text has been copied out of file.
    zip_fclose(file);
    return result;
}

} // namespace engine
