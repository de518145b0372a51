/*
 * Checks the plain geometry behind card strips and grids: fading, paging, right-to-left placement,
 * row alignment and the flow layout itself. No widgets are involved; the functions take rectangles
 * and sizes and either return new values or change a list of item attributes in place. Tables of
 * named cases cover the fading, paging and alignment rules, while the other tests follow whole
 * layouts and pass their result on to the queries for content size and visible items.
 */
#include "toolkit/collections/FlowGeometry.h"

#include <gtest/gtest.h>

using namespace toolkit::flow;

namespace {

LayoutAttributes at(int item, double x, double y, double w, double h)
{
    return { item, { x, y, w, h }, 1 };
}

struct FadeCase {
    const char* name;
    Rect card;
    bool fadeAway;
    double alpha;
};

class Fade : public ::testing::TestWithParam<FadeCase> { };

TEST_P(Fade, alphaIsTheVisibleFraction)
{
    const FadeCase& c = GetParam();
    // The starting alpha of 0.3 matches no expected value, so a card that fade() leaves untouched
    // makes the test fail.
    std::vector<LayoutAttributes> attributes { { 0, c.card, 0.3 } };
    fade(attributes, Rect { 100, 0, 400, 200 }, c.fadeAway);
    EXPECT_DOUBLE_EQ(attributes[0].alpha, c.alpha);
}

// The visible area runs from x 100 to 500. A card from 450 to 550 shows 50 of its 100, giving 0.5;
// one from 75 to 175 loses 25 and gets 0.75. Cards entirely outside, even those just touching an
// edge, get 1 and not 0, as do all cards when fading is off.
INSTANTIATE_TEST_SUITE_P(Cards, Fade,
    ::testing::Values(FadeCase { "HalfCutRight", { 450, 0, 100, 150 }, true, 0.5 },
        FadeCase { "QuarterCutLeft", { 75, 0, 100, 150 }, true, 0.75 },
        FadeCase { "Inside", { 200, 0, 100, 150 }, true, 1 },
        FadeCase { "OutsideRight", { 500, 0, 100, 150 }, true, 1 },
        FadeCase { "OutsideLeft", { 0, 0, 100, 150 }, true, 1 },
        FadeCase { "NoFadeAway", { 450, 0, 100, 150 }, false, 1 }),
    [](const auto& info) { return std::string(info.param.name); });

struct PageCase {
    const char* name;
    Rect visible;
    EdgeInsets insets;
    double frameWidth;
    bool forwards;
    Point expected;
};

class Paging : public ::testing::TestWithParam<PageCase> { };

TEST_P(Paging, pointOfTheNextPage)
{
    const PageCase& c = GetParam();
    const Point p = c.forwards ? nextPagePoint(c.visible, c.insets, c.frameWidth)
                               : previousPagePoint(c.visible, c.insets);
    EXPECT_EQ(p, c.expected);
}

// A page step is the visible width less the left and right insets, 400 − 20 = 380, and y is kept.
// Forwards from 1800 would give 2180 and is capped at the frame width, 2000. Backwards, 800 − 380
// = 420, and from 100 the result would be negative and becomes 0.
INSTANTIATE_TEST_SUITE_P(Pages, Paging,
    ::testing::Values(PageCase { "Forwards", { 0, 5, 400, 200 }, { 0, 10, 0, 10 }, 2000, true, { 380, 5 } },
        PageCase {
            "ForwardsCappedAtWidth", { 1800, 0, 400, 200 }, { 0, 10, 0, 10 }, 2000, true, { 2000, 0 } },
        PageCase { "Backwards", { 800, 0, 400, 200 }, { 0, 10, 0, 10 }, 2000, false, { 420, 0 } },
        PageCase { "BackwardsFromFirstPage", { 100, 0, 400, 200 }, { 0, 10, 0, 10 }, 2000, false, { 0, 0 } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RightToLeft, equalWidthsStay)
{
    std::vector<LayoutAttributes> all { at(0, 10, 0, 100, 50), at(1, 120, 0, 100, 50) };
    const auto before = all;
    // False means that nothing was moved: with equal widths the frames are left as they are.
    EXPECT_FALSE(relayoutRightToLeft(all, { 0, 10, 0, 10 }));
    EXPECT_EQ(all, before);
}

TEST(RightToLeft, differentWidthsPutItemZeroRightmost)
{
    std::vector<LayoutAttributes> all { at(0, 10, 0, 100, 50), at(1, 120, 0, 60, 50),
        at(2, 190, 0, 100, 50) };
    EXPECT_TRUE(relayoutRightToLeft(all, { 0, 10, 0, 10 }));
    // The last item ended at 290: item 0 now ends there.
    EXPECT_DOUBLE_EQ(all[0].frame.maxX(), 290);
    // Each next item lies to the left with a gap of the left inset.
    EXPECT_DOUBLE_EQ(all[1].frame.x, 120);
    // Traced leftwards: item 0 takes 190 to 290, item 1 starts at 190 − 10 − 60 = 120, and item 2
    // at 120 − 10 − 100 = 10, so the strip covers the same span as before.
    EXPECT_DOUBLE_EQ(all[2].frame.x, 10);
    // Edges count: item 2 ends at 110, exactly where the rectangle starts.
    const auto meeting = attributesMeetingHorizontally(all, { 110, 0, 70, 50 });
    // The rectangle spans 110 to 180. Item 1 lies at 120 to 180 and item 0 starts only at 190, so
    // it is left out.
    ASSERT_EQ(meeting.size(), 2u);
    EXPECT_EQ(meeting[0].item, 1);
    EXPECT_EQ(meeting[1].item, 2);
}

struct TopCase {
    const char* name;
    std::vector<LayoutAttributes> in;
    std::vector<double> tops;
};

class TopAligned : public ::testing::TestWithParam<TopCase> { };

TEST_P(TopAligned, rowsShareTheirHighestTop)
{
    auto attributes = GetParam().in;
    alignRowTops(attributes);
    std::vector<double> tops;
    for (const auto& a : attributes)
        tops.push_back(a.frame.y);
    EXPECT_EQ(tops, GetParam().tops);
}

// The highest top is the smallest y, so tops of 90, 80 and 85 all become 80. Going back to x 10
// begins a new row. A last item at exactly x 50 also counts as a row of its own and keeps its 14,
// while one at 70 joins the row before it.
INSTANTIATE_TEST_SUITE_P(Rows, TopAligned,
    ::testing::Values(TopCase { "OneItem", { at(0, 10, 33, 50, 50) }, { 33 } },
        TopCase { "OneRow", { at(0, 10, 20, 50, 50), at(1, 70, 14, 50, 50), at(2, 130, 30, 50, 50) },
            { 14, 14, 14 } },
        TopCase { "LastStartsOwnRow",
            { at(0, 10, 20, 50, 50), at(1, 70, 14, 50, 50), at(2, 130, 30, 50, 50), at(3, 10, 90, 50, 50) },
            { 14, 14, 14, 90 } },
        TopCase { "LastAtExactly50", { at(0, 10, 20, 30, 50), at(1, 50, 14, 30, 50) }, { 20, 14 } },
        TopCase { "TwoRows",
            { at(0, 10, 20, 50, 50), at(1, 70, 14, 50, 50), at(2, 10, 90, 50, 50), at(3, 70, 80, 50, 50),
                at(4, 130, 85, 50, 50) },
            { 14, 14, 80, 80, 80 } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FlowLayout, rowsWrapAndCentreVertically)
{
    // No gaps are set, so the default of 10 applies. Of the 250, 230 remain inside the insets: two
    // items need 210, a third would need 320 and wraps. The first row is 60 high, so its 40-high
    // item sits at 5 + (60 − 40) / 2 = 15, and the next row starts at 5 + 60 + 10 = 75. The
    // content size adds the right and bottom insets: 220 + 10 and 115 + 5.
    FlowLayoutSpec spec;
    spec.itemSizes = { { 100, 40 }, { 100, 60 }, { 100, 40 } };
    spec.sectionInset = { 5, 10, 5, 10 };
    const auto out = flowLayout(spec, 250, 500);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].frame, (Rect { 10, 15, 100, 40 }));
    EXPECT_EQ(out[1].frame, (Rect { 120, 5, 100, 60 }));
    EXPECT_EQ(out[2].frame, (Rect { 10, 75, 100, 40 }));
    EXPECT_EQ(contentSize(out, spec.sectionInset), (Size { 230, 120 }));
}

TEST(FlowLayout, horizontalStripIsOneRow)
{
    FlowLayoutSpec spec;
    spec.direction = ScrollDirection::Horizontal;
    spec.itemSizes = { { 100, 150 }, { 100, 150 }, { 100, 150 } };
    // The three items need 320 and the width is 200, but a horizontal strip does not wrap. The
    // third starts at 220, beyond the queried rectangle, so only two are found.
    const auto out = flowLayout(spec, 200, 150);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[2].frame, (Rect { 220, 0, 100, 150 }));
    EXPECT_EQ(attributesInRect(out, { 0, 0, 200, 150 }).size(), 2u);
}

} // namespace
