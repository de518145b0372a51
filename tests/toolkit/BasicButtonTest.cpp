/*
 * Drives the toolkit's buttons with made-up key events and focus changes, then checks the clicks,
 * the delegate's calls, where the focus lands, and the layers, rectangles and colours the buttons
 * work out. The fixture holds three buttons in a row: the middle one is under test, and the outer
 * two are where Tab and Shift+Tab should lead. Key tests activate the window before they set the
 * focus, because Qt gives keyboard focus only within an active window. Later tests build their own
 * controls and use the fixture for its surroundings. Screenshots are for people; no expectation
 * reads them.
 */
#include "ToolkitTestSupport.h"

#include "platform/assets/AssetCatalog.h"
#include "support/TestEnvironment.h"
#include "toolkit/accessibility/FocusRing.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/buttons/DrawnButtons.h"
#include "toolkit/buttons/ProgressButtons.h"
#include "toolkit/buttons/StateButtons.h"
#include "toolkit/palette/ColorPalette.h"
#include "toolkit/views/Layer.h"

#include <QHBoxLayout>
#include <QSignalSpy>

using namespace toolkit;
using toolkittest::ToolkitTest;

namespace {

// Records the calls in order and gives the same answer to each key. True means the key is dealt
// with and the button does nothing more; false lets the button go on with its own action.
class KeyDelegate : public QObject, public KeyboardPressedProtocol, public FocusMeProtocol {
public:
    std::vector<std::string> calls;
    bool answer = true;
    bool implementsSpace = true;
    // Space alone can be reported as missing, which plays a delegate that leaves that method out;
    // any other selector counts as implemented.
    bool respondsTo(Selector s) const override { return s != Selector::Space || implementsSpace; }
    // The comma operator records the call first and then yields the answer as the return value.
    bool onSpace(QWidget*, const Context&) override { return calls.emplace_back("space"), answer; }
    bool onTab(QWidget*, const Context&) override { return calls.emplace_back("tab"), answer; }
    bool onBackTab(QWidget*, const Context&) override { return calls.emplace_back("backtab"), answer; }
    void focusMe(QWidget*, const Context&, bool focused) override
    {
        calls.emplace_back(focused ? "focus" : "unfocus");
    }
};

class BasicButtonTest : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        window = std::make_unique<QWidget>();
        auto* layout = new QHBoxLayout(window.get());
        before = new BasicButton(window.get());
        button = new BasicButton(window.get());
        after = new BasicButton(window.get());
        // Qt chains the focus in the order in which widgets are created, so before, button, after
        // is also the loop that the Tab tests walk.
        for (auto* b : { before, button, after }) {
            b->setText(QStringLiteral("Button"));
            layout->addWidget(b);
        }
        window->resize(400, 80);
    }
    void TearDown() override
    {
        // Deletes the three buttons while the delegate, a member of the fixture, is still alive; a
        // focus change during the teardown thus finds it intact.
        window.reset();
        ToolkitTest::TearDown();
    }

    std::unique_ptr<QWidget> window;
    BasicButton* before = nullptr;
    BasicButton* button = nullptr;
    BasicButton* after = nullptr;
    KeyDelegate delegate;
};

// Both expectations are totals over a Return followed by a Space, not figures for one key.
struct ButtonKeyCase {
    const char* name;
    bool withDelegate;
    bool implementsSpace;
    bool answer;
    int expectedClicks;
    std::vector<std::string> expectedCalls;
};

class BasicButtonKeys : public BasicButtonTest, public ::testing::WithParamInterface<ButtonKeyCase> { };

