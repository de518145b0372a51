/*
 * Runs the sign-in coordinator in a real container with virtual time, an overridden connection and
 * a recorded browser. The tests follow it from the choice of the first screen through retry,
 * support pages, cancelling and repeated starts. State that should influence the start, such as
 * the connection, the failure count or the service addresses, has to be set before the fixture
 * starts the coordinator.
 */
#include "AccountScreensSupport.h"

#include "account/OfflineViewController.h"
#include "account/WebLoginViewController.h"
#include "engine/net/Reachability.h"
#include "platform/UserDefaults.h"
#include "platform/WebView.h"
#include "support/TestEnvironment.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/text/TextFields.h"
#include "windows/TransitionViewController.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace accounttest;
using account::AuthCoordinator;

namespace {

struct CoordinatorFixture : ScreenFixture {
    windows::TransitionViewController container;
    std::shared_ptr<RecordingApp> app = std::make_shared<RecordingApp>();
    std::shared_ptr<AuthCoordinator> coordinator;

    CoordinatorFixture() { container.view()->resize(900, 600); }
    // The fixture lets go of the coordinator before lifting the connection override, so that
    // change does not arrive while the fixture still holds it.
    ~CoordinatorFixture()
    {
        coordinator.reset();
        Reachability::shared().setOverride(std::nullopt);
    }
    void start(bool sso)
    {
        // A model the test has already made is kept, so values put into it beforehand survive the
        // start.
        if (!model)
            make();
        coordinator = AuthCoordinator::make(&container, model, sso, brand(), app);
        coordinator->start();
        advance(300); // the cross-fade
    }
    platform::ViewController* shown() const { return container.currentViewController(); }
};

// Just the registration and web sign-in addresses vary between tests; the other two are fixed so
// they can be compared literally.
KRNetworkLocations locations(
    const QString& registration, const QString& sso = "http://127.0.0.1:1/pages/sign-in.html")
{
    KRNetworkLocations::Urls urls;
    urls.registration = registration;
    urls.forgotPassword = "http://127.0.0.1:1/pages/forgot-password.html";
    urls.support = "http://127.0.0.1:1/pages/support.html";
    urls.ssoAuth = sso;
    return KRNetworkLocations(urls);
}

} // namespace

TEST(AuthCoordinator, ChoosesTheScreenByConnectionAndBrand)
{
    struct Case {
        bool offline;
        bool sso;
        const char* screen;
    };
    // The first two cases differ only in the sign-in kind, which shows that a missing connection
    // outweighs it.
    for (const Case& c :
        { Case { true, false, "OfflineViewController" }, Case { true, true, "OfflineViewController" },
            Case { false, true, "WebLoginViewController" }, Case { false, false, "AuthViewController" } }) {
        CoordinatorFixture f;
        if (c.offline)
            Reachability::shared().setOverride(Reachability::Connection::none);
        f.start(c.sso);
        ASSERT_TRUE(f.shown());
        // Qt's class name includes the namespace, hence the prefix.
        EXPECT_STREQ(f.shown()->metaObject()->className(), (std::string("account::") + c.screen).c_str());
    }
}

TEST(AuthCoordinator, RetryAfterASecondShowsTheScreenTheConnectionAllows)
{
    CoordinatorFixture f;
    Reachability::shared().setOverride(Reachability::Connection::none);
    f.start(true);
    auto* offline = f.coordinator->offlineVC();
    ASSERT_EQ(f.shown(), offline);
    testsupport::saveScreenshot(offline->view(), "account-offline");
    EXPECT_FALSE(offline->offlineMessage->text().endsWith('.'));

    // Still offline: two quick taps, two checks, the message back at the end.
    QTest::mouseClick(offline->retryButton, Qt::LeftButton);
    QTest::mouseClick(offline->retryButton, Qt::LeftButton);
    EXPECT_TRUE(offline->offlineMessage->text().isEmpty());
    EXPECT_FALSE(offline->workingSpinner->isHidden());
    // Both taps happen at the same virtual instant. Stepping 999 ms and then 1 ms pins the wait to
    // exactly one second.
    f.advance(999);
    EXPECT_TRUE(offline->offlineMessage->text().isEmpty());
    f.advance(1);
    EXPECT_EQ(f.shown(), offline);
    EXPECT_EQ(offline->offlineMessage->text(), account::OfflineViewController::messageText());
    EXPECT_TRUE(offline->workingSpinner->isHidden());

    Reachability::shared().setOverride(Reachability::Connection::wifi);
    QTest::mouseClick(offline->retryButton, Qt::LeftButton);
    // The first step ends the retry wait, the second covers the cross-fade that follows it.
    f.advance(1000);
    f.advance(300);
    EXPECT_EQ(f.shown(), f.coordinator->loginWVVC());
}

