/*
 * Checks where a toast window appears, how its buttons, image and label are laid out, when it
 * closes, and who outlives whom. The fixture owns one toast controller and shows toasts through it
 * repeatedly, since replacing the current one is part of the behavior tested. Screens are faked
 * and time comes from a test scheduler, so neither the real desktop nor real waiting affects the
 * results. Screens and the app window must be in place before a toast is shown, because its
 * position is worked out from them. Frames have their origin at the bottom left, so maxY() is the
 * top edge.
 */
#include "popups/Toast.h"
#include "platform/Screen.h"
#include "platform/Window.h"
#include "popups/Popups.h"
#include "popups/Storyboards.h"
#include "rx/TestScheduler.h"
#include "support/TestEnvironment.h"
#include "toolkit/buttons/BasicButton.h"

#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using platform::Rect;
using platform::Screen;
using popups::PopupStyle;
using popups::PopupToastViewController;

namespace {

// A book whose cover arrives when it is asked for.
class FakeBook : public popups::ToastBookProtocol {
public:
    void setActive(bool a) override { active = a; }
    // Returns the relay by value while the test later accepts a cover on the member. The toast's
    // image changes because the copy and the member share one state.
    rx::BehaviorRelay<std::optional<QByteArray>> coverImageData() const override { return cover; }
    // Counts the request and delivers nothing, which lets the test choose when the cover arrives.
    void loadCoverImage() override { ++loads; }
    bool active = false;
    int loads = 0;
    rx::BehaviorRelay<std::optional<QByteArray>> cover { std::nullopt };
};

class ToastTest : public ::testing::Test {
protected:
    void SetUp() override { platform::MainClock::install(&scheduler); }
    // The toast goes first, while the app window, the test clock and the faked screens still
    // exist. Events left in the queue are run at the end so that they do not reach the next test.
    void TearDown() override
    {
        toast.reset();
        // The pointer is null in tests that made no window, and deleting null does nothing.
        delete appWindow;
        platform::MainClock::install(nullptr);
        Screen::setScreensForTesting(std::nullopt);
        QApplication::processEvents();
    }

    void makeAppWindow(const Rect& frame)
    {
        appWindow = new platform::Window;
        appWindow->setFrame(frame);
        appWindow->show();
    }

    // Turns a button count into titles: 0 gives none, 1 gives "Open", 2 gives "Open" and "Later".
    // The callbacks and the book stay null, so this helper suits tests of layout, placement and
    // timing.
    void show(int buttons, std::optional<QColor> imageBackground = std::nullopt,
        std::optional<double> labelWidth = std::nullopt, bool autoClose = false)
    {
        toast->showToast(QString("Download complete"), labelWidth, std::nullopt, std::nullopt, autoClose,
            buttons > 0 ? std::optional<QString>("Open") : std::nullopt,
            buttons > 1 ? std::optional<QString>("Later") : std::nullopt, std::nullopt, imageBackground,
            nullptr, nullptr, false, nullptr, nullptr);
    }

    Rect toastFrame() const { return toast->currentPopup()->window()->frame(); }

