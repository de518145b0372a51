/*
 * Orders version strings by their dot-separated components, the first difference deciding. Each
 * component is cut into digit and non-digit runs, so numbers compare by value and letters act as
 * pre-release tags. The helpers return a negative, zero or positive int, which
 * compareVersionsByComponent() turns into Ascending, Same or Descending.
 */
#include "update/VersionComparator.h"

#include <QStringList>

#include <vector>

namespace update {
namespace {

struct Run {
    bool numeric = false;
    QString text;
};

// Neighbouring runs always differ in kind: "10b2" gives "10", "b" and "2". An empty component
// gives no runs.
std::vector<Run> runsOf(const QString& component)
{
    std::vector<Run> runs;
    for (const QChar c : component) {
        const bool digit = c >= '0' && c <= '9';
        if (runs.empty() || runs.back().numeric != digit)
            runs.push_back(Run { digit, {} });
        runs.back().text.append(c);
    }
    return runs;
}

// Digit runs of any length, by value.
int compareDigits(QString a, QString b)
{
    // One digit always stays, so "000" becomes "0" and "007" equals "7".
    while (a.size() > 1 && a.front() == '0')
        a.remove(0, 1);
    while (b.size() > 1 && b.front() == '0')
        b.remove(0, 1);
    // Without leading zeros the longer number is the larger, so "10" beats "9". No conversion to
    // an integer means no overflow.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int compareRuns(const Run& a, const Run& b)
{
    if (a.numeric && b.numeric)
        return compareDigits(a.text, b.text);
    if (a.numeric != b.numeric)
        return a.numeric ? 1 : -1; // a number is newer than a pre-release tag
    const int c = a.text.compare(b.text);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int compareComponents(const QString& a, const QString& b)
{
    const std::vector<Run> ra = runsOf(a);
    const std::vector<Run> rb = runsOf(b);
    const std::size_t n = std::min(ra.size(), rb.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (const int c = compareRuns(ra[i], rb[i]))
            return c;
    }
    // Here the shared runs are equal. "0b1" against "0" goes on with "b" and is therefore older.
    if (ra.size() == rb.size())
        return 0;
    // The longer one goes on: letters make it a pre-release (older), digits
    // cannot follow digits, so anything else makes it newer.
    if (ra.size() > rb.size())
        return ra[n].numeric ? 1 : -1;
    return rb[n].numeric ? -1 : 1;
}

// An empty component counts as zero too, so "1.2." equals "1.2".
bool isZero(const QString& component)
{
    if (component.isEmpty())
        return true;
    for (const QChar c : component) {
        if (c != '0')
            return false;
    }
    return true;
}

} // namespace

const char* toString(ComparisonResult result)
{
    switch (result) {
    case ComparisonResult::Ascending:
        return "ascending";
    case ComparisonResult::Same:
        return "same";
    case ComparisonResult::Descending:
        return "descending";
    }
    // Reached for a value outside the enumeration.
    return "same";
}

ComparisonResult compareVersionsByComponent(const QString& a, const QString& b)
{
    const QStringList ca = a.trimmed().split('.');
    const QStringList cb = b.trimmed().split('.');
    const qsizetype n = std::max(ca.size(), cb.size());
    for (qsizetype i = 0; i < n; ++i) {
        const bool hasA = i < ca.size();
        const bool hasB = i < cb.size();
        int c = 0;
        if (hasA && hasB) {
            c = compareComponents(ca[i], cb[i]);
        } else if (hasA) {
            // b is out of components: zero against zero is the same, letters
            // are a pre-release of b, anything else is newer.
            const QString& x = ca[i];
            // isZero() has already taken the empty string, so front() has a character to read.
            c = isZero(x) ? 0 : (x.front() >= '0' && x.front() <= '9' ? 1 : -1);
        } else {
            // The same rule with the signs reversed: "1.2" against "1.2.1" is Ascending, against
            // "1.2.b1" Descending.
            const QString& y = cb[i];
            c = isZero(y) ? 0 : (y.front() >= '0' && y.front() <= '9' ? -1 : 1);
        }
        if (c < 0)
            return ComparisonResult::Ascending;
        if (c > 0)
            return ComparisonResult::Descending;
    }
    return ComparisonResult::Same;
}

} // namespace update
