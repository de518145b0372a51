/*
 * Drives the popup presenter through real Qt windows: building one for each style, closing it by
 * key, button or content, placing it, and storing and restoring its frame. A fixed 1440 by 900
 * screen makes the positions predictable, and recorders stand in for the delegate. A modal show()
 * blocks, so those tests queue a zero-delay timer first and inspect or close the window from
 * inside it. Delayed closes and throttled saves are stepped through with a simulated clock that
 * the test itself installs and removes.
 */
#include "PopupsTestSupport.h"

#include "platform/Screen.h"
#include "platform/popover/Popover.h"
#include "popups/Popups.h"
#include "popups/TitlebarViewController.h"
#include "rx/TestScheduler.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdlib>

using platform::Point;
using platform::Rect;
using platform::Screen;
using platform::Size;
using popups::EscapableWindow;
using popups::Popups;
using popups::PopupsOptions;
using popups::PopupStyle;
using namespace popupstest;

namespace {

// Replaces the real screens with a single one at 0, 0. Expected positions below are computed from
// its size, so changing it means recomputing them.
class PopupsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const Rect screen(0, 0, 1440, 900);
        Screen::setScreensForTesting(std::vector<Screen> { { screen, screen } });
    }
    void TearDown() override
    {
        Screen::setScreensForTesting(std::nullopt);
        // Runs the events still queued by this test's windows, so that they do not reach into the
        // next test.
        QApplication::processEvents();
    }

    // Shows a modal presenter and closes it with Escape once it is up;
    // answers whether the window was up (and modal) while show() ran.
    bool showModalAndEscape(Popups& popup)
    {
        // Stays false unless the timer fires while show() is still running, so a show() that
        // returns at once is reported as not modal.
        bool wasUp = false;
        // Has to be queued before show(), which does not return while the modal window is open.
        // The timer then fires in the event loop that show() runs.
        QTimer::singleShot(0, [&] {
            wasUp = popup.window() && popup.window()->isVisible() && popup.isModal()
                && popup.window()->windowModality() == Qt::ApplicationModal;
            // Escape is sent even when the checks above gave false, since nothing else here would
            // end the modal show().
            if (popup.window())
                QTest::keyClick(popup.window(), Qt::Key_Escape);
        });
        popup.show();
        return wasUp;
    }
};

// What show() builds for each style.
struct StyleCase {
    const char* name;
    PopupStyle style;
    // Chooses how the test shows the popup: through showModalAndEscape() or with a plain show().
    bool modal;
    // Whether a TitlebarViewController sits between the window and the content.
    bool wrapped;
    bool frameless;
    bool closable;
    bool titleHidden;
    // Whether the background is #F6F6F6. For false, any other colour passes.
    bool greyBackground;
    // The title the window itself carries, which noTitleBar leaves empty although the popup was
    // given one.
    QString windowTitle;
};

class PopupStyles : public PopupsTest, public ::testing::WithParamInterface<StyleCase> { };

TEST_P(PopupStyles, ShowBuildsTheWindowOfTheStyle)
{
    const StyleCase& c = GetParam();
    // The content must survive the close of a modal popup, because its call count is read further
    // down, after show() has returned.
    auto* content = new ContentController;
    Popups popup(c.style, content, "Go to Page");
    bool wasUp = false;
    if (c.modal) {
        wasUp = showModalAndEscape(popup);
        EXPECT_TRUE(wasUp) << "show() returns only after the modal popup closed";
        EXPECT_FALSE(popup.isModal());
        // Closing only hides the window and keeps the object, so the style checks below can read
        // it in the modal case as well.
        EXPECT_FALSE(popup.window()->isVisible());
    } else {
        popup.show();
        ASSERT_TRUE(popup.window());
        EXPECT_TRUE(popup.window()->isVisible());
    }
    EscapableWindow* window = popup.window();
    ASSERT_TRUE(window);
    testsupport::saveScreenshot(window, QString("popup-style-") + c.name);
    EXPECT_EQ(window->windowFlags().testFlag(Qt::FramelessWindowHint), c.frameless);
    EXPECT_EQ(bool(window->styleMask() & platform::Window::Closable), c.closable);
    // No options are passed, so there is no maxSize. WithAMaxSizeTheSavedSizeComesBackToo shows
    // the bit being set when there is one.
    EXPECT_FALSE(window->styleMask() & platform::Window::Resizable);
    EXPECT_EQ(window->titleHidden(), c.titleHidden);
    EXPECT_EQ(window->title(), c.windowTitle);
    EXPECT_EQ(window->backgroundColor() == QColor("#F6F6F6"), c.greyBackground);
    EXPECT_EQ(qobject_cast<popups::TitlebarViewController*>(window->popupContentController()) != nullptr,
        c.wrapped);
    // Shown without a point, the modal styles stay at the ordinary level; PopupAtPoint expects 25
    // for them.
    EXPECT_EQ(window->level(), 0);
    EXPECT_EQ(content->delegateCalls > 0, true) << "the content receives its presenter";
    EXPECT_FALSE(window->isExcludedFromWindowsMenu());
    if (auto* wrapper = qobject_cast<popups::TitlebarViewController*>(window->popupContentController())) {
        ASSERT_TRUE(wrapper->closeButton());
        // isVisible() would be false for the modal style, whose window is already hidden here.
        // isVisibleTo() asks whether the button would show if the window did.
        EXPECT_EQ(wrapper->closeButton()->isVisibleTo(window), c.closable);
    }
}

