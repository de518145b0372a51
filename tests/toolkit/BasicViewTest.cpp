/*
 * Sends synthetic clicks, keys, focus changes and pointer events to toolkit views and checks what
 * comes out. Most checks read a recording delegate, which writes each callback as a short word
 * into one list, so the order of calls can be compared as well as their number. The fixture puts
 * three views in a window and connects only the middle one to that delegate; its neighbours show
 * where the focus goes. Click timing depends on a test clock, so a delayed report appears only
 * once a test advances it. Layer tests read colours and border widths straight from the view's
 * layer.
 */
#include "ToolkitTestSupport.h"

#include "support/TestEnvironment.h"
#include "toolkit/palette/ColorPalette.h"
#include "toolkit/views/BaseViews.h"
#include "toolkit/views/BasicView.h"
#include "toolkit/views/Layer.h"
#include "toolkit/views/TrackingArea.h"

#include <QVBoxLayout>

using namespace toolkit;
using toolkittest::ToolkitTest;

namespace {

// Records every call with the context it came with.
class RecordingDelegate : public QObject,
                          public MouseClickProtocol,
                          public KeyboardPressedProtocol,
                          public FocusMeProtocol,
                          public TrackingProtocol {
public:
    std::vector<std::string> calls;
    // Filled by record() alone. The enter and exit handlers get no context and add nothing here,
    // so this list can be shorter than calls.
    std::vector<int> contexts;
    // Returned by the four key handlers after they have recorded the call. With false, a test sees
    // a key that was offered and declined, which differs from one whose selector is not
    // implemented.
    bool answer = true;
    // The key selectors that respondsTo() claims. Removing one makes the delegate look as if it
    // lacked that method, while the method itself still exists.
    std::set<KeyboardPressedProtocol::Selector> keySelectors
        = { KeyboardPressedProtocol::Selector::Space, KeyboardPressedProtocol::Selector::Escape,
              KeyboardPressedProtocol::Selector::Tab, KeyboardPressedProtocol::Selector::BackTab };
    bool implementsRightClick = true;

    // An empty context is stored as -1. A filled one must hold an int: std::any_cast throws
    // std::bad_any_cast for any other type, so views under test need an int context.
    void record(const char* name, const Context& context)
    {
        calls.emplace_back(name);
        contexts.push_back(context.has_value() ? std::any_cast<int>(context) : -1);
    }

    bool respondsTo(MouseClickProtocol::Selector s) const override
    {
        return s != MouseClickProtocol::Selector::RightClick || implementsRightClick;
    }
    void onSingleClick(QWidget*, const Context& c) override { record("single", c); }
    void onDoubleClick(QWidget*, const Context& c) override { record("double", c); }
    void onRightClick(QWidget*, const Context& c) override { record("right", c); }

    bool respondsTo(KeyboardPressedProtocol::Selector s) const override { return keySelectors.count(s) > 0; }
    // The comma operator runs record(), which returns nothing, and then yields answer as the
    // result.
    bool onSpace(QWidget*, const Context& c) override { return record("space", c), answer; }
    bool onEscape(QWidget*, const Context& c) override { return record("escape", c), answer; }
    bool onTab(QWidget*, const Context& c) override { return record("tab", c), answer; }
    bool onBackTab(QWidget*, const Context& c) override { return record("backtab", c), answer; }

    void focusMe(QWidget*, const Context& c, bool focused) override
    {
        record(focused ? "focus" : "unfocus", c);
    }

    void onMouseEntered(QWidget*) override { calls.emplace_back("entered"); }
    void onMouseExited(QWidget*, bool edge) override { calls.emplace_back(edge ? "exited-edge" : "exited"); }
};

// The views are stacked in one column. The middle view reports its clicks, keys and focus changes,
// while its neighbours have no delegate and add nothing to the log.
class BasicViewTest : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        window = std::make_unique<QWidget>();
        window->resize(300, 200);
        auto* layout = new QVBoxLayout(window.get());
        // The order of construction matters: Qt chains widgets for Tab in the order they are
        // created, so this gives before, view, after, which the focus tests rely on.
        before = new BasicView(window.get());
        view = new BasicView(window.get());
        after = new BasicView(window.get());
        for (auto* v : { before, view, after }) {
            v->setMinimumSize(100, 40);
            layout->addWidget(v);
        }
        view->context = 7;
        view->mouseClickDelegate.set(&delegate);
        view->keyboardPressedDelegate.set(&delegate);
        view->focusMeDelegate.set(&delegate);
    }
    void TearDown() override
    {
        // Deletes the three views along with their parent, while the delegate they point to and
        // the base fixture's state still exist.
        window.reset();
        ToolkitTest::TearDown();
    }

    // One left click, followed by a step of the test clock. A pause of 0 leaves the click
    // undecided, so a test can look at the time before the double click interval ends.
    void click(QWidget* w, double pauseAfter = 0.1)
    {
        QTest::mousePress(w, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(10, 10));
        clock.advance(pauseAfter);
    }

    RecordingDelegate delegate;
    std::unique_ptr<QWidget> window;
    BasicView* before = nullptr;
    BasicView* view = nullptr;
    BasicView* after = nullptr;
};