TEST(AuthCoordinator, OpensSupportAtEveryThirdFailure)
{
    CoordinatorFixture f;
    f.start(false);
    std::vector<int> supportAt;
    for (int failures = 1; failures <= 7; ++failures) {
        const std::size_t before = f.opened.size();
        f.model->_failedLoginAttempts.accept(failures);
        // Compared without settling, so the page has to open during accept() itself. Seven counts
        // take in two multiples of three and the value after each.
        if (f.opened.size() > before)
            supportAt.push_back(failures);
    }
    EXPECT_EQ(supportAt, (std::vector<int> { 3, 6 }));
}

TEST(AuthCoordinator, ACountAlreadyAtAMultipleOfThreeOpensSupportAtOnce)
{
    CoordinatorFixture f;
    f.make();
    // The relay replays its current value to a new subscriber, so a count of 3 set before the
    // start must act as soon as the coordinator binds.
    f.model->_failedLoginAttempts.accept(3);
    f.start(false);
    ASSERT_EQ(f.opened.size(), 1u);
    EXPECT_EQ(f.opened[0], AuthCoordinator::fallbackSupportURL());
}

TEST(AuthCoordinator, PagesOpenTheFallbacksBeforeTheLocationsAndTheServiceAddressesAfter)
{
    CoordinatorFixture f;
    f.start(false);
    f.coordinator->createAccount();
    f.coordinator->forgotPassword();
    f.coordinator->openSupport();
    ASSERT_EQ(f.opened.size(), 3u);
    EXPECT_EQ(f.opened[0].toString(), "https://reader.example.com/#/user/registration");
    EXPECT_EQ(f.opened[1].toString(),
        "https://support.example.com/hc/en-us/articles/201856436-Resetting-your-Password");
    EXPECT_EQ(f.opened[2].toString(), "https://support.example.com/hc/en-us");

    // The placeholder occurs twice, so replacing just the first occurrence would fail the
    // comparison.
    f.session->locations.accept(
        locations("http://127.0.0.1:1/r.html?a={url-to-redirect-to}&b={url-to-redirect-to}"));
    Fixture::settle();
    f.coordinator->createAccount();
    f.coordinator->openSupport();
    // Decoding first keeps the check independent of how the redirect address is escaped. Indices
    // go on from 3 because the list still holds the three fallback pages.
    EXPECT_EQ(
        QUrl::fromPercentEncoding(f.opened[3].toEncoded()), "http://127.0.0.1:1/r.html?a=qzk://&b=qzk://");
    EXPECT_EQ(f.opened[4].toString(), "http://127.0.0.1:1/pages/support.html");
}

TEST(AuthCoordinator, FallbackHostsAreSettings)
{
    platform::UserDefaults::standard().setString("SupportSiteURL", "https://help.example.net");
    EXPECT_EQ(AuthCoordinator::fallbackSupportURL().toString(), "https://help.example.net/hc/en-us");
    // The defaults are shared by the process, so a setting left here would change the fallback
    // address in later tests.
    platform::UserDefaults::standard().removeObject("SupportSiteURL");
}

TEST(AuthCoordinator, CancelLeavesTheUserSignedOut)
{
    CoordinatorFixture f;
    f.start(false);
    auto* form = f.coordinator->authVC();
    form->usernameField->setText("jan");
    form->passwordField->setText("pw");
    Fixture::settle();
    QTest::mouseClick(form->signInButton, Qt::LeftButton);
    Fixture::settle();
    // The fake session's sign-in work is never finished here, so the attempt stays pending until
    // the cancel button ends it.
    ASSERT_TRUE(f.model->_signingIn.value());
    QTest::mouseClick(form->cancelButton, Qt::LeftButton);
    Fixture::settle();
    EXPECT_FALSE(f.model->_signingIn.value());
    EXPECT_FALSE(f.model->_signedIn.value());
    EXPECT_FALSE(form->usernameField->isHidden());
    EXPECT_EQ(f.shown(), form);
}

TEST(AuthCoordinator, StartingTheWebSignInTwiceKeepsOneSetOfBindings)
{
    CoordinatorFixture f;
    // The address is supplied before the start, so loads that belong to starting are already in
    // the baseline count.
    f.session->locations.accept(locations(""));
    f.start(true);
    f.coordinator->start();
    Fixture::settle();
    auto* web = qobject_cast<platform::ScriptedWebView*>(f.coordinator->loginWVVC()->webView);
    ASSERT_TRUE(web);
    const std::size_t loads = web->requests().size();
    f.session->locations.accept(locations("", "http://127.0.0.1:1/pages/sign-in.html?again"));
    Fixture::settle();
    // One new address must cause one more load; a second set of bindings left by the repeated
    // start would cause two.
    EXPECT_EQ(web->requests().size(), loads + 1);
    EXPECT_EQ(web->requests().back().timeout, 60);
}
