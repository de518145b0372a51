/*
 * Checks how a crash in one run becomes a report in the next. The crash handlers leave a marker
 * file; the next start with the crashes service takes it away, and a report folder is then written
 * from the main loop, after the delegate was asked for attachments. Most tests plant a marker by
 * hand before start, while the last one crashes real child processes to get one. Because the
 * report comes later than start, tests call waitForReport, or run the loop once when they expect
 * nothing.
 */
#include "CrashTestSupport.h"

#include "platform/StandardPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <csignal>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace crashtest;
using crash::Analytics;
using crash::Crashes;
using crash::CrashesDelegate;
using crash::ErrorAttachmentLog;
using crash::ErrorReport;
using crash::Service;

// A marker as the crash handlers write it.
const char* kMarker = "signal: 11\n"
                      "signalName: SIGSEGV\n"
                      "time: 1714571107250\n"
                      "pid: 4242\n"
                      "address: 0x10\n"
                      "appStartTime: 1714571000000\n"
                      "appVersion: 8.1.0\n"
                      "appBuild: 8100\n"
                      "backtrace:\n"
                      "./reading-desk(+0x1234)[0x555555556234]\n"
                      "/lib/x86_64-linux-gnu/libc.so.6(+0x42)[0x7ffff7c00042]\n";

