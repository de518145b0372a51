/*
 * Drives the feedback popups from the chooser to the sent report and checks what the user sees and
 * what reaches the server. The tests click the buttons of the coordinator's screens or call the
 * coordinator directly, with alerts, opened addresses and requests recorded by the fixture. Layout
 * and timer work needs a settle after a step, while a request travels over a real loopback socket
 * and is awaited with spinUntil. The cases cover the order of alert and report, the exact request
 * body, the switching between popups and the choice of the support and form addresses.
 */
#include "FeedbackTestSupport.h"

#include "engine/service/FeedbackFormService.h"
#include "feedback/FeedbackTexts.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

using namespace feedbacktest;
using testsupport::HttpFixture;

TEST(FeedbackFlow, StartShowsTheChooserWithTheBrandInItsTitle)
{
    FlowFixture f;
    f.coordinator->start();
    f.settle();
    auto* chooser = f.coordinator->feedbackViewController();
    EXPECT_TRUE(f.isShown(chooser));
    EXPECT_EQ(f.coordinator->currentPopup()->title(), "Let us know how you feel about Reading Desk!");
    EXPECT_EQ(chooser->unhappyButton->text(), "Unhappy");
    EXPECT_EQ(chooser->neutralButton->text(), "Neutral");
    EXPECT_EQ(chooser->happyButton->text(), "Happy");
    testsupport::saveScreenshot(f.windowOf(chooser), "feedback-chooser");
}

TEST(FeedbackFlow, HappySendsOneReportOnlyAfterTheThanksAlertIsDismissed)
{
    FlowFixture f;
    f.coordinator->start();
    f.settle();
    // No settle is needed before the alert is examined: click processes pending events, and the
    // recording presenter answers the alert as soon as it is shown, so the entry exists when click
    // returns.
    click(f.coordinator->feedbackViewController()->happyButton);
    // The chooser closed before the alert showed; nothing had been sent.
    ASSERT_EQ(f.alerts.shown.size(), 1u);
    EXPECT_EQ(f.alerts.shown[0].requestsBefore, 0u);
    EXPECT_EQ(f.alerts.shown[0].alert.messageText, "Thank you for your feedback!");
    EXPECT_EQ(f.alerts.shown[0].alert.informativeText, "Your feedback helps us make Reading Desk better.");
    EXPECT_EQ(f.alerts.shown[0].alert.buttons.at(0).title, "Done");
    EXPECT_EQ(f.alerts.shown[0].alert.buttons.at(0).accessibilityLabel, "Done");
    EXPECT_FALSE(f.isShown(f.coordinator->feedbackViewController()));

    // The wait ends at the first request. Settling and counting again afterwards gives a second,
    // unwanted report the chance to arrive and fail the test.
    ASSERT_TRUE(HttpFixture::spinUntil([&] { return f.server.requests().size() == 1; }));
    f.settle();
    ASSERT_EQ(f.server.requests().size(), 1u);
    const auto& request = f.server.requests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.headers.value("content-type"), "application/x-www-form-urlencoded");
    // The expected suffix comes from the view model's own encoder because the version text depends
    // on the configuration. The two checks after the body comparison test that encoder on its own:
    // a colon must become %3A and no plus sign may appear.
    const QByteArray suffix
        = feedback::GiveFeedbackViewModel::encodeFormComponent(feedback::feedbackVersionText(*f.config));
    // The whole body is compared, so the order of the fields matters, and fields without a value
    // must still be sent with nothing after the equals sign.
    EXPECT_EQ(request.body,
        "entry.2113543303=na&entry.689310773=&entry.1495804462=Happy" + suffix
            + "&entry.1790631542=&entry.1829366444=no");
    EXPECT_TRUE(suffix.startsWith("_-_MAC_Version%3A_"));
    EXPECT_FALSE(suffix.contains('+'));
}

TEST(FeedbackFlow, TheVersionTextTurnsEveryBlankIntoAnUnderscore)
{
    FlowFixture f;
    const QString text = feedback::feedbackVersionText(*f.config);
    // The bundle name may hold blanks, so the expectation replaces them too. A name such as
    // "Reading Desk" would have to appear as "Reading_Desk".
    EXPECT_TRUE(text.startsWith("_-_MAC_Version:_" + f.config->bundleName().replace(' ', '_') + "_"
        + f.config->shortVersionString() + "_"));
    EXPECT_FALSE(text.contains(' '));
}

