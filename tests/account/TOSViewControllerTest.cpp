/*
 * Drives the terms screen through its coordinator on virtual time, with the fake session behind
 * the view model. Each test signs the fake user in and lets the coordinator present the screen. It
 * then pushes a record or clicks a button, and reads the outcome from the model's relays, the
 * alerts shown or the addresses opened. An answer to a question has to be queued before the click
 * that raises it.
 */
#include "AccountScreensSupport.h"

#include "account/TOSViewController.h"
#include "platform/accessibility/Accessibility.h"
#include "support/TestEnvironment.h"
#include "toolkit/buttons/BasicButton.h"
#include "windows/TransitionViewController.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace accounttest;
using account::TOSCoordinator;

namespace {

struct TermsFixture : ScreenFixture {
    windows::TransitionViewController container;
    std::shared_ptr<TOSCoordinator> coordinator;
    // This body runs before any member or base is destroyed, so the fixture lets go of the
    // coordinator while the container and the model it was given still exist.
    ~TermsFixture() { coordinator.reset(); }
    void start()
    {
        // The user must count as signed in before make() builds the model, because the fake reads
        // this flag at the moment it is asked.
        session->user->signedIn = true;
        make();
        coordinator = std::make_shared<TOSCoordinator>(&container, model, brand());
        coordinator->start();
        // Work delayed by up to 300 virtual milliseconds after the start runs here, before a test
        // touches the screen.
        advance(300);
    }
    // Needs a live coordinator, so it must not be called before start() or after the pointer is
    // reset.
    account::TOSViewController* screen() { return coordinator->tosVC(); }
};

// Two records from here differ only in their terms. The paragraph tags let a test tell the plain
// text from the markup.
KRUserRecord record(const QString& terms)
{
    return KRUserRecord(false, { "Terms of Use", "<p>" + terms + "</p>" },
        { "Privacy Policy", "<p>Private</p>" }, { "Cookie Policy", "<p>Cookies</p>" });
}

} // namespace

TEST(TOSViewController, ASecondRecordReplacesTheText)
{
    TermsFixture f;
    f.start();
    f.model->_userRecords.accept(record("First terms"));
    // The first text is shown before the second arrives; otherwise the test could pass without
    // anything being replaced.
    Fixture::settle();
    f.model->_userRecords.accept(record("Second terms"));
    Fixture::settle();
    const QString text = f.screen()->contentTextViewInner->toPlainText();
    EXPECT_TRUE(text.contains("Second terms"));
    EXPECT_FALSE(text.contains("First terms"));
    // Both records carry this title, so a count of 2 would mean that the second was appended to
    // the first.
    EXPECT_EQ(text.count("Privacy Policy"), 1);
    // The help is what the text says, not its markup.
    EXPECT_EQ(platform::Accessibility::help(f.screen()->contentTextViewInner), "Second terms");
    testsupport::saveScreenshot(f.screen()->view(), "account-terms");
}

TEST(TOSViewController, TabRunsFromDisagreeToAcceptAsTheyShow)
{
    platform::Accessibility::setFullKeyboardAccessEnabledForTesting(true);
    TermsFixture f;
    f.start();
    f.model->_userRecords.accept(record("Terms"));
    Fixture::settle();
    QWidget* window = f.screen()->view()->window();
    window->show();
    // Qt reports a focus widget only for an active window, so the window is shown and activated
    // and its events are run before setFocus().
    window->activateWindow();
    QApplication::processEvents();
    auto* disagree = f.screen()->disagreeButton.data();
    auto* accept = f.screen()->acceptTermsButton.data();
    ASSERT_LT(disagree->x(), accept->x()) << "Disagree shows before Accept";
    disagree->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), disagree);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    Fixture::settle();
    EXPECT_EQ(QApplication::focusWidget(), accept);
    // Qt delivers Shift+Tab as its own key, Backtab, with the Shift modifier.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    Fixture::settle();
    EXPECT_EQ(QApplication::focusWidget(), disagree);
    platform::Accessibility::setFullKeyboardAccessEnabledForTesting(std::nullopt);
}

