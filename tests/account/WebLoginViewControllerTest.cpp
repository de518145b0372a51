/*
 * Checks which addresses the sign-in page follows, which it hands to the app, and when it shows
 * its error panel or an alert. The fixture builds the page by hand around a scripted web view.
 * Sign-on addresses enter through the session's locations relay and errors through the model.
 * Results are read from the web view's requests, the app's list of opened links, the panel and the
 * alerts.
 */
#include "AccountScreensSupport.h"

#include "account/WebLoginViewController.h"
#include "platform/WebView.h"
#include "toolkit/buttons/BasicButton.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace accounttest;
using account::WebLoginViewController;

namespace {

struct PageFixture : ScreenFixture {
    std::shared_ptr<RecordingApp> app = std::make_shared<RecordingApp>();
    QPointer<WebLoginViewController> page;
    // The page is created without a parent, so the fixture deletes it, while the model and app
    // still exist. The QPointer reads as null if open() never ran or the page is already gone, and
    // the delete then does nothing.
    ~PageFixture() { delete page; }
    platform::ScriptedWebView* web() const { return qobject_cast<platform::ScriptedWebView*>(page->webView); }
    void open()
    {
        make();
        page = new WebLoginViewController;
        // Model, delegate and scheme are set before bindViewModel(), because the locations relay
        // replays its current value on subscription and that value should meet a complete page.
        page->userViewModel = model;
        page->appCoordDelegate = app;
        page->view();
        page->ourScheme = "readingdesk";
        page->bindViewModel();
        settle();
    }
};

KRNetworkLocations withSignOn(const QString& address)
{
    KRNetworkLocations::Urls urls;
    urls.ssoAuth = address;
    return KRNetworkLocations(urls);
}

} // namespace

TEST(WebLoginViewController, FollowsOnlyWebAddressesAndHandsOwnLinksOn)
{
    // Each row pairs an address with the expected return value and whether the app receives it.
    // QUrl lowers the case of a scheme, so READINGDESK matches the readingdesk set in open(): not
    // followed, but handed on. The file address is neither followed nor handed on.
    struct Case {
        std::optional<QUrl> url;
        bool allowed;
        bool handedOn;
    };
    const std::vector<Case> cases {
        { QUrl("READINGDESK://sso?token=abc"), false, true },
        { QUrl("qzk://sso?token=abc"), false, true },
        { QUrl("http://127.0.0.1:1/pages/sign-in.html"), true, false },
        { QUrl("https://service.example.org/sign-on"), true, false },
        { QUrl("about:blank"), true, false },
        { std::nullopt, false, false },
        { QUrl("pages/sign-in.html"), false, false },
        { QUrl("file:///etc/passwd"), false, false },
        { QUrl("javascript:alert(1)"), false, false },
        { QUrl("data:text/html,hi"), false, false },
    };
    PageFixture f;
    f.open();
    for (const Case& c : cases) {
        // The app's list grows across the rows, so only the difference counts. The first two rows
        // bring it to 2, and the http row after them must leave it at 2.
        const std::size_t before = f.app->opened.size();
        EXPECT_EQ(f.page->allowNavigateToURL(c.url), c.allowed)
            << (c.url ? c.url->toString().toStdString() : "none");
        EXPECT_EQ(f.app->opened.size() > before, c.handedOn);
    }
    // Without the coordinator an own link is still cancelled.
    f.app.reset();
    EXPECT_FALSE(f.page->allowNavigateToURL(QUrl("readingdesk://sso?token=abc")));
}

TEST(WebLoginViewController, LogLinesLeaveOutTheQueryOfOwnLinks)
{
    PageFixture f;
    f.open();
    // The token sits in the query, so own links lose both query and fragment in the log, while web
    // addresses keep theirs.
    EXPECT_EQ(f.page->loggable(QUrl("qzk://sso?token=secret#frag")), "qzk://sso");
    EXPECT_EQ(f.page->loggable(QUrl("ReadingDesk://sso?token=secret")), "readingdesk://sso");
    EXPECT_EQ(f.page->loggable(QUrl("http://127.0.0.1:1/a?b=c")), "http://127.0.0.1:1/a?b=c");
}

TEST(WebLoginViewController, MissingLocationsShowTheErrorWithRetry)
{
    PageFixture f;
    f.open();
    // The relay starts with nullopt, so binding alone brings up the panel and no request is made.
    EXPECT_FALSE(f.page->errorPanel->isHidden());
    EXPECT_TRUE(f.web()->requests().empty());
    f.session->locations.accept(withSignOn("http://127.0.0.1:1/pages/sign-in.html"));
    Fixture::settle();
    EXPECT_TRUE(f.page->errorPanel->isHidden());
    ASSERT_EQ(f.web()->requests().size(), 1u);
    EXPECT_EQ(f.web()->url(), QUrl("http://127.0.0.1:1/pages/sign-in.html"));
    // A page that loads the sign-on link hands it on instead of following it.
    EXPECT_FALSE(f.web()->navigate(QUrl("qzk://sso?token=abc")));
    ASSERT_EQ(f.app->opened.size(), 1u);
    // The refused navigation leaves the sign-in page as the current address.
    EXPECT_EQ(f.web()->url(), QUrl("http://127.0.0.1:1/pages/sign-in.html"));

    // Losing the addresses after a successful load has to bring the panel back.
    f.session->locations.accept(std::nullopt);
    Fixture::settle();
    EXPECT_FALSE(f.page->errorPanel->isHidden());
    // The address returns before the click, so the retry has something to load.
    f.session->locations.accept(withSignOn("http://127.0.0.1:1/pages/sign-in.html"));
    QTest::mouseClick(f.page->retryButton, Qt::LeftButton);
    Fixture::settle();
    EXPECT_TRUE(f.page->errorPanel->isHidden());
}

TEST(WebLoginViewController, PublishedErrorsShowAnAlert)
{
    PageFixture f;
    f.open();
    // The error comes from the model's relay and not from the web view, so the page has to be
    // watching both sources.
    f.model->_error.accept(account::ErrorMessage { "Sign-In Link Failed", "There was a problem [5]" });
    Fixture::settle();
    ASSERT_EQ(f.alerts.shown().size(), 1u);
    const auto& alert = f.alerts.shown()[0].alert;
    EXPECT_EQ(alert.messageText, "Sign-In Link Failed");
    EXPECT_EQ(alert.informativeText, "There was a problem [5]");
    EXPECT_EQ(alert.style, platform::AlertStyle::Critical);
    ASSERT_EQ(alert.buttons.size(), 1u);
    EXPECT_EQ(alert.buttons[0].toolTip, "Close error message");
}
