/*
 * Runs the standard version comparator over a table of version pairs, each in both argument
 * orders, and checks the printed names of the results. Ascending means that the first version is
 * the older one.
 */
#include "update/VersionComparator.h"

#include <gtest/gtest.h>

using update::ComparisonResult;

namespace {

// A row gives the answer for a compared with b; the test derives the answer for the swapped pair,
// so no mirrored row is needed.
struct Row {
    const char* a;
    const char* b;
    ComparisonResult expected;
};

class ComponentComparison : public ::testing::TestWithParam<Row> { };

TEST_P(ComponentComparison, ComparesComponentByComponent)
{
    const Row row = GetParam();
    update::StandardVersionComparator comparator;
    EXPECT_EQ(comparator.compareVersion(row.a, row.b), row.expected) << row.a << " vs " << row.b;
    // The reverse order gives the reverse answer.
    const auto reversed = row.expected == ComparisonResult::Same
        ? ComparisonResult::Same
        : (row.expected == ComparisonResult::Ascending ? ComparisonResult::Descending
                                                       : ComparisonResult::Ascending);
    EXPECT_EQ(comparator.compareVersion(row.b, row.a), reversed) << row.b << " vs " << row.a;
}

// Components compare by value, so 1.10 follows 1.9 and 1.01 equals 1.1, and missing ones count as
// zero, so 2 equals 2.0. Twenty nines exceed an unsigned 64-bit integer, which ends near 1.8 times
// ten to the nineteenth; such components must still come out equal for .1 and .2 to decide.
INSTANTIATE_TEST_SUITE_P(Table, ComponentComparison,
    ::testing::Values(Row { "1.10", "1.9", ComparisonResult::Descending },
        Row { "1.9", "1.10", ComparisonResult::Ascending }, Row { "2", "2.0", ComparisonResult::Same },
        Row { "2.0.0", "2", ComparisonResult::Same }, Row { "1.2.3", "1.2.10", ComparisonResult::Ascending },
        Row { "2.3", "2.4", ComparisonResult::Ascending }, Row { "1.0", "1.0", ComparisonResult::Same },
        Row { "1.0", "1.0.1", ComparisonResult::Ascending }, Row { "10", "9", ComparisonResult::Descending },
        Row { "1.01", "1.1", ComparisonResult::Same },
        Row { "99999999999999999999.1", "99999999999999999999.2", ComparisonResult::Ascending },
        // Letters after a number mark a pre-release of that number.
        Row { "1.0b1", "1.0", ComparisonResult::Ascending },
        Row { "1.0b1", "1.0b2", ComparisonResult::Ascending },
        Row { "1.0a9", "1.0b1", ComparisonResult::Ascending },
        Row { "1.0rc1", "1.1", ComparisonResult::Ascending },
        Row { "1.beta", "1", ComparisonResult::Ascending },
        Row { "8.2.0", "8.10.0", ComparisonResult::Ascending }, Row { "", "1", ComparisonResult::Ascending },
        Row { "", "", ComparisonResult::Same }));

TEST(ComparisonResult, HasReadableNames)
{
    EXPECT_STREQ(update::toString(ComparisonResult::Ascending), "ascending");
    EXPECT_STREQ(update::toString(ComparisonResult::Same), "same");
    EXPECT_STREQ(update::toString(ComparisonResult::Descending), "descending");
}

} // namespace
