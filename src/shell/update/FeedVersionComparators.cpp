/*
 * Orders version texts for the updater. The application's own feed goes through the library's
 * component comparison; the service feed first separates dotted versions from plain build numbers
 * and uses compareNumerically() within one kind.
 */
#include "shell/update/FeedVersionComparators.h"

namespace shell {
namespace {

// Only ASCII digits count; QChar::isDigit() would also accept those of other scripts.
bool isDigit(QChar c)
{
    return c >= '0' && c <= '9';
}

update::ComparisonResult fromInt(int c)
{
    if (c < 0)
        return update::ComparisonResult::Ascending;
    if (c > 0)
        return update::ComparisonResult::Descending;
    return update::ComparisonResult::Same;
}

} // namespace

update::ComparisonResult compareNumerically(const QString& a, const QString& b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            qsizetype ei = i;
            qsizetype ej = j;
            while (ei < a.size() && isDigit(a[ei]))
                ++ei;
            while (ej < b.size() && isDigit(b[ej]))
                ++ej;
            // The runs are compared as text, so their length cannot overflow an integer. Without
            // leading zeros the longer run is the larger number: "1.10" against "1.9" reaches "10"
            // and "9" and gives Descending. One zero is kept, so "000" equals "0".
            QStringView x = QStringView(a).mid(i, ei - i);
            QStringView y = QStringView(b).mid(j, ej - j);
            while (x.size() > 1 && x.front() == '0')
                x = x.mid(1);
            while (y.size() > 1 && y.front() == '0')
                y = y.mid(1);
            if (x.size() != y.size())
                return fromInt(x.size() < y.size() ? -1 : 1);
            if (const int c = x.compare(y))
                return fromInt(c);
            i = ei;
            j = ej;
            continue;
        }
        if (a[i] != b[j])
            return fromInt(a[i].unicode() < b[j].unicode() ? -1 : 1);
        ++i;
        ++j;
    }
    // One text is a prefix of the other up to leading zeros, and the one with characters left is
    // greater: "1.2" comes before "1.2.0".
    const bool aLeft = i < a.size();
    const bool bLeft = j < b.size();
    return fromInt(aLeft == bLeft ? 0 : (aLeft ? 1 : -1));
}

update::ComparisonResult FeedVersionComparator::compareVersion(const QString& a, const QString& b) const
{
    return update::compareVersionsByComponent(a, b);
}

update::ComparisonResult ServiceFeedVersionComparator::compareVersion(
    const QString& a, const QString& b) const
{
    const bool aDotted = a.contains('.');
    const bool bDotted = b.contains('.');
    if (aDotted == bDotted)
        return compareNumerically(a, b);
    // The kinds differ, so the numbers play no part: "45000" against "4.2" is Ascending.
    return bDotted ? update::ComparisonResult::Ascending : update::ComparisonResult::Descending;
}

} // namespace shell
