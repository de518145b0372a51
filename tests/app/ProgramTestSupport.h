#pragma once

// The real program in a process of its own: a profile of private folders
// over a copy of the demo catalogue, and what /proc tells of the process and
// its children.

#include "app/probe/StartupProbe.h"
#include "platform/Bundle.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <map>
#include <unistd.h>
#include <vector>

namespace programtest {

// Polls without turning this process's event loop: the program is another
// process.
inline bool waitUntil(const std::function<bool()>& done, int ms = 60000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QThread::msleep(20);
    return done();
}

inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The fields of /proc/<pid>/stat after the command name.
inline QList<QByteArray> statFields(qint64 pid)
{
    const QByteArray stat = readFile(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype close = stat.lastIndexOf(')');
    return close < 0 ? QList<QByteArray>() : stat.mid(close + 2).split(' ');
}

// The process's descendants.
inline std::vector<qint64> descendants(qint64 root)
{
    std::multimap<qint64, qint64> children;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        const QList<QByteArray> fields = number ? statFields(pid) : QList<QByteArray>();
        if (fields.size() > 1)
            children.emplace(fields[1].toLongLong(), pid);
    }
    std::vector<qint64> found;
    std::vector<qint64> parents { root };
    while (!parents.empty()) {
        const qint64 parent = parents.back();
        parents.pop_back();
        const auto [first, last] = children.equal_range(parent);
        for (auto it = first; it != last; ++it) {
            found.push_back(it->second);
            parents.push_back(it->second);
        }
    }
    return found;
}

inline int webEngineProcesses(qint64 root)
{
    int count = 0;
    for (qint64 pid : descendants(root))
        if (readFile(QStringLiteral("/proc/%1/comm").arg(pid)).startsWith("QtWebEngine"))
            ++count;
    return count;
}

// CPU clock ticks of the process and its descendants.
// Whether the process has the browser engine's library loaded.
inline bool mapsWebEngine(qint64 pid)
{
    return readFile(QStringLiteral("/proc/%1/maps").arg(pid)).contains("libQt6WebEngineCore");
}

inline qint64 cpuTicks(qint64 root)
{
    std::vector<qint64> tree = descendants(root);
    tree.push_back(root);
    qint64 ticks = 0;
    for (qint64 pid : tree)
        if (const QList<QByteArray> fields = statFields(pid); fields.size() > 12)
            ticks += fields[11].toLongLong() + fields[12].toLongLong();
    return ticks;
}

// A profile of its own over a copy of the demo catalogue.
struct Profile {
    QTemporaryDir dir;

    QString catalogue() const { return dir.filePath("catalogue"); }
    QString storageRoot() const { return QDir(dir.filePath("data")).filePath("reading-desk"); }
    QString marks() const { return dir.filePath("marks"); }

    void writeDefaults(QJsonObject values) const
    {
        values.insert("CatalogueFolder", catalogue());
        // Nobody is asked to make the application the default EPUB reader.
        values.insert("DefaultEPUBPromptShown", true);
        const QDir folder(QDir(dir.filePath("config")).filePath("reading-desk"));
        QDir().mkpath(folder.absolutePath());
        QFile file(folder.filePath(platform::Bundle::main().bundleIdentifier() + ".json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(values).toJson());
    }

    void start(QProcess& process) const
    {
        QDir().mkpath(dir.filePath("runtime"));
        QFile::setPermissions(dir.filePath("runtime"),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        env.insert("XDG_DATA_HOME", dir.filePath("data"));
        env.insert("XDG_CACHE_HOME", dir.filePath("cache"));
        env.insert("XDG_RUNTIME_DIR", dir.filePath("runtime"));
        env.insert(app::StartupProbe::variable, marks());
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(QStringLiteral(RD_APP_BINARY), {});
    }

    bool reached(const char* mark) const { return readFile(marks()).contains(QByteArray(mark) + ' '); }
};

// Starts the program in the profile and follows it to the start-up mark
// (within the time), then until the start's work has ended: a second with
// hardly any CPU time.
inline void startUntilQuiet(const Profile& profile, QProcess& program, const char* mark, int ms)
{
    profile.start(program);
    ASSERT_TRUE(program.waitForStarted());
    ASSERT_TRUE(waitUntil([&] { return profile.reached(mark) || program.state() != QProcess::Running; }, ms))
        << readFile(profile.marks()).toStdString();
    ASSERT_EQ(program.state(), QProcess::Running);
    const qint64 perSecond = ::sysconf(_SC_CLK_TCK);
    qint64 before = cpuTicks(program.processId());
    EXPECT_TRUE(waitUntil(
        [&] {
            QThread::msleep(1000);
            const qint64 after = cpuTicks(program.processId());
            const bool quiet = (after - before) * 20 < perSecond;
            before = after;
            return quiet;
        },
        120000));
}

// Ends the program as the desktop does at log-out.
inline void end(QProcess& program)
{
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    EXPECT_TRUE(program.waitForFinished(60000));
}

} // namespace programtest
