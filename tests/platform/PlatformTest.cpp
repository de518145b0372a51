/*
 * Exercises the platform layer piece by piece: bundles, saved settings, notifications, view
 * controllers, alerts, start arguments, windows and the channel between two starts of the program.
 * The tests build their own objects, but some touch state of the whole process, such as
 * environment variables, the file-size limit, the reported system version and the storyboard
 * registrations; the first three are put back. Messages that come through Qt's event loop are
 * awaited by pumping it against an elapsed timer, so a lost one ends in a failed expectation and
 * not in a hang.
 */
#include "platform/Alert.h"
#include "platform/Application.h"
#include "platform/Bundle.h"
#include "platform/Geometry.h"
#include "platform/InstanceChannel.h"
#include "platform/NotificationCenter.h"
#include "platform/ProcessInfo.h"
#include "platform/Storyboard.h"
#include "platform/UserDefaults.h"

#include <sys/resource.h>

#include "platform/ViewController.h"
#include "platform/Window.h"
#include "support/TestEnvironment.h"
#include <csignal>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Makes the parent folders first, then replaces whatever the file held, since WriteOnly truncates.
// The file is closed on return, so a caller can read it at once. A failed ASSERT leaves this
// helper, not the test that called it.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(Bundle, InfoStringsAcceptOnlyTextValues)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("Info.json"),
        R"({"CFBundleName":"My Reader","CFBundleVersion":12,"CFBundleIdentifier":"org.example.r"})");
    Bundle bundle(dir.path());
    EXPECT_EQ(bundle.infoString("CFBundleName"), QString("My Reader"));
    // The version is the JSON number 12, and it is not turned into "12". The answer is the same as
    // for a missing key, so a caller cannot tell the two apart.
    EXPECT_EQ(bundle.infoString("CFBundleVersion"), std::nullopt);
    EXPECT_EQ(bundle.infoString("Missing"), std::nullopt);
    EXPECT_EQ(bundle.bundleIdentifier(), "org.example.r");
}

TEST(Bundle, ResourcesAreConfinedToTheBundle)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("brand.json"), "{}");
    Bundle bundle(dir.path());
    EXPECT_TRUE(bundle.contentsOfResource("brand", "json").has_value());
    EXPECT_FALSE(bundle.contentsOfResource("missing", "json").has_value());
    EXPECT_FALSE(bundle.pathForResource("../brand", "json").has_value());
    // This file exists on an ordinary Unix system, so the refusal is about where it lies and not
    // about its absence.
    EXPECT_FALSE(bundle.pathForResource("/etc/passwd", "").has_value());
}

TEST(Bundle, MissingInfoFileGivesAnEmptyDictionary)
{
    QTemporaryDir dir;
    Bundle bundle(dir.path());
    EXPECT_TRUE(bundle.infoDictionary().isEmpty());
}

TEST(UserDefaults, ValuesKeepTheirTypesAcrossReload)
{
    const QString file = QDir(testsupport::scratchDir()).filePath("defaults-types.json");
    {
        // This object is gone before the next one is built, so what the second reads must have
        // come from the file.
        UserDefaults defaults(file);
        defaults.setBool("AppDirtyExit", true);
        defaults.setString("KRLoginServer", "1");
        defaults.setStringArray("Recents", { "a", "b" });
    }
    UserDefaults defaults(file);
    EXPECT_TRUE(defaults.isBool("AppDirtyExit"));
    EXPECT_TRUE(defaults.boolForKey("AppDirtyExit"));
    // Getters do not convert: the text "1" is not a boolean, and the boolean below is not readable
    // as text.
    EXPECT_FALSE(defaults.isBool("KRLoginServer"));
    EXPECT_EQ(defaults.stringForKey("KRLoginServer"), QString("1"));
    EXPECT_EQ(defaults.stringForKey("AppDirtyExit"), std::nullopt);
    EXPECT_EQ(defaults.stringArrayForKey("Recents"), (QStringList { "a", "b" }));
    // A missing key reads as false, so contains() is needed to tell it from a stored false.
    EXPECT_FALSE(defaults.boolForKey("Missing"));
    defaults.removeObject("AppDirtyExit");
    EXPECT_FALSE(defaults.contains("AppDirtyExit"));
}

