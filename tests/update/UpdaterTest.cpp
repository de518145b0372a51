/*
 * Drives the updater against an HTTP server on the loopback interface and checks what it requests,
 * what its window shows and which addresses it passes to the browser. A test registers a reply
 * under a path, points the updater at it, attaches a spy to checkFinished and starts a check;
 * waitForCheck then turns the signal into an outcome. The fixture poses as version 8.2.0 with
 * build number 820, so whether a feed item is newer is judged against 820. Opened addresses are
 * collected in a vector instead of reaching a browser.
 */
#include "update/LoopbackHttpServer.h"
#include "update/UpdateTestSupport.h"

#include "platform/UserDefaults.h"
#include "platform/Window.h"
#include "support/TestEnvironment.h"
#include "update/UpdateWindow.h"
#include "update/Updater.h"

#include <QFile>
#include <QJsonObject>
#include <QPushButton>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

using update::CheckOutcome;
using update::UpdateWindow;

// Becomes part of the feed path in the server error test, which then searches the captured log for
// it. It has to be text that nothing else logs, so that a match can only come from the address.
const QString secretLookalike = "4f1c2a9e-0000-4000-8000-1234567890ab";

// Declares the rd namespace that the elements from item() use; without it their prefix would be
// unbound. Passing {} gives a well-formed feed with no items, for which the tests expect NoUpdate.
QByteArray appcast(const QString& items)
{
    return (R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:rd="https://readingdesk.example/xml-namespaces/appcast">
<channel><title>Reading Desk</title>)"
        + items + "</channel></rss>")
        .toUtf8();
}

// The version is the build number that decides what is newer, compared with CFBundleVersion: "810"
// is older than 820 and "1000" is newer. The short version is the one shown to the user. The extra
// text goes in unescaped, so it must already be well-formed XML.
QString item(const QString& version, const QString& shortVersion, const QString& extra = {})
{
    return "<item><title>Version " + shortVersion + "</title><rd:version>" + version
        + "</rd:version><rd:shortVersionString>" + shortVersion + "</rd:shortVersionString>" + extra
        + "</item>";
}

// The updater asks this object for a comparator and for extra query parameters. The comparator
// stays null and the parameters stay empty until a test fills them in.
class RecordingDelegate : public update::UpdaterDelegate {
public:
    std::shared_ptr<update::VersionComparator> comparator;
    std::vector<update::FeedParameter> parameters;
    // Gets one entry per feedParameters call, in call order, so back() is the flag of the latest
    // request for parameters.
    std::vector<bool> askedWithProfile;

    std::shared_ptr<update::VersionComparator> versionComparator(update::Updater&) override
    {
        return comparator;
    }
    std::vector<update::FeedParameter> feedParameters(update::Updater&, bool sendingSystemProfile) override
    {
        askedWithProfile.push_back(sendingSystemProfile);
        return parameters;
    }
};

// Everything newer than anything: a comparator that makes every item newer.
class AlwaysNewer : public update::VersionComparator {
public:
    // Ascending says that the second version is the newer one, whatever the two strings hold. That
    // makes even build 1 an update for build 820.
    update::ComparisonResult compareVersion(const QString&, const QString&) const override
    {
        return update::ComparisonResult::Ascending;
    }
};

class UpdaterTest : public ::testing::Test {
protected:
    UpdaterTest()
        : bundle_(QJsonObject { { "CFBundleName", "Reading Desk" }, { "CFBundleShortVersionString", "8.2.0" },
            { "CFBundleVersion", "820" } })
    {
        // A proxy named in the environment could draw requests away from the loopback server, so
        // the variables are removed for the whole test process.
        for (const char* name : { "http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy" })
            qunsetenv(name);
        // The standard defaults are shared by all updaters, so a date left by an earlier check
        // would show up in the next test, and the defaults test expects none.
        platform::UserDefaults::standard().removeObject(update::Updater::lastCheckDateKey);
        // Setting a feed schedules a check while this is on. Switched off, the requests and
        // signals a test counts come only from checks it started itself.
        updater_.setAutomaticallyChecksForUpdates(false);
        updater_.setUserAgentString("Reading Desk/8.2.0 (Mac OS/Version 10.15) DeskUpdate/1.0");
        // Returning true reports the address as opened, and openInBrowser passes that on as its
        // own result.
        updater_.setUrlOpener([this](const QUrl& url) {
            opened_.push_back(url);
            return true;
        });
    }