// The name becomes part of the test's name, where GoogleTest accepts only letters, digits and
// underscores.
struct ClickCase {
    const char* name;
    int clicks;
    std::vector<std::string> expected;
};

class BasicViewClicks : public BasicViewTest, public ::testing::WithParamInterface<ClickCase> { };

TEST_P(BasicViewClicks, deliversTheClickKind)
{
    const ClickCase& c = GetParam();
    toolkittest::clickSequence(view, c.clicks, QPoint(10, 10));
    // Before the clock moves, some reports may still be waiting, so only the upper bound is
    // checked here. Three clicks, for instance, may have logged "double" but not yet the closing
    // "single".
    EXPECT_TRUE(delegate.calls.size() <= c.expected.size());
    // Steps past the interval so that a last click without a partner is reported as a single one.
    clock.advance(doubleClickInterval() + 0.1);
    EXPECT_EQ(delegate.calls, c.expected);
    for (int context : delegate.contexts)
        EXPECT_EQ(context, 7);
}

// Clicks are grouped in pairs. With three, the first two give "double" and the third starts a new
// count, which ends as "single" when the interval runs out; no "single" precedes the "double".
INSTANTIATE_TEST_SUITE_P(Sequences, BasicViewClicks,
    ::testing::Values(ClickCase { "single", 1, { "single" } }, ClickCase { "double", 2, { "double" } },
        ClickCase { "triple", 3, { "double", "single" } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BasicViewTest, singleClickWaitsTheDoubleClickInterval)
{
    click(view, 0);
    // Stops 0.01 short of the interval, where nothing may be reported yet. The next step of 0.02
    // ends 0.01 beyond it.
    clock.advance(doubleClickInterval() - 0.01);
    EXPECT_TRUE(delegate.calls.empty());
    clock.advance(0.02);
    EXPECT_EQ(delegate.calls, std::vector<std::string> { "single" });
}

TEST_F(BasicViewTest, twoSlowClicksAreTwoSingleClicks)
{
    // The pause outlasts the interval, so the first click is already settled as a single one when
    // the second begins.
    click(view, doubleClickInterval() + 0.1);
    click(view, doubleClickInterval() + 0.1);
    EXPECT_EQ(delegate.calls, (std::vector<std::string> { "single", "single" }));
}

TEST_F(BasicViewTest, rightClickWithoutTheRequirementDoesNothing)
{
    // respondsTo() now denies the right click selector, so the view must not call onRightClick
    // even though the delegate has it.
    delegate.implementsRightClick = false;
    QTest::mousePress(view, Qt::RightButton, {}, QPoint(5, 5));
    QTest::mouseRelease(view, Qt::RightButton, {}, QPoint(5, 5));
    clock.advance(2);
    EXPECT_TRUE(delegate.calls.empty());
    delegate.implementsRightClick = true;
    QTest::mousePress(view, Qt::RightButton, {}, QPoint(5, 5));
    // Checked before the release and without moving the clock: a right click is reported on the
    // press and does not wait for a possible second click.
    EXPECT_EQ(delegate.calls, std::vector<std::string> { "right" });
    QTest::mouseRelease(view, Qt::RightButton, {}, QPoint(5, 5));
}

TEST_F(BasicViewTest, releasedDelegateIsNotCalled)
{
    auto transient = std::make_unique<RecordingDelegate>();
    view->mouseClickDelegate.set(transient.get());
    click(view, 0);
    // The delegate goes away while the single click is still waiting for its interval. Advancing
    // the clock then lets that click fall due, and the view's reference must have become empty by
    // itself.
    transient.reset();
    clock.advance(2);
    EXPECT_FALSE(view->mouseClickDelegate);
}

// One key stroke with the delegate's answer to it. An answer of true keeps the focus on the view;
// for Tab and Shift+Tab, false lets the focus move on.
struct KeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool answer;
    std::vector<std::string> expected;
    // Where the focus is after the key-up: -1 before, 0 view, 1 after.
    int focus;
};

class BasicViewKeys : public BasicViewTest, public ::testing::WithParamInterface<KeyCase> { };

TEST_P(BasicViewKeys, routesKeysAtKeyUp)
{
    const KeyCase& c = GetParam();
    showActive(window.get());
    view->setFocus();
    // Taking the focus has already logged "focus", which would break the check that the key press
    // alone reports nothing.
    delegate.calls.clear();
    delegate.answer = c.answer;
    QTest::keyPress(view, c.key, c.modifiers);
    EXPECT_TRUE(delegate.calls.empty()) << "nothing before the key goes up";
    QTest::keyRelease(view, c.key, c.modifiers);
    // Focus changes report to the delegate too; keep only key calls.
    std::vector<std::string> keys;
    for (const auto& call : delegate.calls) {
        if (call != "focus" && call != "unfocus")
            keys.push_back(call);
    }
    EXPECT_EQ(keys, c.expected);
    QWidget* expectedFocus = c.focus < 0 ? static_cast<QWidget*>(before) : c.focus == 0 ? view : after;
    EXPECT_EQ(QApplication::focusWidget(), expectedFocus);
}

// Return and Space share one handler, so both expect "space". Shift+Tab is sent once as
// Key_Backtab and once as Key_Tab with Shift, and both must arrive as "backtab".
INSTANTIATE_TEST_SUITE_P(Sequences, BasicViewKeys,
    ::testing::Values(KeyCase { "Return", Qt::Key_Return, {}, true, { "space" }, 0 },
        KeyCase { "Space", Qt::Key_Space, {}, true, { "space" }, 0 },
        KeyCase { "Escape", Qt::Key_Escape, {}, true, { "escape" }, 0 },
        KeyCase { "TabHandled", Qt::Key_Tab, {}, true, { "tab" }, 0 },
        KeyCase { "TabDeclined", Qt::Key_Tab, {}, false, { "tab" }, 1 },
        KeyCase { "ShiftTabDeclined", Qt::Key_Backtab, Qt::ShiftModifier, false, { "backtab" }, -1 },
        KeyCase { "ShiftTabHandled", Qt::Key_Tab, Qt::ShiftModifier, true, { "backtab" }, 0 }),
    [](const auto& info) { return std::string(info.param.name); });

// Without a delegate to ask, Tab and Shift+Tab follow the window's focus chain: view to after, and
// back.
TEST_F(BasicViewTest, tabWithoutKeyboardDelegateMovesAlongTheLoop)
{
    showActive(window.get());
    view->keyboardPressedDelegate.reset();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after);
    QTest::keyClick(after, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), view);
}