TEST(UserDefaults, DamagedFilesAreKeptAsideNotOverwritten)
{
    const QString folder = QDir(testsupport::scratchDir()).filePath("defaults-damaged");
    QDir().mkpath(folder);
    const QString file = QDir(folder).filePath("defaults.json");
    writeFile(file, "{not json");
    {
        UserDefaults defaults(file);
        EXPECT_FALSE(defaults.contains("x"));
    }
    // A second damaged file does not replace the first one kept.
    writeFile(file, "[also not an object]");
    UserDefaults defaults(file);
    const QStringList kept = QDir(folder).entryList({ "defaults.json.damaged-*" }, QDir::Files, QDir::Name);
    ASSERT_EQ(kept.size(), 2);
    QStringList contents;
    for (const QString& name : kept) {
        QFile f(QDir(folder).filePath(name));
        f.open(QIODevice::ReadOnly);
        contents << QString::fromUtf8(f.readAll());
    }
    // The suffixes of the kept names promise nothing about which text comes first, so the contents
    // are sorted instead; '[' sorts before '{'.
    contents.sort();
    EXPECT_EQ(contents, (QStringList { "[also not an object]", "{not json" }));
}

// A write that fails part-way (here: past the process's file-size limit, as
// on a full disk) keeps the previous file whole and is reported.
TEST(UserDefaults, AFailedSaveKeepsThePreviousFile)
{
    const QString file = QDir(testsupport::scratchDir()).filePath("defaults-full.json");
    // A file left by an earlier run could already hold "big" and upset the comparison below.
    QFile::remove(file);
    UserDefaults defaults(file);
    defaults.setString("kept", "yes");
    // The setter has already written the file: it is read here without a call to synchronize().
    QFile before(file);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray saved = before.readAll();
    before.close();
    ASSERT_FALSE(saved.isEmpty());

    struct rlimit original;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &original), 0);
    // Going past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write fails with an ordinary error that the code under test can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = original;
    // Only the soft limit is lowered, so raising it again needs no privilege. 4096 bytes are
    // enough for the small file but not for the 64 * 1024 = 65536 characters stored next.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    defaults.setString("big", QString(64 * 1024, 'x'));
    const bool synchronized = defaults.synchronize();
    // Limit and handler go back before the expectations, so that no other write of the test
    // process, such as its report, runs under the small limit.
    setrlimit(RLIMIT_FSIZE, &original);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(synchronized);
    QFile after(file);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), saved);
    // The failed attempt leaves no partial copy beside the real file either.
    EXPECT_TRUE(
        QDir(QFileInfo(file).absolutePath()).entryList({ "defaults-full.json.*" }, QDir::Files).isEmpty());
    EXPECT_TRUE(defaults.synchronize()); // once there is room again
    // "big" was set once, while saving failed. It stayed in memory, and the later synchronize()
    // brought all 65536 characters to the file.
    EXPECT_EQ(UserDefaults(file).stringForKey("big")->size(), 64 * 1024);
}

