#include "PageViewFixture.h"

#include <QImage>

#include <functional>

using namespace pageviewtest;

namespace {

// Where a colour is drawn on a page.
QRect extentOf(const QImage& page, const std::function<bool(QRgb)>& is, QRect within = {})
{
    if (within.isNull())
        within = page.rect();
    QRect box;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            if (is(page.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}

// The first run of rows where a colour fills more than minimum pixels (a
// background, not the edges of letters).
QRect bandOf(const QImage& page, QColor c, int minimum)
{
    QRect box;
    for (int y = 0; y < page.height(); ++y) {
        QRect row;
        for (int x = 0; x < page.width(); ++x)
            if (QColor(page.pixel(x, y)) == c)
                row |= QRect(x, y, 1, 1);
        int count = 0;
        for (int x = row.left(); x <= row.right(); ++x)
            count += QColor(page.pixel(x, y)) == c ? 1 : 0;
        if (count > minimum)
            box |= row;
        else if (!box.isNull())
            break;
    }
    return box;
}

std::function<bool(QRgb)> colour(QColor c)
{
    return [c](QRgb p) { return QColor(p) == c; };
}

// Dark text (black or a link's blue), not the paragraph numbers' colour.
bool ink(QRgb p)
{
    return qGray(p) < 110 && qRed(p) < 150;
}

// The rows of text ink (top, bottom) inside a rectangle of the page.
std::vector<std::pair<int, int>> inkRows(const QImage& page, QRect within)
{
    std::vector<std::pair<int, int>> rows;
    bool inside = false;
    for (int y = within.top(); y <= within.bottom(); ++y) {
        bool any = false;
        for (int x = within.left(); x <= within.right() && !any; ++x)
            any = ink(page.pixel(x, y));
        if (any && !inside)
            rows.push_back({ y, y });
        if (any)
            rows.back().second = y;
        inside = any;
    }
    return rows;
}

} // namespace

// A manual as a documentation tool-chain writes it: its first page and the
// page with its floated image, measured in pixels.
TEST(PageViewFloatsAndBackgrounds, ADocumentationToolsPageLooksAsItsSheetSays)
{
    OpenPageView pv(
        writeBook(epubgen::documentationBook(), QStringLiteral("pv-documentation")), QSize(700, 900));
    drainWorkers();
    testsupport::saveScreenshot(pv.canvas(), QStringLiteral("page-view-documentation-1"));
    const QImage page = pv.grab().convertToFormat(QImage::Format_RGB32);

    const QRect code = bandOf(page, QColor(0xee, 0xff, 0xcc), 300);
    const QRect heading = bandOf(page, QColor(0xf2, 0xf2, 0xf2), 300);
    const QRect numbers = extentOf(
        page, [](QRgb p) { return qRed(p) > 140 && qGreen(p) < 120 && qBlue(p) > 90; },
        QRect(0, 0, page.width(), code.top()));
    ASSERT_FALSE(code.isEmpty());
    ASSERT_FALSE(heading.isEmpty());
    ASSERT_FALSE(numbers.isEmpty());
    // The body's text column: the ink of the paragraphs between the heading
    // and the code.
    const QRect paragraphs = extentOf(
        page, ink, QRect(0, heading.bottom() + 2, page.width(), code.top() - heading.bottom() - 4));
    const QRect& text = paragraphs;

    struct Case {
        const char* what;
        bool holds;
    };
    const auto bar = inkRows(page, QRect(0, 0, page.width(), heading.top()));
    const QRect barLeft = extentOf(page, ink, QRect(0, 0, page.width() / 2, heading.top()));
    const QRect barRight = extentOf(page, ink, QRect(page.width() / 2, 0, page.width() / 2, heading.top()));
    const auto codeText = extentOf(page, ink, code);
    // The last paragraph's last line above the code block.
    const auto above = inkRows(
        page, QRect(text.left(), heading.bottom() + 2, text.width(), code.top() - heading.bottom() - 2));
    const int lastLineBottom = above.empty() ? 0 : above.back().second;
    // The list's bullets: the small marks left of the items' text.
    const auto list = inkRows(
        page, QRect(text.left(), code.bottom() + 2, text.width(), page.height() - code.bottom() - 2));
    std::vector<QRect> bullets;
    for (const auto& [top, bottom] : list) {
        const QRect mark = extentOf(page, ink, QRect(text.left(), top, 40, bottom - top + 1));
        if (!mark.isEmpty() && mark.width() < 12)
            bullets.push_back(mark.translated(0, -top));
        if (bullets.size() == 3)
            break;
    }
    const Case cases[] = {
        { "the code block's background spans its block, its child's padding included",
            std::abs(code.left() - text.left()) <= 1 && std::abs(code.right() - text.right()) <= 2
                && codeText.left() - code.left() >= 4 && codeText.top() - code.top() >= 4
                && code.bottom() - codeText.bottom() >= 4 },
        { "no empty line above the code block: one margin of 16 px", code.top() - lastLineBottom <= 26 },
        { "the heading's background reaches 20 px left of the text column (its negative margin)",
            std::abs(heading.left() - (text.left() - 20)) <= 1
                && std::abs(heading.right() - (text.right() + 20)) <= 2 },
        { "each paragraph's number sits at the right, on its first line",
            numbers.left() > text.right() - 30 && numbers.right() <= text.right()
                && numbers.top() < heading.bottom() + 40 },
        { "the bar's item floated right is at the right, on the same line as the other",
            bar.size() == 1 && barLeft.right() < page.width() / 2 && barRight.left() > page.width() * 3 / 4 },
        { "the list's bullets are alike",
            bullets.size() == 3 && bullets[0].size() == bullets[1].size()
                && bullets[1].size() == bullets[2].size() && bullets[0].left() == bullets[2].left()
                && std::abs(bullets[0].top() - bullets[2].top()) <= 1 },
    };
    for (const Case& c : cases)
        EXPECT_TRUE(c.holds) << c.what;

    // The floated image: at the right of the text column, with text beside it.
    pv.view->nextPage();
    drainWorkers();
    testsupport::saveScreenshot(pv.canvas(), QStringLiteral("page-view-documentation-2"));
    const QImage next = pv.grab().convertToFormat(QImage::Format_RGB32);
    const QRect image = extentOf(next, colour(QColor(0x20, 0x60, 0xa0)));
    ASSERT_EQ(image.width(), 160);
    ASSERT_GE(image.height(), 98);
    EXPECT_NEAR(image.right(), text.right(), 2) << "at the right of the column";
    const QRect beside = extentOf(next, ink, QRect(0, image.top(), image.left() - 1, image.height()));
    EXPECT_GE(beside.height(), 80) << "the paragraph's lines beside the image";
    // The paragraph is justified: its lines reach the image's 12 px margin.
    EXPECT_NEAR(image.left() - 1 - beside.right(), 12, 2)
        << "the text comes up to the image, its margin between";
}

TEST(PageViewFloatsAndBackgrounds, AFloatedImageStandsWholeOnOnePage)
{
    // The floated image does not fit below the heading on the first page: it
    // stands whole on the next one, and the page before shows none of it,
    // at the book's line height and at the reader's larger ones.
    const QColor blue(0x20, 0x60, 0xa0);
    const struct {
        const char* what;
        float lineHeight;
    } cases[] = { { "the book's line height", 1.0f }, { "Large Line Height", 1.5f },
        { "Largest Line Height", 2.0f } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OpenPageView pv(writeBook(epubgen::documentationBook(), QStringLiteral("pv-documentation-float")),
            QSize(700, 900));
        pv.view->contentControls()->setLineHeight(c.lineHeight);
        drainWorkers();
        std::vector<int> rows; // rows of the image's colour on each page
        QImage last;
        for (int p = 0; p < 12; ++p) {
            const QImage page = pv.grab().convertToFormat(QImage::Format_RGB32);
            if (page == last)
                break;
            int count = 0;
            for (int y = 0; y < page.height(); ++y) {
                int run = 0;
                for (int x = 0; x < page.width(); ++x)
                    run += QColor(page.pixel(x, y)) == blue ? 1 : 0;
                count += run > 0 ? 1 : 0;
            }
            rows.push_back(count);
            last = page;
            pv.view->nextPage();
            drainWorkers();
        }
        int pagesWithIt = 0;
        for (std::size_t p = 0; p < rows.size(); ++p)
            if (rows[p] > 0) {
                ++pagesWithIt;
                EXPECT_EQ(rows[p], 100) << "page " << p + 1;
            }
        EXPECT_EQ(pagesWithIt, 1);
    }
}

TEST(PageViewFloatsAndBackgrounds, InNightTheBooksBoxBackgroundsGiveWayToThePage)
{
    // The code block's light background under the mode's light text would
    // leave the code unreadable: in Night the page's own ground is behind it.
    OpenPageView pv(
        writeBook(epubgen::documentationBook(), QStringLiteral("pv-documentation-night")), QSize(700, 900));
    drainWorkers();
    const QColor light(0xee, 0xff, 0xcc);
    ASSERT_FALSE(bandOf(pv.grab().convertToFormat(QImage::Format_RGB32), light, 300).isNull());
    pv.view->contentControls()->setMode(1);
    drainWorkers();
    testsupport::saveScreenshot(pv.canvas(), QStringLiteral("page-view-documentation-night"));
    const QImage page = pv.grab().convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(bandOf(page, light, 300).isNull());
    EXPECT_TRUE(extentOf(page, colour(light)).isNull());
}

TEST(PageViewFloatsAndBackgrounds, NegativeMarginsWidenBackgroundsAlikeWhateverTheBox)
{
    // Inside a padded block, a heading, a paragraph, a box of blocks and a
    // bordered heading, each with the same negative side margins: their
    // backgrounds start and end at the same columns, 10 px outside the
    // padded block's content.
    epubgen::BookSpec spec = epubgen::documentationBook();
    spec.chapters.clear();
    spec.rawBodies.clear();
    spec.extraCss
        = QStringLiteral("body { margin: 0; padding: 0 }\n"
                         "div.body { padding: 0 30px 0 30px }\n"
                         "p.plain { margin: 0 }\n"
                         ".wide { margin: 6px -10px 6px -10px; padding: 2px 0 2px 4px }\n"
                         "h2.wide { background-color: #ff0000; font-weight: normal }\n"
                         "p.wide { background-color: #00ff00 }\n"
                         "div.wide { background-color: #0000ff; color: white }\n"
                         "h3.wide { background-color: #ffff00; border-bottom: 1px solid #cccccc }\n");
    epubgen::Chapter chapter;
    chapter.id = QStringLiteral("margins");
    chapter.title = QStringLiteral("Margins");
    spec.rawBodies.insert(chapter.id,
        QStringLiteral("<div class=\"body\"><p class=\"plain\">Text column text column text column text "
                       "column text column text column text column text column.</p>"
                       "<h2 class=\"wide\">A heading</h2><p class=\"wide\">A paragraph</p>"
                       "<div class=\"wide\"><p class=\"plain\">A box</p><p class=\"plain\">of two</p></div>"
                       "<h3 class=\"wide\">A ruled heading</h3></div>"));
    spec.chapters.push_back(chapter);
    OpenPageView pv(writeBook(spec, QStringLiteral("pv-negative-margins")), QSize(700, 900));
    drainWorkers();
    testsupport::saveScreenshot(pv.canvas(), QStringLiteral("page-view-negative-margins"));
    const QImage page = pv.grab().convertToFormat(QImage::Format_RGB32);
    const QRect column = extentOf(page, ink, QRect(0, 0, page.width(), 60));
    ASSERT_FALSE(column.isEmpty());
    const struct {
        const char* what;
        QColor ground;
    } boxes[] = { { "heading", QColor(0xff, 0, 0) }, { "paragraph", QColor(0, 0xff, 0) },
        { "box of blocks", QColor(0, 0, 0xff) }, { "ruled heading", QColor(0xff, 0xff, 0) } };
    // The page's sides: the text column stands as far from each (the
    // padding of 30 px within the page's margins).
    const int right = page.width() - 1 - (column.left() - 30) - 30;
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.what);
        const QRect band = bandOf(page, b.ground, 200);
        ASSERT_FALSE(band.isEmpty());
        EXPECT_NEAR(band.left(), column.left() - 10, 1);
        EXPECT_NEAR(band.right(), right + 10, 2);
    }
}
