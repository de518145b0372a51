// Start-up of the real application (Release) on the embedded book service,
// signed in to an account of N books (the demo catalogue grown to N), beside
// a bare Qt Widgets window started in the same run:
//
//   ./bench.sh startup [books] [runs] [--reopen] [--desktop]
//
// Figures: start to the first window, start to an interactive library (the
// first frame after which a keystroke in the library's search field is
// answered, the answer included), resident and proportional memory of the
// process and its children once the process is quiet, and the number of web
// engine processes then. The moments come from the start-up probe the
// application and the bare window carry (READING_DESK_STARTUP_MARKS).
//
// With --reopen, each start follows an unclean exit with a downloaded book
// open: the book's device copy, the open-books history with the book in
// front and the dirty-exit flag are in the profile, and the probe answers
// "Reopen books?" with its default button (READING_DESK_STARTUP_ANSWER).
// Figures: start to the question and start to the reopened book's first
// page.
//
// With --desktop, both programs start on the X platform of a private X
// server (Xvfb) with a window manager (openbox) instead of offscreen, and
// the figures' names end in "_desktop".

#include "BenchReport.h"

#include "GeneratedCatalogue.h"
#include "SignedInProfile.h"
#include "app/probe/StartupProbe.h"
#include "engine/session/SessionFiles.h"
#include "shell/adapters/SessionProtocol.h"
#include "shell/adapters/StorageEntityProtocol.h"
#include "support/RunUntil.h"
#include "windows/WindowManager.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <fcntl.h>
#include <map>
#include <optional>
#include <signal.h>
#include <unistd.h>

