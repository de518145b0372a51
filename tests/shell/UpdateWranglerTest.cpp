#include "update/LoopbackHttpServer.h"
#include "update/UpdateTestSupport.h"

#include "platform/ProcessInfo.h"
#include "platform/UserDefaults.h"
#include "shell/update/FeedVersionComparators.h"
#include "shell/update/UpdateWrangler.h"
#include "update/UpdateWindow.h"
#include "update/Updater.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using shell::UpdateWrangler;
using update::ComparisonResult;

const QString secret = "5b0e7a52-91c3-4d7e-b8f0-2c6a1d9e4f37";
const QString secretWithoutDashes = "5b0e7a5291c34d7eb8f02c6a1d9e4f37";

class UpdateWranglerTest : public ::testing::Test {
protected:
    UpdateWranglerTest()
    {
        for (const char* name : { "http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy" })
            qunsetenv(name);
        platform::UserDefaults::standard().removeObject("KRLoginServer");
        platform::UserDefaults::standard().removeObject(update::Updater::lastCheckDateKey);
        updater_.setAutomaticallyChecksForUpdates(false);
        updater_.setUrlOpener([](const QUrl&) { return true; });
    }
    ~UpdateWranglerTest() override { platform::UserDefaults::standard().removeObject("KRLoginServer"); }

    std::shared_ptr<UpdateWrangler> makeWrangler(UpdateWrangler::Settings settings = {})
    {
        settings.appSecret = secret;
        settings.updaterProvider = [this] { return &updater_; };
        return UpdateWrangler::create(std::move(settings));
    }

    QString feed() const { return updater_.feedURL() ? updater_.feedURL()->toString() : QString(); }

    update::Updater updater_;
};

TEST_F(UpdateWranglerTest, StartsWithTheLegacyFlagsAndNoUpdater)
{
    auto wrangler = makeWrangler();
    EXPECT_EQ(wrangler->updater(), nullptr);
    EXPECT_FALSE(wrangler->isEnabled());
    EXPECT_FALSE(wrangler->didDeferUpdateCheck());
    EXPECT_TRUE(wrangler->usingLegacyFeed());
    EXPECT_FALSE(wrangler->usingServiceFeed());
    // Nothing to check with yet.
    wrangler->checkForUpdates(nullptr);
    EXPECT_FALSE(updater_.isCheckingForUpdates());
    EXPECT_TRUE(wrangler->isEnabled());
}

TEST_F(UpdateWranglerTest, AnEmptyAddressUsesTheLegacyFeedWithTheSecretWithoutDashes)
{
    auto wrangler = makeWrangler();
    testsupport::LogCapture log;
    wrangler->setup("");
    EXPECT_EQ(wrangler->updater(), &updater_);
    EXPECT_EQ(updater_.delegate(), wrangler);
    EXPECT_TRUE(wrangler->isEnabled());
    EXPECT_TRUE(wrangler->usingLegacyFeed());
    EXPECT_FALSE(wrangler->usingServiceFeed());
    EXPECT_EQ(feed(), "https://updates.legacy.readingdesk.example/api/2/apps/" + secretWithoutDashes);
    EXPECT_TRUE(updater_.sendsSystemProfile());
    EXPECT_EQ(wrangler->versionComparator(updater_), nullptr);
    EXPECT_TRUE(wrangler->feedParameters(updater_, true).empty());

    EXPECT_TRUE(log.contains("setup()"));
    EXPECT_TRUE(
        log.contains("defaulting upgrade url to (https://updates.legacy.readingdesk.example/api/2/apps/)"));
    // The secret is never written to the log, in either form.
    EXPECT_FALSE(log.all().contains(secret));
    EXPECT_FALSE(log.all().contains(secretWithoutDashes));
}

