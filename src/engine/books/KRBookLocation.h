#pragma once

// Positions and ranges in a book. A location is a spine index plus a UTF-16
// offset into the plain text of that spine document (for fixed layout: a
// page index plus an offset). Locations are ordered by (index, offset).

#include <QString>

#include <compare>
#include <cstdint>
#include <optional>

class KRBookLocation {
public:
    KRBookLocation() = default;
    KRBookLocation(std::int32_t spineIndex, std::int32_t offset, QString documentId = QString());

    // 0: this location is before other; 1: the same place; 2: after.
    int compare(const KRBookLocation& other) const;

    // A CFI-shaped text, "/6/<2(i+1)>[<document id>]!/4:<offset>"; the text
    // before the first "[" identifies the spine document.
    QString getCFI() const;
    // Reads a text made by getCFI (other step paths after "!" are accepted;
    // the last ":n" is the offset). Nothing for anything else.
    static std::optional<KRBookLocation> fromCFI(const QString& cfi);

    std::int32_t spineIndex() const { return spineIndex_; }
    std::int32_t offset() const { return offset_; }
    const QString& documentId() const { return documentId_; }

    bool operator==(const KRBookLocation& other) const
    {
        return spineIndex_ == other.spineIndex_ && offset_ == other.offset_;
    }
    std::strong_ordering operator<=>(const KRBookLocation& other) const
    {
        if (const auto order = spineIndex_ <=> other.spineIndex_; order != 0)
            return order;
        return offset_ <=> other.offset_;
    }

private:
    std::int32_t spineIndex_ = 0;
    std::int32_t offset_ = 0;
    QString documentId_;
};

// A range of a book from start (included) to end (excluded). An empty list of
// ranges used as a filter means the whole book.
class KRBookTextRange {
public:
    KRBookTextRange() = default;
    KRBookTextRange(KRBookLocation start, KRBookLocation end);

    std::optional<KRBookLocation> startLocation() const { return start_; }
    const KRBookLocation& start() const { return start_; }
    const KRBookLocation& end() const { return end_; }

    bool isEmpty() const { return !(start_ < end_); }
    bool contains(const KRBookLocation& location) const { return start_ <= location && location < end_; }
    // Whether the ranges share a location; an empty range overlaps a range
    // that contains its start.
    bool overlaps(const KRBookTextRange& other) const;

    bool operator==(const KRBookTextRange& other) const = default;

private:
    KRBookLocation start_;
    KRBookLocation end_;
};
