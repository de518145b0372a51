/*
 * Checks the application delegate by itself: the event names it builds from the bundle and the
 * system version, the open requests it hands to a coordinator, the exit flag and its place in the
 * notification centre. The bundle and the reported version belong to the whole process, so the
 * tests that replace them put them back. The last test runs this same program as a child process,
 * to see two kinds of start follow each other in one process.
 */
#include "app/delegate/AppDelegate.h"

#include "crash/Crashes.h"
#include "platform/Bundle.h"
#include "platform/ProcessInfo.h"
#include "platform/UserDefaults.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using app::AppDelegate;

namespace {

// A bundle with the given Info dictionary, in place of the built-in one.
class BundleScope {
public:
    // The file is written and closed before the bundle is pointed at its folder, so a reader finds
    // the complete dictionary.
    explicit BundleScope(const QByteArray& info)
    {
        QFile f(dir_.filePath("Info.json"));
        f.open(QIODevice::WriteOnly);
        f.write(info);
        f.close();
        platform::Bundle::setMainRootForTesting(dir_.path());
    }
    // An empty root brings the built-in bundle back. This runs before dir_ is destroyed, so the
    // bundle does not point at a folder that has been removed.
    ~BundleScope() { platform::Bundle::setMainRootForTesting({}); }

private:
    QTemporaryDir dir_;
};

// Keeps the addresses in the order they come and returns a settable answer, which lets a test see
// both the hand-over and the returned value.
struct RecordingCoordinator : shell::AppCoordinatorProtocol {
    std::vector<QUrl> opened;
    bool answer = true;
    bool open(const QUrl& url) override
    {
        opened.push_back(url);
        return answer;
    }
};

} // namespace

TEST(AppDelegate, StartupEventsWithoutVersionsUseTheDefaults)
{
    // Has a name but neither version key, so the version falls back to 8.2.0 and the build to 0.
    BundleScope bundle(R"({"CFBundleName":"Reading Desk"})");
    const auto events = AppDelegate::startupEvents();
    EXPECT_EQ(events.startup, "app_startup_8.2.0_0");
    EXPECT_EQ(events.system, "Version_8.2.0_0_OSX_10.15");
}

TEST(AppDelegate, BlanksBecomeUnderscoresButTheSuffixIsAddedAfter)
{
    // The blank in "9.1 beta" is replaced and the build follows after another underscore:
    // app_startup_9.1_beta_77.
    BundleScope bundle(
        R"({"CFBundleName":"My Reader","CFBundleShortVersionString":"9.1 beta","CFBundleVersion":"77"})");
    const auto events = AppDelegate::startupEvents();
    EXPECT_EQ(events.startup, "app_startup_9.1_beta_77");
    // Repeats the replacement on the system's own text, so the expected value fits whatever system
    // the test runs on.
    const std::string os
        = QString(platform::ProcessInfo::operatingSystemVersionString()).replace(' ', '_').toStdString();
    EXPECT_EQ(events.version, "app_version_My_Reader_9.1_beta_77_" + os);
    // The parenthesis of the system text must survive: blanks are replaced, other punctuation is
    // kept.
    EXPECT_NE(events.version.find('('), std::string::npos);
    EXPECT_EQ(events.version.find(' '), std::string::npos);
}

TEST(AppDelegate, SystemSuffixFollowsTheReportedSystem)
{
    BundleScope bundle(R"({"CFBundleShortVersionString":"1","CFBundleVersion":"2"})");
    // Versions 11 and 12 are reported under the 10.15 suffix, and the patch number plays no part.
    // Below 10.12 the suffix holds question marks, as 10.11.6 shows.
    const std::vector<std::pair<platform::OperatingSystemVersion, std::string>> cases = {
        { { 12, 0, 0 }, "_OSX_10.15" },
        { { 11, 3, 0 }, "_OSX_10.15" },
        { { 10, 15, 7 }, "_OSX_10.15" },
        { { 10, 14, 0 }, "_OSX_10.14" },
        { { 10, 13, 6 }, "_OSX_10.13" },
        { { 10, 12, 0 }, "_OSX_10.12" },
        { { 10, 11, 6 }, "_OSX_??.??" },
    };
    for (const auto& [version, suffix] : cases) {
        // startupEvents() has to read the version anew on each call, or later cases would get the
        // suffix of the first.
        platform::ProcessInfo::setReportedVersionForTesting(version);
        EXPECT_EQ(AppDelegate::startupEvents().system, "Version_1_2" + suffix);
    }
    platform::ProcessInfo::resetForTesting();
}

