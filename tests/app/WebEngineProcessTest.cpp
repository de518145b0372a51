// The real program in a process of its own: the web engine's processes start
// with the first web page shown, not before.
#include "GeneratedCatalogue.h"
#include "SignedInProfile.h"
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
#include <map>
#include <unistd.h>

namespace {

bool waitUntil(const std::function<bool()>& done, int ms = 60000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QThread::msleep(20);
    return done();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The fields of /proc/<pid>/stat after the command name.
QList<QByteArray> statFields(qint64 pid)
{
    const QByteArray stat = readFile(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype close = stat.lastIndexOf(')');
    return close < 0 ? QList<QByteArray>() : stat.mid(close + 2).split(' ');
}

// The process's descendants.
std::vector<qint64> descendants(qint64 root)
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

int webEngineProcesses(qint64 root)
{
    int count = 0;
    for (qint64 pid : descendants(root))
        if (readFile(QStringLiteral("/proc/%1/comm").arg(pid)).startsWith("QtWebEngine"))
            ++count;
    return count;
}

// CPU clock ticks of the process and its descendants.
qint64 cpuTicks(qint64 root)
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

void end(QProcess& program)
{
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    EXPECT_TRUE(program.waitForFinished(60000));
}

TEST(WebEngineProcesses, NoneAfterAStartToTheNativeSignInForm)
{
    Profile profile;
    QString error;
    ASSERT_TRUE(democatalogue::writeGrownCatalogue(RD_DEMO_CATALOGUE_DIR, profile.catalogue(), 5, &error))
        << error.toStdString();
    profile.writeDefaults({ { "DevelopmentShowWebviewSignIn", false } });

    QProcess program;
    profile.start(program);
    ASSERT_TRUE(program.waitForStarted());
    ASSERT_TRUE(waitUntil([&] { return profile.reached("window") || program.state() != QProcess::Running; }))
        << readFile(profile.marks()).toStdString();
    ASSERT_EQ(program.state(), QProcess::Running);
    // The start's work has ended: a second with hardly any CPU time.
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
    EXPECT_EQ(webEngineProcesses(program.processId()), 0);
    end(program);
}

// Signed in to an account of books: its library shows, which is no web page,
// although the account has classes and the device's list is empty until the
// start's refresh has read the account's.
TEST(WebEngineProcesses, NoneAfterASignedInStartToTheLibrary)
{
    Profile profile;
    QString error;
    ASSERT_TRUE(democatalogue::writeGrownCatalogue(RD_DEMO_CATALOGUE_DIR, profile.catalogue(), 5, &error))
        << error.toStdString();
    profile.writeDefaults({});
    const QString password = QString::fromUtf8(readFile(QStringLiteral(RD_DEMO_PASSWORD_FILE))).trimmed();
    ASSERT_TRUE(democatalogue::signInProfile(profile.storageRoot(), profile.catalogue(),
        QString::fromLatin1(democatalogue::grownAccount), password));

    QProcess program;
    profile.start(program);
    ASSERT_TRUE(program.waitForStarted());
    // The library's search field has answered a keystroke.
    ASSERT_TRUE(waitUntil(
        [&] { return profile.reached("answered") || program.state() != QProcess::Running; }, 120000))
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
    EXPECT_EQ(webEngineProcesses(program.processId()), 0);
    end(program);
}

TEST(WebEngineProcesses, StartWithTheFirstWebPageShown)
{
    Profile profile;
    QString error;
    ASSERT_TRUE(democatalogue::writeGrownCatalogue(RD_DEMO_CATALOGUE_DIR, profile.catalogue(), 5, &error))
        << error.toStdString();
    // Signed out, with the web sign-in page.
    profile.writeDefaults({ { "DevelopmentShowWebviewSignIn", true } });

    QProcess program;
    profile.start(program);
    ASSERT_TRUE(program.waitForStarted());
    EXPECT_TRUE(waitUntil(
        [&] { return webEngineProcesses(program.processId()) > 0 || program.state() != QProcess::Running; }));
    EXPECT_GT(webEngineProcesses(program.processId()), 0);
    end(program);
}

} // namespace