    // The signal may have been emitted before this is called, for instance during a click on
    // Cancel, so the spy is looked at before waiting. Taking the first emission out lets one spy
    // serve several checks in a row. A timeout after ten seconds comes back as Cancelled, which
    // fails a test that expects any other outcome.
    CheckOutcome waitForCheck(QSignalSpy& spy)
    {
        if (spy.isEmpty() && !spy.wait(10000))
            return CheckOutcome::Cancelled;
        return spy.takeFirst().at(0).value<CheckOutcome>();
    }

    // Members are built in this order and destroyed in reverse, so the bundle's name and version
    // are in place before the updater exists and until after it is gone.
    testsupport::BundleScope bundle_;
    testsupport::LoopbackHttpServer server_;
    update::Updater updater_;
    std::vector<QUrl> opened_;
};

TEST_F(UpdaterTest, HasTheDocumentedDefaults)
{
    // The fixture's updater has already been changed, so the defaults are read from a new one. It
    // still reports automatic checks as on after the fixture switched its own off, so that setting
    // belongs to the instance.
    update::Updater fresh;
    EXPECT_TRUE(fresh.automaticallyChecksForUpdates());
    EXPECT_FALSE(fresh.automaticallyDownloadsUpdates());
    EXPECT_EQ(fresh.updateCheckInterval(), 86400);
    EXPECT_FALSE(fresh.feedURL().has_value());
    EXPECT_FALSE(fresh.sendsSystemProfile());
    EXPECT_FALSE(fresh.lastUpdateCheckDate().has_value());
    // Automatic checks are on by default, but without a feed there is nothing to schedule.
    EXPECT_FALSE(fresh.isAutomaticCheckScheduled());
    EXPECT_EQ(update::Updater::productToken(), "DeskUpdate");
    EXPECT_NE(update::Updater::shared(), nullptr);
    EXPECT_EQ(update::Updater::shared(), update::Updater::shared());
}

TEST_F(UpdaterTest, SendsTheUserAgentAndNoProfileUnlessAsked)
{
    // Build 810 is below the running 820, so the feed is read successfully and still offers
    // nothing.
    server_.route("/feed", { 200, "application/rss+xml", appcast(item("810", "8.1.0")) });
    updater_.setFeedURL(server_.url("/feed"));
    QSignalSpy spy(&updater_, &update::Updater::checkFinished);
    updater_.checkForUpdatesInBackground();
    EXPECT_EQ(waitForCheck(spy), CheckOutcome::NoUpdate);

    // This has to stop the test on failure, because front() on an empty container is undefined.
    ASSERT_EQ(server_.requests().size(), 1u);
    const auto& request = server_.requests().front();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path(), "/feed");
    EXPECT_EQ(
        request.headers.value("user-agent"), "Reading Desk/8.2.0 (Mac OS/Version 10.15) DeskUpdate/1.0");
    EXPECT_TRUE(request.query().isEmpty());
    // A background check that finds nothing shows nothing.
    EXPECT_EQ(updater_.window(), nullptr);
}

TEST_F(UpdaterTest, SendsTheSystemProfileAndTheDelegatesParameters)
{
    // The local shared_ptr has to live through the check, as the updater does not keep the
    // delegate alive.
    auto delegate = std::make_shared<RecordingDelegate>();
    // The ampersand and the spaces only survive if the value is escaped. Unescaped, the query
    // would split at the ampersand and the channel would lose " more".
    delegate->parameters = { { "channel", "beta & more" } };
    updater_.setDelegate(delegate);
    server_.route("/apps/abc", { 200, "application/rss+xml", appcast({}) });
    // The route is registered by path alone, without the query. The address already carries a
    // parameter, which has to survive when the others are added.
    updater_.setFeedURL(server_.url("/apps/abc?existing=1"));
    updater_.setSendsSystemProfile(true);
    QSignalSpy spy(&updater_, &update::Updater::checkFinished);
    updater_.checkForUpdatesInBackground();
    EXPECT_EQ(waitForCheck(spy), CheckOutcome::NoUpdate);

    ASSERT_EQ(server_.requests().size(), 1u);
    const QUrlQuery query = server_.requests().front().query();
    EXPECT_EQ(query.queryItemValue("existing"), "1");
    EXPECT_EQ(query.queryItemValue("appName"), "Reading Desk");
    EXPECT_EQ(query.queryItemValue("appVersion"), "8.2.0");
    EXPECT_EQ(query.queryItemValue("osVersion"), "10.15.0");
    // The architecture and the language depend on the machine running the test, so one is compared
    // with Qt's own answer and the other only has to be present.
    EXPECT_EQ(query.queryItemValue("cpuArch"), QSysInfo::currentCpuArchitecture());
    EXPECT_FALSE(query.queryItemValue("lang").isEmpty());
    EXPECT_EQ(query.queryItemValue("channel", QUrl::FullyDecoded), "beta & more");
    ASSERT_FALSE(delegate->askedWithProfile.empty());
    EXPECT_TRUE(delegate->askedWithProfile.back());
}

