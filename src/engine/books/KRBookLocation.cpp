/*
 * Builds and compares positions in a book and converts them to and from a CFI-shaped text.
 * Comparison uses the spine index and offset alone, so two locations with different document ids
 * can be equal. The escaping in getCFI and the unescaping in fromCFI must change together.
 */
#include "engine/books/KRBookLocation.h"

#include <QRegularExpression>

// Negative values are raised to 0 instead of being refused: (-3, 12) is stored as (0, 12).
KRBookLocation::KRBookLocation(std::int32_t spineIndex, std::int32_t offset, QString documentId)
    : spineIndex_(spineIndex < 0 ? 0 : spineIndex)
    , offset_(offset < 0 ? 0 : offset)
    , documentId_(std::move(documentId))
{
}

int KRBookLocation::compare(const KRBookLocation& other) const
{
    const auto order = *this <=> other;
    if (order < 0)
        return 0;
    if (order == 0)
        return 1;
    return 2;
}

QString KRBookLocation::getCFI() const
{
    QString id;
    for (const QChar c : documentId_) {
        // Without the caret, a bracket inside the id would end the bracketed part early; "a]b" is
        // written as "a^]b".
        if (c == QLatin1Char('^') || c == QLatin1Char('[') || c == QLatin1Char(']'))
            id.append(QLatin1Char('^'));
        id.append(c);
    }
    // Spine index 2 gives step 6. The 64-bit sum keeps the doubling from overflowing for large
    // indexes.
    return QStringLiteral("/6/%1[%2]!/4:%3")
        .arg(2 * (static_cast<qint64>(spineIndex_) + 1))
        .arg(id)
        .arg(offset_);
}

std::optional<KRBookLocation> KRBookLocation::fromCFI(const QString& cfi)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^/6/(\d{1,10})(?:\[((?:[^\]\^]|\^.)*)\])?!(?:/\d{1,10}(?:\[(?:[^\]\^]|\^.)*\])?)*:(\d{1,10})$)"));
    const auto match = pattern.match(cfi.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 step = match.captured(1).toLongLong(&ok);
    // Only even steps from 2 up name a document: 6 gives index 2, while 0 and 7 are refused. Ten
    // digits can exceed 32 bits, hence the wider parse and the limit.
    if (!ok || step < 2 || step % 2 != 0 || step / 2 - 1 > INT32_MAX)
        return std::nullopt;
    const qint64 offset = match.captured(3).toLongLong(&ok);
    if (!ok || offset > INT32_MAX)
        return std::nullopt;
    QString id;
    const QString escaped = match.captured(2);
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        if (escaped[i] == QLatin1Char('^') && i + 1 < escaped.size())
            ++i;
        id.append(escaped[i]);
    }
    return KRBookLocation(static_cast<std::int32_t>(step / 2 - 1), static_cast<std::int32_t>(offset), id);
}

KRBookTextRange::KRBookTextRange(KRBookLocation start, KRBookLocation end)
    : start_(std::move(start))
    , end_(std::move(end))
{
    // Keeps start no later than end, which contains and overlaps rely on.
    if (end_ < start_)
        std::swap(start_, end_);
}

bool KRBookTextRange::overlaps(const KRBookTextRange& other) const
{
    // The strict test at the bottom would miss an empty range at the other's start: for (1,0) to
    // (1,0) against (1,0) to (1,10), 0 < 0 fails.
    if (isEmpty())
        return other.contains(start_) || (other.isEmpty() && other.start_ == start_);
    if (other.isEmpty())
        return contains(other.start_);
    return start_ < other.end_ && other.start_ < end_;
}
