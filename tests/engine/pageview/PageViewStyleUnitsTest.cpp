/*
 * Measures, on the picture of a page, whether CSS lengths in a book's style come out in the right
 * pixels. One book is built with a chapter per row of the table, in table order, so a row's index
 * is also its spine index. The test opens the chapters in turn, finds the lines of text as bands
 * of dark rows, and derives line pitch, text size and indent from the bands' edges. The first row
 * sets the measures that later rows are compared with, so it has to stay first.
 */
#include "PageViewFixture.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace pageviewtest;

namespace {

// The rows of ink of a page: one band per line of text.
struct Band {
    // The four edges are the outermost dark pixels and belong to the band, so its width is right -
    // left + 1.
    int top;
    int bottom;
    int left;
    int right;
};

std::vector<Band> inkBands(const QImage& shot)
{
    const QImage page = shot.convertToFormat(QImage::Format_RGB32);
    std::vector<Band> bands;
    bool inside = false;
    for (int y = 0; y < page.height(); ++y) {
        // left starts beyond the last column and right before the first, so a row without ink
        // leaves right at -1.
        int left = page.width();
        int right = -1;
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 110) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        // A blank row ends the band, so two lines of text count as two only with at least one such
        // row between them.
        if (right < 0) {
            inside = false;
            continue;
        }
        // After this step bands has a last element: inside is true only once an earlier row has
        // pushed one.
        if (!inside)
            bands.push_back({ y, y, left, right });
        Band& band = bands.back();
        band.bottom = y;
        band.left = std::min(band.left, left);
        band.right = std::max(band.right, right);
        inside = true;
    }
    return bands;
}

struct UnitCase {
    const char* what;
    // Lets a row tell inherited lengths from inherited factors: 150% at 16px passes on 24px even
    // to 26px text, while the number 1.5 becomes 36px at 24px text.
    const char* parent; // the style of the block around the paragraphs
    const char* style; // the paragraphs' own
    // Worked out at 96 px to the inch: 18pt is 18 * 96 / 72 = 24 and 0.7cm is 0.7 * 96 / 2.54 =
    // 26.457. An ex counts as half the font size, so 3ex of 20px is 30.
    double pitch; // px between the lines' baselines; 0: the font's own (normal)
    // The paragraph's own size after inheritance: 0.8em under the 20px body is 16. The short line
    // must then be about 16 / 20 = 0.8 of the reference width, give or take 4 percent and a pixel.
    double fontPx; // the text's size, px
    double indent; // px; < 0: not measured
};

// The root's font size is 20px (what rem is of); the body inherits it.
const UnitCase kUnitCases[] = {
    { "normal", "", "", 0, 20, -1 },
    { "line-height in percent, of the element's font size", "", "line-height: 130%", 26, 20, -1 },
    { "line-height as a number", "", "line-height: 1.3", 26, 20, -1 },
    { "line-height in em", "", "line-height: 1.3em", 26, 20, -1 },
    { "line-height in px", "", "line-height: 26px", 26, 20, -1 },
    { "line-height in pt", "", "line-height: 18pt", 24, 20, -1 },
    { "line-height in rem (of the root)", "", "line-height: 1.5rem", 30, 20, -1 },
    { "line-height in in", "", "line-height: 0.25in", 24, 20, -1 },
    { "line-height in cm", "", "line-height: 0.7cm", 26.457, 20, -1 },
    { "line-height in mm", "", "line-height: 7mm", 26.457, 20, -1 },
    { "line-height in pc", "", "line-height: 2pc", 32, 20, -1 },
    { "line-height in ex", "", "line-height: 3ex", 30, 20, -1 },
    { "line-height: 2", "", "line-height: 2", 40, 20, -1 },
    { "the font shorthand's size/line-height", "", "font: 16px/150% serif", 24, 16, -1 },
    { "a percentage is inherited as its length", "font-size: 16px; line-height: 150%", "font-size: 26px", 24,
        26, -1 },
    { "an em line height is inherited as its length", "font-size: 16px; line-height: 2em", "font-size: 24px",
        32, 24, -1 },
    { "a number is inherited as the number", "font-size: 16px; line-height: 1.5", "font-size: 24px", 36, 24,
        -1 },
    { "font-size: smaller", "", "font-size: smaller; line-height: 1.5", 25, 17, -1 },
    { "font-size: larger", "", "font-size: larger; line-height: 1.5", 36, 24, -1 },
    { "font-size in percent of the parent's", "", "font-size: 80%; line-height: 1.5", 24, 16, -1 },
    { "font-size in em of the parent's", "", "font-size: 0.8em; line-height: 1.5", 24, 16, -1 },
    { "font-size in rem", "font-size: 12px", "font-size: 1.2rem; line-height: 1.5", 36, 24, -1 },
    { "font-size in pt", "", "font-size: 12pt; line-height: 1.5", 24, 16, -1 },
    { "font-size: x-large", "", "font-size: x-large; line-height: 1.5", 36, 24, -1 },
    { "font-size: small", "", "font-size: small; line-height: 2", 26, 13, -1 },
    { "a font-size without its unit is ignored", "", "font-size: 12; line-height: 1.5", 30, 20, -1 },
    { "text-indent in em of the element's font", "", "font-size: 16px; line-height: 1.5; text-indent: 2em",
        24, 16, 32 },
    { "text-indent in rem", "", "font-size: 16px; line-height: 1.5; text-indent: 1rem", 24, 16, 20 },
    { "text-indent in px", "", "line-height: 1.5; text-indent: 45px", 30, 20, 45 },
};