TEST_F(UpdateWranglerTest, AServiceFeedGetsTheSecretInUuidFormAndNoSystemProfile)
{
    auto wrangler = makeWrangler();
    updater_.setSendsSystemProfile(true);
    testsupport::LogCapture log;
    wrangler->setup("https://api.insights.readingdesk.example/v0.1/public/feeds/apps/");
    EXPECT_FALSE(wrangler->usingLegacyFeed());
    EXPECT_TRUE(wrangler->usingServiceFeed());
    EXPECT_EQ(feed(), "https://api.insights.readingdesk.example/v0.1/public/feeds/apps/" + secret);
    EXPECT_FALSE(updater_.sendsSystemProfile());
    EXPECT_NE(
        std::dynamic_pointer_cast<shell::ServiceFeedVersionComparator>(wrangler->versionComparator(updater_)),
        nullptr);
    EXPECT_FALSE(log.all().contains(secret));
}

struct ServerChoice {
    const char* stored; // nullptr: nothing stored
    const char* expectedFeed;
};

class OwnFeedServerChoice : public UpdateWranglerTest, public ::testing::WithParamInterface<ServerChoice> { };

TEST_P(OwnFeedServerChoice, SwitchesTheHostByTheServerChoice)
{
    const ServerChoice choice = GetParam();
    if (choice.stored)
        platform::UserDefaults::standard().setString("KRLoginServer", choice.stored);
    auto wrangler = makeWrangler();
    updater_.setSendsSystemProfile(true);
    testsupport::LogCapture log;
    wrangler->setup("https://api.books.example.com/api.v2/");

    EXPECT_FALSE(wrangler->usingLegacyFeed());
    EXPECT_FALSE(wrangler->usingServiceFeed());
    EXPECT_EQ(feed(), choice.expectedFeed);
    EXPECT_TRUE(log.contains(QString("updater!.feedURL ") + choice.expectedFeed));
    // The system profile is left as the updater has it.
    EXPECT_TRUE(updater_.sendsSystemProfile());
    EXPECT_NE(std::dynamic_pointer_cast<shell::FeedVersionComparator>(wrangler->versionComparator(updater_)),
        nullptr);
    EXPECT_EQ(updater_.userAgentString(), wrangler->generateUserAgent());
}

INSTANTIATE_TEST_SUITE_P(Choices, OwnFeedServerChoice,
    ::testing::Values(ServerChoice { "0", "https://api.books.example.com/api.v2/versions/check" },
        ServerChoice { "1", "https://api-dev.books.example.com/api-dev.v2/versions/check" },
        ServerChoice { "2", "https://api-staging.books.example.com/api-staging.v2/versions/check" },
        ServerChoice { nullptr, "https://api.books.example.com/api.v2/versions/check" },
        ServerChoice { "7", "https://api.books.example.com/api.v2/versions/check" }));

TEST_F(UpdateWranglerTest, TheUserAgentIsTheSameForEveryServerChoice)
{
    auto wrangler = makeWrangler();
    const QString os = platform::ProcessInfo::operatingSystemVersionString();
    for (const char* server : { "0", "1", "2" }) {
        platform::UserDefaults::standard().setString("KRLoginServer", server);
        wrangler->setup("https://api.books.example.com/");
        EXPECT_EQ(updater_.userAgentString(), "Reading Desk/8.2.0 (Mac OS/" + os + ") DeskUpdate/1.0")
            << server;
    }
}

TEST_F(UpdateWranglerTest, AnAddressThatDoesNotParseLeavesNoFeed)
{
    auto wrangler = makeWrangler();
    updater_.setFeedURL(QUrl("https://old.example.com/"));
    testsupport::LogCapture log;
    wrangler->setup("http://exa mple.com/%zz");
    EXPECT_FALSE(updater_.feedURL().has_value());
    EXPECT_TRUE(log.contains("updater!.feedURL nil"));
}

