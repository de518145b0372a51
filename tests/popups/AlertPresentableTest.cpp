/*
 * Checks the alerts, questions and notifications that AlertPresentableProtocol offers, through a
 * Coordinator that adds nothing of its own. A scripted presenter records each alert and supplies
 * the answers, a test scheduler stands in as the main clock, and a log sink collects the lines
 * written. Errors appear only once the clock has moved, while questions answer within the call.
 * One test swaps the scripted presenter for the real dialog to watch a sheet move.
 */
#include "popups/AlertPresentable.h"
#include "log/Log.h"
#include "platform/Alert.h"
#include "platform/UserNotificationCenter.h"
#include "platform/ViewController.h"
#include "rx/TestScheduler.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

using platform::Alert;
using platform::AlertStyle;
using platform::ScriptedAlertPresenter;

namespace {

// Keeps the flag and text of each message so that a test can ask for both.
class LineSink : public logging::Sink {
public:
    void write(const logging::Message& m) override { lines.push_back({ m.flag, m.text }); }
    std::vector<std::pair<unsigned, std::string>> lines;
    // Compares whole lines, not parts of them. A question logged alone and the same question
    // logged with its answer are therefore two different lines.
    bool has(const std::string& text) const
    {
        for (const auto& l : lines)
            if (l.second == text)
                return true;
        return false;
    }
};

class Coordinator : public popups::AlertPresentableProtocol { };

class AlertTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Work put off to a later turn now waits for advanceBy. The clock is taken away again in
        // TearDown, before the scheduler is destroyed.
        platform::MainClock::install(&scheduler);
        sink = std::make_shared<LineSink>();
        logging::Logger::shared().addSink(sink);
    }
    void TearDown() override
    {
        // The logger is shared by the whole process, so a sink left in it would go on collecting
        // the lines of later tests.
        logging::Logger::shared().removeSink(sink);
        platform::MainClock::install(nullptr);
    }
    rx::TestScheduler scheduler;
    std::shared_ptr<LineSink> sink;
    ScriptedAlertPresenter alerts;
    Coordinator coordinator;
};

TEST_F(AlertTest, AnErrorWithoutAWindowIsACriticalModalAlertOnALaterTurn)
{
    coordinator.presentError(nullptr, QString("Download failed"), "The book could not be saved.");
    // Nothing may show inside the call itself; the alert belongs to a later turn of the main
    // clock.
    EXPECT_TRUE(alerts.shown().empty());
    scheduler.advanceBy(1);
    ASSERT_EQ(alerts.shown().size(), 1u);
    const auto& shown = alerts.shown()[0];
    EXPECT_FALSE(shown.asSheet);
    EXPECT_EQ(shown.alert.style, AlertStyle::Critical);
    EXPECT_EQ(shown.alert.messageText, "Download failed");
    EXPECT_EQ(shown.alert.informativeText, "The book could not be saved.");
    ASSERT_EQ(shown.alert.buttons.size(), 1u);
    EXPECT_EQ(shown.alert.buttons[0].title, "OK");
    EXPECT_EQ(shown.alert.buttons[0].accessibilityLabel, "OK");
    EXPECT_EQ(shown.alert.buttons[0].accessibilityHelp, "Close error message");
    EXPECT_EQ(shown.alert.buttons[0].toolTip, "Close error message");
    // The log line joins title and description with one space.
    EXPECT_TRUE(sink->has("PresentError: Download failed The book could not be saved."));
}

TEST_F(AlertTest, AnErrorWithoutATitleStillShowsTheDescription)
{
    coordinator.presentError(nullptr, std::nullopt, "You must be logged in to do that.");
    scheduler.advanceBy(1);
    ASSERT_EQ(alerts.shown().size(), 1u);
    // With no title the description moves up into the message text, so the alert never opens with
    // an empty heading.
    EXPECT_EQ(alerts.shown()[0].alert.messageText, "You must be logged in to do that.");
}