TEST_F(UpdaterTest, InteractiveCheckShowsUpToDate)
{
    // One item equals the running build 820 and the other is older. An equal build must not count
    // as an update.
    server_.route(
        "/feed", { 200, "application/rss+xml", appcast(item("820", "8.2.0") + item("700", "7.0")) });
    updater_.setFeedURL(server_.url("/feed"));
    QSignalSpy spy(&updater_, &update::Updater::checkFinished);
    updater_.checkForUpdates(&updater_);
    ASSERT_NE(updater_.window(), nullptr);
    // The reply is handled by the event loop, so directly after the call the window can still be
    // seen in its first state. These checks must stay ahead of waitForCheck.
    EXPECT_EQ(updater_.window()->state(), UpdateWindow::State::Checking);
    EXPECT_TRUE(updater_.window()->isVisible());
    EXPECT_TRUE(updater_.isCheckingForUpdates());
    testsupport::saveScreenshot(updater_.window(), "update-checking");

    EXPECT_EQ(waitForCheck(spy), CheckOutcome::NoUpdate);
    EXPECT_EQ(updater_.window()->state(), UpdateWindow::State::UpToDate);
    EXPECT_EQ(updater_.window()->titleText(), "You’re up to date!");
    // The name and version come from the bundle set up by the fixture.
    EXPECT_EQ(
        updater_.window()->messageText(), "Reading Desk 8.2.0 is currently the newest version available.");
    EXPECT_TRUE(updater_.window()->okButton()->isVisible());
    testsupport::saveScreenshot(updater_.window(), "update-up-to-date");
    updater_.window()->okButton()->click();
    EXPECT_FALSE(updater_.window()->isVisible());
}

// The window a user opens with Check for Updates… belongs to the main
// window: its transient child, centred on it, not at a corner of the screen.
TEST_F(UpdaterTest, TheWindowOpensOverTheMainWindowAsItsChild)
{
    platform::Window main;
    main.setGeometry(300, 200, 900, 600);
    main.show();
    // The main window has to be on screen before the check starts, so that it has a native handle
    // to act as parent and a settled frame to centre on.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    server_.route("/feed", { 200, "application/rss+xml", appcast(item("820", "8.2.0")) });
    updater_.setFeedURL(server_.url("/feed"));
    updater_.checkForUpdates(&updater_);
    UpdateWindow* window = updater_.window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->isVisible());
    ASSERT_NE(window->windowHandle(), nullptr);
    EXPECT_EQ(window->windowHandle()->transientParent(), main.windowHandle());
    // A dialog: the window manager is told its owner only for one.
    EXPECT_EQ(window->windowType(), Qt::Dialog);
    const QPoint offset = window->frameGeometry().center() - main.frameGeometry().center();
    // The Manhattan length adds both distances, leaving a little room for rounding and frame
    // sizes: an offset of (1, -2) counts 3 and passes, (3, 2) counts 5 and fails.
    EXPECT_LE(offset.manhattanLength(), 4) << offset.x() << "," << offset.y();
    // The answer changes what the window shows and its size: still centred.
    const QString checking = window->titleText();
    // Polling the title runs the event loop until the reply has replaced the checking text.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->titleText() != checking; }));
    const QPoint after = window->frameGeometry().center() - main.frameGeometry().center();
    EXPECT_LE(after.manhattanLength(), 4)
        << after.x() << "," << after.y() << " showing " << window->titleText().toStdString();
    window->close();
}

