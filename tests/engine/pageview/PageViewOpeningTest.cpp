#include "PageViewFixture.h"

#include "engine/EngineErrors.h"

#include <QFile>

using namespace pageviewtest;

TEST(PageViewOpening, ShowsTheFirstPageOfTheBook)
{
    const QString path = writeBook(epubgen::sampleBook(), QStringLiteral("pv-sample"));
    OpenPageView pv(path);
    ASSERT_TRUE(pv.view->currentLocation());
    EXPECT_EQ(pv.view->currentLocation()->spineIndex(), 0);
    const QImage image = pv.grab();
    testsupport::saveScreenshot(pv.canvas(), QStringLiteral("pageview-first-page"));
    // Some dark text pixels on the white page.
    int dark = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            if (qGray(image.pixel(x, y)) < 100)
                ++dark;
    EXPECT_GT(dark, 50);
}
