// The real program in a process of its own, with private folders: what the
// desktop does to it (signals, a second start) and what it leaves behind.
#include "ProgramTestSupport.h"

#include "platform/Bundle.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

using programtest::waitUntil;

namespace {

// One desktop session with its own data, config and runtime folders.
struct Session {
    // The folders are deleted with the session, so declare it before the QProcess that uses it:
    // the process object then goes first.
    QTemporaryDir data, config, runtime;

    // Must name the same file as the program works out from XDG_CONFIG_HOME, or seeded values go
    // unread and defaults() comes back empty.
    QString defaultsFile() const
    {
        return QDir(config.path())
            .filePath("reading-desk/" + platform::Bundle::main().bundleIdentifier() + ".json");
    }
    QString dataFolder() const { return QDir(data.path()).filePath("reading-desk"); }

    QProcessEnvironment environment() const
    {
        // Starts from the caller's environment and replaces just what would tie the program to the
        // real desktop: the display and the user's folders.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_DATA_HOME", data.path());
        env.insert("XDG_CONFIG_HOME", config.path());
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        return env;
    }

    // The program listens on its channel once it can take signals.
    bool hasChannel() const
    {
        // QDir::System is needed because Qt lists sockets as system files; a plain file listing
        // would leave the channel out.
        return !QDir(runtime.path()).entryList(QDir::System | QDir::NoDotAndDotDot).isEmpty();
    }

    // Returns without waiting for the program to be up. Its error output goes to the test's own,
    // so a failed start can be read there, while standard output is dropped.
    void start(QProcess& process, const QStringList& arguments = {}) const
    {
        process.setProcessEnvironment(environment());
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(QStringLiteral(RD_APP_BINARY), arguments);
    }

    // A missing or unreadable file gives an empty object, in which a looked-up key is undefined
    // and so equals neither true nor false.
    QJsonObject defaults() const
    {
        QFile file(defaultsFile());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    // Call this before start(). The folder is made first because a new session's config folder is
    // empty.
    void setDefaults(const QJsonObject& values) const
    {
        QDir().mkpath(QFileInfo(defaultsFile()).absolutePath());
        QFile file(defaultsFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(values).toJson());
    }

    // Joins the log files in whatever order the folder lists them, so use the text to look for a
    // message, not to compare the order of messages.
    QString logText() const
    {
        QString text;
        QDirIterator files(QDir(dataFolder()).filePath("Logs"), QDir::Files);
        while (files.hasNext()) {
            QFile file(files.next());
            if (file.open(QIODevice::ReadOnly))
                text += QString::fromUtf8(file.readAll());
        }
        return text;
    }
};

struct SignalCase {
    int number;
    const char* name;
};

class TerminationSignal : public ::testing::TestWithParam<SignalCase> { };

TEST_P(TerminationSignal, EndsTheProgramAsQuitDoes)
{
    Session session;
    // The last run ended without its termination steps.
    session.setDefaults({ { "AppDirtyExit", true } });
    QProcess program;
    session.start(program);
    ASSERT_TRUE(program.waitForStarted());
    // A signal sent before the program has its handler in place would kill it by the system's
    // default action, and the normal-exit check below would fail.
    ASSERT_TRUE(waitUntil([&] { return session.hasChannel() || program.state() == QProcess::NotRunning; }));
    ASSERT_EQ(program.state(), QProcess::Running);

    ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), GetParam().number), 0);
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    // The value was seeded as true, so false shows that the program itself wrote it; a missing key
    // would fail too.
    EXPECT_EQ(session.defaults().value("AppDirtyExit"), QJsonValue(false));
    // The store's write-ahead log went back into the database.
    const QFileInfo store(QDir(session.dataFolder()).filePath("AppDataStore.sqlite"));
    ASSERT_TRUE(store.exists());
    const QFileInfo wal(store.absoluteFilePath() + "-wal");
    // SQLite may remove the log or leave it empty once its pages are in the database, so both are
    // accepted.
    EXPECT_TRUE(!wal.exists() || wal.size() == 0) << wal.size();
    // For SIGTERM, number 15 on Linux, the text looked for is "signal 15 received".
    EXPECT_TRUE(session.logText().contains(QString("signal %1 received").arg(GetParam().number)));
}

// The last argument names each case by its signal, so a failure reads as
// EndsTheProgramAsQuitDoes/TERM and not as an index.
INSTANTIATE_TEST_SUITE_P(Desktop, TerminationSignal,
    ::testing::Values(
        SignalCase { SIGTERM, "TERM" }, SignalCase { SIGINT, "INT" }, SignalCase { SIGHUP, "HUP" }),
    [](const ::testing::TestParamInfo<SignalCase>& info) { return std::string(info.param.name); });

TEST(SecondStart, WithNothingToOpenRaisesTheRunningWindowAndEnds)
{
    Session session;
    QProcess first;
    session.start(first);
    ASSERT_TRUE(first.waitForStarted());
    ASSERT_TRUE(waitUntil([&] { return session.hasChannel() || first.state() == QProcess::NotRunning; }));

    QProcess second;
    // The same session gives the same data and runtime folders, which is what makes this a second
    // start of one instance.
    session.start(second);
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    // Polled, because the message may reach the log after the second process has ended.
    EXPECT_TRUE(waitUntil([&] { return session.logText().contains("raising the main window"); }));

    // Another data folder is another instance: it runs beside the first.
    Session other;
    QProcess third;
    QProcessEnvironment env = other.environment();
    // Sharing the runtime folder puts both channels side by side, so the third program could find
    // the first one's. Session::start() would set the other session's own runtime folder, hence
    // the start by hand.
    env.insert("XDG_RUNTIME_DIR", session.runtime.path());
    third.setProcessEnvironment(env);
    third.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    third.start(QStringLiteral(RD_APP_BINARY), {});
    ASSERT_TRUE(third.waitForStarted());
    EXPECT_TRUE(waitUntil([&] {
        // Two entries are the first program's channel and the third's.
        return QDir(session.runtime.path()).entryList(QDir::System | QDir::NoDotAndDotDot).size() == 2
            || third.state() == QProcess::NotRunning;
    }));
    EXPECT_EQ(third.state(), QProcess::Running);

    // Both are ended by signal and waited for here, while their folders still exist; left running,
    // they would be killed by the QProcess destructors.
    for (QProcess* program : { &first, &third }) {
        ::kill(static_cast<pid_t>(program->processId()), SIGTERM);
        EXPECT_TRUE(program->waitForFinished(60000));
        EXPECT_EQ(program->exitCode(), 0);
    }
}

} // namespace