// The close button of a popup's own title row closes the popup as the
// window frame's button would: the window goes and the delegate hears it.
TEST_F(PopupsTest, TheTitleRowsCloseButtonClosesThePopup)
{
    auto* content = new ContentController;
    Popups popup(PopupStyle::nonModal, content, "Manage Highlighters");
    popup.show();
    ASSERT_TRUE(popup.window());
    auto* wrapper = qobject_cast<popups::TitlebarViewController*>(popup.window()->popupContentController());
    ASSERT_TRUE(wrapper);
    QAbstractButton* close = wrapper->closeButton();
    ASSERT_TRUE(close->isVisible());
    // The button's top is mapped into window coordinates and its height added, which gives the
    // first row below it. That row is the last one of the title row, so one pixel stays free under
    // the button.
    EXPECT_EQ(close->mapTo(popup.window(), QPoint(0, 0)).y() + close->height(),
        popups::TitlebarViewController::titleRowHeight - 1)
        << "the button sits in the title row";
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_FALSE(popup.window()->isVisible());
    // Deletes the window while the presenter still exists, so the presenter's own destruction is
    // exercised with its window already gone.
    popup.window()->deleteLater();
    // No event loop is running that would carry out deleteLater(), so the pending deletion is
    // delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Wrapped and frameless go together except for noTitleBar, which has no frame and no title row
// either. It is also the one style here that cannot be closed from a button.
INSTANTIATE_TEST_SUITE_P(Styles, PopupStyles,
    // The window is named by the popup's title; where the popup draws its
    // own title row the window manager draws no frame with a second one.
    ::testing::Values(
        StyleCase { "modal", PopupStyle::modal, true, true, true, true, true, true, "Go to Page" },
        StyleCase { "modalNoTitleBar", PopupStyle::modalNoTitleBar, true, false, false, true, false, false,
            "Go to Page" },
        StyleCase { "nonModal", PopupStyle::nonModal, false, true, true, true, true, true, "Go to Page" },
        StyleCase { "hasOwnTitleBar", PopupStyle::hasOwnTitleBar, false, false, false, true, true, true,
            "Go to Page" },
        StyleCase { "noTitleBar", PopupStyle::noTitleBar, false, false, true, false, true, false, "" }),
    [](const auto& info) { return std::string(info.param.name); });

// A popup given no title of its own is named for the window manager by its
// screen's title ("Select Server"), else as the application's main window.
TEST_F(PopupsTest, APopupWithoutATitleTakesItsScreensTitleElseTheMainWindows)
{
    // Plays the application's main window. It is titled and shown before a popup opens, so the
    // fallback has a title to take.
    platform::Window main;
    main.setTitle("Reading Desk");
    main.show();
    // The empty title must lead to "Reading Desk"; the other must win over it although the main
    // window is still open.
    for (const QString& screenTitle : { QString(), QString("Select Server") }) {
        auto* content = new ContentController;
        content->setTitle(screenTitle);
        Popups popup(PopupStyle::modalNoTitleBar, content, QString());
        const bool wasUp = showModalAndEscape(popup);
        EXPECT_TRUE(wasUp);
        ASSERT_TRUE(popup.window());
        EXPECT_EQ(popup.window()->title(), screenTitle.isEmpty() ? QString("Reading Desk") : screenTitle);
    }
}

// What show(at:) builds for each style that places a window at a point.
struct AtCase {
    const char* name;
    PopupStyle style;
    // 25 goes with Qt::WindowStaysOnTopHint, 0 with its absence.
    int level;
    // Whether show(at:) creates a fade-in animation. Where it is false, fadeInAnimation() must be
    // null.
    bool fades;
};

class PopupAtPoint : public PopupsTest, public ::testing::WithParamInterface<AtCase> { };

TEST_P(PopupAtPoint, IsATitlelessWindowAtThePoint)
{
    const AtCase& c = GetParam();
    auto* content = new ContentController(QSize(240, 80));
    Popups popup(c.style, content, "Toast");
    // Returns at once even for the modal styles, so no timer is needed to look at the window.
    popup.show(Point { 300, 400 });
    EscapableWindow* window = popup.window();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(popup.isModal()) << "show(at:) is never modal";
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_FALSE(window->styleMask() & platform::Window::Closable);
    EXPECT_FALSE(window->styleMask() & platform::Window::Miniaturizable);
    EXPECT_EQ(window->frame().origin, (Point { 300, 400 }));
    EXPECT_EQ(window->level(), c.level);
    EXPECT_EQ(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint), c.level == 25);
    EXPECT_EQ(popup.fadeInAnimation() != nullptr, c.fades);
    if (c.fades) {
        // The fade is not waited for. Its end value shows that it finishes fully opaque.
        EXPECT_DOUBLE_EQ(popup.fadeInAnimation()->endValue().toDouble(), 1.0);
    }
    // An invalid QColor means that no colour is set.
    EXPECT_FALSE(window->backgroundColor().isValid()) << "clear background";
}