namespace {

const QString bundleIdentifier = QStringLiteral("com.example.readingdesk");

using bench::runUntil;

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A private X server with a window manager, for the whole run.
class PrivateDesktop {
public:
    ~PrivateDesktop()
    {
        for (QProcess* process : { &windowManager_, &server_ })
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(10000)) {
                    process->kill();
                    process->waitForFinished(5000);
                }
            }
    }

    // Starts Xvfb on a free display (it names the display it took) and
    // openbox on it; the display's name, or "" when either did not come up.
    QString start()
    {
        int pipe[2];
        if (::pipe(pipe) != 0)
            return {};
        const int write = pipe[1];
        server_.setChildProcessModifier([write] { ::fcntl(write, F_SETFD, 0); });
        server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server_.setStandardOutputFile(QProcess::nullDevice());
        server_.start(QStringLiteral("Xvfb"),
            { QStringLiteral("-displayfd"), QString::number(write), QStringLiteral("-screen"),
                QStringLiteral("0"), QStringLiteral("1440x900x24"), QStringLiteral("-nolisten"),
                QStringLiteral("tcp"), QStringLiteral("-noreset") });
        ::close(write);
        QByteArray number;
        char c = 0;
        while (server_.waitForStarted(10000) && ::read(pipe[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(pipe[0]);
        if (number.isEmpty())
            return {};
        display_ = QStringLiteral(":") + QString::fromLatin1(number);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display_);
        windowManager_.setProcessEnvironment(env);
        windowManager_.setStandardOutputFile(QProcess::nullDevice());
        windowManager_.setStandardErrorFile(QProcess::nullDevice());
        windowManager_.start(QStringLiteral("openbox"), { QStringLiteral("--sm-disable") });
        if (!windowManager_.waitForStarted(10000))
            return {};
        // The window manager has taken the screen once it names itself on
        // the root window.
        const bool managed = runUntil(
            [&] {
                QProcess probe;
                probe.setProcessEnvironment(env);
                probe.start(QStringLiteral("xprop"),
                    { QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK") });
                probe.waitForFinished(5000);
                return probe.readAllStandardOutput().contains("window id");
            },
            20000);
        return managed ? display_ : QString();
    }

private:
    QProcess server_;
    QProcess windowManager_;
    QString display_;
};

// The platform the programs start on, and its display.
struct Platform {
    QString name = QStringLiteral("offscreen");
    QString display;
};

// One profile: its own configuration, data and cache folders.
struct Profile {
    // RD_BENCH_KEEP_PROFILE=1 keeps the folders (to profile a start by hand).
    Profile() { dir.setAutoRemove(qEnvironmentVariableIsEmpty("RD_BENCH_KEEP_PROFILE")); }
    QTemporaryDir dir;
    QString config() const { return dir.filePath(QStringLiteral("config")); }
    QString data() const { return dir.filePath(QStringLiteral("data")); }
    QString catalogue() const { return dir.filePath(QStringLiteral("catalogue")); }
    QString storageRoot() const { return QDir(data()).filePath(QStringLiteral("reading-desk")); }
    bool answersQuestions = false;
    bool dirtyExit = false;
    Platform platform;

    QProcessEnvironment environment(const QString& marks) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (answersQuestions)
            env.insert(QString::fromLatin1(app::StartupProbe::answerVariable), QStringLiteral("default"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config());
        env.insert(QStringLiteral("XDG_DATA_HOME"), data());
        env.insert(QStringLiteral("XDG_CACHE_HOME"), dir.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("runtime")));
        env.insert(QString::fromLatin1(app::StartupProbe::variable), marks);
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        if (!platform.display.isEmpty())
            env.insert(QStringLiteral("DISPLAY"), platform.display);
        return env;
    }
};

bool writeDefaults(const Profile& profile)
{
    QJsonObject defaults { { "CatalogueFolder", profile.catalogue() }, { "DefaultEPUBPromptShown", true } };
    // The flag a start sets and a clean end clears.
    if (profile.dirtyExit)
        defaults.insert(QStringLiteral("AppDirtyExit"), true);
    const QDir folder(QDir(profile.config()).filePath(QStringLiteral("reading-desk")));
    QDir().mkpath(folder.absolutePath());
    QDir().mkpath(profile.dir.filePath(QStringLiteral("runtime")));
    QFile::setPermissions(profile.dir.filePath(QStringLiteral("runtime")),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile file(folder.filePath(bundleIdentifier + QStringLiteral(".json")));
    return file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(defaults).toJson()) > 0;
}

// Signs the demo account in, as the application would, into the profile's
// data folder; the application restores that sign-in at its start.
bool signIn(const Profile& profile)
{
    const QString password = QString::fromUtf8(readFile(QStringLiteral(RD_DEMO_PASSWORD_FILE))).trimmed();
    return democatalogue::signInProfile(profile.storageRoot(), profile.catalogue(),
        QString::fromLatin1(democatalogue::grownAccount), password);
}

QJsonObject readJson(const QString& path)
{
    return QJsonDocument::fromJson(readFile(path)).object();
}

// The demo account's first book downloaded and open in front, as the last
// start left it: its device copy (the catalogue's file, which is what the
// service hands out) and the open-books history of the account's storage.
bool leaveABookOpen(const Profile& profile)
{
    QString identifier;
    for (const auto account : readJson(QDir(profile.catalogue()).filePath(QStringLiteral("accounts.json")))
                                  .value(QStringLiteral("accounts"))
                                  .toArray())
        if (account.toObject().value(QStringLiteral("userName")).toString()
            == QString::fromLatin1(democatalogue::grownAccount))
            identifier = account.toObject().value(QStringLiteral("books")).toArray().first().toString();
    QString file;
    for (const auto book :
        readJson(QDir(profile.catalogue()).filePath(QStringLiteral("books.json"))).value("books").toArray())
        if (book.toObject().value(QStringLiteral("id")).toString() == identifier)
            file = book.toObject().value(QStringLiteral("file")).toString();
    if (identifier.isEmpty() || file.isEmpty())
        return false;

    auto config = std::make_shared<KRSessionConfig>(shell::JSONAppConfiguration::load("brand"));
    config->setStorageRoot(profile.storageRoot());
    config->setCatalogueFolder(profile.catalogue());
    auto session = KRSession::createSession(std::make_shared<AppUpgradeDelegate>(*config), config,
        std::make_shared<engine::LocalBookService>(profile.catalogue()));
    const auto user = session->currentUser();
    const QString guid = user ? user->getAnonymousUserGuid() : QString();
    const QString books = engine::SessionFiles(profile.storageRoot()).booksFolder(guid);
    if (guid.isEmpty() || books.isEmpty() || !QDir().mkpath(books))
        return false;
    const QString copy = QDir(books).filePath(identifier + QStringLiteral(".epub"));
    QFile::remove(copy);
    if (!QFile::copy(QDir(profile.catalogue()).filePath(QStringLiteral("cloud/") + file), copy))
        return false;
    const auto root = KRSessionAdapter(session).appStorageRoot();
    const QString name = windows::WindowManager::bookOpenHistoryEntityName;
    const auto history = root ? root->getOrCreateChild(guid)->getOrCreateChild(name) : nullptr;
    return history && history->getOrCreateChild(name + identifier)
        && history->setText(identifier, name + QStringLiteral("_focusedItemISBN"));
}

std::map<std::string, std::int64_t> readMarks(const QString& path)
{
    std::map<std::string, std::int64_t> marks;
    for (const QByteArray& line : readFile(path).split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 2)
            marks.emplace(parts[0].toStdString(), parts[1].toLongLong());
    }
    return marks;
}

// The process and its descendants.
std::vector<qint64> processTree(qint64 root)
{
    std::map<qint64, qint64> parents;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        const QByteArray stat = readFile(QStringLiteral("/proc/%1/stat").arg(pid));
        const qsizetype close = stat.lastIndexOf(')');
        if (close < 0)
            continue;
        const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
        if (fields.size() > 1)
            parents[pid] = fields[1].toLongLong();
    }
    std::vector<qint64> tree { root };
    for (std::size_t i = 0; i < tree.size(); ++i)
        for (const auto& [pid, parent] : parents)
            if (parent == tree[i])
                tree.push_back(pid);
    return tree;
}