TEST(TOSViewController, AgreeRecordsTheAcceptanceAndDisagreeInTheQuestionDoesNothing)
{
    TermsFixture f;
    f.start();
    // Starting from a known false means that a later true comes from the click.
    f.model->_hasAcceptedTOS.accept(false);
    // The second button is Disagree. The question is asked and answered inside the click, so the
    // checks below need no settle().
    f.alerts.queueAnswer(platform::Alert::SecondButtonReturn);
    QTest::mouseClick(f.screen()->acceptTermsButton, Qt::LeftButton);
    EXPECT_FALSE(f.model->_hasAcceptedTOS.value());
    ASSERT_EQ(f.alerts.shown().size(), 1u);
    EXPECT_EQ(f.alerts.shown()[0].alert.messageText, "Terms Of Use, Privacy Policy & Cookie Policy");
    EXPECT_EQ(f.alerts.shown()[0].alert.buttons[0].title, "Agree");
    EXPECT_EQ(f.alerts.shown()[0].alert.buttons[1].title, "Disagree");

    // The fake's acceptTermsOfUse() completes without emitting a value, so the acceptance has to
    // be recorded on completion.
    f.alerts.queueAnswer(platform::Alert::FirstButtonReturn);
    QTest::mouseClick(f.screen()->acceptTermsButton, Qt::LeftButton);
    Fixture::settle();
    EXPECT_TRUE(f.model->_hasAcceptedTOS.value());
    EXPECT_TRUE(f.model->_signedIn.value());
}

TEST(TOSViewController, AFailedAcceptanceComesBackWithItsMessage)
{
    TermsFixture f;
    f.start();
    f.session->user->acceptFailure = rx::Error(ReactiveTessalyError(1002, "No network connection."));
    f.alerts.queueAnswer(platform::Alert::FirstButtonReturn);
    QTest::mouseClick(f.screen()->acceptTermsButton, Qt::LeftButton);
    Fixture::settle();
    // An error alert that waits up to a second before it shows gets its time here.
    f.advance(1000);
    EXPECT_FALSE(f.model->_hasAcceptedTOS.value());
    // The question is the first alert and the error a later one, hence at least two, with the
    // error read from the end.
    ASSERT_GE(f.alerts.shown().size(), 2u);
    EXPECT_EQ(f.alerts.shown().back().alert.informativeText, "No network connection.");
}

TEST(TOSViewController, TheDisagreeButtonSignsOutWithoutAQuestion)
{
    TermsFixture f;
    f.start();
    QTest::mouseClick(f.screen()->disagreeButton, Qt::LeftButton);
    Fixture::settle();
    EXPECT_TRUE(f.alerts.shown().empty());
    EXPECT_FALSE(f.model->_signedIn.value());
    EXPECT_FALSE(f.model->_hasAcceptedTOS.value());
    // The fake clears this flag in signOut(), so the check proves that the request reached the
    // user and not just the model.
    EXPECT_FALSE(f.session->user->signedIn);
}

TEST(TOSViewController, DocumentButtonsOpenTheirPagesOnceTheAddressesAreKnown)
{
    TermsFixture f;
    f.start();
    // The locations relay still holds nullopt, so there is no address to open.
    QTest::mouseClick(f.screen()->tosButton, Qt::LeftButton);
    EXPECT_TRUE(f.opened.empty());
    KRNetworkLocations::Urls urls;
    urls.termsOfService = "http://127.0.0.1:1/pages/terms.html";
    urls.privacyPolicy = "http://127.0.0.1:1/pages/privacy.html";
    urls.cookies = "http://127.0.0.1:1/pages/cookies.html";
    // The addresses arrive while the screen is already up, and its buttons have to pick them up
    // without being rebuilt.
    f.session->locations.accept(KRNetworkLocations(urls));
    Fixture::settle();
    QTest::mouseClick(f.screen()->privacyButton, Qt::LeftButton);
    ASSERT_EQ(f.opened.size(), 1u);
    EXPECT_EQ(f.opened[0].toString(), urls.privacyPolicy);
}

TEST(TOSViewController, TheScreenHoldsItsCoordinatorWeakly)
{
    TermsFixture f;
    f.start();
    QPointer<account::TOSViewController> screen = f.screen();
    std::weak_ptr<TOSCoordinator> weak = f.coordinator;
    // The fixture drops its own reference while the container lives on. A strong reference kept by
    // the screen or one of its closures would stop the weak pointer from expiring.
    f.coordinator.reset();
    EXPECT_TRUE(weak.expired());
}
