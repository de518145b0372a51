/*
 * Measures how wide the lines of a shown book page come out, by looking at pixels instead of
 * asking the layout. Each test writes a generated book, opens a view at a given window width, sets
 * the margin, grabs the picture and lets inkedColumns find the outermost ink. One test turns that
 * span into characters per line and checks where the pages stand; the other compares spans from
 * margin to margin.
 */
#include "PageViewFixture.h"

#include "engine/pageview/ChapterDocument.h"

using namespace pageviewtest;

namespace {

// The columns of a picture that hold ink (anything darker than the page),
// between from and to.
std::pair<int, int> inkedColumns(const QImage& image, int from, int to)
{
    // Minus one means no ink was met, so a blank stretch comes back as { -1, -1 }.
    int left = -1;
    int right = -1;
    for (int x = from; x < to; ++x)
        for (int y = 0; y < image.height(); y += 2)
            if (qGray(image.pixel(x, y)) < 128) {
                if (left < 0)
                    left = x;
                right = x;
                break;
            }
    return { left, right };
}

} // namespace

TEST(PageViewMeasure, LinesHoldAtMostAboutEightyCharactersAtEveryMarginAndWindow)
{
    const QString path = writeBook(epubgen::textbook(3, 40000), QStringLiteral("pv-measure"));
    const double character = engine::averageCharacterWidth(0);
    const struct {
        int width;
        float margin;
        bool facing;
    } cases[] = {
        { 1440, 1.0f, false },
        { 1440, 2.5f, false },
        { 1440, 5.0f, false },
        { 1440, 1.0f, true },
        { 1440, 5.0f, true },
        { 2400, 1.0f, true },
        { 900, 1.0f, false },
        { 900, 5.0f, false },
    };
    for (const auto& c : cases) {
        const std::string what = std::to_string(c.width) + " px, margin " + std::to_string(c.margin)
            + (c.facing ? ", facing" : "");
        OpenPageView pv(path, QSize(c.width, 900));
        pv.view->contentControls()->setPageMargin(c.margin);
        pv.view->setPreferFacingPages(c.facing);
        pv.view->navigate(KRBookLocation(1, 0));
        // Stop here if the mode differs, because the split into columns below relies on it.
        ASSERT_EQ(pv.view->isShowingFacingPages(), c.facing) << what;
        const QImage page = pv.grab();
        if (c.width >= 1440)
            testsupport::saveScreenshot(pv.canvas(),
                QStringLiteral("pageview-measure-%1-%2%3")
                    .arg(c.width)
                    .arg(static_cast<double>(c.margin))
                    .arg(c.facing ? QStringLiteral("-facing") : QString()));
        const int half = page.width() / 2;
        const std::vector<std::pair<int, int>> columns = c.facing
            ? std::vector<std::pair<int, int>> { inkedColumns(page, 0, half),
                  inkedColumns(page, half, page.width()) }
            : std::vector<std::pair<int, int>> { inkedColumns(page, 0, page.width()) };
        for (const auto& [left, right] : columns) {
            ASSERT_GE(left, 0) << what;
            // Both edges count, hence the plus one: ink from 100 to 739 is 640 pixels, which at 8
            // pixels a character makes 80.
            const double characters = (right - left + 1) / character;
            EXPECT_LE(characters, 82.0) << what;
            EXPECT_GT(characters, 50.0) << what << ": the lines still fill a page";
        }
        if (!c.facing && c.width == 1440) {
            // One page sits in the middle of a wide window.
            const auto [left, right] = columns.front();
            // page.width() - 1 - right is the blank strip on the right; in a picture 1440 wide the
            // two strips may differ by up to 144.
            EXPECT_NEAR(left, page.width() - 1 - right, 0.1 * page.width()) << what;
        }
        if (c.facing) {
            // Two pages meet at the middle, their outer margins taking the rest.
            EXPECT_LT(half - columns[0].second, 120) << what;
            EXPECT_LT(columns[1].first - half, 120) << what;
        }
    }
}

TEST(PageViewMeasure, WiderMarginsNarrowTheLinesInEveryWindow)
{
    const QString path = writeBook(epubgen::textbook(3, 40000), QStringLiteral("pv-measure-steps"));
    for (const int width : { 900, 1440 }) {
        // Starts at the maximum so that the first margin passes; after it each span must be
        // strictly smaller than the last.
        int previous = std::numeric_limits<int>::max();
        for (const float margin : { 1.0f, 2.5f, 5.0f }) {
            OpenPageView pv(path, QSize(width, 900));
            pv.view->contentControls()->setPageMargin(margin);
            const auto [left, right] = inkedColumns(pv.grab(), 0, width);
            EXPECT_LT(right - left, previous) << width << " px, margin " << margin;
            previous = right - left;
        }
    }
}