TEST_P(BasicButtonKeys, returnAndSpaceAreOneCommand)
{
    const auto& c = GetParam();
    showActive(window.get());
    // Without a delegate on the button, the two settings below have no effect on the outcome.
    if (c.withDelegate)
        button->keyboardPressedDelegate.set(&delegate);
    delegate.implementsSpace = c.implementsSpace;
    delegate.answer = c.answer;
    button->setFocus();
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    // Both halves of each stroke are sent: Qt's own buttons click when Space is released, so a
    // press alone could miss a click.
    for (Qt::Key key : { Qt::Key_Return, Qt::Key_Space }) {
        QTest::keyPress(button, key);
        QTest::keyRelease(button, key);
    }
    // Return reaches the delegate as "space" too. In "declined", two strokes give two calls, each
    // answered false, and so two clicks; in "handled" the same two calls are answered true and no
    // click follows.
    EXPECT_EQ(clicked.count(), c.expectedClicks);
    EXPECT_EQ(delegate.calls, c.expectedCalls);
}

// The answer in "notImplemented" is true and both keys still click: respondsTo() is false for
// Space, so the delegate is never called and its answer cannot hold the click back.
INSTANTIATE_TEST_SUITE_P(Sequences, BasicButtonKeys,
    ::testing::Values(ButtonKeyCase { "handled", true, true, true, 0, { "space", "space" } },
        ButtonKeyCase { "declined", true, true, false, 2, { "space", "space" } },
        ButtonKeyCase { "notImplemented", true, false, true, 2, {} },
        // Without a delegate Return and Space each press it, as on every
        // desktop button of this platform.
        ButtonKeyCase { "noDelegate", false, true, true, 2, {} }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BasicButtonTest, tabGoesToTheDelegateFirst)
{
    showActive(window.get());
    button->keyboardPressedDelegate.set(&delegate);
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Tab);
    // The delegate answered true, so the key ends there and the focus stays.
    EXPECT_EQ(QApplication::focusWidget(), button);
    delegate.answer = false;
    // Answered with false, the same key moves the focus on. The delegate is asked both times,
    // hence two "tab" entries.
    QTest::keyClick(button, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after);
    EXPECT_EQ(delegate.calls, (std::vector<std::string> { "tab", "tab" }));
}

TEST_F(BasicButtonTest, tabWithoutDelegateWalksTheLoop)
{
    showActive(window.get());
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after);
    // Qt reports Shift+Tab as Key_Backtab with the Shift modifier, so the event is built that way.
    QTest::keyClick(after, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), button);
    QTest::keyClick(button, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), before);
}

