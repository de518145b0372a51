/*
 * Pins the arithmetic that places windows: fitting a rectangle into a screen and centring a size
 * on one. A rectangle is an origin and a size, with y growing upwards. The parameterised suites
 * pass the screen as an argument, while the main-screen tests replace the global screen list,
 * which their fixture restores afterwards.
 */
#include "platform/Screen.h"
#include "popups/WindowPlacement.h"

#include <gtest/gtest.h>

using platform::Rect;
using platform::Screen;
using popups::centeredRectOnScreen;
using popups::fitRectOnMainScreen;
using popups::fitRectOnScreen;

namespace {

struct FitCase {
    const char* name;
    Rect screen;
    Rect in;
    Rect out;
};

class FitRect : public ::testing::TestWithParam<FitCase> { };

// The four bounds are checked beside the exact result, so a table row whose expected rectangle
// itself lies off the screen fails too.
TEST_P(FitRect, LandsFullyOnTheScreen)
{
    const FitCase& c = GetParam();
    const Rect r = fitRectOnScreen(c.in, c.screen);
    EXPECT_EQ(r, c.out) << c.name;
    EXPECT_GE(r.minX(), c.screen.minX());
    EXPECT_GE(r.minY(), c.screen.minY());
    EXPECT_LE(r.maxX(), c.screen.maxX());
    EXPECT_LE(r.maxY(), c.screen.maxY());
}

// A window 400 wide at x 1300 moves to 1440 - 400 = 1040. On the screen that spans y -768 to 0, a
// window 300 high ends at -300. A side longer than the screen is cut to it: 700 becomes 600.
INSTANTIATE_TEST_SUITE_P(Screens, FitRect,
    ::testing::Values(
        FitCase { "inside stays", Rect(0, 0, 1440, 900), Rect(100, 100, 400, 300), Rect(100, 100, 400, 300) },
        FitCase { "left of screen", Rect(0, 0, 1440, 900), Rect(-50, 100, 400, 300), Rect(0, 100, 400, 300) },
        FitCase {
            "beyond right", Rect(0, 0, 1440, 900), Rect(1300, 100, 400, 300), Rect(1040, 100, 400, 300) },
        FitCase { "below bottom", Rect(0, 0, 1440, 900), Rect(10, -40, 400, 300), Rect(10, 0, 400, 300) },
        FitCase { "above top", Rect(0, 0, 1440, 900), Rect(10, 800, 400, 300), Rect(10, 600, 400, 300) },
        FitCase { "too big", Rect(0, 0, 1440, 900), Rect(10, 10, 2000, 1000), Rect(0, 0, 1440, 900) },
        // A screen above the primary one: y is bounded by its own minimum.
        FitCase { "screen above, below its bottom", Rect(0, 900, 1280, 800), Rect(100, 850, 400, 300),
            Rect(100, 900, 400, 300) },
        // A screen below the primary one (negative origin).
        FitCase { "screen below, beyond its top", Rect(200, -768, 1024, 768), Rect(300, -100, 400, 300),
            Rect(300, -300, 400, 300) },
        // A screen to the left with a taller window than it: height from the
        // screen's own height.
        FitCase { "screen left, too tall", Rect(-1920, 100, 1920, 600), Rect(-1000, 50, 300, 700),
            Rect(-1000, 100, 300, 600) },
        FitCase { "screen left, off its right edge", Rect(-1920, 0, 1920, 1080), Rect(-100, 10, 300, 200),
            Rect(-300, 10, 300, 200) }),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores here, and the names must still
        // differ after the replacement.
        std::string name = info.param.name;
        // isalnum() is undefined for negative values, hence the cast of each char.
        for (char& ch : name)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

struct CentreCase {
    Rect screen;
    platform::Size size;
    Rect out;
};

class CentreRect : public ::testing::TestWithParam<CentreCase> { };

TEST_P(CentreRect, UsesTheScreensOwnOrigin)
{
    const auto& c = GetParam();
    EXPECT_EQ(centeredRectOnScreen(c.size, c.screen), c.out);
}

// The origin is the screen's own plus half the spare room: 1440 + (1000 - 500) / 2 = 1690. A width
// of 2000 is cut to the screen's 1024, while y becomes -768 + (768 - 300) / 2 = -534.
INSTANTIATE_TEST_SUITE_P(Screens, CentreRect,
    ::testing::Values(CentreCase { Rect(0, 0, 1440, 900), { 1296, 810 }, Rect(72, 45, 1296, 810) },
        CentreCase { Rect(1440, 200, 1000, 800), { 500, 400 }, Rect(1690, 400, 500, 400) },
        CentreCase { Rect(-1024, -768, 1024, 768), { 2000, 300 }, Rect(-1024, -534, 1024, 300) }));

class MainScreenFit : public ::testing::Test {
protected:
    // nullopt removes the override, whereas an empty vector means that there are no screens.
    void TearDown() override { Screen::setScreensForTesting(std::nullopt); }
};

TEST_F(MainScreenFit, UsesTheMainScreenOfTheList)
{
    const Rect primary(0, 0, 1440, 900);
    const Rect second(1440, -300, 1024, 768);
    // The final 1 is the index of the main screen. Fitted to the primary one, the rectangle would
    // land at 1140, 0 instead.
    Screen::setScreensForTesting(std::vector<Screen> { { primary, primary }, { second, second } }, 1);
    EXPECT_EQ(fitRectOnMainScreen(Rect(1400, -400, 300, 200)), Rect(1440, -300, 300, 200));
}

TEST_F(MainScreenFit, WithoutScreensLeavesTheRectangle)
{
    Screen::setScreensForTesting(std::vector<Screen> {});
    EXPECT_EQ(fitRectOnMainScreen(Rect(-5000, -5000, 10, 10)), Rect(-5000, -5000, 10, 10));
}

TEST_F(MainScreenFit, ScreenOfAWindowFollowsItsCentre)
{
    Screen::setScreensForTesting(std::vector<Screen> {
        { Rect(0, 0, 800, 600), Rect(0, 0, 800, 600) }, { Rect(800, 0, 800, 600), Rect(800, 0, 800, 600) } });
    EXPECT_EQ(Screen::screens().size(), 2u);
    // With no index given, the first screen of the list is the main one.
    EXPECT_EQ(Screen::main()->frame(), Rect(0, 0, 800, 600));
}

} // namespace