// The two modal styles are raised and faded in, while noTitleBar gets neither.
INSTANTIATE_TEST_SUITE_P(Styles, PopupAtPoint,
    ::testing::Values(AtCase { "modal", PopupStyle::modal, 25, true },
        AtCase { "modalNoTitleBar", PopupStyle::modalNoTitleBar, 25, true },
        AtCase { "noTitleBar", PopupStyle::noTitleBar, 0, false }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PopupsTest, ShowAtMovesAnExistingWindowWithoutRebuildingIt)
{
    // Locals are destroyed in reverse order, so the button and the recorder, declared before the
    // popup, outlive it and the pointers it was given.
    QPushButton button;
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::black);
    PopupsOptions options;
    options.tintButton = &button;
    options.tintImage = image;
    options.tintColor = QColor(Qt::red);
    CloseRecorder recorder;
    Popups popup(PopupStyle::noTitleBar, new ContentController, "", options);
    popup.willCloseDelegate.set(&recorder);
    popup.show(Point { 100, 100 });
    EscapableWindow* first = popup.window();
    // The second call only changes the origin: the same window object must come back, visible and
    // with nothing reported to the delegate.
    popup.show(Point { 500, 300 });
    EXPECT_EQ(popup.window(), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->frame().origin, (Point { 500, 300 }));
    EXPECT_TRUE(recorder.windows.empty()) << "the window was moved, not closed";
}

TEST_F(PopupsTest, ANonModalWindowIsReusedAfterAClose)
{
    Popups popup(PopupStyle::hasOwnTitleBar, new ContentController, "Figure");
    popup.show();
    EscapableWindow* first = popup.window();
    // The window is hidden, not destroyed, so the pointer taken before the close can be used and
    // compared afterwards.
    popup.close();
    EXPECT_FALSE(first->isVisible());
    popup.show();
    EXPECT_EQ(popup.window(), first);
    EXPECT_TRUE(first->isVisible());
}

TEST_F(PopupsTest, EscapeClosesAnyPopupWindowAndTellsTheDelegate)
{
    CloseRecorder recorder;
    Popups popup(PopupStyle::nonModal, new ContentController, "Highlighters");
    popup.willCloseDelegate.set(&recorder);
    popup.show();
    QTest::keyClick(popup.window(), Qt::Key_Escape);
    EXPECT_FALSE(popup.window()->isVisible());
    // An ASSERT, because the next line reads the first element. One entry also shows that the
    // close was reported once, not repeatedly.
    ASSERT_EQ(recorder.windows.size(), 1u);
    EXPECT_EQ(recorder.windows[0], popup.window());
    // Only the content is let go; window() still returns the closed window, as the line above
    // relies on.
    EXPECT_EQ(popup.viewController(), nullptr) << "the content is forgotten when the window closes";
}