TEST_F(AlertTest, AnErrorWithNeitherTitleNorDescriptionShowsNothing)
{
    // No title and an empty description leave nothing to say: no alert appears and no line is
    // logged.
    coordinator.presentError(nullptr, std::nullopt, "");
    scheduler.advanceBy(1);
    EXPECT_TRUE(alerts.shown().empty());
    EXPECT_TRUE(sink->lines.empty());
}

TEST_F(AlertTest, AnEmptyDescriptionStillShowsTheTitle)
{
    coordinator.presentError(nullptr, QString("Oops"), "");
    scheduler.advanceBy(1);
    ASSERT_EQ(alerts.shown().size(), 1u);
    EXPECT_EQ(alerts.shown()[0].alert.messageText, "Oops");
}

TEST_F(AlertTest, AnErrorFromAControllerInAWindowIsASheetOnThatWindow)
{
    // The controller's view is shown first, so there is a window for the sheet to belong to.
    platform::ViewController controller;
    controller.view()->resize(300, 200);
    controller.view()->show();
    coordinator.presentError(&controller, QString("Error"), "Details");
    scheduler.advanceBy(1);
    ASSERT_EQ(alerts.shown().size(), 1u);
    EXPECT_TRUE(alerts.shown()[0].asSheet);
    EXPECT_EQ(alerts.shown()[0].window, controller.view()->window());
}

TEST_F(AlertTest, TheSheetSlidesTwentyThreePointsDownAfterThreeTenths)
{
    platform::AlertPresenter::install(nullptr); // the dialog presenter: sheets do not block
    platform::ViewController controller;
    controller.view()->resize(400, 300);
    controller.view()->show();
    coordinator.presentError(&controller, QString("Error"), "Details");
    // The sheet opens at 1 on the test clock, and the 300 ms before its slide count from there.
    // The box is then looked up among the children of the view.
    scheduler.advanceBy(1);
    auto boxes = controller.view()->findChildren<QMessageBox*>();
    ASSERT_EQ(boxes.size(), 1);
    QMessageBox* sheet = boxes[0];
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    const QPoint before = sheet->pos();
    // This makes 298 ms since the sheet opened, just short of 0.3 s. The short real wait gives a
    // slide that had begun too early the time to show itself.
    scheduler.advanceBy(298);
    QTest::qWait(50);
    EXPECT_EQ(sheet->pos(), before) << "nothing moves before 0.3 s";
    // Now 300 ms have passed since it opened and the slide starts. The movement itself takes real
    // time, hence the longer wait before the position is read.
    scheduler.advanceBy(2);
    QTest::qWait(400);
    EXPECT_EQ(sheet->pos(), before + QPoint(0, 23));
    sheet->close();
    // Puts the recording presenter back in place of the dialog one, as the fixture had it.
    platform::AlertPresenter::install(&alerts);
}

// One way of answering: the alert style asked for, the button code the presenter returns, and the
// boolean that must come out.
struct QuestionCase {
    bool warning;
    int answer;
    bool expected;
};

class Questions : public AlertTest, public ::testing::WithParamInterface<QuestionCase> { };

