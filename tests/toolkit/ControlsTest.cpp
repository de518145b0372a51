/*
 * Checks the geometry of the slider, the segmented control and the button cells, and reads back
 * pixels to see that they paint accordingly. Helpers such as the bar split, the piece paths and
 * the title frame are called with fixed rectangles and compared with exact results or probed with
 * points. The painting tests render a control into an image and compare single pixels with the
 * expected colour, often changing the state and rendering again.
 */
#include "ToolkitTestSupport.h"

#include "support/TestEnvironment.h"
#include "toolkit/controls/ButtonCells.h"
#include "toolkit/controls/SegmentedControls.h"
#include "toolkit/controls/Slider.h"
#include "toolkit/palette/ColorPalette.h"
#include "toolkit/palette/FontPalette.h"

#include <QPainter>

using namespace toolkit;
using toolkittest::ToolkitTest;

namespace {

struct BarCase {
    const char* name;
    double value;
    double minimum;
    double maximum;
    bool rtl;
    QRectF filled;
    QRectF empty;
};

class SliderBar : public ::testing::TestWithParam<BarCase> { };

TEST_P(SliderBar, splitsTheBar)
{
    const BarCase& c = GetParam();
    const auto [filled, empty] = sliderBarParts(c.value, c.minimum, c.maximum, QRectF(10, 5, 200, 4), c.rtl);
    EXPECT_EQ(filled, c.filled);
    EXPECT_EQ(empty, c.empty);
}

// The bar runs from x 10 to 210. A value of 2.5 out of 10 fills 200 × 0.25 = 50, so the filled
// part ends at 60; right to left it starts at 210 − 50 = 160 instead. When minimum and maximum are
// equal there is no range to divide by, and the whole bar counts as empty. A part without width
// still has a position, the edge where filling begins or ends.
INSTANTIATE_TEST_SUITE_P(Values, SliderBar,
    ::testing::Values(BarCase { "Minimum", 0, 0, 10, false, { 10, 5, 0, 4 }, { 10, 5, 200, 4 } },
        BarCase { "Maximum", 10, 0, 10, false, { 10, 5, 200, 4 }, { 210, 5, 0, 4 } },
        BarCase { "Quarter", 2.5, 0, 10, false, { 10, 5, 50, 4 }, { 60, 5, 150, 4 } },
        BarCase { "QuarterRightToLeft", 2.5, 0, 10, true, { 160, 5, 50, 4 }, { 10, 5, 150, 4 } },
        BarCase { "MinimumEqualsMaximum", 3, 3, 3, false, { 10, 5, 0, 4 }, { 10, 5, 200, 4 } },
        BarCase { "MinimumEqualsMaximumRightToLeft", 3, 3, 3, true, { 210, 5, 0, 4 }, { 10, 5, 200, 4 } }),
    [](const auto& info) { return std::string(info.param.name); });

class ControlsTest : public ToolkitTest { };

TEST_F(ControlsTest, sliderWithNoRangeDrawsAnEmptyBar)
{
    CustomSlider slider;
    slider.resize(200, 30);
    slider.setRange(5, 5);
    // Without the knob, the probed centre pixel shows the bar itself.
    slider.knobVisible = false;
    QImage image(slider.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    slider.render(&image);
    EXPECT_EQ(image.pixelColor(100, 15), cloud3Color());
    slider.setRange(0, 10);
    slider.setValue(10);
    // The image is cleared because rendering paints over what is there, and the earlier bar could
    // otherwise remain visible.
    image.fill(Qt::transparent);
    slider.render(&image);
    EXPECT_EQ(image.pixelColor(100, 15), neutral3GColor());
    testsupport::saveScreenshot(&slider, QStringLiteral("toolkit-slider"));
}

TEST_F(ControlsTest, styledSegmentsShapes)
{
    SegmentedControl control;
    control.resize(300, 24);
    control.setSegmentCount(3);
    for (int i = 0; i < 3; ++i)
        control.setLabel(QStringLiteral("S%1").arg(i), i);
    control.setSelectedSegment(1);
    auto cell = std::make_unique<StyledSegmentedControlCell2>();
    // The pointer is taken before the move, since the control owns the cell from setCell on; it is
    // valid only while the control keeps this cell.
    auto* styled = cell.get();
    control.setCell(std::move(cell));
    EXPECT_EQ(styled->frame, QRectF()) << "zero before the first drawing";
    QImage image(control.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    control.render(&image);
    // Drawing is what gives the cell its frame, here the full rectangle of the control.
    EXPECT_EQ(styled->frame, QRectF(0, 0, 300, 24));
    // The middle segment is a plain rectangle; the ends have rounded corners.
    const QRectF s1 = control.segmentFrame(1);
    EXPECT_EQ(styled->segmentPath(1, s1, 3).boundingRect(), styled->segmentRect(1, s1, 3));
    const QPainterPath first = styled->segmentPath(0, control.segmentFrame(0), 3);
    EXPECT_FALSE(first.contains(QPointF(-0.5, 1.2))) << "rounded top-left corner";
    EXPECT_TRUE(first.contains(QPointF(50, 12)));
    const QPainterPath single = styled->segmentPath(0, QRectF(0, 0, 300, 24), 1);
    EXPECT_FALSE(single.contains(QPointF(-0.5, 1.2))) << "one segment takes the first shape";
    // The selected segment is filled with the theme colour.
    EXPECT_EQ(image.pixelColor(qRound(s1.center().x()), 4), defaultColor6A());
    // Both probes read row 4, near the top, to stay clear of the label's text. Column 20 lies in
    // segment 0, which is not selected.
    EXPECT_EQ(image.pixelColor(20, 4), neutral2GColor());
    testsupport::saveScreenshot(&control, QStringLiteral("toolkit-segments"));
}

TEST_F(ControlsTest, segmentButtonPieces)
{
    // The probes lie 0.2 inside a corner of the 40 by 20 piece: a square corner contains such a
    // point, a rounded one leaves it out. The middle piece is square there, the leading piece is
    // rounded on the left only, and the trailing piece is rounded on the right.
    const QPainterPath middle
        = MySegmentedButton::piecePath(MySegmentedButton::ButtonLocation::middle, 40, 20);
    EXPECT_TRUE(middle.contains(QPointF(0.2, 0.2)));
    const QPainterPath leading
        = MySegmentedButton::piecePath(MySegmentedButton::ButtonLocation::leading, 40, 20);
    EXPECT_FALSE(leading.contains(QPointF(0.2, 0.2)));
    EXPECT_TRUE(leading.contains(QPointF(39.8, 0.2)));
    const QPainterPath trailing
        = MySegmentedButton::piecePath(MySegmentedButton::ButtonLocation::trailing, 40, 20);
    EXPECT_FALSE(trailing.contains(QPointF(39.8, 19.8)));

    MySegmentedButton button;
    button.setCheckable(true);
    // The first colour pair belongs to the unchecked state and the second to the checked one, so
    // checking the button turns its background red. Setup also gives the button its size.
    button.setup(QStringLiteral("A"), { Qt::white, Qt::black }, { Qt::red, Qt::white }, QSizeF(40, 20),
        systemFont13(), MySegmentedButton::ButtonLocation::middle);
    EXPECT_EQ(button.size(), QSize(40, 20));
    EXPECT_EQ(button.layer()->borderColor(), cloud4Color());
    button.setChecked(true);
    QImage image(button.size(), QImage::Format_ARGB32);
    button.render(&image);
    EXPECT_EQ(image.pixelColor(5, 10), QColor(Qt::red));
}

TEST_F(ControlsTest, buttonCells)
{
    // With an offset of 16 the title's x moves from 5 to 26 and its width shrinks from 100 to 90.
    // Without an offset, or with the last argument true, the frame comes back unchanged.
    EXPECT_EQ(OffsetNSButtonCell::titleFrame(QRectF(5, 0, 100, 20), 16.0, false), QRectF(26, 0, 90, 20));
    EXPECT_EQ(
        OffsetNSButtonCell::titleFrame(QRectF(5, 0, 100, 20), std::nullopt, false), QRectF(5, 0, 100, 20));
    EXPECT_EQ(OffsetNSButtonCell::titleFrame(QRectF(5, 0, 100, 20), 16.0, true), QRectF(5, 0, 100, 20));
    EXPECT_EQ(OutsideFocusButtonCell().focusRingMaskRect(QRectF(0, 0, 50, 20)), QRectF(0, 0, 50, 20));

    CellButton button;
    button.resize(80, 24);
    button.setCell(std::make_unique<UndimmedNSButtonCell>());
    button.setAttributedTitle(
        { QStringLiteral("Go"), { systemFont13(), QColor(Qt::black), std::nullopt, false } });
    button.setEnabled(false);
    QImage image(button.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // DrawChildren alone leaves out the window background, which would otherwise fill the image
    // and hide whether the cell painted pixel (2, 2).
    button.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::gray));
    button.setEnabled(true);
    image.fill(Qt::transparent);
    button.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(image.pixelColor(2, 2).alpha(), 0) << "no bezel, only the title";
    // A widget receives keyboard focus only in an active window, so the button is shown and
    // activated before setFocus.
    showActive(&button);
    button.setFocus();
    EXPECT_EQ(button.focusRingRect(), QRectF(0, 0, 80, 24));
}

} // namespace