TEST(FeedbackFlow, OnePopupAtATimeAndTheSameFormObjectFromBothRoads)
{
    FlowFixture f;
    f.coordinator->start();
    f.settle();
    click(f.coordinator->feedbackViewController()->neutralButton);
    f.settle();
    // This pointer is kept for the end of the test, where the road through the unhappy screen must
    // lead to the same object. The coordinator therefore has to reuse its form and not build one
    // for each showing.
    auto* form = f.coordinator->giveFeedbackViewController();
    EXPECT_TRUE(f.isShown(form));
    EXPECT_EQ(f.coordinator->currentPopup()->title(), "Tell Us More");
    EXPECT_FALSE(f.isShown(f.coordinator->feedbackViewController()));
    EXPECT_EQ(f.visiblePopupWindows(), 1);

    // The menu while the form is open: the form goes, the chooser comes.
    f.coordinator->start();
    f.settle();
    EXPECT_FALSE(f.isShown(form));
    EXPECT_TRUE(f.isShown(f.coordinator->feedbackViewController()));
    // Still one visible window: the chooser must replace the open form and not be stacked on top
    // of it.
    EXPECT_EQ(f.visiblePopupWindows(), 1);

    click(f.coordinator->feedbackViewController()->unhappyButton);
    f.settle();
    auto* unhappy = f.coordinator->unhappyFeedbackViewController();
    EXPECT_TRUE(f.isShown(unhappy));
    EXPECT_EQ(f.coordinator->currentPopup()->title(), "We are so sorry you're having problems!");
    testsupport::saveScreenshot(f.windowOf(unhappy), "feedback-unhappy");
    click(unhappy->tellUsMoreButton);
    f.settle();
    EXPECT_EQ(f.coordinator->giveFeedbackViewController(), form);
    EXPECT_TRUE(f.isShown(form));
    EXPECT_EQ(f.visiblePopupWindows(), 1);
}

TEST(FeedbackFlow, HelpOpensOnlyAWebSupportAddress)
{
    struct Row {
        std::optional<QString> support; // none: no locations
        QString opened;
    };
    const QString fallback = feedback::FeedbackCoordinator::defaultSupportUrl;
    // The http and https addresses are opened as given. The javascript and file addresses, the
    // empty one and the absent one must lead to the coordinator's default address.
    for (const Row& row :
        { Row { QString("https://support.example.org/help"), "https://support.example.org/help" },
            Row { QString("http://127.0.0.1:9/pages/support.html"), "http://127.0.0.1:9/pages/support.html" },
            Row { QString("javascript:alert(1)"), fallback }, Row { QString("file:///etc/passwd"), fallback },
            Row { QString(""), fallback }, Row { std::nullopt, fallback } }) {
        // A fresh fixture for each row keeps the list of opened addresses at one entry, so a
        // leftover from the row before cannot satisfy the check.
        FlowFixture f;
        if (row.support)
            f.setLocations(f.server.url().toString(), *row.support);
        else
            f.account.session->locations.accept(std::nullopt);
        f.settle();
        f.coordinator->start();
        f.settle();
        click(f.coordinator->feedbackViewController()->unhappyButton);
        f.settle();
        click(f.coordinator->unhappyFeedbackViewController()->helpButton);
        f.settle();
        ASSERT_EQ(f.opened.size(), 1u) << row.support.value_or("none").toStdString();
        EXPECT_EQ(f.opened[0].toString(), row.opened);
        EXPECT_FALSE(f.isShown(f.coordinator->unhappyFeedbackViewController()));
    }
}

TEST(FeedbackFlow, AUserDefaultOverridesTheFormAddress)
{
    FlowFixture f;
    HttpFixture other;
    // The override is set after the fixture has published its own form address, so both are
    // present when the report is sent. The report must go to the second server and the fixture's
    // server must stay without requests.
    platform::UserDefaults::standard().setString(
        feedback::GiveFeedbackViewModel::formUrlDefaultsKey, other.url("/custom/formResponse").toString());
    f.coordinator->happyFeedback();
    ASSERT_TRUE(HttpFixture::spinUntil([&] { return other.requests().size() == 1; }));
    EXPECT_EQ(other.requests()[0].target, "/custom/formResponse");
    EXPECT_TRUE(f.server.requests().empty());
    // The defaults are shared by the whole process, so the address of this test's server must not
    // remain for the tests that follow.
    platform::UserDefaults::standard().setString(feedback::GiveFeedbackViewModel::formUrlDefaultsKey, "");
}

TEST(FeedbackFlow, TheEmbeddedServiceTakesTheHappyReport)
{
    // The service's own form route behind the loopback server.
    FlowFixture f;
    engine::LoopbackHttpServer pages;
    ASSERT_TRUE(pages.listen());
    engine::FeedbackFormService service;
    service.addRoutes(pages);
    // The server is listening and has its route before the flow learns the address, so the first
    // report already finds something to answer it.
    f.setLocations(pages.baseUrl().resolved(QUrl("forms/feedback/formResponse")).toString(), "");
    f.settle();
    f.coordinator->happyFeedback();
    ASSERT_TRUE(HttpFixture::spinUntil([&] { return service.reports().size() == 1; }));
    const QJsonObject report = service.reports()[0];
    EXPECT_EQ(report.value("category").toString(), "na");
    // The happy report has no comment typed by a user: its comments field is the word "Happy"
    // followed directly by the version text, decoded back from the form encoding.
    EXPECT_EQ(report.value("comments").toString(), "Happy" + feedback::feedbackVersionText(*f.config));
    EXPECT_EQ(report.value("emailMe").toString(), "no");
}