TEST(AppDelegate, OpenRequestsBeforeTheCoordinatorExistAreDropped)
{
    AppDelegate delegate;
    // Without a coordinator the request is answered with false. The two calls below return
    // nothing, so for them the test is that they come back at all.
    EXPECT_FALSE(delegate.openFile("/tmp/book.epub"));
    delegate.openURLs({ QUrl("qzk://x") });
    delegate.openFiles({ "/tmp/a.epub" });
}

TEST(AppDelegate, OpenRequestsReachTheCoordinatorInOrder)
{
    AppDelegate delegate;
    auto coordinator = std::make_shared<RecordingCoordinator>();
    delegate.delegate = coordinator;
    delegate.openURLs({ QUrl("qzk://a"), QUrl("qzk://b") });
    // Turned to false to show that openFile() passes the answer on. It stays false for the next
    // call, so the list of files must go on to its second entry after the first is refused.
    coordinator->answer = false;
    EXPECT_FALSE(delegate.openFile("/tmp/c.epub"));
    delegate.openFiles({ "/tmp/d.epub", "/tmp/e.epub" });
    EXPECT_EQ(coordinator->opened,
        (std::vector<QUrl> { QUrl("qzk://a"), QUrl("qzk://b"), QUrl::fromLocalFile("/tmp/c.epub"),
            QUrl::fromLocalFile("/tmp/d.epub"), QUrl::fromLocalFile("/tmp/e.epub") }));
}

TEST(AppDelegate, TerminationMarksACleanExitEvenWithoutAUser)
{
    // Starts from true, so that the false below must come from the termination.
    platform::UserDefaults::standard().setBool("AppDirtyExit", true);
    AppDelegate delegate;
    delegate.applicationWillTerminate();
    // Shows that a false was stored, and not that the key was taken away.
    EXPECT_TRUE(platform::UserDefaults::standard().isBool("AppDirtyExit"));
    EXPECT_FALSE(platform::UserDefaults::standard().boolForKey("AppDirtyExit"));
}

TEST(AppDelegate, NotificationsAreShownWhileFrontmost)
{
    AppDelegate delegate;
    EXPECT_TRUE(delegate.userNotificationCenterShouldPresent({ "t", "i", {} }));
}

// A delegate that goes leaves no handler behind: the notification centre
// outlives it (one per process), and a later start in the same process
// delivers notifications through it.
TEST(AppDelegate, AGoneDelegateLeavesTheNotificationCentreWithoutIt)
{
    auto& center = platform::UserNotificationCenter::defaultCenter();
    {
        AppDelegate delegate;
        delegate.applicationWillFinishLaunching();
        // Shows that the delegate did register; without this the nullptr below could mean that it
        // was never set.
        EXPECT_EQ(center.delegate(), &delegate);
    }
    EXPECT_EQ(center.delegate(), nullptr);
}

// The launch test's start and the page hand-over's start, one after the
// other in one process, as a run of the whole program of tests has them.
TEST(AppDelegate, ALaunchFollowedByAPageHandOverInOneProcessEndsCleanly)
{
    // The child's filter already leaves this test out. The variable also stops a child that gets
    // here from starting another one.
    if (qEnvironmentVariableIsSet("RD_CHILD_OF_ONE_PROCESS_RUN"))
        GTEST_SKIP() << "the child itself";
    QProcess child;
    // Setting an environment replaces the inherited one, so the variable is added to a copy of it.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("RD_CHILD_OF_ONE_PROCESS_RUN", "1");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), { "--gtest_filter=Launch.*:PageLinkHandOver.*" });
    // Four minutes instead of Qt's usual 30 seconds, as the child goes through complete starts.
    ASSERT_TRUE(child.waitForFinished(240000));
    const QString output = QString::fromUtf8(child.readAll());
    // Checked apart from the exit code, which says nothing after a crash.
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // The summary line shows that the run reached its end and did not leave early with code 0.
    EXPECT_TRUE(output.contains("[  PASSED  ]")) << output.toStdString();
}