// Another program (or the user) changes the settings file while it is open
// here: the next save keeps that change and lays only this side's own keys
// over it.
TEST(UserDefaults, ASaveKeepsWhatWasChangedInTheFileMeanwhile)
{
    const QString file = QDir(testsupport::scratchDir()).filePath("defaults-shared.json");
    QFile::remove(file);
    writeFile(file, R"({"ReachabilityOverride": "none", "Kept": "old", "Mine": "old"})");
    UserDefaults defaults(file);
    ASSERT_EQ(defaults.stringForKey("ReachabilityOverride"), QString("none"));
    // Changed behind the open object: one key is gone, one differs and one is new. "Mine" keeps
    // its old value, so "new" can come only from the setter below.
    writeFile(file, R"({"Kept": "changed outside", "Mine": "old", "Added": true})");
    defaults.setString("Mine", "new");

    UserDefaults reread(file);
    EXPECT_FALSE(reread.contains("ReachabilityOverride"));
    EXPECT_EQ(reread.stringForKey("Kept"), QString("changed outside"));
    EXPECT_TRUE(reread.boolForKey("Added"));
    EXPECT_EQ(reread.stringForKey("Mine"), QString("new"));
    // This side reads what the file now holds.
    EXPECT_FALSE(defaults.contains("ReachabilityOverride"));
    EXPECT_EQ(defaults.stringForKey("Kept"), QString("changed outside"));

    // A key removed here stays removed though the file still has it.
    writeFile(file, R"({"Kept": "again", "Mine": "new"})");
    defaults.removeObject("Mine");
    UserDefaults after(file);
    EXPECT_FALSE(after.contains("Mine"));
    EXPECT_EQ(after.stringForKey("Kept"), QString("again"));
}

TEST(NotificationCenter, DeliversByNameAndSender)
{
    NotificationCenter center;
    int any = 0, fromA = 0;
    // Only the addresses count: they stand for two different senders.
    int a = 0, b = 0;
    center.addObserver("N", [&](const Notification&) { ++any; });
    center.addObserver(
        "N", [&](const Notification&) { ++fromA; }, &a);
    // The observer without a sender hears "N" from both a and b, which makes 2. The one bound to
    // &a hears the first post alone, and "Other" reaches neither.
    center.post("N", {}, &a);
    center.post("N", {}, &b);
    center.post("Other", {}, &a);
    EXPECT_EQ(any, 2);
    EXPECT_EQ(fromA, 1);
}

TEST(NotificationCenter, ObserverRemovedDuringDeliveryGetsNothing)
{
    NotificationCenter center;
    // Declared ahead of both observers because the first one captures it by reference. It reads
    // the real id at the time of the post, not this 0.
    NotificationCenter::ObserverId second = 0;
    int secondCalls = 0;
    center.addObserver("N", [&](const Notification&) { center.removeObserver(second); });
    second = center.addObserver("N", [&](const Notification&) { ++secondCalls; });
    // This holds only if observers are called in order of registration and a removal counts at
    // once. Walking a copy of the list without checking it again would still call the second.
    center.post("N");
    EXPECT_EQ(secondCalls, 0);
}

TEST(NotificationCenter, ObserverGoesAwayWithItsContext)
{
    NotificationCenter center;
    int calls = 0;
    auto* context = new QObject;
    // The null sender means any sender; the last argument ties the observer to the life of the
    // context object.
    center.addObserver(
        "N", [&](const Notification&) { ++calls; }, nullptr, context);
    delete context;
    center.post("N");
    EXPECT_EQ(calls, 0);
    // The entry itself is gone, not merely passed over, so dead observers do not pile up in the
    // center.
    EXPECT_EQ(center.observerCount(), 0u);
}

TEST(NotificationCenter, ObservationTokenRemovesOnDestruction)
{
    NotificationCenter center;
    int calls = 0;
    {
        // The token holds the id together with its center and removes the observer at the end of
        // this block. The center is declared outside the block and so outlives it. The first post
        // counts, the second does not.
        NotificationObservation token(center, center.addObserver("N", [&](const Notification&) { ++calls; }));
        center.post("N");
    }
    center.post("N");
    EXPECT_EQ(calls, 1);
}

namespace {
// Writes down each lifecycle call in order, so that a test can compare the whole sequence at once,
// including a call that came twice. The storyboard test uses it as a type to register.
class RecordingController : public ViewController {
public:
    QStringList calls;

protected:
    void viewDidLoad() override { calls << "didLoad"; }
    void viewWillAppear() override { calls << "willAppear"; }
    void viewDidAppear() override { calls << "didAppear"; }
    void viewWillDisappear() override { calls << "willDisappear"; }
    void viewDidDisappear() override { calls << "didDisappear"; }
};
} // namespace