TEST_F(UpdaterTest, OffersTheNewestVersionAndDownloadOpensTheEnclosure)
{
    const QString enclosure
        = R"(<enclosure url="https://downloads.example.com/reading-desk-8.10.0.tar.gz" length="2097152"/>)";
    // The newest item stands in the middle, so taking the first or the last would fail. Build
    // numbers must compare as numbers too: as text, "950" would sort after "1000".
    server_.route("/feed",
        { 200, "application/rss+xml",
            appcast(item("900", "8.9.0", "<description>Old</description>")
                + item("1000", "8.10.0",
                    "<description><![CDATA[<h2>New</h2><p>Better.</p>]]></description>" + enclosure)
                + item("950", "8.9.5")) });
    updater_.setFeedURL(server_.url("/feed"));
    QSignalSpy spy(&updater_, &update::Updater::checkFinished);
    updater_.checkForUpdates(nullptr);
    EXPECT_EQ(waitForCheck(spy), CheckOutcome::UpdateAvailable);

    ASSERT_TRUE(updater_.availableUpdate().has_value());
    EXPECT_EQ(updater_.availableUpdate()->version, "1000");
    UpdateWindow* window = updater_.window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->state(), UpdateWindow::State::UpdateAvailable);
    EXPECT_EQ(window->titleText(), "A new version of Reading Desk is available!");
    // Only the beginning of the message is fixed here. It joins the item's short version with the
    // installed one from the bundle.
    EXPECT_TRUE(window->messageText().startsWith(
        "Reading Desk 8.10.0 is now available—you have 8.2.0. Would you like to download it now?"));
    // The CDATA section carries the HTML through the XML as text, and the view renders it, so the
    // plain text has no tags.
    EXPECT_TRUE(window->releaseNotesView()->toPlainText().contains("Better."));
    EXPECT_TRUE(window->downloadButton()->isVisible());
    EXPECT_TRUE(window->laterButton()->isVisible());
    testsupport::saveScreenshot(window, "update-available");

    window->downloadButton()->click();
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_.front(), QUrl("https://downloads.example.com/reading-desk-8.10.0.tar.gz"));
    EXPECT_FALSE(window->isVisible());
}