TEST_F(BasicViewTest, returnNotImplementedGoesToTheSuperclass)
{
    showActive(window.get());
    delegate.keySelectors = { KeyboardPressedProtocol::Selector::Escape };
    view->setFocus();
    // The events are built by hand because their accepted flag is read afterwards, which QTest's
    // key helpers do not give back. Qt creates them accepted, so false means that they were
    // ignored.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Return, {});
    QApplication::sendEvent(view, &down);
    EXPECT_FALSE(down.isAccepted());
    // A key that the view did not take must not be remembered as down, or its release would be
    // treated as the end of a stroke.
    EXPECT_FALSE(view->haveKeyDown());
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Return, {});
    QApplication::sendEvent(view, &up);
    EXPECT_FALSE(up.isAccepted());
    EXPECT_EQ(std::count(delegate.calls.begin(), delegate.calls.end(), "space"), 0);
}

// The two halves of a stroke are decided separately. The press is taken because the delegate
// implements the selector; its false answer comes only at the release, which is then left
// unaccepted.
TEST_F(BasicViewTest, spaceAnsweredFalseTakesTheKeyDownOnly)
{
    showActive(window.get());
    delegate.answer = false;
    view->setFocus();
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Space, {});
    QApplication::sendEvent(view, &down);
    EXPECT_TRUE(down.isAccepted());
    EXPECT_TRUE(view->haveKeyDown());
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Space, {});
    QApplication::sendEvent(view, &up);
    EXPECT_FALSE(up.isAccepted());
}

// A release counts only after a press that the view took itself. This keeps a key pressed
// elsewhere from acting on a view that gained the focus in between.
TEST_F(BasicViewTest, keyUpWithoutKeyDownIsNotOffered)
{
    showActive(window.get());
    view->setFocus();
    delegate.calls.clear();
    QTest::keyRelease(view, Qt::Key_Space);
    EXPECT_TRUE(delegate.calls.empty());
}