epubgen::BookSpec unitsBook()
{
    epubgen::BookSpec spec = epubgen::sampleBook();
    // Keeps the sample's first chapter and renames it for row 0; the loop adds the chapters for
    // the rows after it.
    spec.chapters.resize(1);
    spec.chapters[0].id = QStringLiteral("u0");
    // Margins and indent are zeroed so that the lines of both paragraphs share one left edge and
    // no gap between paragraphs disturbs them, unless a row's own style says otherwise.
    spec.extraCss = QStringLiteral("html { font-size: 20px } body { font-size: 100%; font-family: serif }\n"
                                   "p { margin: 0; text-align: left; text-indent: 0 }\n");
    QString words;
    // The word has tall letters and no descenders, so the bands start at the same height above
    // their baselines, and tops can be compared in place of baselines.
    for (int i = 0; i < 120; ++i)
        words += QStringLiteral("hill ");
    int index = 0;
    for (const UnitCase& c : kUnitCases) {
        epubgen::Chapter chapter;
        chapter.id = QStringLiteral("u%1").arg(index);
        chapter.title = QString::fromUtf8(c.what);
        if (index > 0)
            spec.chapters.push_back(chapter);
        // rawBodies is keyed by chapter id. The texts go in through one arg call, which replaces
        // the markers in a single pass, so a percent sign inside a style such as 130% is not taken
        // for a marker.
        spec.rawBodies[chapter.id] = QStringLiteral("<div style=\"%1\"><p style=\"%2\">hill hill hill</p>"
                                                    "<p style=\"%2\">%3</p></div>")
                                         .arg(QString::fromUtf8(c.parent), QString::fromUtf8(c.style), words);
        ++index;
    }
    return spec;
}

} // namespace

TEST(PageViewStyleUnits, LinePitchSizesAndIndentsAreAsTheBooksUnitsSay)
{
    OpenPageView pv(writeBook(unitsBook(), QStringLiteral("pv-units")), QSize(700, 900));
    drainWorkers();
    double referenceWidth = 0; // "hill hill hill" at 20px
    double referenceNormal = 0;
    int index = 0;
    for (const UnitCase& c : kUnitCases) {
        SCOPED_TRACE(c.what);
        pv.view->navigate(KRBookLocation(index, 0));
        drainWorkers();
        const QImage shot = pv.grab();
        testsupport::saveScreenshot(pv.canvas(), QStringLiteral("page-view-units-%1").arg(index));
        ++index;
        const std::vector<Band> bands = inkBands(shot);
        // The short line, then five or more lines of the long paragraph.
        ASSERT_GE(bands.size(), 6u) << bands.size();
        const Band& shortLine = bands[0];
        const double width = shortLine.right - shortLine.left + 1;
        // The pitch over the long paragraph's full lines (its last may be short).
        const std::size_t last = bands.size() - 2;
        // Measures from top to top and leaves out the short line and the last one: with 7 bands
        // last is 5, and the tops of bands 1 to 5 span 5 - 1 = 4 pitches. The check for six bands
        // keeps the divisor at 3 or more.
        const double pitch = double(bands[last].top - bands[1].top) / double(last - 1);
        // A measured width is at least 1, so only the first row finds no reference yet. Its pitch
        // has to lie between 20 and 27 px.
        if (referenceWidth == 0) {
            referenceWidth = width;
            referenceNormal = pitch;
            EXPECT_GT(pitch, 20 * 1.0);
            EXPECT_LT(pitch, 20 * 1.35) << "normal is the font's own spacing";
            continue;
        }
        const double expected = c.pitch > 0 ? c.pitch : referenceNormal;
        // The tolerance covers rounding: 17px text at a line height of 1.5 is 25.5, where the
        // table has 25.
        EXPECT_NEAR(pitch, expected, 0.75) << "line pitch in pixels";
        // The text's size: the short line's width grows with it.
        EXPECT_NEAR(width, referenceWidth * c.fontPx / 20, 0.04 * referenceWidth * c.fontPx / 20 + 1)
            << "text size in pixels";
        if (c.indent >= 0) {
            // Band 1 is the long paragraph's indented first line and band 2 its second, which
            // starts at the plain left edge.
            EXPECT_NEAR(bands[1].left - bands[2].left, c.indent, 1.0) << "indent in pixels";
        }
    }
}