TEST_F(PopupsTest, CloseFromTheContentEndsAModalShow)
{
    auto* content = new ContentController;
    Popups popup(PopupStyle::modalNoTitleBar, content, "Print");
    // Runs inside the modal show() and closes through the presenter the content was handed. That
    // show() returns at all is part of the check, since no key is pressed here.
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(content->presenter_);
        content->presenter_->close();
    });
    popup.show();
    EXPECT_FALSE(popup.window()->isVisible());
    EXPECT_FALSE(popup.isModal());
}

TEST_F(PopupsTest, ANoTitleBarPopupClosesWhenAnotherWindowBecomesKey)
{
    rx::TestScheduler scheduler;
    // PopupsTest has no clock of its own, so the test installs one and takes it out before the
    // scheduler goes out of scope.
    platform::MainClock::install(&scheduler);
    CloseRecorder recorder;
    Popups popup(PopupStyle::noTitleBar, new ContentController, "");
    popup.willCloseDelegate.set(&recorder);
    popup.show();
    ASSERT_TRUE(popup.window()->isVisible());
    // Calls the handler directly instead of activating a second window, which keeps the test
    // independent of the window system's focus handling.
    popup.windowDidResignKey(popup.window());
    EXPECT_TRUE(popup.window()->isVisible()) << "the close waits for a later turn";
    scheduler.advanceBy(1);
    EXPECT_FALSE(popup.window()->isVisible());
    EXPECT_EQ(recorder.windows.size(), 1u);
    platform::MainClock::install(nullptr);
}

TEST_F(PopupsTest, OtherStylesStayWhenTheirWindowResignsKey)
{
    rx::TestScheduler scheduler;
    platform::MainClock::install(&scheduler);
    Popups popup(PopupStyle::nonModal, new ContentController, "");
    popup.show();
    popup.windowDidResignKey(popup.window());
    // Longer than the single step that closes a noTitleBar popup in the test above, so a delayed
    // close would have happened by now.
    scheduler.advanceBy(10);
    EXPECT_TRUE(popup.window()->isVisible());
    platform::MainClock::install(nullptr);
}

// The fit is made with the saved size: a width of 400 at x 1300 is pulled to 1440 - 400 = 1040,
// and y -50 is raised to 0. The window then keeps its own 200 by 120 at that position.
TEST_F(PopupsTest, ASavedFrameIsRestoredAndPulledOntoTheScreen)
{
    auto entity = std::make_shared<MemoryEntity>();
    entity->values = { { "window-pos-minX", 1300 }, { "window-pos-minY", -50 }, { "window-pos-width", 400 },
        { "window-pos-height", 300 } };
    PopupsOptions options;
    options.storageEntity = entity;
    options.initialFrame = Rect(10, 10, 200, 120);
    Popups popup(PopupStyle::hasOwnTitleBar, new ContentController, "", options);
    popup.show();
    // Without maxSize only the position comes back; the size stays.
    EXPECT_EQ(popup.window()->frame(), Rect(1040, 0, 200, 120));
    // The restored frame also replaces the initialFrame from the options, so both answers agree.
    EXPECT_EQ(*popup.initialFrame(), Rect(1040, 0, 200, 120));
}

TEST_F(PopupsTest, WithAMaxSizeTheSavedSizeComesBackToo)
{
    auto entity = std::make_shared<MemoryEntity>();
    entity->values = { { "window-pos-minX", 100 }, { "window-pos-minY", 50 }, { "window-pos-width", 500 },
        { "window-pos-height", 350 } };
    PopupsOptions options;
    options.storageEntity = entity;
    options.initialFrame = Rect(10, 10, 200, 120);
    options.minSize = Size { 300, 300 };
    // Zero means no limit on that axis, but giving a maxSize at all makes the window resizable and
    // brings back the saved 500 by 350.
    options.maxSize = Size { 0, 0 };
    Popups popup(PopupStyle::hasOwnTitleBar, new ContentController, "", options);
    popup.show();
    EXPECT_EQ(popup.window()->frame(), Rect(100, 50, 500, 350));
    EXPECT_TRUE(popup.window()->styleMask() & platform::Window::Resizable);
}

struct SavedCase {
    double width;
    double height;
};

// A saved frame with a zero side is dropped as a whole, its position included: the window opens at
// 10, 20 from the options rather than at 700, 500.
class SavedFrameOfZero : public PopupsTest, public ::testing::WithParamInterface<SavedCase> { };