TEST_F(UpdateWranglerTest, WithoutAnUpdaterNothingChanges)
{
    UpdateWrangler::Settings settings;
    settings.appSecret = secret;
    settings.updaterProvider = [] { return nullptr; };
    auto wrangler = UpdateWrangler::create(settings);
    testsupport::LogCapture log;
    wrangler->setup("https://api.insights.readingdesk.example/apps/");
    EXPECT_TRUE(log.contains("updater is nil"));
    EXPECT_FALSE(wrangler->isEnabled());
    EXPECT_TRUE(wrangler->usingLegacyFeed());
    EXPECT_FALSE(wrangler->usingServiceFeed());
    wrangler->checkForUpdates(&updater_);
    EXPECT_EQ(updater_.window(), nullptr);
}

TEST_F(UpdateWranglerTest, LogsTheUpdaterSettingsInOrder)
{
    auto wrangler = makeWrangler();
    testsupport::LogCapture log;
    wrangler->setup("https://api.books.example.com/");
    const QStringList lines = log.lines();
    const qsizetype app = lines.indexOf("app: Reading Desk Suite");
    ASSERT_GE(app, 0) << log.all().toStdString();
    ASSERT_GE(lines.size(), app + 5);
    EXPECT_EQ(lines[app + 1], "automaticallyChecksForUpdates false");
    EXPECT_EQ(lines[app + 2], "automaticallyDownloadsUpdates false");
    EXPECT_EQ(lines[app + 3], "lastUpdateCheckDate nil");
    EXPECT_EQ(lines[app + 4], "updateCheckInterval 86400");
    EXPECT_TRUE(lines.contains("userAgent " + updater_.userAgentString()));
}

TEST_F(UpdateWranglerTest, UserAgentFallsBackToTheEditionAndVersion)
{
    testsupport::BundleScope bundle(QJsonObject { { "CFBundleVersion", "3" } });
    auto wrangler = makeWrangler();
    const QString os = platform::ProcessInfo::operatingSystemVersionString();
    EXPECT_EQ(wrangler->generateUserAgent(), "Reading Desk Suite/8.1 (Mac OS/" + os + ") DeskUpdate/1.0");
}

TEST_F(UpdateWranglerTest, UserAgentCarriesTheTranslatedLocale)
{
    testsupport::BundleScope bundle(
        QJsonObject { { "CFBundleName", "Tomebay" }, { "CFBundleShortVersionString", "8.4" } });
    const QString os = platform::ProcessInfo::operatingSystemVersionString();
    auto wrangler = makeWrangler();

    bundle.writeFile("Localizable.json", R"({"CurrentUserAgentLocale": "en-GB"})");
    platform::resetLocalizationForTesting();
    EXPECT_EQ(wrangler->generateUserAgent(), "Tomebay/8.4 (Mac OS/" + os + "; en-GB) DeskUpdate/1.0");

    // An empty translation, or the key itself, gives no locale part.
    bundle.writeFile("Localizable.json", R"({"CurrentUserAgentLocale": ""})");
    platform::resetLocalizationForTesting();
    EXPECT_EQ(wrangler->generateUserAgent(), "Tomebay/8.4 (Mac OS/" + os + ") DeskUpdate/1.0");
    bundle.writeFile("Localizable.json", R"({"CurrentUserAgentLocale": "CurrentUserAgentLocale"})");
    platform::resetLocalizationForTesting();
    EXPECT_EQ(wrangler->generateUserAgent(), "Tomebay/8.4 (Mac OS/" + os + ") DeskUpdate/1.0");
}

TEST_F(UpdateWranglerTest, TheBuildsSecretIsUsedWhenNoneIsGiven)
{
    UpdateWrangler::Settings settings;
    settings.updaterProvider = [this] { return &updater_; };
    auto wrangler = UpdateWrangler::create(settings);
    wrangler->setup("");
    const QRegularExpression legacy(
        "^https://updates\\.legacy\\.readingdesk\\.example/api/2/apps/[0-9a-fA-F]{32}$");
    EXPECT_TRUE(legacy.match(feed()).hasMatch()) << feed().toStdString();
}