// Clock ticks of CPU time the processes have used.
qint64 cpuTicks(const std::vector<qint64>& tree)
{
    qint64 ticks = 0;
    for (qint64 pid : tree) {
        const QByteArray stat = readFile(QStringLiteral("/proc/%1/stat").arg(pid));
        const qsizetype close = stat.lastIndexOf(')');
        const QList<QByteArray> fields = close < 0 ? QList<QByteArray>() : stat.mid(close + 2).split(' ');
        if (fields.size() > 12)
            ticks += fields[11].toLongLong() + fields[12].toLongLong();
    }
    return ticks;
}

// A field of smaps_rollup ("Rss", "Pss") over the processes, in MB.
double memoryMB(const std::vector<qint64>& tree, const QByteArray& field)
{
    double kilobytes = 0;
    for (qint64 pid : tree)
        for (const QByteArray& line : readFile(QStringLiteral("/proc/%1/smaps_rollup").arg(pid)).split('\n'))
            if (line.startsWith(field + ':'))
                kilobytes += line.mid(field.size() + 1).trimmed().split(' ').value(0).toDouble();
    return kilobytes / 1024.0;
}

int webEngineProcesses(const std::vector<qint64>& tree)
{
    int count = 0;
    for (qint64 pid : tree)
        if (readFile(QStringLiteral("/proc/%1/comm").arg(pid)).startsWith("QtWebEngine"))
            ++count;
    return count;
}

struct Run {
    double launchMs = 0;
    double applicationMs = 0;
    double windowMs = 0;
    double interactiveMs = 0;
    double questionMs = 0;
    double pageMs = 0;
    double rssMB = 0;
    double pssMB = 0;
    double webProcesses = 0;
};