    rx::TestScheduler scheduler;
    std::unique_ptr<PopupToastViewController> toast = std::make_unique<PopupToastViewController>();
    // Becomes null by itself if the window is destroyed elsewhere, so TearDown() cannot delete it
    // twice.
    QPointer<platform::Window> appWindow;
};

// Where a toast lands, for windows on screens anywhere on the desktop.
struct PlacementCase {
    // Also becomes the suffix of the test's name, so it must be unique and made of letters, digits
    // and underscores.
    const char* name;
    std::vector<Rect> screens; // frame = visible frame except the first entry's menu bar
    // An index into screens.
    std::size_t mainScreen;
    // Without a value no app window is made, and the toast falls back to the main screen.
    std::optional<Rect> window;
    int buttons;
    bool imageBackground;
    double labelWidth;
    // The expected right edge of the toast; the next field is its top edge.
    double expectedMaxX;
    double expectedMaxY;
};

class ToastPlacement : public ToastTest, public ::testing::WithParamInterface<PlacementCase> { };

TEST_P(ToastPlacement, SitsAtTheTopRightOfTheVisibleFrame)
{
    const PlacementCase& c = GetParam();
    std::vector<Screen> screens;
    // Each screen loses 25 points at its top to form the visible frame: one from 0 to 900 is
    // visible up to 875, one from 200 to 1000 up to 975.
    for (const Rect& s : c.screens)
        screens.emplace_back(s, Rect(s.minX(), s.minY(), s.width(), s.height() - 25));
    Screen::setScreensForTesting(screens, c.mainScreen);
    if (c.window)
        makeAppWindow(*c.window);
    show(c.buttons, c.imageBackground ? std::optional<QColor>(Qt::black) : std::nullopt, c.labelWidth);

    const Rect frame = toastFrame();
    EXPECT_DOUBLE_EQ(frame.maxX(), c.expectedMaxX) << c.name;
    EXPECT_DOUBLE_EQ(frame.maxY(), c.expectedMaxY) << c.name;
    // The type follows the auto-close flag and not the number of buttons: the case with no buttons
    // expects this type too, while an auto-closing toast gets noTitleBar.
    EXPECT_EQ(toast->currentPopup()->popupType(), PopupStyle::modalNoTitleBar);
    EXPECT_FALSE(toast->currentPopup()->isModal()) << "a toast never blocks";
}

// The right edge starts at the window's, 100 + 1000 = 1100. An inset of 10 is taken off unless the
// image has a background, 60 more for a second button, and whatever the label has beyond 204, so
// 254 costs 50. The top edge is the window's, 100 + 600 = 700, but no higher than the visible
// frame: a window reaching 900 gives 875. Without a window the main screen's visible frame takes
// its place: 1440 + 1280 - 10 = 2710 and 200 + 800 - 25 = 975.
INSTANTIATE_TEST_SUITE_P(Screens, ToastPlacement,
    ::testing::Values(PlacementCase { "one_button_inset_10", { Rect(0, 0, 1440, 900) }, 0,
                          Rect(100, 100, 1000, 600), 1, false, 204, 1100 - 10, 700 },
        PlacementCase { "image_background_flush", { Rect(0, 0, 1440, 900) }, 0, Rect(100, 100, 1000, 600), 1,
            true, 204, 1100, 700 },
        PlacementCase { "second_button_60_further_left", { Rect(0, 0, 1440, 900) }, 0,
            Rect(100, 100, 1000, 600), 2, false, 204, 1100 - 10 - 60, 700 },
        PlacementCase { "wider_label_moves_left", { Rect(0, 0, 1440, 900) }, 0, Rect(100, 100, 1000, 600), 1,
            false, 254, 1100 - 10 - 50, 700 },
        // The window's top reaches under the menu bar: the toast stays in
        // the visible frame.
        PlacementCase { "window_under_menu_bar", { Rect(0, 0, 1440, 900) }, 0, Rect(100, 200, 1000, 700), 0,
            false, 204, 1090, 875 },
        // A second screen right of and above the primary one.
        PlacementCase { "screen_right_and_above", { Rect(0, 0, 1440, 900), Rect(1440, 200, 1280, 800) }, 1,
            Rect(1500, 300, 1000, 600), 1, false, 204, 2490, 900 },
        // A screen left of and below the primary one (negative origin).
        PlacementCase { "screen_left_and_below", { Rect(0, 0, 1440, 900), Rect(-1024, -768, 1024, 768) }, 1,
            Rect(-1000, -700, 800, 500), 2, false, 204, -200 - 70, -200 },
        // No window: the main screen's visible frame.
        PlacementCase { "no_window_main_screen", { Rect(0, 0, 1440, 900), Rect(1440, 200, 1280, 800) }, 1,
            std::nullopt, 1, false, 204, 2720 - 10, 975 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ToastTest, OneButtonLayout)
{
    Screen::setScreensForTesting(std::vector<Screen> { { Rect(0, 0, 1440, 900), Rect(0, 0, 1440, 875) } });
    makeAppWindow(Rect(100, 100, 1000, 600));
    show(1);
    EXPECT_EQ(toast->button1WidthConstraint(), 60);
    EXPECT_EQ(toast->button1BottomConstraint(), 0);
    EXPECT_FALSE(toast->button1()->isHidden());
    EXPECT_FALSE(toast->buttonVerticalDividerLine()->isHidden());
    EXPECT_TRUE(toast->button2()->isHidden());
    EXPECT_TRUE(toast->buttonDividerLine()->isHidden());
    EXPECT_EQ(toast->label()->text(), "Download complete");
    EXPECT_EQ(toast->label()->toolTip(), "Download complete");
    EXPECT_EQ(toast->imageLeadingConstraint(), 10);
    EXPECT_EQ(toast->imageTopConstraint(), 10);
    testsupport::saveScreenshot(toast->view(), "toast-one-button");

    // The same controller shows the second toast, so this also checks that the constraints of the
    // first are replaced. Button 1 grows from 60 to 120 and rises by 40, half of the usual height
    // of 80, to make room for button 2. The image background removes the margin of 10 around the
    // image.
    show(2, Qt::black);
    EXPECT_EQ(toast->button1WidthConstraint(), 120);
    EXPECT_EQ(toast->button1BottomConstraint(), 40);
    EXPECT_FALSE(toast->button2()->isHidden());
    EXPECT_EQ(toast->imageLeadingConstraint(), 0);
    EXPECT_EQ(toast->imageBottomConstraint(), 0);
    testsupport::saveScreenshot(toast->view(), "toast-two-buttons");
}

// A long text (a copied citation) shows whole: the toast grows with its
// lines; a short one keeps the toast's 80 points.
TEST_F(ToastTest, ALongTextShowsWholeInATallerToast)
{
    Screen::setScreensForTesting(std::vector<Screen> { { Rect(0, 0, 1440, 900), Rect(0, 0, 1440, 875) } });
    makeAppWindow(Rect(100, 100, 1000, 600));
    const QString citation
        = "Copied citation 'Halvorsen, I. (2020). Field Guide to Map Reading [Reading Desk "
          "8.2.0]. Meridian House. Retrieved from http://127.0.0.1:37515/pages/"
          "store.html?book=9781000000058' to clipboard";
    // The short text comes first, so the long one has to grow a view that was just laid out at 80.
    for (const QString& text : { QString("Download complete"), citation }) {
        toast->showToast(text, std::nullopt, std::nullopt, std::nullopt, true, std::nullopt, std::nullopt,
            std::nullopt, std::nullopt, nullptr, nullptr, false, nullptr, nullptr);
        QLabel* label = toast->label();
        ASSERT_TRUE(label->isVisible());
        // heightForWidth() is the height the wrapped text needs at the label's width; a smaller
        // label would cut off lines.
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << text.toStdString();
        EXPECT_LE(label->geometry().bottom(), toast->view()->height()) << text.toStdString();
        // Compares two truth values: the height must be exactly 80 for the short text and anything
        // but 80 for the citation.
        EXPECT_EQ(toast->view()->height() == 80, text == "Download complete") << toast->view()->height();
    }
    testsupport::saveScreenshot(toast->view(), "toast-long-text");
}

TEST_F(ToastTest, AnAutoClosingToastGoesAfterTenSecondsAndANewOneRestartsTheCount)
{
    Screen::setScreensForTesting(std::vector<Screen> { { Rect(0, 0, 1440, 900), Rect(0, 0, 1440, 875) } });
    makeAppWindow(Rect(100, 100, 1000, 600));
    show(0, std::nullopt, std::nullopt, true);
    EXPECT_EQ(toast->currentPopup()->popupType(), PopupStyle::noTitleBar);
    // A guarded pointer, because replacing the toast may destroy its window; the check below
    // accepts a destroyed window as well as a hidden one.
    QPointer<popups::EscapableWindow> first = toast->currentPopup()->window();
    ASSERT_TRUE(first && first->isVisible());
    scheduler.advanceBy(6000);
    show(0, std::nullopt, std::nullopt, true);
    QApplication::processEvents();
    EXPECT_TRUE(!first || !first->isVisible()) << "the second toast replaces the first";
    QPointer<popups::EscapableWindow> second = toast->currentPopup()->window();
    // The second toast appears at 6000 and is due at 16000. This step reaches 15999 and passes
    // 10000, when the first was due, so a timer left over from the first toast would close the
    // second too early and fail the test.
    scheduler.advanceBy(9999);
    EXPECT_TRUE(second->isVisible()) << "the count restarted with the second toast";
    scheduler.advanceBy(1);
    EXPECT_FALSE(second->isVisible());
}

TEST_F(ToastTest, AToastWithoutAutoCloseStaysUntilAButtonIsPressed)
{
    Screen::setScreensForTesting(std::vector<Screen> { { Rect(0, 0, 1440, 900), Rect(0, 0, 1440, 875) } });
    makeAppWindow(Rect(100, 100, 1000, 600));
    int opened = 0;
    auto book = std::make_shared<FakeBook>();
    std::shared_ptr<popups::ToastBookProtocol> passed;
    toast->showToast(
        QString("Ready"), std::nullopt, std::nullopt, std::nullopt, false, QString("Open"), std::nullopt,
        std::nullopt, std::nullopt, book, nullptr, true,
        [&](const std::shared_ptr<popups::ToastBookProtocol>& b) {
            ++opened;
            passed = b;
        },
        nullptr);
    EXPECT_TRUE(book->active);
    // The book starts without a cover, so showing the toast has to ask for one, and just once.
    EXPECT_EQ(book->loads, 1) << "an empty cover is loaded";
    EXPECT_TRUE(toast->workingSpinner()->isAnimating());
    // Six times the ten seconds after which an auto-closing toast would be gone.
    scheduler.advanceBy(60000);
    // The pointer is read again after the click, so closing may hide the window but must not
    // delete it before then.
    auto* window = toast->currentPopup()->window();
    EXPECT_TRUE(window->isVisible());
    // The relay carries encoded image bytes, so a real PNG is built in memory. PNG is lossless,
    // which allows the exact color comparison below.
    QImage cover(8, 8, QImage::Format_ARGB32);
    cover.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    cover.save(&buffer, "PNG");
    book->cover.accept(bytes);
    EXPECT_EQ(toast->image()->image().pixelColor(0, 0), QColor(Qt::red));
    QTest::mouseClick(toast->button1(), Qt::LeftButton);
    EXPECT_EQ(opened, 1);
    // The callback receives the very book that was passed in, not a copy, and the press also
    // closes the toast.
    EXPECT_EQ(passed, book);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(ToastTest, TheControllerOutlivesTheWindowsOfItsToasts)
{
    Screen::setScreensForTesting(std::vector<Screen> { { Rect(0, 0, 1440, 900), Rect(0, 0, 1440, 875) } });
    // Turns null if the controller is destroyed, so the check below can tell without touching a
    // dead object.
    QPointer<PopupToastViewController> controller = toast.get();
    show(1);
    show(1);
    QApplication::processEvents();
    // Objects given to deleteLater() can survive processEvents(), so their deletion is forced
    // here. The controller must not be destroyed along with the first toast's window, since the
    // second toast still uses it.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(controller);
    EXPECT_TRUE(toast->currentPopup()->window()->isVisible());
}

TEST_F(ToastTest, IsRegisteredInTheStoryboards)
{
    // The controller has to be found under the same identifier in both storyboards.
    for (const char* storyboard : { "Library", "Reader" }) {
        auto* made
            = popups::instantiateController<PopupToastViewController>(storyboard, "PopupToastViewController");
        ASSERT_TRUE(made);
        // The caller owns an instantiated controller and has to delete it.
        delete made;
    }
}

} // namespace
