/*
 * Checks how a page bigger than its view scrolls inside the view before input turns it. Each test
 * opens a book in a view of fixed size, picks a scale that makes the page overflow, then sends
 * wheel, key and drag events to the canvas and reads the outcome from the two scroll bars, the
 * grabbed picture and the shown spine index. The steps build on one another: a later check starts
 * from the scroll position and page that the earlier input left, so moving or dropping a step
 * changes what follows.
 */
#include "PageViewFixture.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

using namespace pageviewtest;

namespace {

// Looks the bar up by object name among the view's descendants. A hidden bar is found as well, so
// a test can take the pointer while the page still fits and watch the bar appear later; the result
// is null if no child has that name.
QScrollBar* bar(const OpenPageView& pv, Qt::Orientation orientation)
{
    return pv.view->view()->findChild<QScrollBar*>(orientation == Qt::Horizontal
            ? QStringLiteral("pageHorizontalScrollBar")
            : QStringLiteral("pageVerticalScrollBar"));
}

// Delivers one wheel event straight to the canvas with sendEvent, which returns after the event is
// handled, so callers can check the bars on the next line. Only the angle delta is filled in, the
// pixel delta stays null; 120 is one notch, and a negative y scrolls down.
void wheel(const OpenPageView& pv, QPoint angle)
{
    QWheelEvent event(QPointF(200, 200), pv.canvas()->mapToGlobal(QPointF(200, 200)), QPoint(), angle,
        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(pv.canvas(), &event);
}

// Whether the picture holds a patch of the colour (the page's corner marks
// are red, green, blue and magenta).
bool shows(const QImage& image, QColor color)
{
    // Every second pixel is sampled both ways, so more than 10 hits means a patch of roughly 44
    // pixels or more, which keeps a few stray edge pixels from counting. Each channel may be off
    // by less than 60: for pure red, (200, 50, 50) matches and (180, 0, 0) does not.
    int n = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - color.red()) < 60 && std::abs(c.green() - color.green()) < 60
                && std::abs(c.blue() - color.blue()) < 60)
                ++n;
        }
    return n > 10;
}

// Gives -1 when no location is shown, so a missing page fails the comparisons instead of
// dereferencing an empty location.
int spine(const OpenPageView& pv)
{
    return pv.view->currentLocation() ? pv.view->currentLocation()->spineIndex() : -1;
}

} // namespace