TEST_P(Questions, AskQuestionShowsTheButtonsAndAnswers)
{
    const auto& c = GetParam();
    // Queued before the question, because askQuestion returns the answer from the same call and
    // leaves no moment to supply it later.
    alerts.queueAnswer(c.answer);
    const bool answer = coordinator.askQuestion("Reopen books?", "The application quit unexpectedly.",
        c.warning, "Yes", "Yes, try to reopen books", "No", "No, don't reopen books");
    EXPECT_EQ(answer, c.expected);
    ASSERT_EQ(alerts.shown().size(), 1u);
    const Alert& alert = alerts.shown()[0].alert;
    EXPECT_FALSE(alerts.shown()[0].asSheet);
    EXPECT_EQ(alert.style, c.warning ? AlertStyle::Warning : AlertStyle::Informational);
    EXPECT_EQ(alert.messageText, "Reopen books?");
    EXPECT_EQ(alert.informativeText, "The application quit unexpectedly.");
    ASSERT_EQ(alert.buttons.size(), 2u);
    EXPECT_EQ(alert.buttons[0].title, "Yes");
    EXPECT_EQ(alert.buttons[0].accessibilityLabel, "Yes");
    EXPECT_EQ(alert.buttons[0].toolTip, "Yes, try to reopen books");
    // The longer text serves as both tool tip and accessibility help, while the label repeats the
    // title.
    EXPECT_EQ(alert.buttons[0].accessibilityHelp, "Yes, try to reopen books");
    EXPECT_EQ(alert.buttons[1].title, "No");
    EXPECT_EQ(alert.buttons[1].toolTip, "No, don't reopen books");
    EXPECT_TRUE(sink->has("askQuestion: Reopen books?"));
    // Exactly one of the two result lines may exist, so a wrong or doubled result line is caught
    // as well.
    EXPECT_EQ(sink->has("askQuestion: Reopen books? - returning true"), c.expected);
    EXPECT_EQ(sink->has("askQuestion: Reopen books? - returning false"), !c.expected);
}

// Only the first button means yes. The last case returns 0, which is neither button's code here,
// and must count as no.
INSTANTIATE_TEST_SUITE_P(Answers, Questions,
    ::testing::Values(QuestionCase { true, Alert::FirstButtonReturn, true },
        QuestionCase { false, Alert::FirstButtonReturn, true },
        QuestionCase { true, Alert::SecondButtonReturn, false }, QuestionCase { false, 0, false }));

TEST_F(AlertTest, EachSubscriptionToTheQueryAsksAgain)
{
    auto query = coordinator.booleanAlertQuery("Sign out?", "Really?", false, "Yes, sign out of my account",
        "Sign out", "Cancel and remain signed in", "Stay");
    EXPECT_TRUE(alerts.shown().empty()) << "nothing is asked before a subscription";
    // One answer is queued for two subscriptions. The first takes it and gets false; the second
    // finds the queue empty and gets the presenter's own answer, which comes out as true.
    alerts.queueAnswer(Alert::SecondButtonReturn);
    std::vector<bool> answers;
    bool completed = false;
    query.subscribe([&](bool a) { answers.push_back(a); }, {}, [&] { completed = true; });
    query.subscribe([&](bool a) { answers.push_back(a); });
    EXPECT_EQ(alerts.shown().size(), 2u);
    EXPECT_EQ(answers, (std::vector<bool> { false, true }));
    // Checked without moving the clock: a subscription asks, answers and completes before
    // subscribe returns.
    EXPECT_TRUE(completed);
    EXPECT_TRUE(sink->has("booleanAlertQuery: Sign out? - returning false"));
    EXPECT_TRUE(sink->has("booleanAlertQuery: Sign out? - returning true"));
}

TEST_F(AlertTest, ANotificationCarriesTheDefaultSoundAndIsLoggedVerbose)
{
    auto& center = platform::UserNotificationCenter::defaultCenter();
    // Keeps the test's notification off the desktop of whoever runs it.
    center.setSendsToDesktop(false);
    // The centre is shared by the process, so notifications from earlier tests would spoil the
    // count below.
    center.removeAllDeliveredNotifications();
    coordinator.notification("Bookmark added", "Page 12");
    ASSERT_EQ(center.deliveredNotifications().size(), 1u);
    EXPECT_EQ(center.deliveredNotifications()[0].title, "Bookmark added");
    EXPECT_EQ(center.deliveredNotifications()[0].informativeText, "Page 12");
    EXPECT_FALSE(center.deliveredNotifications()[0].soundName.isEmpty());
    ASSERT_FALSE(sink->lines.empty());
    // The notification must be the last line logged, at verbose level, with title and text joined
    // by a space.
    EXPECT_EQ(sink->lines.back().first, unsigned(logging::FlagVerbose));
    EXPECT_EQ(sink->lines.back().second, "Notification: Bookmark added Page 12");
}

} // namespace