TEST_F(UpdateWranglerTest, TheDelegateIsHeldWeakly)
{
    {
        auto wrangler = makeWrangler();
        wrangler->setup("");
        EXPECT_NE(updater_.delegate(), nullptr);
    }
    EXPECT_EQ(updater_.delegate(), nullptr);
}

// End to end against a feed on the loopback interface.
class UpdateWranglerFeedTest : public UpdateWranglerTest {
protected:
    UpdateWranglerFeedTest()
        : bundle_(QJsonObject { { "CFBundleName", "Reading Desk" }, { "CFBundleShortVersionString", "8.2.0" },
            { "CFBundleVersion", "8.2.0" } })
    {
    }

    static QByteArray appcast(const QString& version)
    {
        return (
            R"(<rss version="2.0" xmlns:rd="https://readingdesk.example/xml-namespaces/appcast"><channel>)"
            "<item><title>Release</title><rd:version>"
            + version
            + "</rd:version><enclosure url=\"https://downloads.example.com/rd.tar.gz\" length=\"10\"/>"
            + "</item></channel></rss>")
            .toUtf8();
    }

    update::CheckOutcome check(std::shared_ptr<UpdateWrangler>& wrangler, QObject* sender)
    {
        QSignalSpy spy(&updater_, &update::Updater::checkFinished);
        wrangler->checkForUpdates(sender);
        if (spy.isEmpty() && !spy.wait(10000))
            return update::CheckOutcome::Cancelled;
        return spy.takeFirst().at(0).value<update::CheckOutcome>();
    }

    testsupport::BundleScope bundle_;
    testsupport::LoopbackHttpServer server_;
};

TEST_F(UpdateWranglerFeedTest, OwnFeedComparesNumericallyAndSendsTheUserAgent)
{
    server_.route("/versions/check", { 200, "application/rss+xml", appcast("8.10.0") });
    auto wrangler = makeWrangler();
    wrangler->setup(server_.base() + "/");
    EXPECT_EQ(check(wrangler, &updater_), update::CheckOutcome::UpdateAvailable);
    ASSERT_EQ(server_.requests().size(), 1u);
    EXPECT_EQ(server_.requests().front().path(), "/versions/check");
    EXPECT_EQ(server_.requests().front().headers.value("user-agent"), wrangler->generateUserAgent().toUtf8());
    ASSERT_NE(updater_.window(), nullptr);
    EXPECT_EQ(updater_.window()->state(), update::UpdateWindow::State::UpdateAvailable);

    // An older release in the feed is no update (the numeric comparison:
    // 8.1.9 is older than 8.2.0).
    server_.route("/versions/check", { 200, "application/rss+xml", appcast("8.1.9") });
    EXPECT_EQ(check(wrangler, nullptr), update::CheckOutcome::NoUpdate);
}

TEST_F(UpdateWranglerFeedTest, ServiceFeedRequestCarriesTheSecretButNoProfile)
{
    server_.route("/apps/" + secret, { 200, "application/rss+xml", appcast("8.2.0") });
    UpdateWrangler::Settings settings;
    settings.serviceApiHost = "127.0.0.1";
    auto wrangler = makeWrangler(settings);
    wrangler->setup(server_.base() + "/apps/");
    EXPECT_TRUE(wrangler->usingServiceFeed());
    EXPECT_EQ(check(wrangler, nullptr), update::CheckOutcome::NoUpdate);
    ASSERT_EQ(server_.requests().size(), 1u);
    EXPECT_EQ(server_.requests().front().path(), "/apps/" + secret);
    EXPECT_TRUE(server_.requests().front().query().isEmpty());
}