TEST_F(UpdaterTest, DownloadFallsBackToTheReleasePageAndOpensOnlyWebAddresses)
{
    // The enclosure would normally be what Download opens, but its file address is not a web
    // address, so the item's link is used instead.
    server_.route("/feed",
        { 200, "application/rss+xml",
            appcast(item("900", "9.0",
                R"(<link>https://www.example.com/releases/9.0</link><enclosure url="file:///etc/passwd" length="5"/>)")) });
    updater_.setFeedURL(server_.url("/feed"));
    QSignalSpy spy(&updater_, &update::Updater::checkFinished);
    updater_.checkForUpdatesInBackground();
    EXPECT_EQ(waitForCheck(spy), CheckOutcome::UpdateAvailable);
    // A background check that finds a newer version shows the window.
    ASSERT_NE(updater_.window(), nullptr);
    EXPECT_TRUE(updater_.window()->isVisible());
    updater_.window()->downloadButton()->click();
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_.front(), QUrl("https://www.example.com/releases/9.0"));

    EXPECT_FALSE(updater_.openInBrowser(QUrl("javascript:alert(1)")));
    EXPECT_FALSE(updater_.openInBrowser(QUrl("file:///tmp/x")));
    EXPECT_TRUE(updater_.openInBrowser(QUrl("http://www.example.com/")));
    // Of the three direct calls only the http one reached the opener, which raises the count from
    // 1 to 2.
    EXPECT_EQ(opened_.size(), 2u);
}

TEST_F(UpdaterTest, LoadsReleaseNotesFromTheirPageWithoutItsResources)
{
    server_.route("/notes.html",
        { 200, "text/html",
            R"(<html><body><h1>What's new</h1><img src="http://127.0.0.1:1/x.png"><a href="https://www.example.com/more">More</a></body></html>)" });
    server_.route("/feed",
        { 200, "application/rss+xml",
            appcast(item("900", "9.0",
                "<rd:releaseNotesLink>" + server_.base() + "/notes.html</rd:releaseNotesLink>")) });
    updater_.setFeedURL(server_.url("/feed"));
    QSignalSpy spy(&updater_, &update::Updater::checkFinished);
    updater_.checkForUpdates(&updater_);
    EXPECT_EQ(waitForCheck(spy), CheckOutcome::UpdateAvailable);
    auto* notes = updater_.window()->releaseNotesView();
    // The outcome of the check does not wait for the notes page, so its text is polled for
    // separately.
    EXPECT_TRUE(QTest::qWaitFor([&] { return notes->toPlainText().contains("What's new"); }, 10000));
    // One request is for the feed and one for the notes, in that order.
    ASSERT_EQ(server_.requests().size(), 2u);
    EXPECT_EQ(server_.requests().back().path(), "/notes.html");
    EXPECT_EQ(server_.requests().back().headers.value("user-agent"), updater_.userAgentString().toUtf8());
    // A link in the notes goes to the browser, not into the window.
    emit notes->anchorClicked(QUrl("https://www.example.com/more"));
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_.front(), QUrl("https://www.example.com/more"));
}

TEST_F(UpdaterTest, UsesTheDelegatesComparator)
{
    auto delegate = std::make_shared<RecordingDelegate>();
    delegate->comparator = std::make_shared<AlwaysNewer>();
    updater_.setDelegate(delegate);
    // Build 1 is far below 820, so only the delegate's comparator can make it an update.
    server_.route("/feed", { 200, "application/rss+xml", appcast(item("1", "0.1")) });
    updater_.setFeedURL(server_.url("/feed"));
    QSignalSpy spy(&updater_, &update::Updater::checkFinished);
    updater_.checkForUpdatesInBackground();
    EXPECT_EQ(waitForCheck(spy), CheckOutcome::UpdateAvailable);

    // The delegate is held weakly: once it is gone the built-in one applies.
    delegate.reset();
    // The same feed is checked again. waitForCheck has emptied the spy, so the next outcome
    // belongs to this check.
    updater_.checkForUpdatesInBackground();
    EXPECT_EQ(waitForCheck(spy), CheckOutcome::NoUpdate);
}

TEST_F(UpdaterTest, ServerErrorsShowInTheWindowWithoutTheAddress)
{
    server_.route("/apps/" + secretLookalike, { 500, "text/plain", "boom" });
    updater_.setFeedURL(server_.url("/apps/" + secretLookalike));
    // The capture starts before the check, so that whatever is logged from the request to the
    // error is searched for the address.
    testsupport::LogCapture log;
    QSignalSpy spy(&updater_, &update::Updater::checkFinished);
    updater_.checkForUpdates(&updater_);
    EXPECT_EQ(waitForCheck(spy), CheckOutcome::Failed);
    EXPECT_EQ(updater_.window()->state(), UpdateWindow::State::Error);
    EXPECT_EQ(updater_.window()->titleText(), "Update Error!");
    EXPECT_EQ(updater_.window()->messageText(), "The update server answered with status 500.");
    EXPECT_FALSE(log.all().contains(secretLookalike));
    testsupport::saveScreenshot(updater_.window(), "update-error");
}

TEST_F(UpdaterTest, BackgroundFailuresAreLoggedOnly)
{
    // The reply succeeds as HTTP but is no feed, so the failure comes from reading it and not from
    // the network.
    server_.route("/feed", { 200, "application/rss+xml", "<html>not a feed</html>" });
    updater_.setFeedURL(server_.url("/feed"));
    testsupport::LogCapture log;
    QSignalSpy spy(&updater_, &update::Updater::checkFinished);
    updater_.checkForUpdatesInBackground();
    EXPECT_EQ(waitForCheck(spy), CheckOutcome::Failed);
    EXPECT_EQ(updater_.window(), nullptr);
    EXPECT_TRUE(log.all().contains("the feed could not be read"));

    // No one listening on the port: a network error, logged too.
    QUrl closed = server_.url("/feed");
    {
        // This server exists only to obtain a port. It is destroyed at the end of the block, which
        // leaves the port with no listener, while the copied address keeps its host and path.
        testsupport::LoopbackHttpServer other;
        closed.setPort(other.port());
    }
    updater_.setFeedURL(closed);
    updater_.checkForUpdatesInBackground();
    EXPECT_EQ(waitForCheck(spy), CheckOutcome::Failed);
    EXPECT_EQ(updater_.window(), nullptr);
    // The capture holds the lines of both checks, so each failure is recognised by its own
    // message.
    EXPECT_TRUE(log.all().contains("update check failed: network error"));
}

TEST_F(UpdaterTest, NoFeedOrAFeedThatIsNoAppcastIsAnError)
{
    QSignalSpy spy(&updater_, &update::Updater::checkFinished);
    // No feed has been set at all. The check still ends with a signal and an error in the window,
    // so a caller waiting for checkFinished is not left hanging.
    updater_.checkForUpdates(&updater_);
    EXPECT_EQ(waitForCheck(spy), CheckOutcome::Failed);
    EXPECT_EQ(updater_.window()->state(), UpdateWindow::State::Error);

    updater_.setFeedURL(QUrl("file:///etc/hosts"));
    updater_.checkForUpdates(&updater_);
    EXPECT_EQ(waitForCheck(spy), CheckOutcome::Failed);
    // Neither attempt fell back to the loopback server.
    EXPECT_TRUE(server_.requests().empty());
}

TEST_F(UpdaterTest, ALocalAppcastFileIsReadLikeAWebFeed)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("appcast.xml"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(appcast(item("820", "8.2.0")));
    // Closing flushes the buffered bytes, so the updater finds the complete feed on disk.
    file.close();
    updater_.setFeedURL(QUrl::fromLocalFile(file.fileName()));
    QSignalSpy spy(&updater_, &update::Updater::checkFinished);
    updater_.checkForUpdates(&updater_);
    EXPECT_EQ(waitForCheck(spy), CheckOutcome::NoUpdate);
}

TEST_F(UpdaterTest, CancelStopsTheCheck)
{
    // A server that never answers.
    QTcpServer silent;
    // Port 0 lets the system pick a free one. The system accepts the connection but nothing
    // replies, so the check stays under way until it is cancelled.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    updater_.setFeedURL(QUrl(QString("http://127.0.0.1:%1/feed").arg(silent.serverPort())));
    QSignalSpy spy(&updater_, &update::Updater::checkFinished);
    updater_.checkForUpdates(&updater_);
    ASSERT_TRUE(updater_.isCheckingForUpdates());
    updater_.window()->cancelButton()->click();
    // Cancelling takes effect within the click, before the event loop runs again. The window is
    // hidden but still exists, so window() can be used afterwards.
    EXPECT_FALSE(updater_.isCheckingForUpdates());
    EXPECT_EQ(waitForCheck(spy), CheckOutcome::Cancelled);
    EXPECT_FALSE(updater_.window()->isVisible());
}

TEST_F(UpdaterTest, KeepsTheLastCheckDateInUserDefaults)
{
    server_.route("/feed", { 200, "application/rss+xml", appcast({}) });
    updater_.setFeedURL(server_.url("/feed"));
    // One second of slack on either side allows for a stored date that has lost its fraction: a
    // check at 10.7 s kept as 10 s would otherwise fall before a start at 10.6 s.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    QSignalSpy spy(&updater_, &update::Updater::checkFinished);
    updater_.checkForUpdatesInBackground();
    EXPECT_EQ(waitForCheck(spy), CheckOutcome::NoUpdate);

    const auto stored = platform::UserDefaults::standard().stringForKey(update::Updater::lastCheckDateKey);
    ASSERT_TRUE(stored.has_value());
    // A second updater has made no check of its own, so the date it reports must come from the
    // defaults.
    update::Updater other;
    ASSERT_TRUE(other.lastUpdateCheckDate().has_value());
    EXPECT_GE(*other.lastUpdateCheckDate(), before);
    EXPECT_LE(*other.lastUpdateCheckDate(), QDateTime::currentDateTimeUtc().addSecs(1));
}

TEST_F(UpdaterTest, SchedulesAutomaticChecksOnlyWithAFeedAndWhileSwitchedOn)
{
    // A new updater is needed because the fixture switched automatic checks off on its own.
    // Scheduling needs both a feed and the switch, so each is taken away in turn. No route is
    // registered, as nothing here waits for a check to run.
    update::Updater automatic;
    EXPECT_FALSE(automatic.isAutomaticCheckScheduled());
    automatic.setFeedURL(server_.url("/feed"));
    EXPECT_TRUE(automatic.isAutomaticCheckScheduled());
    automatic.setAutomaticallyChecksForUpdates(false);
    EXPECT_FALSE(automatic.isAutomaticCheckScheduled());
    automatic.setAutomaticallyChecksForUpdates(true);
    automatic.setFeedURL(std::nullopt);
    EXPECT_FALSE(automatic.isAutomaticCheckScheduled());
    automatic.setUpdateCheckInterval(3600);
    EXPECT_EQ(automatic.updateCheckInterval(), 3600);
}

} // namespace
