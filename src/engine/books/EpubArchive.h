#pragma once

// Read access to the entries of a zip container, with limits so that a
// damaged or hostile file cannot exhaust memory or time: the number of
// entries, the decompressed size of one entry, the decompressed size of all
// entries together and how far the whole container inflates beyond its
// compressed size. Sizes are checked against what the container declares
// when it is opened, and no read goes past the size its entry declares.

#include <QByteArray>
#include <QHash>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

struct zip;

namespace engine {

struct ArchiveLimits {
    int maxEntries = 20000;
    std::int64_t maxEntryBytes = 64ll * 1024 * 1024;
    // All entries together, inflated.
    std::int64_t maxTotalBytes = 256ll * 1024 * 1024;
    // Inflated size over compressed size of all entries together, once the
    // inflated total passes ratioFloorBytes (text compresses about 3-10:1).
    std::int64_t maxInflateRatio = 100;
    std::int64_t ratioFloorBytes = 8ll * 1024 * 1024;
};

class EpubArchive {
public:
    // Opens the zip file. Returns nothing and sets error when the file cannot
    // be read, is not a zip container or declares more than the limits allow.
    static std::unique_ptr<EpubArchive> open(
        const QString& filePath, const ArchiveLimits& limits, QString* error);
    ~EpubArchive();

    EpubArchive(const EpubArchive&) = delete;
    EpubArchive& operator=(const EpubArchive&) = delete;

    // Whether the container has an entry of exactly this (normalised) name.
    bool contains(const QString& path) const;
    // The declared decompressed size, or -1 for a missing entry.
    std::int64_t declaredSize(const QString& path) const;
    // Reads one entry. Nothing (and error set) for a missing entry, one over
    // the limits, or a read failure.
    std::optional<QByteArray> read(const QString& path, QString* error);
    // The inflated size of every entry together, as declared.
    std::int64_t totalDeclaredSize() const { return totalDeclared_; }

    const QString& filePath() const { return filePath_; }
    const ArchiveLimits& limits() const { return limits_; }

private:
    EpubArchive() = default;

    QString filePath_;
    ArchiveLimits limits_;
    ::zip* zip_ = nullptr;
    QHash<QString, std::uint64_t> entries_;
    std::int64_t totalDeclared_ = 0;
};

} // namespace engine
