/*
 * Drives the popup headers against a simulated clock. A press on the back button, and a request to
 * focus it later, only queue work, so the tests trigger one of them and then move the scheduler on
 * to see the effect. The clock is a global that the fixture swaps in for the length of one test.
 * The parameterised test runs the same steps over three header classes, and the last test covers a
 * header that has only a title.
 */
#include "popups/Headers.h"
#include "platform/accessibility/Accessibility.h"
#include "popups/Storyboards.h"
#include "rx/TestScheduler.h"
#include "support/TestEnvironment.h"
#include "toolkit/buttons/BasicButton.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace popups;
using toolkit::AttributedString;

namespace {

// The scheduler is installed by address, so it is uninstalled in TearDown, before this member is
// destroyed; otherwise the global clock would outlive what it points to.
class HeaderTest : public ::testing::Test {
protected:
    void SetUp() override { platform::MainClock::install(&scheduler); }
    void TearDown() override { platform::MainClock::install(nullptr); }
    rx::TestScheduler scheduler;
};

// Which header classes show which back-button look.
struct HeaderCase {
    const char* identifier;
    // True when the back button shows its title as text; false when the title is left off the
    // button and only the tooltip and help text name it.
    bool backTitleShown;
};

class BackHeaders : public HeaderTest, public ::testing::WithParamInterface<HeaderCase> { };

TEST_P(BackHeaders, ABackPressRunsTheLatestCallbackOnceOnALaterTurn)
{
    auto* header = instantiateController<PopupHeaderViewController>("Panels", GetParam().identifier);
    ASSERT_TRUE(header);
    // Here setup runs after the view was asked for; the tests below call it before, so both orders
    // have to work.
    header->view();
    int first = 0, second = 0;
    auto configure = [&](std::function<void()> callback) {
        // The cast picks the setup to call: this class takes the colour first and no back title,
        // which is why its case expects an empty button text.
        if (auto* withBack = dynamic_cast<HeaderWithBackViewController*>(header))
            withBack->setup(QColor("#007FAD"), AttributedString { "Chapter 1", {} }, "Chapter",
                "Back to contents", callback);
        else
            header->setup(AttributedString { "Chapter 1", {} }, "Chapter",
                AttributedString { "Contents", {} }, "Back to contents", QColor("#007FAD"), callback);
    };
    configure([&] { ++first; });
    // A second setup must replace the callback, not add to it: after one click first stays 0 and
    // second becomes 1.
    configure([&] { ++second; });
    EXPECT_EQ(header->headerLabel()->text(), "Chapter 1");
    EXPECT_EQ(header->headerLabel()->toolTip(), "Chapter");
    EXPECT_EQ(header->headerLeadingButton()->toolTip(), "Back to contents");
    EXPECT_EQ(platform::Accessibility::help(header->headerLeadingButton()), "Back to contents");
    EXPECT_EQ(header->headerLeadingButton()->text().isEmpty(), !GetParam().backTitleShown);
    header->view()->show();
    testsupport::saveScreenshot(header->view(), QString("header-") + GetParam().identifier);
    QTest::mouseClick(header->headerLeadingButton(), Qt::LeftButton);
    EXPECT_EQ(second, 0) << "the press is handled on a later turn";
    scheduler.advanceBy(1);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    delete header;
}

// The identifier doubles as the test name, where gtest accepts only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Headers, BackHeaders,
    ::testing::Values(HeaderCase { "PopupHeaderViewController", true },
        HeaderCase { "HeaderWithBackTextViewController", true },
        HeaderCase { "HeaderWithBackViewController", false }),
    [](const auto& info) { return std::string(info.param.identifier); });

TEST_F(HeaderTest, AQueuedPressRunsAfterTheOwnerDroppedTheHeader)
{
    auto* header = new PopupHeaderViewController;
    int calls = 0;
    header->setup({ "T", {} }, "", { "Back", {} }, "", Qt::black, [&] { ++calls; });
    header->view()->show();
    QTest::mouseClick(header->headerLeadingButton(), Qt::LeftButton);
    // Deleted between the click and the turn that handles it, so the queued press has to keep the
    // callback alive without the header.
    delete header;
    scheduler.advanceBy(1);
    EXPECT_EQ(calls, 1);
}

TEST_F(HeaderTest, APressWithoutCallbackDoesNothing)
{
    PopupHeaderViewController header;
    header.setup({ "T", {} }, "", { "Back", {} }, "", Qt::black, nullptr);
    header.view()->show();
    QTest::mouseClick(header.headerLeadingButton(), Qt::LeftButton);
    scheduler.advanceBy(1);
    // Calling an empty std::function throws, so getting here shows that the press checked for one.
    SUCCEED();
}

TEST_F(HeaderTest, FocusLaterLeavesTheFocusWhenThePageClosed)
{
    PopupHeaderViewController header;
    header.setup({ "T", {} }, "", { "Back", {} }, "", Qt::black, nullptr);
    header.view()->show();
    header.focusBackButtonLater();
    // Hidden before the second is up, so the check for an open page has to happen when the delay
    // ends, not when the request is made.
    header.view()->hide();
    scheduler.advanceBy(1000);
    EXPECT_FALSE(header.headerLeadingButton()->hasFocus());
}

TEST_F(HeaderTest, FocusLaterFocusesTheBackButtonAfterOneSecond)
{
    PopupHeaderViewController header;
    header.setup({ "T", {} }, "", { "Back", {} }, "", Qt::black, nullptr);
    header.view()->show();
    header.view()->activateWindow();
    // A widget reports focus only in the active window, so the window is activated first; clearing
    // the focus then removes any that showing it gave the button.
    QApplication::setActiveWindow(header.view());
    header.headerLeadingButton()->clearFocus();
    header.focusBackButtonLater();
    // 999 + 1 pins the delay to exactly 1000 ticks.
    scheduler.advanceBy(999);
    EXPECT_FALSE(header.headerLeadingButton()->hasFocus());
    scheduler.advanceBy(1);
    EXPECT_TRUE(header.headerLeadingButton()->hasFocus());
}

TEST_F(HeaderTest, ATitleOnlyHeaderShowsItsTitleOnWhite)
{
    HeaderViewController header;
    header.setup({ "Bookmarks", {} }, "All bookmarks");
    EXPECT_EQ(header.headerLabel()->text(), "Bookmarks");
    EXPECT_EQ(platform::Accessibility::help(header.headerLabel()), "All bookmarks");
    EXPECT_EQ(header.headerLabel()->palette().color(QPalette::Window), QColor(Qt::white));
}

} // namespace