TEST(ViewController, LoadsItsViewOnceAndReportsAppearance)
{
    RecordingController controller;
    EXPECT_FALSE(controller.isViewLoaded());
    // The first call builds the view and the second hands back the same one; the single "didLoad"
    // in the list below confirms that it was not loaded again.
    QWidget* view = controller.view();
    EXPECT_EQ(controller.view(), view);
    // Showing and hiding the widget itself is enough to bring about the four appearance calls.
    // They have arrived by the time hide() returns, as the test runs no event loop of its own.
    view->show();
    view->hide();
    EXPECT_EQ(controller.calls,
        (QStringList { "didLoad", "willAppear", "didAppear", "willDisappear", "didDisappear" }));
    EXPECT_EQ(ViewController::owning(view), &controller);
}

TEST(ViewController, ChildrenKeepOrderAndLeaveTheirParent)
{
    ViewController parent;
    auto* a = new ViewController;
    auto* b = new ViewController;
    parent.addChild(a);
    parent.addChild(b);
    parent.addChild(a); // already a child: order unchanged
    EXPECT_EQ(parent.childControllers(), (QList<ViewController*> { a, b }));
    a->removeFromParent();
    EXPECT_EQ(parent.childControllers(), (QList<ViewController*> { b }));
    EXPECT_EQ(a->parentController(), nullptr);
    // Once removed, a has no parent to delete it, so that falls to the test; b is still a child.
    delete a;
}

TEST(Storyboard, InstantiatesRegisteredControllersByIdentifier)
{
    // The registration belongs to the name "Test" and not to one Storyboard object: the
    // temporaries created below all find it. The factory makes a new controller, which the caller
    // then owns.
    Storyboard::registerController("Test", "RecordingController", [] { return new RecordingController; });
    Storyboard::registerInitialController("Test", "RecordingController");
    std::unique_ptr<RecordingController> c(
        Storyboard("Test").instantiateController<RecordingController>("RecordingController"));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->identifier(), "RecordingController");
    // An unknown identifier gives null, so callers have to check the result.
    EXPECT_EQ(Storyboard("Test").instantiateController("Nope"), nullptr);
    std::unique_ptr<ViewController> initial(Storyboard("Test").instantiateInitialController());
    EXPECT_TRUE(initial);
}

TEST(Alert, ScriptedPresenterAnswersAndRecords)
{
    // Nothing hands the presenter to the alert: constructing it is enough for alerts shown
    // afterwards to be answered by it, without a dialog waiting for a user.
    ScriptedAlertPresenter presenter;
    presenter.queueAnswer(Alert::SecondButtonReturn);
    Alert alert;
    alert.messageText = "Title";
    alert.addButton("Yes");
    alert.addButton("No");
    EXPECT_EQ(alert.runModal(), Alert::SecondButtonReturn);
    int sheetAnswer = 0;
    QWidget window;
    // The one queued answer was used up by runModal(), so this alert gets the first button. The
    // callback has run before the call returns, which lets the answer be checked straight away.
    alert.beginSheetModal(&window, [&](int answer) { sheetAnswer = answer; });
    EXPECT_EQ(sheetAnswer, Alert::FirstButtonReturn);
    ASSERT_EQ(presenter.shown().size(), 2u);
    EXPECT_FALSE(presenter.shown()[0].asSheet);
    EXPECT_TRUE(presenter.shown()[1].asSheet);
    EXPECT_EQ(presenter.shown()[0].alert.buttons[1].title, "No");
}