TEST_F(BasicButtonTest, shiftTabGoesBackWhenShiftIsLetGoFirst)
{
    // X sends the Tab's key-up without Shift when Shift went up first.
    showActive(window.get());
    button->setFocus();
    QTest::keyPress(button, Qt::Key_Shift, Qt::ShiftModifier);
    QTest::keyPress(button, Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyRelease(button, Qt::Key_Shift, Qt::NoModifier);
    // The key that goes up is Key_Tab although Key_Backtab went down. The step back must not wait
    // for a matching release, and this release must not count as a Tab forward, which would bring
    // the focus back to the middle button.
    QTest::keyRelease(button, Qt::Key_Tab, Qt::NoModifier);
    EXPECT_EQ(QApplication::focusWidget(), before);
}

TEST_F(BasicButtonTest, tabKeyUpWithoutKeyDownGoesToTheButton)
{
    showActive(window.get());
    button->keyboardPressedDelegate.set(&delegate);
    button->setFocus();
    // A release alone arrives when Tab went down in another widget and the focus moved here before
    // the key came up. Acting on it would move the focus twice for one stroke.
    QTest::keyRelease(button, Qt::Key_Tab);
    EXPECT_TRUE(delegate.calls.empty());
    EXPECT_EQ(QApplication::focusWidget(), button);
}

TEST_F(BasicButtonTest, focusRingLayerOnlyWithFullKeyboardAccess)
{
    button->setWantsLayer(true);
    button->focusMeDelegate.set(&delegate);
    showActive(window.get());
    platform::Accessibility::setFullKeyboardAccessEnabledForTesting(false);
    button->setFocus();
    EXPECT_EQ(button->externalBorder(), nullptr);
    // The delegate hears of the focus even when keyboard access is off and no ring is made.
    EXPECT_EQ(delegate.calls, std::vector<std::string> { "focus" });
    // The focus has to leave and come back: setFocus() on the widget that already has it sends no
    // focus event.
    after->setFocus();

    platform::Accessibility::setFullKeyboardAccessEnabledForTesting(true);
    button->setFocus();
    ASSERT_NE(button->externalBorder(), nullptr);
    const QRectF frame = button->externalBorder()->frame();
    // The ring lies 5 px outside the button on each side, so width and height grow by 10: a button
    // of 100 by 30 gets (-5, -5, 110, 40).
    EXPECT_EQ(frame, QRectF(-5, -5, button->width() + 10, button->height() + 10));
    EXPECT_EQ(button->externalBorder()->borderWidth(), 3);
    EXPECT_EQ(button->externalBorder()->borderColor(), focusRingColor());
    // A layer that clips to its bounds would cut the ring off, since the ring begins at -5.
    EXPECT_FALSE(button->layer()->masksToBounds());
    // Moves the fixture's clock on, so that the picture does not show the very start of the ring's
    // animation.
    clock.advance(1);
    testsupport::saveScreenshot(window.get(), QStringLiteral("toolkit-button-focus-ring"));
    Layer* ring = button->externalBorder();
    after->setFocus();
    // Losing the focus keeps the layer and only takes its width to 0, so the pointer stays the
    // same from one focus to the next.
    EXPECT_EQ(button->externalBorder(), ring) << "kept for the next focus";
    EXPECT_EQ(ring->borderWidth(), 0);
    EXPECT_EQ(ring->borderColor(), cloud2Color());
}

TEST_F(BasicButtonTest, focusRingAgainRestartsTheAnimation)
{
    Layer layer;
    animateFocusRing(&layer, true);
    animateFocusRing(&layer, true);
    // Both animations are added under one key, so the second replaces the first: two additions on
    // record, one key left.
    EXPECT_EQ(layer.addedAnimations().size(), 2u);
    EXPECT_EQ(layer.animationKeys(), QStringList { "color and width" });
    platform::Accessibility::setFullKeyboardAccessEnabledForTesting(false);
    // 7 is neither the width of a ring (3) nor that of none (0), so any write by the next call
    // would show.
    layer.setBorderWidth(7);
    animateFocusRing(&layer, false);
    EXPECT_EQ(layer.borderWidth(), 7) << "left exactly as it was";
    // A null layer is accepted; the test passes if the call returns.
    animateFocusRing(nullptr, true);
}

TEST_F(BasicButtonTest, accessibilityLabelFallsBackToTheTitle)
{
    // A label never set gives no value, although the button has a title.
    EXPECT_EQ(button->accessibilityLabel(), std::nullopt);
    platform::Accessibility::setLabel(button, QString(""));
    EXPECT_EQ(button->accessibilityLabel(), QStringLiteral("Button"));
    platform::Accessibility::setLabel(button, QStringLiteral("Open"));
    EXPECT_EQ(button->accessibilityLabel(), QStringLiteral("Open"));
    // The rotor lists the button by its title, so the label "Open" does not change this.
    EXPECT_EQ(button->rotorTitle(), QStringLiteral("Button"));
    EXPECT_EQ(button->rotorCell(), button);
}

TEST_F(BasicButtonTest, noPreviousKeyViewButtonAnswersNone)
{
    // On the stack although it has a parent: it is destroyed at the end of the test and leaves the
    // window's children before TearDown deletes the window.
    NoPreviousKeyViewButton lone(window.get());
    EXPECT_EQ(lone.previousKeyView(), nullptr);
    // An ordinary button in the same window does have a predecessor, so the null above comes from
    // the class and not from the surroundings.
    EXPECT_EQ(after->previousKeyView() != nullptr, true);
}

TEST_F(BasicButtonTest, stateButtonsDraw)
{
    QWidget panel;
    auto* layout = new QHBoxLayout(&panel);
    auto* text = new TextStateButton(&panel);
    text->setText(QStringLiteral("Sepia"));
    text->setOn(true);
    text->textColor = Qt::black;
    auto* imageOnly = new ImageOnlyStateButton(&panel);
    imageOnly->setImage(platform::AssetCatalog::image(QStringLiteral("grid_view")));
    auto* imageText = new ImageTextStateButton(&panel);
    imageText->setText(QStringLiteral("Grid"));
    // Its light title is meant for the on face.
    imageText->setOn(true);
    imageText->selectedImage = platform::AssetCatalog::image(QStringLiteral("grid_view"));
    imageText->unselectedImage = platform::AssetCatalog::image(QStringLiteral("list_view"));
    auto* transparent = new TransparentButton(&panel);
    transparent->setWantsLayer(true);
    transparent->setText(QStringLiteral("Open"));
    for (auto* b : std::initializer_list<QWidget*> { text, imageOnly, imageText, transparent }) {
        b->setFixedSize(120, 50);
        layout->addWidget(b);
    }
    EXPECT_EQ(text->onColor, defaultColor6A());
    // A square of 35 centred in 120 by 50: (120 - 35) / 2 = 42.5 and (50 - 35) / 2 = 7.5.
    EXPECT_EQ(imageOnly->imageRect(QRectF(0, 0, 120, 50)), QRectF(42.5, 7.5, 35, 35));
    panel.show();
    testsupport::saveScreenshot(&panel, QStringLiteral("toolkit-state-buttons"));
    // saveScreenshot() draws nothing when no folder is set, so grab() makes sure the button has
    // been painted before its layer's colour is read.
    transparent->grab();
    EXPECT_EQ(transparent->layer()->backgroundColor(), blackAlpha70Color());
}

TEST_F(BasicButtonTest, buttonWithImageSpaceLaysOutTitleAndImage)
{
    ButtonWithImageSpace b;
    b.resize(200, 40);
    b.setImage(QImage(16, 16, QImage::Format_ARGB32));
    EXPECT_EQ(b.offset, 12);
    EXPECT_TRUE(b.trailing);
    // Empty title: only the image, at x 0, centred vertically.
    auto layout = b.layoutIn(QRectF(b.rect()));
    // (40 - 16) / 2 = 12 centres the image. The offset, also 12, plays no part in x while there is
    // no title.
    EXPECT_EQ(layout.imageOrigin, QPointF(0, 12));
    b.setText(QStringLiteral("Title"));
    b.setBordered(true);
    // A border moves the title in by 7. Without one it starts at 0 and the image follows after the
    // title's width and the offset: a title 30 wide puts it at 42.
    EXPECT_EQ(b.layoutIn(QRectF(b.rect())).titleRect.x(), 7);
    b.setBordered(false);
    layout = b.layoutIn(QRectF(b.rect()));
    EXPECT_EQ(layout.titleRect.x(), 0);
    EXPECT_DOUBLE_EQ(layout.imageOrigin.x(), 12 + layout.titleRect.width());
}

TEST_F(BasicButtonTest, buttonWithImageSpaceShortensTheTail)
{
    ButtonWithImageSpace b;
    b.truncateTail = true;
    b.setText(QStringLiteral("ABCDEFGHIJ"));
    AttributedString fits { "ABCD...", {} };
    fits.attributes.font = b.font();
    // Measured with the button's own font, so the result does not hang on the fonts installed. The
    // width is that of "ABCD..." plus the offset of 12; the extra 1 makes up for the fraction the
    // cast drops.
    b.resize(static_cast<int>(fits.size().width() + 12 + 1), 30);
    EXPECT_EQ(b.layoutIn(QRectF(b.rect())).title, QStringLiteral("ABCD..."));
    b.resize(5, 30);
    EXPECT_EQ(b.layoutIn(QRectF(b.rect())).title, QStringLiteral("ABCDEFGHIJ")) << "nothing fits: full title";
}

TEST_F(BasicButtonTest, doubleImageButtonFollowsTheState)
{
    DoubleImageButton b;
    // The images differ in width alone, 10 to 13, so a width tells which of them was picked.
    const QImage a(10, 10, QImage::Format_ARGB32), c(11, 10, QImage::Format_ARGB32),
        d(12, 10, QImage::Format_ARGB32), e(13, 10, QImage::Format_ARGB32);
    b.setup(a, c, d, e, QSizeF(20, 20), QSizeF(20, 20), 4);
    EXPECT_EQ(b.currentImages().first.width(), 11);
    // 15 is the 11 of the left image shown while off plus the 4 passed to setup(); the width of 20
    // passed there does not enter.
    EXPECT_EQ(b.imageRects().second.x(), 15) << "right image after the left's own width";
    b.setOn(true);
    // Turned on, the button takes the first and third images, 10 and 12 wide.
    EXPECT_EQ(b.currentImages().first.width(), 10);
    EXPECT_EQ(b.currentImages().second.width(), 12);
}

TEST_F(BasicButtonTest, topBottomTextSplitsOnWords)
{
    TopBottomTextButton b;
    b.topText = QStringLiteral("Biology");
    // A single word has no place to split, so it stays whole on the first line even in 10 px.
    EXPECT_EQ(b.splitTopText(QRectF(0, 0, 10, 100)), (std::pair<QString, QString> { "Biology", "" }));
    b.topText = QStringLiteral("Introduction to Modern Biology");
    const auto [line1, line2] = b.splitTopText(QRectF(0, 0, 260, 100));
    EXPECT_FALSE(line1.isEmpty());
    // Joined, the lines must give the text unchanged. The space at the split is therefore kept, at
    // the head of the second line.
    EXPECT_EQ(line1 + line2, b.topText);
    // Whether the text needs a second line at this width depends on the font, so the space is
    // checked only if there is one.
    if (!line2.isEmpty()) {
        EXPECT_EQ(line2.front(), QLatin1Char(' '));
    }
    b.resize(260, 120);
    b.setWantsLayer(true);
    b.setup(defaultColor8C(), defaultColor9C(), b.topText, QStringLiteral("12 books"));
    EXPECT_EQ(b.layer()->backgroundColor(), defaultColor8C());
    b.show();
    testsupport::saveScreenshot(&b, QStringLiteral("toolkit-top-bottom-button"));
}

TEST_F(BasicButtonTest, progressButtonsSetUpTheirRings)
{
    DownloadProgressButton download;
    EXPECT_TRUE(download.progressLayer->isHidden());
    EXPECT_TRUE(download.squareLayer->isHidden());
    EXPECT_EQ(download.progressLayer->strokeEnd(), 0);
    EXPECT_EQ(download.progressLayer->lineWidth(), 3);
    EXPECT_EQ(download.progressLayer->strokeColor(), colorFromHexString("#ca500f"));
    EXPECT_EQ(download.squareDiameter, 6);
    EXPECT_FALSE(download.cloudImage.isNull());
    // Copies of an image that share their data have the same cacheKey, so this shows that the
    // button displays cloudImage without comparing pixels.
    EXPECT_EQ(download.image().cacheKey(), download.cloudImage.cacheKey());
    const auto& subs = download.layer()->sublayers();
    // The size is asserted before the indexing below, which also fixes the order: the line, then
    // the square, then the progress ring.
    ASSERT_EQ(subs.size(), 3);
    EXPECT_EQ(subs[0], download.progressLineLayer.data());
    EXPECT_EQ(subs[1], download.squareLayer.data());
    EXPECT_EQ(subs[2], download.progressLayer.data());

    PercentCircleButton percent;
    // Compared without a tolerance, so a value computed to more places would fail here.
    EXPECT_EQ(percent.startAngle1, -1.5708);
    EXPECT_EQ(percent.progressLineLayer->strokeColor(), colorFromHexString("#ECECEC"));
    EXPECT_EQ(percent.progressLayer->lineWidth(), 2);
    EXPECT_EQ(percent.progressLineLayer->lineWidth(), 3);
}

} // namespace