// Starts the program and follows it to its answered keystroke, then until it
// is quiet (under 3 % of a core over a second), then ends it as the desktop
// does at log-out.
std::optional<Run> measure(const Profile& profile, const QString& program, int index, const char* until)
{
    if (profile.dirtyExit && !writeDefaults(profile)) {
        std::fprintf(stderr, "the profile's settings cannot be written\n");
        return std::nullopt;
    }
    const QString marksFile = profile.dir.filePath(QStringLiteral("marks-%1").arg(index));
    QFile::remove(marksFile);
    QProcess process;
    process.setProcessEnvironment(profile.environment(marksFile));
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    const std::int64_t start = app::StartupProbe::now();
    process.start(program, { QStringLiteral("-platform"), profile.platform.name });
    if (!process.waitForStarted(10000)) {
        std::fprintf(stderr, "%s does not start\n", qPrintable(program));
        return std::nullopt;
    }
    std::map<std::string, std::int64_t> marks;
    const bool answered = runUntil(
        [&] {
            marks = readMarks(marksFile);
            return marks.count(until) || process.state() == QProcess::NotRunning;
        },
        120000);
    std::optional<Run> run;
    if (answered && marks.count(until) && marks.count("window") && marks.count("launch")
        && marks.count("application")) {
        run = Run {};
        run->launchMs = static_cast<double>(marks["launch"] - start) / 1e6;
        run->applicationMs = static_cast<double>(marks["application"] - start) / 1e6;
        run->windowMs = static_cast<double>(marks["window"] - start) / 1e6;
        const auto since = [&](const char* mark) {
            return marks.count(mark) ? static_cast<double>(marks[mark] - start) / 1e6 : 0.0;
        };
        run->interactiveMs = since("answered");
        run->questionMs = since("question");
        run->pageMs = since("page");
        const qint64 perSecond = ::sysconf(_SC_CLK_TCK);
        QElapsedTimer quiet;
        quiet.start();
        qint64 before = cpuTicks(processTree(process.processId()));
        while (quiet.elapsed() < 60000) {
            QThread::msleep(1000);
            const qint64 after = cpuTicks(processTree(process.processId()));
            if ((after - before) * 100 < 3 * perSecond)
                break;
            before = after;
        }
        const std::vector<qint64> tree = processTree(process.processId());
        run->rssMB = memoryMB(tree, "Rss");
        run->pssMB = memoryMB(tree, "Pss");
        run->webProcesses = webEngineProcesses(tree);
    } else {
        std::fprintf(stderr, "%s: no mark '%s' (marks: %s)\n", qPrintable(program), until,
            readFile(marksFile).replace('\n', ' ').constData());
    }
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    return run;
}

std::vector<Run> measureRuns(const Profile& profile, const QString& program, int runs, const char* until)
{
    std::vector<Run> measured;
    // The first start fills the caches (covers, the library list, fonts).
    measure(profile, program, 0, until);
    for (int i = 1; i <= runs; ++i)
        if (auto run = measure(profile, program, i, until))
            measured.push_back(*run);
    return measured;
}