TEST(Application, CommandLineArgumentsBecomeOpenRequests)
{
    struct Case {
        QStringList args;
        std::vector<QUrl> urls;
        QStringList files;
    };
    // Relative names are resolved against the working folder, so "book.epub" becomes
    // "/work/book.epub", while an absolute path stays as it is. A file URL turns into a plain path
    // and joins the files; another scheme stays a URL. Flags and empty arguments are dropped.
    const std::vector<Case> cases = {
        { {}, {}, {} },
        { { "book.epub" }, {}, { "/work/book.epub" } },
        { { "/tmp/a.epub", "b.epub" }, {}, { "/tmp/a.epub", "/work/b.epub" } },
        { { "qzk://open?isbn=1" }, { QUrl("qzk://open?isbn=1") }, {} },
        { { "file:///tmp/c.epub" }, {}, { "/tmp/c.epub" } },
        { { "-flag", "" }, {}, {} },
    };
    for (const Case& c : cases) {
        const OpenRequests r = parseOpenArguments(c.args, "/work");
        EXPECT_EQ(r.urls, c.urls) << c.args.join(' ').toStdString();
        EXPECT_EQ(r.files, c.files) << c.args.join(' ').toStdString();
    }
}

TEST(ProcessInfo, ReportsTheNewestKnownSystemUnlessToldOtherwise)
{
    EXPECT_TRUE(ProcessInfo::operatingSystemVersion().atLeast(10, 15));
    EXPECT_TRUE(ProcessInfo::operatingSystemVersionString().startsWith("Version 10.15 (Build "));
    // The override holds for the whole process. 10.12.2 is below 10.13, yet counts as at least
    // 10.12.2, because equality is enough.
    ProcessInfo::setReportedVersionForTesting({ 10, 12, 2 });
    EXPECT_FALSE(ProcessInfo::operatingSystemVersion().atLeast(10, 13));
    EXPECT_TRUE(ProcessInfo::operatingSystemVersion().atLeast(10, 12, 2));
    // Without this, later tests in the same process would still see 10.12.2.
    ProcessInfo::resetForTesting();
}

TEST(Geometry, FlipsAgainstThePrimaryScreen)
{
    // Here y counts up from the bottom of the screen, in Qt down from the top. The rectangle's top
    // is at 50 + 200 = 250, so Qt's y is 900 - 250 = 650. Back again: 900 - (650 + 200) = 50. The
    // x and the size do not change.
    const Rect r(100, 50, 300, 200);
    const QRectF q = toQtScreen(r, 900);
    EXPECT_EQ(q, QRectF(100, 650, 300, 200));
    EXPECT_EQ(fromQtScreen(q, 900), r);
}

TEST(Window, DelegateIsAskedBeforeClosingAndHeldWeakly)
{
    struct Delegate : QObject, WindowDelegate {
        bool allow = false;
        int willClose = 0;
        bool windowShouldClose(Window*) override { return allow; }
        void windowWillClose(Window*) override { ++willClose; }
    };
    Window window;
    auto* delegate = new Delegate;
    window.setDelegate(delegate);
    window.show();
    // The delegate refuses, so the window stays open and windowWillClose() is not called: the
    // count of 1 below comes from the second close alone.
    window.close();
    EXPECT_TRUE(window.isVisible());
    delegate->allow = true;
    window.close();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(delegate->willClose, 1);
    // Deleted while still set. The window must then report no delegate instead of keeping an
    // address that points to freed memory.
    delete delegate;
    EXPECT_EQ(window.delegate(), nullptr);
}