TEST_P(SavedFrameOfZero, IsIgnored)
{
    auto entity = std::make_shared<MemoryEntity>();
    entity->values = { { "window-pos-minX", 700 }, { "window-pos-minY", 500 },
        { "window-pos-width", GetParam().width }, { "window-pos-height", GetParam().height } };
    PopupsOptions options;
    options.storageEntity = entity;
    options.initialFrame = Rect(10, 20, 200, 120);
    Popups popup(PopupStyle::hasOwnTitleBar, new ContentController, "", options);
    popup.show();
    EXPECT_EQ(popup.window()->frame().origin, (Point { 10, 20 }));
}

INSTANTIATE_TEST_SUITE_P(Sizes, SavedFrameOfZero,
    ::testing::Values(SavedCase { 0, 300 }, SavedCase { 300, 0 }), [](const auto& info) {
        // The width alone decides the name, because each case has exactly one side of zero.
        return info.param.width == 0 ? std::string("NoWidth") : std::string("NoHeight");
    });

TEST_F(PopupsTest, ASavedFrameOnAScreenWithAnOffsetOriginLandsOnIt)
{
    // The main screen stands above the primary one.
    const Rect primary(0, 0, 1440, 900);
    const Rect upper(0, 900, 1280, 800);
    // Makes the upper screen the main one. The saved y of 880 lies 20 below its bottom edge and is
    // raised to 900, while x 50 already fits. Fitted to the primary screen, y would have become
    // 900 - 120 = 780.
    Screen::setScreensForTesting(std::vector<Screen> { { primary, primary }, { upper, upper } }, 1);
    auto entity = std::make_shared<MemoryEntity>();
    entity->values = { { "window-pos-minX", 50 }, { "window-pos-minY", 880 }, { "window-pos-width", 200 },
        { "window-pos-height", 120 } };
    PopupsOptions options;
    options.storageEntity = entity;
    Popups popup(PopupStyle::hasOwnTitleBar, new ContentController, "", options);
    popup.show();
    EXPECT_EQ(popup.window()->frame().origin, (Point { 50, 900 }));
}

TEST_F(PopupsTest, AnOriginOffsetShiftsTheSavedPositionButIsNotSaved)
{
    auto entity = std::make_shared<MemoryEntity>();
    entity->values = { { "window-pos-minX", 100 }, { "window-pos-minY", 400 }, { "window-pos-width", 200 },
        { "window-pos-height", 120 } };
    PopupsOptions options;
    options.storageEntity = entity;
    options.originOffset = Point { 15, -30 };
    Popups popup(PopupStyle::hasOwnTitleBar, new ContentController, "", options);
    popup.show();
    // The offset is added to the restored position: 100 + 15 and 400 - 30. Once the popup is up,
    // the entity holds these shown coordinates.
    EXPECT_EQ(popup.window()->frame().origin, (Point { 115, 370 }));
    EXPECT_DOUBLE_EQ(entity->values["window-pos-minX"], 115);
    EXPECT_DOUBLE_EQ(entity->values["window-pos-minY"], 370);
}

TEST_F(PopupsTest, MovesAreSavedAtMostOncePerFiveSecondsTheLastIncluded)
{
    rx::TestScheduler scheduler;
    platform::MainClock::install(&scheduler);
    auto entity = std::make_shared<MemoryEntity>();
    PopupsOptions options;
    options.storageEntity = entity;
    {
        // The inner block destroys the popup before the clock is uninstalled, so a save still
        // pending ends while its clock exists.
        Popups popup(PopupStyle::hasOwnTitleBar, new ContentController, "", options);
        popup.show();
        QApplication::processEvents();
        // Let the windows opened by the show settle.
        scheduler.advanceBy(11000);
        // Drops the writes made by opening the popup. One save writes four values, one for each
        // window-pos key, so the counts of 4 and 8 below mean one and two saves.
        entity->writes.clear();
        for (int i = 1; i <= 5; ++i) {
            popup.window()->setFrameOrigin(Point { 100.0 + i, 200 });
            // Delivers the move to the popup before the clock goes on, so each of the five moves
            // is seen at its own time, 100 ms apart.
            QApplication::processEvents();
            scheduler.advanceBy(100);
        }
        // The first move passes at once, the rest wait for the window's end.
        EXPECT_EQ(entity->writes.size(), 4u);
        EXPECT_DOUBLE_EQ(entity->values["window-pos-minX"], 101);
        // Passes the end of the five seconds begun by the first move. Of the four moves held back
        // only the last is written, so x goes from 101 straight to 105.
        scheduler.advanceBy(5000);
        EXPECT_EQ(entity->writes.size(), 8u);
        EXPECT_DOUBLE_EQ(entity->values["window-pos-minX"], 105);
        // The same frame again is not written.
        popup.window()->setFrameOrigin(Point { 104, 200 });
        QApplication::processEvents();
        popup.window()->setFrameOrigin(Point { 105, 200 });
        QApplication::processEvents();
        // Long enough for a held-back save to come due. The count stays at 8, so the passing 104
        // was not written either: the frame is back at 105, which is already stored.
        scheduler.advanceBy(11000);
        EXPECT_EQ(entity->writes.size(), 8u);
    }
    platform::MainClock::install(nullptr);
}