double median(const std::vector<Run>& runs, double Run::*field)
{
    std::vector<double> values;
    for (const Run& run : runs)
        values.push_back(run.*field);
    return bench::quantile(values, 0.5);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    const bool reopen = arguments.removeAll(QStringLiteral("--reopen")) > 0;
    const bool desktop = arguments.removeAll(QStringLiteral("--desktop")) > 0;
    const int books = arguments.size() > 0 ? std::max(1, arguments[0].toInt()) : 5;
    const int runs = arguments.size() > 1 ? std::max(1, arguments[1].toInt()) : 5;

    PrivateDesktop privateDesktop;
    Platform platform;
    if (desktop) {
        platform.name = QStringLiteral("xcb");
        platform.display = privateDesktop.start();
        if (platform.display.isEmpty()) {
            std::fprintf(stderr, "no private X server with a window manager could be started\n");
            return 1;
        }
        std::fprintf(stderr, "on the private desktop %s\n", qPrintable(platform.display));
    }

    Profile profile;
    profile.platform = platform;
    QString error;
    if (!democatalogue::writeGrownCatalogue(
            QStringLiteral(RD_DEMO_CATALOGUE_DIR), profile.catalogue(), books, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    if (!writeDefaults(profile) || !signIn(profile)) {
        std::fprintf(stderr, "the profile could not be signed in\n");
        return 1;
    }
    std::fprintf(stderr, "signed in to a library of %d books in %s\n", books, qPrintable(profile.dir.path()));
    if (reopen) {
        if (!leaveABookOpen(profile)) {
            std::fprintf(stderr, "no book could be left open in the profile\n");
            return 1;
        }
        profile.dirtyExit = true;
        profile.answersQuestions = true;
    }

    Profile bareProfile;
    bareProfile.platform = platform;
    const std::vector<Run> bare
        = measureRuns(bareProfile, QStringLiteral(RD_BARE_WINDOW_BINARY), runs, "answered");
    const std::vector<Run> app
        = measureRuns(profile, QStringLiteral(RD_APP_BINARY), runs, reopen ? "page" : "answered");
    if (bare.empty() || app.empty()) {
        std::fprintf(stderr, "no start was measured\n");
        return 1;
    }
    const QString suffix = QStringLiteral("_%1_books").arg(books)
        + (reopen ? QStringLiteral("_reopened") : QString())
        + (desktop ? QStringLiteral("_desktop") : QString());
    if (reopen) {
        bench::report(QStringLiteral("start_to_window_ms") + suffix, median(app, &Run::windowMs),
            QStringLiteral("ms"), median(bare, &Run::windowMs),
            QStringLiteral("a bare Qt window's first frame"));
        bench::report(QStringLiteral("start_to_reopen_question_ms") + suffix, median(app, &Run::questionMs),
            QStringLiteral("ms"), median(bare, &Run::windowMs),
            QStringLiteral("a bare Qt window's first frame"));
        bench::report(QStringLiteral("start_to_reopened_page_ms") + suffix, median(app, &Run::pageMs),
            QStringLiteral("ms"), median(bare, &Run::interactiveMs),
            QStringLiteral("a bare Qt window's answered keystroke"));
        bench::report(QStringLiteral("settled_pss_mb") + suffix, median(app, &Run::pssMB),
            QStringLiteral("MB"), median(bare, &Run::pssMB), QStringLiteral("a bare Qt window"));
        return 0;
    }
    // Where the time before the first window goes: loading the program (to
    // main) and making the application object.
    bench::report(QStringLiteral("start_to_main_ms") + suffix, median(app, &Run::launchMs),
        QStringLiteral("ms"), median(bare, &Run::launchMs), QStringLiteral("a bare Qt window's program"));
    bench::report(QStringLiteral("start_to_application_ms") + suffix, median(app, &Run::applicationMs),
        QStringLiteral("ms"), median(bare, &Run::applicationMs),
        QStringLiteral("a bare Qt window's application object"));
    bench::report(QStringLiteral("start_to_window_ms") + suffix, median(app, &Run::windowMs),
        QStringLiteral("ms"), median(bare, &Run::windowMs), QStringLiteral("a bare Qt window's first frame"));
    bench::report(QStringLiteral("start_to_interactive_library_ms") + suffix,
        median(app, &Run::interactiveMs), QStringLiteral("ms"), median(bare, &Run::interactiveMs),
        QStringLiteral("a bare Qt window's answered keystroke (goal: 3 times)"));
    bench::report(QStringLiteral("settled_rss_mb") + suffix, median(app, &Run::rssMB), QStringLiteral("MB"),
        median(bare, &Run::rssMB), QStringLiteral("a bare Qt window"));
    bench::report(QStringLiteral("settled_pss_mb") + suffix, median(app, &Run::pssMB), QStringLiteral("MB"),
        median(bare, &Run::pssMB), QStringLiteral("a bare Qt window (goal: 200 MB at 5,000 books)"));
    bench::report(QStringLiteral("web_engine_processes_at_start") + suffix, median(app, &Run::webProcesses),
        QStringLiteral("processes"), 0, QStringLiteral("none until a web page shows"));
    return 0;
}
