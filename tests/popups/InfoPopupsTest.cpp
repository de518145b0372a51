/*
 * Checks the size and look of the small information popups. A hint is measured into width and
 * height constraints for its label, and is decorated either as a popover with a coloured arrow or
 * as a panel with a drop shadow. The round wrapper is checked through a series of content changes
 * on one instance, where each step starts from the state the step before it left.
 */
#include "popups/InfoPopups.h"
#include "platform/popover/Popover.h"
#include "popups/Storyboards.h"
#include "support/TestEnvironment.h"
#include "toolkit/layout/LayoutHelpers.h"
#include "toolkit/palette/FontPalette.h"
#include "toolkit/views/BaseViews.h"
#include "toolkit/views/Layer.h"

#include <QFontMetricsF>
#include <QGraphicsDropShadowEffect>

#include <gtest/gtest.h>

using namespace popups;

namespace {

struct HintCase {
    // Used in the test name and in the screenshot name, so it holds only letters and underscores.
    const char* name;
    bool isPopup;
    QString text;
    // The number of line heights the label should measure, which is not the number of lines the
    // text fills.
    int lines;
};

class InfoHints : public ::testing::TestWithParam<HintCase> { };

TEST_P(InfoHints, MeasureAtMostFiveLines)
{
    const HintCase& c = GetParam();
    auto* info = instantiateController<InfoViewController>("Reader", "InfoViewController");
    // Chosen before view() is first called here, so the view is set up with the choice between
    // arrow and shadow already made.
    info->isPopup = c.isPopup;
    info->view();
    EXPECT_EQ(info->view()->width(), 220) << "measured exactly at the label width";
    info->setup(c.text);
    // The height of one line in the hint's font, taken from the font itself so that the
    // expectation follows whatever font the platform supplies.
    const double line = QFontMetricsF(toolkit::systemFont16()).boundingRect(QStringLiteral("Xg")).height();
    EXPECT_EQ(info->labelWidthConstraint(), 200);
    // The short hint must measure 2 line heights and the long one 5; the half unit leaves room for
    // rounding.
    EXPECT_NEAR(info->labelHeightConstraint(), c.lines * line, 0.5);
    EXPECT_EQ(info->label()->palette().color(QPalette::WindowText), QColor("#1C1C1C"));
    EXPECT_EQ(info->label()->font().pointSizeF(), toolkit::systemFont16().pointSizeF());
    EXPECT_EQ(info->mainView()->colorArrow(), c.isPopup);
    EXPECT_EQ(info->mainView()->arrowColor(), QColor("#FAFAFA"));
    EXPECT_EQ(info->mainView()->layer()->backgroundColor(), QColor("#FAFAFA"));
    auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(info->view()->graphicsEffect());
    // The two looks exclude each other: a popover hands its arrow colour to the popover through a
    // property on the view and has no shadow, while a panel carries the shadow itself.
    if (c.isPopup) {
        EXPECT_FALSE(shadow);
        EXPECT_EQ(
            info->view()->property(platform::Popover::arrowColorProperty).value<QColor>(), QColor("#FAFAFA"));
    } else {
        ASSERT_TRUE(shadow);
        EXPECT_EQ(shadow->color(), QColor("#DADADA"));
        EXPECT_EQ(shadow->offset(), QPointF(0, 4));
        EXPECT_EQ(shadow->blurRadius(), 4);
    }
    info->view()->show();
    testsupport::saveScreenshot(info->view(), QString("info-") + c.name);
    delete info;
}

// 40 characters repeated 12 times make 480, far more than five lines hold at a width of 200, so
// the limit decides the height.
const QString longHint = QString("Press play to hear the page read aloud. ").repeated(12);

INSTANTIATE_TEST_SUITE_P(Info, InfoHints,
    ::testing::Values(
        // One line measures two: the measure always adds a line.
        HintCase { "panel_short", false, "Read aloud", 2 }, HintCase { "popover_long", true, longHint, 5 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InfoPopups, SetTextTakesTheGivenWidthAndFont)
{
    InfoViewController info;
    const QFont font = toolkit::systemFont11();
    info.setText({ "Hint", {} }, font, 120, 2);
    EXPECT_EQ(info.labelWidthConstraint(), 120);
    // Compared with the layout helper given the same text, width, font and last argument, so the
    // test does not depend on real font sizes.
    EXPECT_DOUBLE_EQ(info.labelHeightConstraint(), toolkit::heightForWidth({ "Hint", {} }, 120, font, 2));
}

// Goes through the four cases of setContent in order: first content, the same content again, other
// content, and none.
TEST(RoundWrapper, InstallsItsContentAtTheGivenSize)
{
    auto* wrapper = instantiateController<RoundWrapperViewController>("Reader", "RoundWrapperViewController");
    wrapper->view();
    auto* first = new platform::ViewController;
    auto* second = new platform::ViewController;
    wrapper->setContent(first, 300, 200);
    EXPECT_EQ(wrapper->contentView()->size(), QSize(300, 200));
    EXPECT_EQ(first->view()->size(), QSize(300, 200));
    EXPECT_EQ(first->view()->parentWidget(), wrapper->contentView());
    EXPECT_EQ(wrapper->contentView()->layer()->cornerRadius(), 4);
    auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(wrapper->view()->graphicsEffect());
    ASSERT_TRUE(shadow);
    // An alpha of 51 out of 255 is black at 20 percent.
    EXPECT_EQ(shadow->color(), QColor(0, 0, 0, 51));
    EXPECT_EQ(shadow->offset(), QPointF(4, 4));

    // The same controller again: nothing changes.
    wrapper->setContent(first, 50, 50);
    // Still 300: when the controller is unchanged, the new size of 50 by 50 is ignored along with
    // it.
    EXPECT_EQ(wrapper->contentViewWidthConstraint(), 300);

    // A new controller: the old view leaves, the old child stays.
    wrapper->setContent(second, 100, 80);
    EXPECT_NE(first->view()->parentWidget(), wrapper->contentView());
    // Replacing content takes only the view away; the wrapper goes on listing the first controller
    // as a child.
    EXPECT_TRUE(wrapper->childControllers().contains(first));
    EXPECT_EQ(wrapper->contentVC(), second);
    EXPECT_EQ(second->view()->size(), QSize(100, 80));

    // None: forgotten, but left on screen.
    wrapper->setContent(nullptr, 10, 10);
    EXPECT_EQ(wrapper->contentVC(), nullptr);
    EXPECT_EQ(second->view()->parentWidget(), wrapper->contentView());
    delete wrapper;
}

} // namespace
