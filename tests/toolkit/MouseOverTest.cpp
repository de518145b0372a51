/*
 * Checks the hover behaviour of the toolkit's buttons. A setup call gives the button a tracking
 * area holding a mode and its values, and entering or leaving then swaps background, title, image
 * or label as that mode says. The tests drive the hover in two ways: with Qt enter and leave
 * events sent to the widget, or by calling mouseEntered and mouseExited directly, where the exit
 * also takes an optional x position. Each test builds its own button, so no hover state carries
 * over between them.
 */
#include "ToolkitTestSupport.h"

#include "toolkit/buttons/DrawnButtons.h"
#include "toolkit/buttons/MouseOver.h"
#include "toolkit/palette/ColorPalette.h"
#include "toolkit/palette/FontPalette.h"

using namespace toolkit;
using toolkittest::ToolkitTest;

namespace {

class MouseOverTest : public ToolkitTest {
protected:
    // The event is delivered synchronously, so the handlers have finished when this returns and a
    // test can compare colours on the next line. The real cursor is not moved.
    static void enter(QWidget* w)
    {
        QEnterEvent event(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(w, &event);
    }
    static void leave(QWidget* w)
    {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(w, &event);
    }
};

TEST_F(MouseOverTest, setMouseOverSwitchesTitleAndBackground)
{
    BasicButton button;
    button.resize(120, 50);
    // The four colours are title and background at rest, then title and background under the
    // mouse: black on white turns into red on blue.
    setMouseOver(
        &button, "Read", Qt::AlignHCenter, systemFont14(), Qt::black, Qt::white, Qt::red, Qt::blue, 4);
    // The setup keeps the width of 120 but changes the height from 50 to 32.
    EXPECT_EQ(button.size(), QSize(120, 32));
    EXPECT_FALSE(button.isBordered());
    EXPECT_EQ(button.layer()->cornerRadius(), 4);
    // The count has to stop the test when it is wrong, because front() on an empty list is
    // undefined.
    ASSERT_EQ(TrackingAreas::of(&button).size(), 1);
    EXPECT_EQ(TrackingAreas::of(&button).front().options, 0x281u);
    enter(&button);
    EXPECT_EQ(button.layer()->backgroundColor(), QColor(Qt::blue));
    EXPECT_EQ(button.attributedTitle().attributes.foregroundColor, QColor(Qt::red));
    leave(&button);
    EXPECT_EQ(button.layer()->backgroundColor(), QColor(Qt::white));
    EXPECT_EQ(button.attributedTitle().attributes.foregroundColor, QColor(Qt::black));
}

// Disabling blocks the entry but not the exit. Green is none of the setup colours, so finding it
// after the entry proves nothing was written, and finding white after the exit proves the resting
// colour was put back.
TEST_F(MouseOverTest, disabledButtonKeepsItsLookButIsResetOnExit)
{
    BasicButton button;
    setMouseOver(
        &button, "Read", Qt::AlignHCenter, systemFont14(), Qt::black, Qt::white, Qt::red, Qt::blue, 4);
    button.setEnabled(false);
    button.layer()->setBackgroundColor(Qt::green);
    mouseEntered(&button);
    EXPECT_EQ(button.layer()->backgroundColor(), QColor(Qt::green));
    mouseExited(&button, std::nullopt);
    EXPECT_EQ(button.layer()->backgroundColor(), QColor(Qt::white));
}

// Setting up again replaces the first area instead of adding to it. The hover gives cyan from the
// second call, not gray from the first, so the old values are gone too.
TEST_F(MouseOverTest, setUpTwiceLeavesOneArea)
{
    BasicButton button;
    setMouseOverStyle(&button, "A", systemFont14(), Qt::black, Qt::white, Qt::gray);
    setMouseOverStyle(&button, "B", systemFont14(), Qt::black, Qt::yellow, Qt::cyan);
    EXPECT_EQ(button.height(), 40);
    ASSERT_EQ(TrackingAreas::of(&button).size(), 1);
    mouseEntered(&button);
    EXPECT_EQ(button.layer()->backgroundColor(), QColor(Qt::cyan));
    EXPECT_EQ(button.text(), QStringLiteral("B"));
}

// The area holds a hover colour but no mode, and without a mode the entry leaves the green
// background alone.
TEST_F(MouseOverTest, areaWithoutModeIsIgnored)
{
    BasicButton button;
    button.setWantsLayer(true);
    button.layer()->setBackgroundColor(Qt::green);
    addMouseOverTrackingArea(&button, { { MouseOverKey::mouseOverBackgroundColor, QColor(Qt::red) } });
    mouseEntered(&button);
    EXPECT_EQ(button.layer()->backgroundColor(), QColor(Qt::green));
}

TEST_F(MouseOverTest, alternateImageSwapsBothWays)
{
    BasicButton button;
    // The two images differ in size, so the width alone tells which one is showing; their pixels
    // are never filled.
    const QImage normal(4, 4, QImage::Format_ARGB32), alternate(5, 5, QImage::Format_ARGB32);
    button.setImage(normal);
    button.setAlternateImage(alternate);
    addMouseOverTrackingArea(
        &button, { { MouseOverKey::mode, QVariant::fromValue(MouseMode::alternateImage) } });
    enter(&button);
    EXPECT_EQ(button.image().width(), 5);
    leave(&button);
    EXPECT_EQ(button.image().width(), 4);
}

class EdgeDelegate : public QObject, public TrackingProtocol {
public:
    // One flag per exit, in order of arrival, true when the exit was reported as being at the
    // right edge.
    std::vector<bool> exits;
    int entries = 0;
    void onMouseEntered(QWidget*) override { ++entries; }
    void onMouseExited(QWidget*, bool edge) override { exits.push_back(edge); }
};

TEST_F(MouseOverTest, trackingDelegateLearnsAboutTheRightEdge)
{
    QWidget window;
    window.resize(400, 100);
    auto* button = new BasicButton(&window);
    EdgeDelegate delegate;
    addMouseOverTrackingArea(button,
        { { MouseOverKey::mode, QVariant::fromValue(MouseMode::trackingDelegate) },
            { MouseOverKey::trackingDelegate, trackingDelegateValue(&delegate) } });
    mouseEntered(button);
    // With a frame as wide as the 400 pixel window this exit is at x 385, which counts as the
    // right edge. The next one, at 100, does not, and an exit without a position counts as not at
    // the edge.
    mouseExited(button, window.frameGeometry().width() - 15.0);
    mouseExited(button, 100.0);
    mouseExited(button, std::nullopt);
    EXPECT_EQ(delegate.entries, 1);
    EXPECT_EQ(delegate.exits, (std::vector<bool> { true, false, false }));
}

// This button type takes its hover look from the palette: the red title colour and the 14 point
// font passed to the setup do not show up in its text attributes.
TEST_F(MouseOverTest, buttonWithImageSpaceTakesTheHoverAttributes)
{
    ButtonWithImageSpace button;
    setMouseOver(&button, "Go", Qt::AlignLeft, systemFont14(), Qt::black, Qt::white, Qt::red, Qt::blue, 0);
    mouseEntered(&button);
    ASSERT_TRUE(button.textAttributes);
    EXPECT_EQ(button.textAttributes->foregroundColor, defaultColor9C());
    EXPECT_EQ(button.textAttributes->font, systemFont20());
    mouseExited(&button, std::nullopt);
    EXPECT_EQ(button.textAttributes->foregroundColor, defaultColor8C());
}

// No tracking area is added here by hand, so setup itself must have wired the hover. Both the
// mouseOnButton flag and the background have to follow the mouse in each direction.
TEST_F(MouseOverTest, pointingHandSwitchesTheTwoTextFace)
{
    ImageAndTwoTextButton button;
    button.setWantsLayer(true);
    button.setup({}, {}, "12", "books", Qt::black, Qt::gray, Qt::white, Qt::white, Qt::yellow);
    enter(&button);
    EXPECT_TRUE(button.mouseOnButton);
    EXPECT_EQ(button.layer()->backgroundColor(), QColor(Qt::yellow));
    EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);
    leave(&button);
    EXPECT_FALSE(button.mouseOnButton);
    EXPECT_EQ(button.layer()->backgroundColor(), QColor(Qt::white));
}

TEST_F(MouseOverTest, backgroundColorChangeSetsUpTopBottomText)
{
    TopBottomTextButton button;
    // The resting colour is applied at once, before any hover, together with both texts and the
    // corner radius.
    setBackgroundColorChange(&button, "Biology", "3 books", Qt::darkBlue, Qt::blue);
    EXPECT_EQ(button.topText, QStringLiteral("Biology"));
    EXPECT_EQ(button.bottomText, QStringLiteral("3 books"));
    EXPECT_EQ(button.layer()->cornerRadius(), 8);
    EXPECT_EQ(button.layer()->backgroundColor(), QColor(Qt::darkBlue));
    mouseEntered(&button);
    EXPECT_EQ(button.layer()->backgroundColor(), QColor(Qt::blue));
}

// The label is a separate widget, not a child of the button, yet its text follows the button's
// hover in both directions.
TEST_F(MouseOverTest, alternateImageAndLabelUpdatesTheLabel)
{
    BasicButton button;
    QLabel label;
    button.setImage(QImage(4, 4, QImage::Format_ARGB32));
    button.setAlternateImage(QImage(6, 6, QImage::Format_ARGB32));
    setAlternateImageAndLabel(&button, &label, { "Yellow", {} }, { "Yellow (hover)", {} });
    mouseEntered(&button);
    EXPECT_EQ(label.text(), QStringLiteral("Yellow (hover)"));
    EXPECT_EQ(button.image().width(), 6);
    mouseExited(&button, std::nullopt);
    EXPECT_EQ(label.text(), QStringLiteral("Yellow"));
}

} // namespace