TEST(PageViewLargePage, APageLargerThanTheViewScrollsInsideItAndTurnsOnlyAtItsEdge)
{
    OpenPageView pv(pdfBook(QStringLiteral("pv-large"), 3, PdfPages::large), QSize(800, 700));
    EXPECT_FALSE(bar(pv, Qt::Vertical)->isVisible()) << "fitted to its height, the page fits";
    pv.view->setScale(1.0);
    QScrollBar* down = bar(pv, Qt::Vertical);
    QScrollBar* across = bar(pv, Qt::Horizontal);
    ASSERT_TRUE(down && across);
    ASSERT_TRUE(down->isVisible());
    ASSERT_TRUE(across->isVisible());
    EXPECT_EQ(down->value(), 0);
    EXPECT_TRUE(shows(pv.grab(), Qt::red)) << "the page's top left";
    EXPECT_FALSE(shows(pv.grab(), Qt::blue));

    // Subscribed after the scale is set, so the list holds just what the input below causes; it
    // must still be empty at the bottom edge.
    std::vector<KRBookLocation> navigated;
    auto sub = pv.view->didNavigate().subscribe([&](const KRBookLocation& l) { navigated.push_back(l); });
    wheel(pv, QPoint(0, -120));
    EXPECT_GT(down->value(), 0) << "the wheel moves the page";
    EXPECT_EQ(spine(pv), 0);
    // The wheel goes on to the page's bottom edge, and only then turns.
    int notches = 0;
    // The cap of 200 notches ends the loop if the wheel stops moving the page, leaving the checks
    // below to fail instead of hanging.
    while (down->value() < down->maximum() && notches++ < 200)
        wheel(pv, QPoint(0, -120));
    EXPECT_EQ(spine(pv), 0);
    EXPECT_TRUE(navigated.empty());
    EXPECT_TRUE(shows(pv.grab(), Qt::blue)) << "the page's bottom left";
    wheel(pv, QPoint(0, -120));
    EXPECT_EQ(spine(pv), 1);
    EXPECT_EQ(down->value(), 0) << "the next page shows from its top";
    // Back up over the top edge: the page before shows its bottom.
    wheel(pv, QPoint(0, 120));
    EXPECT_EQ(spine(pv), 0);
    // Landing at the bottom also gives the drag below its room: it moves the page up by 150, which
    // would be cut short near the top.
    EXPECT_EQ(down->value(), down->maximum());

    // Sideways: the wheel's other axis, the arrow keys, then a drag.
    wheel(pv, QPoint(-120, 0));
    EXPECT_GT(across->value(), 0);
    const int afterWheel = across->value();
    QTest::keyClick(pv.canvas(), Qt::Key_Right);
    EXPECT_GT(across->value(), afterWheel);
    EXPECT_EQ(spine(pv), 0);
    const QPoint from(400, 400);
    const int x = across->value();
    const int y = down->value();
    QTest::mousePress(pv.canvas(), Qt::LeftButton, Qt::NoModifier, from);
    const QPoint to = from + QPoint(-100, 150);
    // The move is built by hand so that it carries the left button as held, with no button of its
    // own. From (400, 400) to (300, 550) the pointer goes 100 left and 150 down, and the bars
    // change by the opposite amounts, +100 and -150.
    QMouseEvent drag(QEvent::MouseMove, QPointF(to), pv.canvas()->mapToGlobal(QPointF(to)), Qt::NoButton,
        Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(pv.canvas(), &drag);
    QTest::mouseRelease(pv.canvas(), Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_EQ(across->value(), x + 100) << "dragged left shows more of the right";
    EXPECT_EQ(down->value(), y - 150) << "dragged down shows more of the top";
    // The bar itself moves the page.
    down->setValue(0);
    // The page is still scrolled sideways here, so either its top left or its top right mark may
    // be the one in view.
    EXPECT_TRUE(shows(pv.grab(), Qt::red) || shows(pv.grab(), Qt::green));
    EXPECT_EQ(spine(pv), 0);
    testsupport::saveScreenshot(pv.canvas(), QStringLiteral("pageview-pdf-large"));

    // The keys go down the page, and over its edge to the next.
    for (int i = 0; i < 100 && spine(pv) == 0; ++i)
        QTest::keyClick(pv.canvas(), Qt::Key_PageDown);
    EXPECT_EQ(spine(pv), 1);
    EXPECT_EQ(down->value(), 0);
    EXPECT_EQ(navigated.size(), 3u) << "a turn, a turn back and a turn";
    sub.dispose();

    // Fitted to its height again, nothing scrolls.
    pv.view->fitToHeight();
    EXPECT_FALSE(down->isVisible());
    EXPECT_FALSE(across->isVisible());
}

TEST(PageViewLargePage, FacingPagesAtAZoomShowBothPagesThroughTheSameScrolling)
{
    OpenPageView pv(pdfBook(QStringLiteral("pv-large-facing"), 4, PdfPages::large), QSize(1000, 700));
    pv.view->setPreferFacingPages(true);
    pv.view->setScale(1.0);
    ASSERT_TRUE(pv.view->isShowingFacingPages());
    QScrollBar* across = bar(pv, Qt::Horizontal);
    // The sideways range is what the view cannot show: about 2 × 1632 - 1000 = 2264, just over the
    // 2200 asked for below. A single page would give only about 632.
    ASSERT_TRUE(across && across->isVisible());
    // Two pages of about 1632 pixels side by side.
    EXPECT_GT(across->maximum(), 2 * 1600 - 1000);
    EXPECT_TRUE(shows(pv.grab(), Qt::red)) << "the first page's top left";
    across->setValue(across->maximum());
    EXPECT_TRUE(shows(pv.grab(), Qt::green)) << "the second page's top right";
    EXPECT_EQ(spine(pv), 0);
    // The bar is at its maximum by now, which is why this key turns; short of the edge it would
    // scroll. The spread holds pages 0 and 1, so the next one starts at 2.
    QTest::keyClick(pv.canvas(), Qt::Key_Right);
    EXPECT_EQ(spine(pv), 2) << "at the spread's right edge the next spread";
}

TEST(PageViewLargePage, AFixedLayoutPageLargerThanTheViewScrollsInsideItToo)
{
    // Pre-paginated pages of 800 × 1000: fitted to the width of a 600 × 500
    // view they are taller than it, and at 100 % wider too.
    OpenPageView pv(
        writeBook(epubgen::prePaginatedBook(), QStringLiteral("pv-large-fixed")), QSize(600, 500));
    QScrollBar* down = bar(pv, Qt::Vertical);
    QScrollBar* across = bar(pv, Qt::Horizontal);
    ASSERT_TRUE(down && across);
    EXPECT_FALSE(down->isVisible()) << "fitted to its height, the page fits";
    // The bottom of the page's text (its last row of dark ink), in view pixels.
    auto inkBottom = [&] {
        // Scans every row and pixel from the bottom up, without skipping as the colour check does,
        // because the result is compared to the exact pixel below. It gives -1 if no dark pixel is
        // found.
        const QImage image = pv.grab();
        for (int y = image.height() - 1; y >= 0; --y)
            for (int x = 0; x < image.width(); ++x)
                if (QColor(image.pixel(x, y)).lightness() < 80)
                    return y;
        return -1;
    };
    // Fitting 800 to a width of 600 scales by 0.75, so the page becomes 750 tall in a view of 500
    // and overflows downwards only.
    pv.view->fitToWidth();
    ASSERT_TRUE(down->isVisible());
    EXPECT_FALSE(across->isVisible()) << "fitted to its width, nothing to move sideways";
    EXPECT_EQ(down->value(), 0);
    const int bottom = inkBottom();
    ASSERT_GT(bottom, 60);

    std::vector<KRBookLocation> navigated;
    auto sub = pv.view->didNavigate().subscribe([&](const KRBookLocation& l) { navigated.push_back(l); });
    wheel(pv, QPoint(0, -120));
    EXPECT_GT(down->value(), 0) << "the wheel moves the page";
    // The last row of ink must not have been scrolled off the top, or the subtraction below would
    // no longer describe what is visible.
    ASSERT_LT(down->value(), bottom);
    EXPECT_EQ(inkBottom(), bottom - down->value()) << "what shows moved with it";
    int notches = 0;
    while (down->value() < down->maximum() && notches++ < 200)
        wheel(pv, QPoint(0, -120));
    EXPECT_EQ(spine(pv), 0);
    EXPECT_TRUE(navigated.empty()) << "no turn before the bottom edge";
    wheel(pv, QPoint(0, -120));
    EXPECT_EQ(spine(pv), 1);
    EXPECT_EQ(down->value(), 0) << "the next page shows from its top";
    wheel(pv, QPoint(0, 120));
    EXPECT_EQ(spine(pv), 0);
    EXPECT_EQ(down->value(), down->maximum()) << "back over the top edge, the page before at its bottom";

    pv.view->setScale(1.0);
    ASSERT_TRUE(across->isVisible());
    QTest::keyClick(pv.canvas(), Qt::Key_Right);
    EXPECT_GT(across->value(), 0);
    const QPoint from(300, 250);
    const int x = across->value();
    const int y = down->value();
    QTest::mousePress(pv.canvas(), Qt::LeftButton, Qt::NoModifier, from);
    const QPoint to = from + QPoint(20, 60);
    QMouseEvent drag(QEvent::MouseMove, QPointF(to), pv.canvas()->mapToGlobal(QPointF(to)), Qt::NoButton,
        Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(pv.canvas(), &drag);
    QTest::mouseRelease(pv.canvas(), Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_EQ(across->value(), x - 20) << "dragged right shows more of the left";
    // Dragging down by 60 stops at the top edge: from 40 the bar ends at 0, from 200 at 140. The
    // sideways check has no such clamp, so it relies on the Right key having moved the page by at
    // least 20.
    EXPECT_EQ(down->value(), std::max(0, y - 60));
    for (int i = 0; i < 100 && spine(pv) == 0; ++i)
        QTest::keyClick(pv.canvas(), Qt::Key_PageDown);
    EXPECT_EQ(spine(pv), 1) << "the keys go down the page and over its edge";
    sub.dispose();

    pv.view->fitToHeight();
    EXPECT_FALSE(down->isVisible());
    EXPECT_FALSE(across->isVisible());
}
