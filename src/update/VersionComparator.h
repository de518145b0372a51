#pragma once

#include <QString>

namespace update {

// The order of two versions a and b: Ascending when b is newer, Descending
// when a is newer.
enum class ComparisonResult { Ascending = -1, Same = 0, Descending = 1 };

const char* toString(ComparisonResult result);

// Compares two version texts.
class VersionComparator {
public:
    virtual ~VersionComparator() = default;
    virtual ComparisonResult compareVersion(const QString& a, const QString& b) const = 0;
};

// Dotted versions, compared component by component ("1.10" is newer than
// "1.9"; "2" and "2.0" are the same). A component is read as runs of digits,
// compared by value, and runs of other characters, compared as text; where
// one component stops and the other goes on with letters ("1.0" against
// "1.0b2"), the letters mark a pre-release, which is older. Missing
// components count as zero; a missing component against one that starts with
// letters ("1" against "1.beta") counts as newer.
ComparisonResult compareVersionsByComponent(const QString& a, const QString& b);

// The client's own comparison, used when the delegate supplies none.
class StandardVersionComparator final : public VersionComparator {
public:
    ComparisonResult compareVersion(const QString& a, const QString& b) const override
    {
        return compareVersionsByComponent(a, b);
    }
};

} // namespace update