TEST_F(PopupsTest, ResizingFollowsMinimumAndUnlimitedMaximum)
{
    PopupsOptions options;
    options.minSize = Size { 300, 300 };
    options.maxSize = Size { 0, 0 };
    Popups popup(PopupStyle::hasOwnTitleBar, new ContentController(QSize(400, 400)), "", options);
    // The answer depends on the options alone, so it can be asked with a null window and before
    // show(). Each axis is raised to its own minimum: 100 and 200 both become 300.
    EXPECT_EQ(popup.windowWillResize(nullptr, Size { 100, 200 }), (Size { 300, 300 }));
    EXPECT_EQ(popup.windowWillResize(nullptr, Size { 5000, 4000 }), (Size { 5000, 4000 }));
    popup.show();
    // The minimum also holds for a resize made directly on the window, not just for one that asks
    // windowWillResize().
    popup.window()->resize(100, 100);
    EXPECT_EQ(popup.window()->size(), QSize(300, 300));
}

TEST_F(PopupsTest, ResizingRespectsAPositiveMaximum)
{
    PopupsOptions options;
    options.minSize = Size { 100, 100 };
    // The axes are limited separately: 800 by 800 is cut to 500 in width, while the zero leaves
    // the height at 800.
    options.maxSize = Size { 500, 0 };
    Popups popup(PopupStyle::nonModal, new ContentController, "", options);
    EXPECT_EQ(popup.windowWillResize(nullptr, Size { 800, 800 }), (Size { 500, 800 }));
    PopupsOptions only;
    // A minimum without a maxSize has no effect: 10 by 10 passes unchanged although it is below
    // 100 by 100.
    only.minSize = Size { 100, 100 };
    Popups other(PopupStyle::nonModal, new ContentController, "", only);
    EXPECT_EQ(other.windowWillResize(nullptr, Size { 10, 10 }), (Size { 10, 10 }));
}

// Adds a visible window with a button for popups to open at. The image is plain black, so a tint
// can be read from its centre pixel.
class PopoverTest : public PopupsTest {
protected:
    void SetUp() override
    {
        // This override replaces the base version, so the fixed screen has to be set up by an
        // explicit call.
        PopupsTest::SetUp();
        host.resize(400, 300);
        button = new QPushButton("Options", &host);
        button->setGeometry(150, 120, 60, 30);
        host.show();
        image = QImage(16, 16, QImage::Format_ARGB32);
        image.fill(Qt::black);
    }
    QWidget host;
    // Owned by host as its Qt parent, so the fixture does not delete it.
    QPushButton* button = nullptr;
    QImage image;
};

TEST_F(PopoverTest, ATransientPopupIsAPopoverAtTheSourceView)
{
    auto* content = new ContentController(QSize(180, 90), &host);
    PopupsOptions options;
    options.sourceView = button;
    options.preferredEdge = platform::RectEdge::MaxY;
    options.tintButton = button;
    options.tintImage = image;
    options.tintColor = QColor(Qt::red);
    CloseRecorder recorder;
    Popups popup(PopupStyle::transient, content, "", options);
    popup.willCloseDelegate.set(&recorder);
    popup.show();
    ASSERT_TRUE(popup.popover());
    EXPECT_TRUE(popup.popover()->isShown());
    // A transient popup has a popover in place of a window, which is why the delegate is told of a
    // null window at the end.
    EXPECT_EQ(popup.window(), nullptr);
    EXPECT_EQ(popup.popover()->behavior(), platform::Popover::Behavior::Transient);
    EXPECT_EQ(popup.popover()->backgroundColor(), QColor(Qt::white));
    EXPECT_EQ(content->delegateCalls, 1);
    QWidget* frame = popup.popover()->frameView();
    EXPECT_TRUE(frame->windowFlags().testFlag(Qt::Popup));
    // The button in global coordinates. QRect::bottom() is the last row inside the rectangle, so
    // bottom() + 1 is the first row below the button.
    const QRect anchor(button->mapToGlobal(QPoint(0, 0)), button->size());
    EXPECT_EQ(frame->geometry().top(), anchor.bottom() + 1) << "opens below the button";
    testsupport::saveScreenshot(frame, "popup-popover");
    // Tinted while open.
    EXPECT_EQ(button->icon().pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::red));
    // Closes the popover itself rather than calling popup.close(). The button must still lose its
    // tint and the delegate must still be told.
    popup.popover()->close();
    // With no untintColor in the options the icon falls back to #757575.
    EXPECT_EQ(button->icon().pixmap(16, 16).toImage().pixelColor(8, 8), QColor("#757575"));
    ASSERT_EQ(recorder.windows.size(), 1u);
    EXPECT_EQ(recorder.windows[0], nullptr);
}