TEST(InstanceChannel, ASecondStartHandsItsArgumentsToTheFirst)
{
    // The process id keeps two test runs on one machine from meeting on the same channel.
    const QString name = "reading-desk-test-" + QString::number(QCoreApplication::applicationPid());
    platform::InstanceChannel first(name);
    ASSERT_TRUE(first.listen());
    QStringList received;
    QString folder;
    QObject::connect(&first, &platform::InstanceChannel::argumentsReceived,
        [&](const QStringList& args, const QString& cwd) {
            received = args;
            folder = cwd;
        });
    platform::InstanceChannel second(name);
    // Both ends live in this one thread, so true does not prove that the signal was emitted. The
    // loop below turns until it has been, or until 3 seconds are over.
    EXPECT_TRUE(second.sendToRunningInstance({ "book.epub", "qzk://x" }, "/home/reader"));
    QElapsedTimer t;
    t.start();
    while (received.isEmpty() && t.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(received, (QStringList { "book.epub", "qzk://x" }));
    // The sender's folder travels along because a relative name such as "book.epub" means nothing
    // without it.
    EXPECT_EQ(folder, "/home/reader");
}

// A receiver may ask the user something in a nested event loop (an import
// question, a download question); the second start hangs up meanwhile, and its
// socket is deleted inside that loop. The channel must not be inside the
// socket's own handler then.
TEST(InstanceChannel, AReceiverThatRunsANestedLoopWhileTheSenderHangsUpIsSafe)
{
    const QString name = "reading-desk-test-nested-" + QString::number(QCoreApplication::applicationPid());
    platform::InstanceChannel first(name);
    ASSERT_TRUE(first.listen());
    int answered = 0;
    QObject::connect(
        &first, &platform::InstanceChannel::argumentsReceived, [&](const QStringList&, const QString&) {
            QEventLoop question;
            QTimer::singleShot(400, &question, &QEventLoop::quit);
            question.exec();
            // Counted after the nested loop has ended, so the test's wait covers the whole handler
            // and not just its start.
            ++answered;
        });
    // The same listening channel serves all three rounds, which shows that it still accepts a
    // start after an earlier sender has gone.
    for (int round = 0; round < 3; ++round) {
        platform::InstanceChannel second(name);
        EXPECT_TRUE(second.sendToRunningInstance({ "book.epub" }, "/home/reader"));
        QElapsedTimer t;
        t.start();
        // In round 0 this waits while answered is 0 and stops at 1. The 5 seconds leave ample room
        // for the 400 ms that each question stays open.
        while (answered <= round && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Let the deferred deletions and the socket's own signals run out.
        for (int i = 0; i < 20; ++i) {
            // Pumping with processEvents() outside a running event loop does not carry out
            // deleteLater() requests, so they are sent explicitly. Otherwise the sockets' deletion
            // might not happen within the round that caused it.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    }
    EXPECT_EQ(answered, 3);
}

TEST(InstanceChannel, WithoutARunningInstanceNothingIsSent)
{
    // Creating a channel does not make it reachable: listen() is not called for this name, and
    // sending reports that with false.
    platform::InstanceChannel lonely(
        "reading-desk-test-nobody-" + QString::number(QCoreApplication::applicationPid()));
    EXPECT_FALSE(lonely.sendToRunningInstance({ "x" }, "/", 200));
}

TEST(InstanceChannel, TheChannelBelongsToTheSessionAndTheDataFolder)
{
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    // qgetenv() gives an empty array both for an unset variable and for an empty one, so this flag
    // is needed to restore the right state.
    const bool hadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    QTemporaryDir runtime;
    QTemporaryDir data;
    ASSERT_TRUE(QDir(data.path()).mkpath("one") && QDir(data.path()).mkpath("two"));
    const QString one = QDir(data.path()).filePath("one");
    const QString two = QDir(data.path()).filePath("two");
    // A second path to the same folder, for the comparison of names further down.
    ASSERT_TRUE(QFile::link(one, QDir(data.path()).filePath("link")));

    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    const QString name = platform::InstanceChannel::defaultName("com.example.readingdesk", one);
    EXPECT_EQ(QFileInfo(name).absolutePath(), runtime.path());
    EXPECT_TRUE(QFileInfo(name).fileName().startsWith("com.example.readingdesk-"));
    // Another data folder gives another name, so a start working on other data is not taken for
    // the same instance.
    EXPECT_NE(name, platform::InstanceChannel::defaultName("com.example.readingdesk", two));
    // A trailing slash, and below a symbolic link, still give the same name. If the spelling
    // mattered, two starts on one data folder would miss each other.
    EXPECT_EQ(name, platform::InstanceChannel::defaultName("com.example.readingdesk", one + "/"));
    EXPECT_EQ(name,
        platform::InstanceChannel::defaultName(
            "com.example.readingdesk", QDir(data.path()).filePath("link")));
    // A channel of that name works, and another data folder does not reach it.
    platform::InstanceChannel first(name);
    ASSERT_TRUE(first.listen());
    // The name is a full path, and listening puts the socket there as a file.
    EXPECT_TRUE(QFileInfo::exists(name));
    platform::InstanceChannel other(platform::InstanceChannel::defaultName("com.example.readingdesk", two));
    EXPECT_FALSE(other.sendToRunningInstance({}, "/", 200));

    // Without a session folder the channel moves to the temporary folder.
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(
        QFileInfo(platform::InstanceChannel::defaultName("com.example.readingdesk", one)).absolutePath(),
        QFileInfo(QDir::tempPath()).absoluteFilePath());
    // The variable is unset at this point, so only a value that was there before needs putting
    // back.
    if (hadRuntime)
        qputenv("XDG_RUNTIME_DIR", savedRuntime);
}

TEST(InstanceChannel, ARuntimeFolderTooLongForASocketAddressFallsBackToTheTemporaryFolder)
{
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    const bool hadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    QTemporaryDir runtime;
    QTemporaryDir data;
    // The 70 letters, two slashes and the 24 characters of "com.example.readingdesk-" make 96
    // already, before the path of the temporary folder and the rest of the file name are added.
    const QString deep = QDir(runtime.path()).filePath(QString(70, QLatin1Char('r')));
    ASSERT_TRUE(QDir().mkpath(deep));
    qputenv("XDG_RUNTIME_DIR", deep.toUtf8());

    const QString name = platform::InstanceChannel::defaultName("com.example.readingdesk", data.path());
    // A Unix socket address on Linux has 108 bytes for the path, the closing zero included. The
    // limit is in bytes, so the encoded name is measured and not the QString.
    EXPECT_LT(QFile::encodeName(name).size(), 108) << name.toStdString();
    EXPECT_TRUE(QFileInfo(name).fileName().startsWith("com.example.readingdesk-"));
    // A second start finds the first through it.
    platform::InstanceChannel first(name);
    ASSERT_TRUE(first.listen());
    QStringList received;
    QObject::connect(&first, &platform::InstanceChannel::argumentsReceived,
        [&](const QStringList& args, const QString&) { received = args; });
    // The name is worked out anew, as a second process would do it: both starts must arrive at the
    // same fallback on their own.
    platform::InstanceChannel second(
        platform::InstanceChannel::defaultName("com.example.readingdesk", data.path()));
    EXPECT_TRUE(second.sendToRunningInstance({ "book.epub" }, "/"));
    QElapsedTimer t;
    t.start();
    while (received.isEmpty() && t.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(received, QStringList { "book.epub" });

    if (hadRuntime)
        qputenv("XDG_RUNTIME_DIR", savedRuntime);
    else
        qunsetenv("XDG_RUNTIME_DIR");
}

TEST(InstanceChannel, ASocketOfAnotherUserIsNotARunningInstance)
{
    // Only root may give a file to another user, so an ordinary run skips the test.
    if (::geteuid() != 0)
        GTEST_SKIP() << "handing the socket to another user needs root";
    QTemporaryDir folder;
    const QString name = QDir(folder.path()).filePath("channel");
    platform::InstanceChannel theirs(name);
    ASSERT_TRUE(theirs.listen());
    bool reached = false;
    QObject::connect(&theirs, &platform::InstanceChannel::argumentsReceived,
        [&](const QStringList&, const QString&) { reached = true; });
    // The file changes its owner while this process goes on listening on it. Root could still
    // connect, so it takes a look at the owner to refuse.
    ASSERT_EQ(::chown(QFile::encodeName(name).constData(), 65534, 65534), 0);

    platform::InstanceChannel mine(name);
    EXPECT_FALSE(mine.sendToRunningInstance({ "private/notes.epub" }, "/home/reader", 200));
    QElapsedTimer t;
    t.start();
    // This waits for something that must not happen, so there is no early way out: the full 200 ms
    // pass to let a late message show itself.
    while (t.elapsed() < 200)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(reached);
}
