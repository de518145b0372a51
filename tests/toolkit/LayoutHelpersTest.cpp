#include "ToolkitTestSupport.h"

#include "toolkit/layout/LayoutHelpers.h"
#include "toolkit/layout/ScrollViews.h"
#include "toolkit/views/Layer.h"

#include <QFontMetricsF>
#include <QWheelEvent>

using namespace toolkit;
using toolkittest::ToolkitTest;

namespace {

TEST(LayoutHelpers, pinToEdgesReachesTheFirstSubviewOnly)
{
    QWidget container;
    auto* first = new QWidget(&container);
    auto* second = new QWidget(&container);
    auto* grandchildOfFirst = new QWidget(first);
    auto* grandchildOfSecond = new QWidget(second);
    EXPECT_TRUE(isSubview(first, &container));
    EXPECT_TRUE(isSubview(grandchildOfFirst, &container));
    EXPECT_FALSE(isSubview(grandchildOfSecond, &container));
    EXPECT_FALSE(isSubview(first, second));
    pinToEdges(grandchildOfSecond, &container);
    EXPECT_TRUE(constraints(&container).isEmpty());
    pinToEdges(second, &container);
    EXPECT_EQ(constraints(&container).size(), 4);
    container.show();
    container.resize(300, 200);
    EXPECT_EQ(second->geometry(), QRect(0, 0, 300, 200));
    pinSize(first, &container);
    EXPECT_EQ(first->size(), QSize(300, 200));
}

TEST(LayoutHelpers, pinToSuperviewWithMinimumSize)
{
    QWidget container;
    auto* view = new QWidget(&container);
    pinToSuperviewWithMinimumSize(view);
    container.show();
    container.resize(250, 150);
    EXPECT_EQ(view->geometry(), QRect(0, 0, 250, 150));
    EXPECT_EQ(view->minimumSize(), QSize(100, 100));
}

TEST(LayoutHelpers, textHeightIsWholeLines)
{
    const QFont font = QGuiApplication::font();
    const double h = QFontMetricsF(font).height();
    EXPECT_DOUBLE_EQ(heightForWidth({ "", {} }, 200, font, 0), h);
    EXPECT_DOUBLE_EQ(heightForWidth({ "one\ntwo\nthree\nfour\nfive", {} }, 200, font, 2), 2 * h);
    EXPECT_DOUBLE_EQ(heightForWidth({ "one", {} }, 200, font, 0), 2 * h) << "one full line measures two";
    EXPECT_DOUBLE_EQ(textHeight("a\nb", 200, font, 0, h), 3 * h);
}

TEST(LayoutHelpers, cgPath)
{
    EXPECT_FALSE(cgPath({}).has_value());
    BezierPath rect;
    rect.moveTo({ 0, 0 });
    rect.lineTo({ 10, 0 });
    rect.lineTo({ 10, 10 });
    rect.lineTo({ 0, 10 });
    const auto path = cgPath(rect);
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(path->elementCount(), 5) << "closed back to the start";
    EXPECT_EQ(QPointF(path->elementAt(4)), QPointF(0, 0));
}

class MySpinnerTest : public ToolkitTest { };

TEST_F(MySpinnerTest, turnsOneDegreePerFrame)
{
    ImageView view;
    QImage image(10, 10, QImage::Format_ARGB32);
    image.fill(Qt::red);
    MySpinner spinner(image, &view);
    EXPECT_FALSE(spinner.isTimerValid());
    spinner.start();
    EXPECT_TRUE(spinner.isTimerValid());
    EXPECT_EQ(spinner.overlayProgressDegrees, 359);
    spinner.start();
    EXPECT_EQ(spinner.overlayProgressDegrees, 359) << "a second start is ignored";
    clock.advance(MySpinner::frameInterval * 359 + 1e-9);
    EXPECT_EQ(spinner.overlayProgressDegrees, 0);
    clock.advance(MySpinner::frameInterval);
    EXPECT_EQ(spinner.overlayProgressDegrees, 359) << "wraps to 360 again";
    spinner.invalidateTimer();
    EXPECT_EQ(clock.pendingCount(), 0u);
}

TEST(ScrollViews, oneDirectionJudgesAGestureAtItsStart)
{
    OneDirectionScrollView view;
    auto wheel = [](QPoint pixels, Qt::ScrollPhase phase) {
        return QWheelEvent(QPointF(1, 1), QPointF(1, 1), pixels, pixels * 8, Qt::NoButton, {}, phase, false);
    };
    auto begin = wheel({ 10, 2 }, Qt::ScrollBegin);
    EXPECT_FALSE(view.takesWheel(&begin));
    auto update = wheel({ 0, 30 }, Qt::ScrollUpdate);
    EXPECT_FALSE(view.takesWheel(&update)) << "the whole gesture goes to the enclosing view";
    auto notch = wheel({ 0, 15 }, Qt::NoScrollPhase);
    EXPECT_TRUE(view.takesWheel(&notch));
    auto equal = wheel({ 5, 5 }, Qt::NoScrollPhase);
    EXPECT_FALSE(view.takesWheel(&equal));
}

TEST(ScrollViews, splitViewDivider)
{
    mySplitView split;
    EXPECT_EQ(split.dividerThickness(), 3);
    EXPECT_EQ(split.handleWidth(), 3);
    split.setDividerHidden(true);
    EXPECT_EQ(split.dividerThickness(), 0);
    EXPECT_EQ(split.handleWidth(), 0);
    EXPECT_EQ(defaultSidePanelWidth, 336.0);
}

TEST(ScrollViews, cardAnimations)
{
    Layer layer;
    flipAnimation(&layer, 200, 0.5);
    swipeAnimation(&layer, 200, true, 0.5);
    ASSERT_EQ(layer.addedAnimations().size(), 2u);
    const auto& flip = layer.addedAnimations()[0];
    EXPECT_EQ(flip.animations[0].keyPath, QStringLiteral("transform.scale.x"));
    EXPECT_EQ(flip.animations[1].toValue.toDouble(), 100);
    EXPECT_TRUE(flip.animations[1].autoreverses);
    const auto& swipe = layer.addedAnimations()[1];
    EXPECT_EQ(swipe.animations[0].toValue.toDouble(), -200);
    EXPECT_EQ(swipe.animations[1].fromValue.toDouble(), 200);
    EXPECT_EQ(swipe.animations[1].beginTime, 0.25);
}

} // namespace