TEST_F(BasicViewTest, focusRingOnlyWithFullKeyboardAccess)
{
    // The ring is drawn as the layer's border, so the view needs a layer before its width and
    // colour can be read.
    view->setWantsLayer(true);
    showActive(window.get());
    platform::Accessibility::setFullKeyboardAccessEnabledForTesting(false);
    view->setFocus();
    EXPECT_EQ(delegate.calls.back(), "focus");
    // The delegate hears of the focus either way; only the ring depends on the keyboard access
    // setting.
    EXPECT_EQ(view->layer()->borderWidth(), 0);
    EXPECT_EQ(view->layer()->borderColor(), cloud2Color());
    after->setFocus();
    EXPECT_EQ(delegate.calls.back(), "unfocus");

    platform::Accessibility::setFullKeyboardAccessEnabledForTesting(true);
    view->setFocus();
    // The layer holds the final width as soon as the focus arrives, while the animation is still
    // listed.
    EXPECT_EQ(view->layer()->borderWidth(), 3);
    EXPECT_EQ(view->layer()->borderColor(), focusRingColor());
    EXPECT_EQ(view->layer()->animationKeys(), QStringList { "color and width" });
    clock.advance(1); // the ring's animation runs its course on the main clock
    EXPECT_TRUE(view->layer()->animationKeys().isEmpty());
    EXPECT_EQ(view->layer()->borderWidth(), 3) << "the ring stays after its animation";
    testsupport::saveScreenshot(window.get(), QStringLiteral("toolkit-view-focus-ring"));
    after->setFocus();
    EXPECT_EQ(view->layer()->borderWidth(), 0);
    EXPECT_EQ(view->layer()->borderColor(), cloud2Color());
}

TEST_F(BasicViewTest, colorViewLayerTakesItsColours)
{
    ColorView colorView;
    EXPECT_EQ(colorView.backgroundColor(), cloud2Color());
    EXPECT_EQ(colorView.outColor(), neutral2GColor());
    EXPECT_EQ(colorView.layer(), nullptr);
    colorView.setBackgroundColor(Qt::red);
    colorView.setBorderColor(Qt::blue);
    // Both colours were set while there was no layer. The view keeps them and hands them over when
    // the layer is created; the border stays invisible at width 0.
    colorView.setWantsLayer(true);
    ASSERT_NE(colorView.layer(), nullptr);
    EXPECT_EQ(colorView.layer()->backgroundColor(), QColor(Qt::red));
    EXPECT_EQ(colorView.layer()->borderColor(), QColor(Qt::blue));
    EXPECT_EQ(colorView.layer()->borderWidth(), 0);
}

// The views whose layer takes their background colour.
template <class View> class LayerBackgroundTest : public ::testing::Test {
};
using LayerBackedViews = ::testing::Types<ColorView, ColorBox>;
// Runs the typed test once for each listed view, with TypeParam standing for the class.
TYPED_TEST_SUITE(LayerBackgroundTest, LayerBackedViews);

TYPED_TEST(LayerBackgroundTest, aLaterBackgroundReachesALayerThatShowsTheBackground)
{
    TypeParam view;
    view.setWantsLayer(true);
    view.setBackgroundColor(Qt::red);
    EXPECT_EQ(view.layer()->backgroundColor(), QColor(Qt::red)) << "the layer showed the view's background";

    // An owner that follows the pointer gave the layer its hover colour.
    view.layer()->setBackgroundColor(Qt::green);
    // The layer is green while the view's last background was red, so the two no longer match and
    // the new blue is stored in the view alone. Overwriting the layer here would wipe out the
    // hover colour.
    view.setBackgroundColor(Qt::blue);
    EXPECT_EQ(view.layer()->backgroundColor(), QColor(Qt::green)) << "the hover colour stays";
    EXPECT_EQ(view.backgroundColor(), QColor(Qt::blue));
}

TEST_F(BasicViewTest, trackingDelegateTravelsInTheUserInfo)
{
    QEvent leave(QEvent::Leave);
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(view, &enter);
    EXPECT_TRUE(delegate.calls.empty()) << "no tracking area: nothing";
    // The delegate is not set on the view but carried in the area's user info under this key, from
    // which the enter and leave events find it.
    TrackingAreas::add(view,
        { QRectF(view->rect()), TrackingArea::mouseOverOptions,
            { { QStringLiteral("trackingDelegate"), trackingDelegateValue(&delegate) } } });
    QApplication::sendEvent(view, &enter);
    QApplication::sendEvent(view, &leave);
    EXPECT_EQ(delegate.calls, (std::vector<std::string> { "entered", "exited" }));
    view->removeAllTrackingAreas();
    QApplication::sendEvent(view, &enter);
    // Still the two earlier calls: with its areas removed, the view reports nothing more.
    EXPECT_EQ(delegate.calls.size(), 2u);
}

TEST_F(BasicViewTest, rotorAnswersTheLabel)
{
    EXPECT_EQ(view->rotorTitle(), QString());
    EXPECT_EQ(view->rotorCell(), nullptr);
    // The title is read from the accessibility label when asked for, so a label set later shows
    // up; without one the title is empty.
    platform::Accessibility::setLabel(view, QStringLiteral("Panel"));
    EXPECT_EQ(view->rotorTitle(), QStringLiteral("Panel"));
    EXPECT_FALSE(view->isFlipped());
    EXPECT_TRUE(FlippedBasicView().isFlipped());
}

} // namespace