TEST_F(UpdateWranglerFeedTest, LegacyFeedRequestCarriesTheSystemProfile)
{
    server_.route("/api/2/apps/" + secretWithoutDashes, { 200, "application/rss+xml", appcast("9") });
    UpdateWrangler::Settings settings;
    settings.legacyHost = "127.0.0.1";
    auto wrangler = makeWrangler(settings);
    wrangler->setup(server_.base() + "/api/2/apps/");
    EXPECT_TRUE(wrangler->usingLegacyFeed());
    EXPECT_EQ(check(wrangler, nullptr), update::CheckOutcome::UpdateAvailable);
    ASSERT_EQ(server_.requests().size(), 1u);
    const auto& request = server_.requests().front();
    EXPECT_EQ(request.path(), "/api/2/apps/" + secretWithoutDashes);
    EXPECT_EQ(request.query().queryItemValue("appVersion"), "8.2.0");
    EXPECT_EQ(request.query().queryItemValue("appName"), "Reading Desk");
    EXPECT_FALSE(request.query().queryItemValue("osVersion").isEmpty());
    EXPECT_FALSE(request.query().queryItemValue("cpuArch").isEmpty());
    EXPECT_FALSE(request.query().queryItemValue("lang").isEmpty());
}

struct Comparison {
    const char* a;
    const char* b;
    ComparisonResult expected;
};

class FeedComparison : public ::testing::TestWithParam<Comparison> { };

TEST_P(FeedComparison, ComparesComponentByComponent)
{
    const Comparison c = GetParam();
    EXPECT_EQ(shell::FeedVersionComparator().compareVersion(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

INSTANTIATE_TEST_SUITE_P(Table, FeedComparison,
    ::testing::Values(Comparison { "1.0", "2.0", ComparisonResult::Ascending },
        Comparison { "2.0", "1.0", ComparisonResult::Descending },
        Comparison { "1.0", "1.0", ComparisonResult::Same },
        Comparison { "2.3", "2.4", ComparisonResult::Ascending },
        Comparison { "2.4", "2.3", ComparisonResult::Descending },
        Comparison { "1.10", "1.9", ComparisonResult::Descending },
        Comparison { "2", "2.0", ComparisonResult::Same },
        Comparison { "1.2.3", "1.2.10", ComparisonResult::Ascending },
        Comparison { "8.2.0b1", "8.2.0", ComparisonResult::Ascending },
        Comparison { "8.2.0", "8.2.0b1", ComparisonResult::Descending }));

class ServiceComparison : public ::testing::TestWithParam<Comparison> { };

TEST_P(ServiceComparison, ComparesNumericallyWithinAKind)
{
    const Comparison c = GetParam();
    EXPECT_EQ(shell::ServiceFeedVersionComparator().compareVersion(c.a, c.b), c.expected)
        << c.a << " vs " << c.b;
}

INSTANTIATE_TEST_SUITE_P(Table, ServiceComparison,
    ::testing::Values(Comparison { "9", "10", ComparisonResult::Ascending },
        Comparison { "10", "9", ComparisonResult::Descending },
        Comparison { "10", "10", ComparisonResult::Same },
        Comparison { "1.5", "20", ComparisonResult::Descending },
        Comparison { "20", "1.5", ComparisonResult::Ascending },
        Comparison { "1.10", "1.9", ComparisonResult::Descending },
        Comparison { "1.2.3", "1.2.10", ComparisonResult::Ascending },
        Comparison { "build7", "build10", ComparisonResult::Ascending },
        Comparison { "1.0a", "1.0b", ComparisonResult::Ascending },
        Comparison { "1.0", "1.0.1", ComparisonResult::Ascending }));

TEST(CompareNumerically, ReadsRunsOfDigitsByValue)
{
    EXPECT_EQ(shell::compareNumerically("007", "7"), ComparisonResult::Same);
    EXPECT_EQ(shell::compareNumerically("a2", "a10"), ComparisonResult::Ascending);
    EXPECT_EQ(shell::compareNumerically("b", "a"), ComparisonResult::Descending);
    EXPECT_EQ(shell::compareNumerically("", "1"), ComparisonResult::Ascending);
    EXPECT_EQ(shell::compareNumerically("123456789012345678901", "123456789012345678902"),
        ComparisonResult::Ascending);
}

} // namespace