// Has to run before start, which is when the marker is looked for. A failed ASSERT here leaves
// only this function, not the calling test.
void plantMarker(const QByteArray& text = kMarker)
{
    QFile file(crash::Client::shared().crashMarkerPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// Keeps a copy of each report it is asked about, notes whether the call came on the main thread,
// and answers with one attachment named Logfile.
class RecordingDelegate : public CrashesDelegate {
public:
    std::vector<ErrorAttachmentLog> attachmentsWithCrashes(const ErrorReport& report) override
    {
        reports.push_back(report);
        onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        std::vector<ErrorAttachmentLog> out;
        if (auto log = ErrorAttachmentLog::text(text, "Logfile"))
            out.push_back(*log);
        return out;
    }
    // Read when the report is made, so a test can replace it until then.
    std::string text = "the last lines\n";
    std::vector<ErrorReport> reports;
    bool onMainThread = false;
};

// A missing or broken report gives an empty object, so the checks on its fields fail instead of
// crashing.
QJsonObject readReport(const QString& folder)
{
    return QJsonDocument::fromJson(readAll(QDir(folder).filePath("report.json"))).object();
}

using CrashesTest = CrashClientTest;

TEST_F(CrashesTest, NoMarkerMeansNoCrashAndNoReport)
{
    ASSERT_TRUE(client().start(kSecret, { Service::Analytics, Service::Crashes }));
    EXPECT_FALSE(Crashes::hasCrashedInLastSession());
    // Gives a wrongly queued report job the chance to run before the folder is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(reportFolders().isEmpty());
}

TEST_F(CrashesTest, MarkerBecomesAReportWithTheDelegatesAttachments)
{
    plantMarker();
    auto delegate = std::make_shared<RecordingDelegate>();
    ASSERT_TRUE(client().start(kSecret, { Service::Analytics, Service::Crashes }));
    // As the application does: the delegate comes right after start.
    Crashes::setDelegate(delegate);
    // Both results hold right after start, before the main loop has run; only the report itself
    // comes later. That gap is what lets a delegate set after start still be asked.
    EXPECT_TRUE(Crashes::hasCrashedInLastSession());
    EXPECT_FALSE(QFile::exists(client().crashMarkerPath()));

    const QString folder = waitForReport();
    ASSERT_FALSE(folder.isEmpty());
    // The name is the marker's crash time in UTC, cut to seconds: 1714571107250 ms is 2024-05-01
    // 13:45:07.250, which gives 20240501T134507Z.
    EXPECT_EQ(QDir(folder).dirName(), "crash-20240501T134507Z");
    ASSERT_EQ(delegate->reports.size(), 1u);
    EXPECT_TRUE(delegate->onMainThread);
    const ErrorReport& report = delegate->reports[0];
    EXPECT_EQ(report.signal, SIGSEGV);
    EXPECT_EQ(report.signalName, "SIGSEGV");
    EXPECT_EQ(report.appVersion, "8.1.0");
    EXPECT_EQ(report.appBuild, "8100");
    EXPECT_EQ(report.processId, 4242);
    // The lines after "backtrace:" are the frames, one each, and the planted marker has two.
    EXPECT_EQ(report.backtrace.size(), 2u);
    EXPECT_FALSE(report.incidentIdentifier.empty());

    const QJsonObject json = readReport(folder);
    EXPECT_EQ(json["signal"].toInt(), SIGSEGV);
    EXPECT_EQ(json["signalName"].toString(), "SIGSEGV");
    EXPECT_EQ(json["crashTime"].toString(), "2024-05-01T13:45:07.250Z");
    EXPECT_EQ(json["appStartTime"].toString(), "2024-05-01T13:43:20.000Z");
    EXPECT_EQ(json["appVersion"].toString(), "8.1.0");
    EXPECT_EQ(json["appBuild"].toString(), "8100");
    // The id is made once, so what the delegate saw can be matched to the report on disk.
    EXPECT_EQ(json["id"].toString().toStdString(), report.incidentIdentifier);
    EXPECT_FALSE(json["system"].toObject()["kernel"].toString().isEmpty());
    EXPECT_EQ(json["backtrace"].toArray().size(), 2);
    const QJsonArray attachments = json["attachments"].toArray();
    ASSERT_EQ(attachments.size(), 1);
    EXPECT_EQ(attachments[0].toObject()["fileName"].toString(), "Logfile");

    EXPECT_EQ(readAll(QDir(folder).filePath("Logfile")), "the last lines\n");
    EXPECT_EQ(fileMode(QDir(folder).filePath("report.json")), 0600u);
    EXPECT_EQ(fileMode(QDir(folder).filePath("Logfile")), 0600u);
    // A folder needs the execute bit to be entered, hence 0700 here and 0600 for the files.
    EXPECT_EQ(fileMode(folder), 0700u);
    // Nothing is left for the next start.
    EXPECT_EQ(QDir(platform::StandardPaths::appData()).entryList({ "crash-marker*" }, QDir::Files).size(), 0);
    // A second run must not report the same crash again, so the one folder counted below is still
    // that of the first run.
    client().resetForTesting();
    ASSERT_TRUE(client().start(kSecret, Service::Crashes));
    EXPECT_FALSE(Crashes::hasCrashedInLastSession());
    QCoreApplication::processEvents();
    EXPECT_EQ(reportFolders().size(), 1);
}

TEST_F(CrashesTest, WithoutALiveDelegateTheReportHasNoAttachments)
{
    struct Row {
        const char* name;
        bool setExpired;
    };
    for (const Row& row : { Row { "no delegate", false }, Row { "expired delegate", true } }) {
        SCOPED_TRACE(row.name);
        // The fixture does this only once per test, so each row does it by hand to get an empty
        // outbox and a client that has not started. TearDown comes first so that the log sink is
        // removed before SetUp adds it again.
        TearDown();
        SetUp();
        plantMarker();
        // The temporary shared_ptr is the only owner, so the delegate is gone at the end of this
        // statement, before start runs.
        if (row.setExpired)
            Crashes::setDelegate(std::weak_ptr<CrashesDelegate>(std::make_shared<RecordingDelegate>()));
        ASSERT_TRUE(client().start(kSecret, Service::Crashes));
        const QString folder = waitForReport();
        ASSERT_FALSE(folder.isEmpty());
        EXPECT_TRUE(readReport(folder)["attachments"].toArray().isEmpty());
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList { "report.json" });
    }
}

TEST_F(CrashesTest, AnUnownedDelegateIsAskedToo)
{
    plantMarker();
    RecordingDelegate delegate;
    Crashes::setDelegate(&delegate);
    ASSERT_TRUE(client().start(kSecret, Service::Crashes));
    ASSERT_FALSE(waitForReport().isEmpty());
    EXPECT_EQ(delegate.reports.size(), 1u);
    // The client does not own this delegate, which ends with the test, so the pointer is taken
    // back first.
    Crashes::setDelegate(nullptr);
}

TEST_F(CrashesTest, AMarkerIsIgnoredWithoutTheCrashesService)
{
    plantMarker();
    ASSERT_TRUE(client().start(kSecret, Service::Analytics));
    EXPECT_FALSE(Crashes::hasCrashedInLastSession());
    QCoreApplication::processEvents();
    EXPECT_TRUE(reportFolders().isEmpty());
    // The marker is not used up by a start without the crashes service.
    EXPECT_TRUE(QFile::exists(client().crashMarkerPath()));
}

TEST_F(CrashesTest, SecretIsNeitherLoggedNorWritten)
{
    plantMarker();
    auto delegate = std::make_shared<RecordingDelegate>();
    client().setAppVersion("8.2.0", "8213");
    ASSERT_TRUE(client().start(kSecret, { Service::Analytics, Service::Crashes }));
    Crashes::setDelegate(delegate);
    Analytics::trackEvent("App started", { { "k", "v" } });
    ASSERT_FALSE(waitForReport().isEmpty());

    const QStringList files = filesUnderDataFolder();
    EXPECT_GE(files.size(), 4); // events, install id, report, attachment
    for (const QString& file : files)
        EXPECT_FALSE(readAll(file).contains(kSecret)) << file.toStdString();
    // Without any message the loop below would pass without having checked anything.
    ASSERT_FALSE(logs->all().empty());
    for (const auto& text : logs->all())
        EXPECT_EQ(text.find(kSecret), std::string::npos) << text;
}

TEST_F(CrashesTest, AttachmentNeedsAUsableFileName)
{
    struct Row {
        const char* text;
        const char* fileName;
        bool made;
    };
    // The name becomes a file in the report folder, so it must not be empty, a dot name or contain
    // a slash; "../escape" would land outside the folder. The text has no such rule and may be
    // empty.
    const Row rows[] = {
        { "log", "Logfile", true },
        { "", "Logfile", true },
        { "log", "notes.txt", true },
        { "log", "", false },
        { "log", ".", false },
        { "log", "..", false },
        { "log", "../escape", false },
        { "log", "a/b", false },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fileName);
        const auto attachment = ErrorAttachmentLog::text(row.text, row.fileName);
        ASSERT_EQ(attachment.has_value(), row.made);
        if (attachment) {
            EXPECT_EQ(attachment->data(), row.text);
            EXPECT_EQ(attachment->fileName(), row.fileName);
            EXPECT_EQ(attachment->contentType(), "text/plain");
        }
    }
}