TEST_F(PopoverTest, UntintUsesTheGivenColour)
{
    PopupsOptions options;
    options.sourceView = button;
    options.tintButton = button;
    options.tintImage = image;
    options.untintColor = QColor(Qt::green);
    Popups popup(PopupStyle::transient, new ContentController(QSize(100, 50), &host), "", options);
    popup.show();
    // Without a tintColor the image is used as it is while the popover is open, hence black.
    EXPECT_EQ(button->icon().pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::black))
        << "plain tint image";
    popup.close();
    EXPECT_EQ(button->icon().pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::green));
}

TEST_F(PopoverTest, WithoutAVisibleSourceViewNothingIsShown)
{
    PopupsOptions options;
    // Never shown, so there is nothing on the screen to point at. The popover object is made all
    // the same, and show() leaves it closed.
    QWidget hidden;
    options.sourceView = &hidden;
    Popups popup(PopupStyle::transient, new ContentController(QSize(100, 50), &host), "", options);
    popup.show();
    EXPECT_FALSE(popup.popover()->isShown());
}

TEST_F(PopupsTest, AChildWindowIsTitlelessAndPlacedOnTheScreen)
{
    // The point is corrected to fit the screen: x -40 becomes 0, and a window 60 high at y 880
    // moves down to 900 - 60 = 840. The window comes back hidden, so the caller shows it.
    EscapableWindow* child
        = Popups::makeChildWindow(new ContentController(QSize(100, 60)), Point { -40, 880 });
    ASSERT_TRUE(child);
    EXPECT_FALSE(child->isVisible());
    EXPECT_TRUE(child->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(child->frame().origin, (Point { 0, 840 }));
    Popups popup(PopupStyle::noTitleBar, new ContentController, "");
    popup.show();
    popup.window()->addChildWindow(child);
    child->show();
    popup.closeChildWindows();
    EXPECT_FALSE(child->isVisible());
    EXPECT_TRUE(popup.window()->childWindows().empty());
    // closeChildWindows() hides the child and takes it off the list without deleting it, so the
    // test does.
    delete child;
}

TEST_F(PopupsTest, ModalTitleBarWrapsTheContentAndIsTwentyThreePointsTaller)
{
    auto* content = new ContentController(QSize(260, 140));
    Popups popup(PopupStyle::modal, content, "Citation");
    // The wrapper exists from construction on. It has to be fetched before the show, because
    // viewController() is null once the popup has closed.
    auto* wrapper = qobject_cast<popups::TitlebarViewController*>(popup.viewController());
    ASSERT_TRUE(wrapper);
    EXPECT_EQ(wrapper->titleLabel()->text(), "Citation");
    showModalAndEscape(popup);
    // The title row adds 23 to the content's height, 140 + 23 = 163, and leaves the width alone.
    EXPECT_EQ(wrapper->view()->size(), QSize(260, 163));
    EXPECT_EQ(content->parentController(), wrapper);
}

} // namespace

