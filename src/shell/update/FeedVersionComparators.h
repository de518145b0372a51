#pragma once

#include "update/VersionComparator.h"

namespace shell {

// Versions of the application's own feed: dotted numbers compared component
// by component ("1.10" is newer than "1.9", "2" is the same as "2.0").
class FeedVersionComparator final : public update::VersionComparator {
public:
    update::ComparisonResult compareVersion(const QString& a, const QString& b) const override;
};

// Versions of the feed of the crash-reporting and analytics service, which
// mixes plain build numbers and dotted versions. Two texts of the same kind
// (both dotted, or neither) are compared numerically: runs of digits by
// value, everything else character by character. A dotted version is newer
// than a plain build number.
class ServiceFeedVersionComparator final : public update::VersionComparator {
public:
    update::ComparisonResult compareVersion(const QString& a, const QString& b) const override;
};

// Runs of digits compared by their value, other characters one by one.
update::ComparisonResult compareNumerically(const QString& a, const QString& b);

} // namespace shell