// Runs action in a child process and answers the signal that ended it (0 when
// it exited normally).
template <typename Action> int crashInChild(Action action)
{
    // The child inherits the handlers that start installed and the same marker path, so the parent
    // can read the marker the child leaves.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // These crashes are intended, so a core size of 0 keeps them from leaving core files.
        const rlimit noCore { 0, 0 };
        ::setrlimit(RLIMIT_CORE, &noCore);
        // An action that returns is followed by _exit, which ends the child at once. Otherwise it
        // would go on running the parent's tests as a second copy.
        action();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Only a process ended by a signal has a signal number here. The crash handlers therefore have
    // to let the signal end the process after writing the marker; exiting from them would give 0.
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

// Kept out of line so that the exception really crosses a call into the noexcept function below.
[[gnu::noinline]] void throwSomething()
{
    throw std::runtime_error("boom");
}
// An exception that leaves a noexcept function calls std::terminate. Without noexcept it would
// travel up into GoogleTest, which catches exceptions by default, and there would be no crash.
void throwThroughNoexcept() noexcept
{
    throwSomething();
}

// Each row plays two runs. The parent starts the client and forks a child that crashes, then
// resets the client and starts it again as the next run, which has to turn the child's marker into
// a report.
TEST_F(CrashesTest, RealCrashesInAChildLeaveAMarkerThatBecomesAReport)
{
    struct Row {
        const char* name;
        void (*action)();
        int signal;
        const char* signalName;
        const char* reason;
    };
    // Only the uncaught exception has a reason, made of a fixed text and the exception's what(),
    // here "boom". A plain abort ends with the same signal but leaves the reason empty.
    const Row rows[] = {
        { "segmentation fault", [] { ::raise(SIGSEGV); }, SIGSEGV, "SIGSEGV", "" },
        { "floating point error", [] { ::raise(SIGFPE); }, SIGFPE, "SIGFPE", "" },
        { "abort", [] { std::abort(); }, SIGABRT, "SIGABRT", "" },
        { "uncaught exception", [] { throwThroughNoexcept(); }, SIGABRT, "SIGABRT",
            "std::terminate: uncaught exception: boom" },
        { "test crash", [] { Crashes::generateTestCrash(); }, SIGABRT, "SIGABRT", "" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        const QString logFolder = QDir(platform::StandardPaths::appData()).filePath("Logs");
        // The child's log lines have to go to a file: the LogCapture sink would collect them in
        // the child's own memory, which is lost with it.
        auto fileSink = std::make_shared<logging::RollingFileSink>(logFolder.toStdString());
        logging::Logger::shared().addSink(fileSink);
        client().setAppVersion("8.2.0", "8213");
        ASSERT_TRUE(client().start(kSecret, { Service::Analytics, Service::Crashes }));

        EXPECT_EQ(crashInChild(row.action), row.signal);
        logging::Logger::shared().removeSink(fileSink);

        const QByteArray marker = readAll(client().crashMarkerPath());
        ASSERT_FALSE(marker.isEmpty());
        // The signal number has to be the first line of the marker.
        EXPECT_TRUE(marker.startsWith("signal: " + QByteArray::number(row.signal) + "\n"))
            << marker.toStdString();
        EXPECT_TRUE(marker.contains("appVersion: 8.2.0\nappBuild: 8213\n"));
        EXPECT_TRUE(marker.contains("\nbacktrace:\n"));
        EXPECT_EQ(fileMode(client().crashMarkerPath()), 0600u);

        // The next run reports it, with the log lines of the crashed run.
        client().resetForTesting();
        auto delegate = std::make_shared<RecordingDelegate>();
        // The attachment is the log file that the crashed child wrote to, read back through the
        // sink object the parent still holds.
        delegate->text
            = readAll(QString::fromStdString(fileSink->sortedLogFileInfos().at(0).filePath)).toStdString();
        ASSERT_TRUE(client().start(kSecret, Service::Crashes));
        Crashes::setDelegate(delegate);
        EXPECT_TRUE(Crashes::hasCrashedInLastSession());
        const QString folder = waitForReport();
        ASSERT_FALSE(folder.isEmpty());
        ASSERT_EQ(delegate->reports.size(), 1u);
        const ErrorReport& report = delegate->reports[0];
        EXPECT_EQ(report.signal, row.signal);
        EXPECT_EQ(report.signalName, row.signalName);
        EXPECT_EQ(report.reason, row.reason);
        EXPECT_EQ(report.appVersion, "8.2.0");
        EXPECT_FALSE(report.backtrace.empty());
        // The marker must name the process that crashed. An id remembered at start, before the
        // fork, would be the parent's.
        EXPECT_NE(report.processId, ::getpid());
        EXPECT_FALSE(QFile::exists(client().crashMarkerPath()));
        if (std::string_view(row.name) == "test crash") {
            // The line is logged just before the abort, so finding it shows that the file sink had
            // written it out before the process died.
            EXPECT_TRUE(readAll(QDir(folder).filePath("Logfile")).contains("generating a test crash"));
        }
    }
}

} // namespace