// A modal window without a place of its own opens at what opened it, and
// belongs to that window.
TEST_F(PopoverTest, AModalWindowOpensAtItsButtonAndBelongsToItsWindow)
{
    struct Case {
        const char* name;
        QPoint hostAt;
        bool withButton;
    };
    // With the host at y 560 the button ends at 560 + 120 + 30 = 710, which leaves 190 below it.
    // The popup needs 180 + 23 = 203, so it has to go above. In the right-edge case the button's
    // centre is near x 1400, and a window 260 wide centred there would pass the screen's edge at
    // 1440.
    const Case cases[] = {
        { "room below the button", QPoint(100, 100), true },
        { "no room below: above it", QPoint(100, 900 - 300 - 40), true },
        // A button at the screen's right edge (the citation's): the window
        // is wider than the room right of the button, and still opens above
        // the button, slid left onto the screen, not over the button.
        { "no room below, at the right edge: above it", QPoint(1440 - 220, 900 - 300 - 40), true },
        { "no button: over its window", QPoint(300, 200), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.move(c.hostAt);
        QApplication::processEvents();
        auto* content = new ContentController(QSize(260, 180), &host);
        PopupsOptions options;
        if (c.withButton) {
            options.tintButton = button;
            options.tintImage = image;
        }
        host.activateWindow();
        // Activation is up to the window system, so the test waits for it and stops here if it
        // does not happen.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
        Popups popup(PopupStyle::modal, content, "Options", options);
        QRect placed;
        QWindow* parent = nullptr;
        // Position and parent are read inside the timer, because show() returns only after the
        // window has closed.
        QTimer::singleShot(0, [&] {
            if (auto* window = popup.window()) {
                // The whole window, its frame included.
                placed = window->frameGeometry();
                parent = window->windowHandle() ? window->windowHandle()->transientParent() : nullptr;
                QTest::keyClick(window, Qt::Key_Escape);
            }
        });
        popup.show();
        // A default QRect is invalid, so this fails if the timer did not find a window.
        ASSERT_TRUE(placed.isValid());
        EXPECT_EQ(parent, host.windowHandle());
        const QRect anchor(button->mapToGlobal(QPoint(0, 0)), button->size());
        if (!c.withButton) {
            // A small distance is allowed, since centres are rounded to whole pixels.
            EXPECT_LE((placed.center() - host.geometry().center()).manhattanLength(), 4);
        } else if (c.hostAt.y() == 100) {
            EXPECT_EQ(placed.top(), anchor.bottom() + 1);
            EXPECT_LE(std::abs(placed.center().x() - anchor.center().x()), 1) << "centred on the button";
        } else {
            // QRect edges are inclusive, so a window that just touches the button from above ends
            // one row before its top.
            EXPECT_EQ(placed.bottom(), anchor.top() - 1);
            EXPECT_FALSE(placed.intersects(anchor));
            // The last pixel column of a screen 1440 wide is 1439.
            EXPECT_LE(placed.right(), 1439) << "on the screen";
        }
    }
}

// A button near its window's side (the print button at the tool bar's end)
// opens its popup next to it but within the window, as a sheet of it.
TEST_F(PopoverTest, AModalWindowAtAButtonNearTheWindowsSideStaysWithinTheWindow)
{
    struct Case {
        const char* name;
        int buttonX;
    };
    // The button is 60 wide, so each position leaves 10 between it and the host's side. A popup
    // 260 wide centred on it would stick out by about 90: 360 + 130 = 490 against 400, or 40 - 130
    // = -90 against 0.
    const Case cases[] = { { "near the right side", 400 - 70 }, { "near the left side", 10 } };
    // Leaves free screen on both sides of the host, so the screen's edges play no part and only
    // the host's sides can push the popup in.
    host.move(300, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        button->move(c.buttonX, 60);
        QApplication::processEvents();
        auto* content = new ContentController(QSize(260, 180), &host);
        PopupsOptions options;
        options.tintButton = button;
        options.tintImage = image;
        host.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
        Popups popup(PopupStyle::modal, content, "Print", options);
        QRect placed;
        QTimer::singleShot(0, [&] {
            if (auto* window = popup.window()) {
                placed = window->frameGeometry();
                QTest::keyClick(window, Qt::Key_Escape);
            }
        });
        popup.show();
        ASSERT_TRUE(placed.isValid());
        const QRect anchor(button->mapToGlobal(QPoint(0, 0)), button->size());
        // geometry() leaves out the host's own frame while frameGeometry() includes the popup's,
        // so the whole popup has to fit the host's inner width.
        EXPECT_GE(placed.left(), host.geometry().left());
        EXPECT_LE(placed.right(), host.geometry().right());
        EXPECT_EQ(placed.top(), anchor.bottom() + 1) << "still below its button";
        // Moving the popup inwards must not take it off its button: it still has to span the
        // button's full width.
        EXPECT_TRUE(placed.left() <= anchor.left() && placed.right() >= anchor.right()) << "and across it";
    }
}
