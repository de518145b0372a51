// The download button's looks (idle, ring, spinning titled form) and the
// percentage rings and half-ring gauge, driven on virtual time.

#include "ToolkitTestSupport.h"

#include "platform/assets/AssetCatalog.h"
#include "support/TestEnvironment.h"
#include "toolkit/buttons/ProgressButtons.h"
#include "toolkit/palette/ColorPalette.h"
#include "toolkit/views/Layer.h"

#include <QHBoxLayout>

#include <cmath>

using namespace toolkit;
using toolkittest::ToolkitTest;

namespace {

class ProgressRingsTest : public ToolkitTest { };

// What the button shows at one moment. strokeEnd is the value set on the layer, not the animated
// one, so it can be compared right after a call without advancing the clock.
struct Look {
    bool ringShown;
    bool squareShown;
    bool trackShown;
    bool showsCloud;
    double strokeEnd;
};

// The image is compared by cache key, which matches only when the button holds the very same image
// data as cloudImage and not a lookalike. The null test comes first because two null images would
// otherwise count as equal.
Look lookOf(const DownloadProgressButton& b)
{
    return { !b.progressLayer->isHidden(), !b.squareLayer->isHidden(), !b.progressLineLayer->isHidden(),
        !b.image().isNull() && b.image().cacheKey() == b.cloudImage.cacheKey(),
        b.progressLayer->strokeEnd() };
}

TEST_F(ProgressRingsTest, downloadButtonLooksFollowTheOwnersCalls)
{
    struct Step {
        const char* call;
        float value;
        Look look;
    };
    // The sequence a card runs through: pending, active with progress, a
    // smaller value (backwards), stop, stop again, widths before progress.
    const std::vector<Step> steps {
        { "widths", 0, { true, true, true, false, 0 } },
        { "progress", 0, { true, true, true, false, 0 } },
        { "progress", 0.4f, { true, true, true, false, 0.4 } },
        { "progress", 0.9f, { true, true, true, false, 0.9 } },
        { "progress", 0.3f, { true, true, true, false, 0.3 } },
        { "stop", 0, { false, false, false, true, 0 } },
        { "stop", 0, { false, false, false, true, 0 } },
        { "progress", 0.5f, { true, true, true, false, 0.5 } },
        { "stop", 0, { false, false, false, true, 0 } },
        { "widths", 0, { true, true, true, false, 0 } },
    };
    // One button goes through all the steps, so each row starts from the state the row before it
    // left behind. Reordering the rows changes what they test.
    DownloadProgressButton b;
    b.resize(30, 30);
    // Taken before any call, to pin down the starting look: no ring, and the cloud image showing.
    const Look idle = lookOf(b);
    EXPECT_FALSE(idle.ringShown);
    EXPECT_TRUE(idle.showsCloud);
    for (const auto& s : steps) {
        // Copied into a string because comparing the char pointers with == would compare addresses
        // instead of text.
        const std::string call = s.call;
        if (call == "widths")
            b.setLineWidths(4, 4);
        else if (call == "progress")
            b.setProgress(s.value);
        else
            b.stopProgress();
        const Look now = lookOf(b);
        EXPECT_EQ(now.ringShown, s.look.ringShown) << call;
        EXPECT_EQ(now.squareShown, s.look.squareShown) << call;
        EXPECT_EQ(now.trackShown, s.look.trackShown) << call;
        EXPECT_EQ(now.showsCloud, s.look.showsCloud) << call;
        // The progress is a float and the stroke end a double, so 0.4f does not equal 0.4 exactly
        // and needs a tolerance.
        EXPECT_NEAR(now.strokeEnd, s.look.strokeEnd, 1e-6) << call;
        EXPECT_FALSE(b.isSpinning());
    }
    EXPECT_EQ(b.progressLayer->lineWidth(), 4);
    EXPECT_EQ(b.progressLineLayer->lineWidth(), 4);
    EXPECT_DOUBLE_EQ(b.squareDiameter, 10);
}

TEST_F(ProgressRingsTest, theRingAnimatesFromWhatItShowsOverAFifthOfASecond)
{
    DownloadProgressButton b;
    b.resize(30, 30);
    b.setLineWidths(4, 4);
    b.setProgress(0.8f);
    // Half of the 0.2 second animation. The wide bounds below only require the ring to be
    // somewhere between 0 and 0.8, so the easing curve is not fixed by the test.
    clock.advance(0.1);
    const double halfway = b.progressLayer->presentationValue("strokeEnd").toDouble();
    EXPECT_GT(halfway, 0.05);
    EXPECT_LT(halfway, 0.75);
    // A new value replaces the running animation and starts where the ring is.
    b.setProgress(0.2f);
    const auto group = b.progressLayer->animationForKey("animation");
    ASSERT_TRUE(group);
    EXPECT_DOUBLE_EQ(group->duration, 0.2);
    // Starting from the value on screen and not from the previous target of 0.8 is what keeps the
    // ring from jumping when progress arrives quickly.
    EXPECT_NEAR(group->animations.front().fromValue.toDouble(), halfway, 1e-6);
    EXPECT_NEAR(group->animations.front().toValue.toDouble(), 0.2, 1e-6);
    // Longer than the 0.2 second duration, so the ring has settled on its target.
    clock.advance(0.3);
    EXPECT_NEAR(b.progressLayer->presentationValue("strokeEnd").toDouble(), 0.2, 1e-6);
    b.stopProgress();
    // The clock is not advanced after the stop, so the ring must drop to zero at once and not
    // animate back.
    EXPECT_EQ(b.progressLayer->presentationValue("strokeEnd").toDouble(), 0);
}

TEST_F(ProgressRingsTest, theTitledFormSpinsItsIconOneDegreeATickUntilStopped)
{
    QWidget holder;
    auto* refreshView = new QWidget(&holder);
    refreshView->resize(120, 24);
    auto* b = new DownloadProgressButton(&holder);
    b->resize(120, 24);
    const QImage icon = platform::AssetCatalog::image("refresh_icon");
    // Giving the button a title switches it to the spinning form: progress then turns the icon,
    // and the ring stays hidden.
    b->setTitle("Update Library", icon, platform::AssetCatalog::image("download_retry_icon"), refreshView);
    EXPECT_TRUE(b->progressOnly);
    EXPECT_FALSE(b->centerProgress);
    EXPECT_EQ(b->text(), "Update Library");
    EXPECT_EQ(b->image().cacheKey(), icon.cacheKey());

    b->setProgress(50);
    EXPECT_TRUE(b->isSpinning());
    EXPECT_TRUE(b->progressLayer->isHidden());
    EXPECT_EQ(b->degrees, 359);
    // Ten ticks of 5 milliseconds take the angle from 359 to 349. The extra millisecond keeps the
    // tenth tick from being missed through rounding.
    clock.advance(0.005 * 10 + 0.001);
    EXPECT_EQ(b->degrees, 349);
    // A second start while spinning changes nothing.
    b->setProgress(50);
    EXPECT_EQ(b->degrees, 349);
    // A second pending timer would turn the icon at double speed, so the repeated start must not
    // add one.
    EXPECT_EQ(clock.pendingCount(), 1u);
    // The angle wraps from 1 to 360.
    clock.advance(0.005 * 350);
    // From 349, 348 ticks lead down to 1, the next one wraps to 360 and the 350th gives 359.
    EXPECT_EQ(b->degrees, 359);

    b->stopProgress();
    EXPECT_FALSE(b->isSpinning());
    // Stopping must also cancel the timer; otherwise ticks would go on arriving for a button that
    // no longer spins.
    EXPECT_EQ(clock.pendingCount(), 0u);
    // The same cache key as at the start means the original icon is back, not a rotated copy of
    // it.
    EXPECT_EQ(b->image().cacheKey(), icon.cacheKey());
    holder.resize(160, 40);
    holder.show();
    testsupport::saveScreenshot(&holder, "progress-rings-titled");
}

TEST_F(ProgressRingsTest, percentRingsKeepTheirColourAndValueAcrossLayerUpdates)
{
    PercentCircleView view;
    view.resize(80, 80);
    EXPECT_EQ(view.innerWidth, 16);
    EXPECT_EQ(view.outerWidth, 18);
    EXPECT_EQ(view.progressLayer->strokeColor(), colorFromHexString("#CA500F"));
    // An owner that never set a colour: the resting colour after an update.
    view.updateLayer();
    EXPECT_EQ(view.progressLayer->strokeColor(), colorFromHexString("#F6F6F6"));

    PercentCircleButton button;
    button.resize(40, 40);
    button.setFillColor(colorFromHexString("#3366CC"));
    // The percent field and the drawn progress are set separately, both to 0.75, before the layer
    // update that has to preserve the ring.
    button.percent = 0.75f;
    button.setProgress(0.75f);
    clock.advance(0.3);
    button.updateLayer();
    clock.advance(0.3);
    EXPECT_EQ(button.progressLayer->strokeColor(), colorFromHexString("#3366CC"));
    EXPECT_NEAR(button.progressLayer->strokeEnd(), 0.75, 1e-6);
    EXPECT_FALSE(button.progressLineLayer->isHidden());
    // Thinner lines on the view's own frame, as the flashcard summary asks.
    view.setupLayers(view.layer(), QRectF(view.rect()), 6, 7, -1.5708);
    EXPECT_EQ(view.progressLayer->lineWidth(), 6);
    EXPECT_EQ(view.progressLineLayer->lineWidth(), 7);
    // The view already had its layers when setupLayers ran again. Still having two sublayers shows
    // that the call does not pile up new ones.
    EXPECT_EQ(view.layer()->sublayers().size(), 2);
    const QRectF circle = view.progressLineLayer->path().boundingRect();
    // In the 80 pixel wide view the circle is 72 wide and centred at x 39, one pixel left of the
    // middle.
    EXPECT_NEAR(circle.width(), 80 - 8, 0.5);
    EXPECT_NEAR(circle.center().x(), 39, 0.5);
}

TEST_F(ProgressRingsTest, halfRingSegmentsAreCutAtTheEndOfTheHalfRing)
{
    struct Case {
        int a, b, c;
        float p1, p2, p3;
        bool lastHidden;
    };
    // A percentage becomes half as large a share of the full circle, so 100 fills the half ring
    // with 0.5. Negative input counts as 0, and each segment gets at most what the earlier ones
    // left over: for 60/60/60 the first takes 0.3, the second is cut from 0.3 to 0.2 and the third
    // gets 0. The last layer is hidden once the three shares add up to 0.5.
    const std::vector<Case> cases {
        { 0, 0, 0, 0, 0, 0, false },
        { 20, 30, 10, 0.1f, 0.15f, 0.05f, false },
        { -10, 50, 0, 0, 0.25f, 0, false },
        { 100, 10, 10, 0.5f, 0, 0, true },
        { 60, 60, 60, 0.3f, 0.2f, 0, true },
        { 40, 40, 40, 0.2f, 0.2f, 0.1f, true },
        { 150, 0, 0, 0.5f, 0, 0, true },
    };
    // Shared by all the cases, so a layer left hidden or visible by an earlier case would be
    // noticed in a later one.
    PercentHalfCircleView gauge;
    gauge.resize(120, 60);
    for (const auto& k : cases) {
        gauge.setProgress(k.a, k.b, k.c);
        const std::string label = std::to_string(k.a) + "/" + std::to_string(k.b) + "/" + std::to_string(k.c);
        EXPECT_FLOAT_EQ(gauge.progress1, k.p1) << label;
        EXPECT_FLOAT_EQ(gauge.progress2, k.p2) << label;
        EXPECT_FLOAT_EQ(gauge.progress3, k.p3) << label;
        EXPECT_EQ(gauge.progressLayer1->isHidden(), k.p1 == 0) << label;
        EXPECT_EQ(gauge.progressLayer2->isHidden(), k.p2 == 0) << label;
        EXPECT_EQ(gauge.progressLayer3->isHidden(), k.p3 == 0) << label;
        EXPECT_EQ(gauge.progressLayerLast->isHidden(), k.lastHidden) << label;
        // The half ring starts at 0.5 on the path. For 20/30/10 the third segment ends at 0.5 +
        // 0.1 + 0.15 + 0.05 = 0.8, and the last layer must begin at that same point so that no gap
        // or overlap appears. This holds even where the third segment is hidden.
        EXPECT_NEAR(gauge.progressLayer3->strokeEnd(), 0.5 + k.p1 + k.p2 + k.p3, 1e-6) << label;
        EXPECT_NEAR(gauge.progressLayerLast->strokeStart(), 0.5 + k.p1 + k.p2 + k.p3, 1e-6) << label;
    }
    gauge.setFillColors(Qt::red, Qt::green, Qt::blue);
    EXPECT_EQ(gauge.progressLayer2->strokeColor(), QColor(Qt::green));
    // Checked with ASSERT because the next line dereferences the shadow.
    ASSERT_TRUE(gauge.progressLayer1->shadow());
    EXPECT_EQ(gauge.progressLayer1->shadow()->offset, QPointF(2, 2));
}

// Puts the idle, pending and active button next to the percentage ring and the gauge, so one
// picture shows all the looks.
TEST_F(ProgressRingsTest, ringLooksScreenshot)
{
    QWidget strip;
    strip.setStyleSheet("background: #444444;");
    auto* row = new QHBoxLayout(&strip);
    auto* idle = new DownloadProgressButton(&strip);
    auto* pending = new DownloadProgressButton(&strip);
    auto* active = new DownloadProgressButton(&strip);
    for (auto* b : { idle, pending, active }) {
        b->setFixedSize(36, 36);
        row->addWidget(b);
    }
    pending->setLineWidths(4, 4);
    pending->setProgress(0);
    active->setLineWidths(4, 4);
    active->setProgress(0.6f);
    auto* percent = new PercentCircleView(&strip);
    percent->setFixedSize(60, 60);
    row->addWidget(percent);
    auto* gauge = new PercentHalfCircleView(&strip);
    gauge->setFixedSize(120, 60);
    row->addWidget(gauge);
    strip.show();
    percent->percent = 0.65f;
    percent->setFillColor(colorFromHexString("#CA500F"));
    gauge->setFillColors(Qt::darkGreen, Qt::darkYellow, Qt::darkRed);
    gauge->setProgress(40, 30, 10);
    // Lets the 0.2 second animations finish first; otherwise the picture would catch the rings
    // partway.
    clock.advance(0.3);
    EXPECT_NEAR(active->progressLayer->presentationValue("strokeEnd").toDouble(), 0.6, 1e-6);
    testsupport::saveScreenshot(&strip, "progress-rings");
}

} // namespace
