#include "platform/Alert.h"
#include "platform/Keychain.h"
#include "platform/StandardPaths.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <cstdio>

#ifdef RD_SANITIZE
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

QTemporaryDir* scratch = nullptr;

#ifdef RD_SANITIZE
// A finding ends the process at once (every finding is fatal), from inside a
// test: no destructor runs, so the scratch folder goes here.
void removeScratchAtSanitizerDeath()
{
    if (scratch)
        scratch->remove();
}
#endif

// No test may block on a dialog: an alert that a test did not script is
// reported and answered with its first button.
class UnscriptedAlertPresenter final : public platform::AlertPresenter {
public:
    int runModal(const platform::Alert& alert) override
    {
        report(alert);
        return platform::Alert::FirstButtonReturn;
    }
    void beginSheet(const platform::Alert& alert, QWidget*, std::function<void(int)> completion) override
    {
        report(alert);
        if (completion)
            completion(platform::Alert::FirstButtonReturn);
    }

private:
    static void report(const platform::Alert& alert)
    {
        std::fprintf(stderr, "unscripted alert: %s - %s\n", qPrintable(alert.messageText),
            qPrintable(alert.informativeText));
    }
};

// The offscreen platform cannot stack windows, grab the keyboard, fade a
// window or pass size hints to a window manager, and says so at every such
// call ("This plugin does not support ..."); on a desktop the same calls take
// effect. Every other message passes.
QtMessageHandler previousHandler = nullptr;

void messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("This plugin does not support ")))
        return;
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

#ifdef RD_SANITIZE
// Called by UndefinedBehaviorSanitizer at a finding, before it ends the
// process (this build recovers from none); its end does not run the death
// callback that AddressSanitizer runs.
extern "C" void __ubsan_on_report()
{
    removeScratchAtSanitizerDeath();
}
#endif

namespace testsupport {
QString scratchDir()
{
    return scratch->path();
}
} // namespace testsupport

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A process that a test starts from this program (a death test's child,
    // a child killed on purpose) may end without its destructors: its
    // scratch folder, and every temporary file or folder it makes, lie
    // inside its parent's scratch folder, which goes with the parent.
    static const char parentScratch[] = "RD_TEST_PARENT_SCRATCH";
    const QString parent = qEnvironmentVariable(parentScratch);
    QTemporaryDir dir(parent.isEmpty()
            ? QDir(QDir::tempPath()).filePath(QFileInfo(QFile::decodeName(argv[0])).fileName() + "-XXXXXX")
            : QDir(parent).filePath(QStringLiteral("child-XXXXXX")));
    if (!dir.isValid()) {
        std::fprintf(stderr, "no scratch folder: %s\n", qPrintable(dir.errorString()));
        return 1;
    }
    scratch = &dir;
    // Every temporary file or folder this process or its children make lies
    // inside the scratch folder, so that one removal takes them all.
    qputenv("TMPDIR", QFile::encodeName(dir.path()));
#ifdef RD_SANITIZE
    __sanitizer_set_death_callback(removeScratchAtSanitizerDeath);
#endif
    qputenv(parentScratch, QFile::encodeName(dir.path()));
    // A session's runtime folder, as a desktop session has one (Qt warns
    // without it); a program that a test starts shares it.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString runtime = QDir(dir.path()).filePath(QStringLiteral("runtime"));
        if (QDir().mkpath(runtime)
            && QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    }
    QApplication app(argc, argv);
    previousHandler = qInstallMessageHandler(messageHandler);
    // Every test process gets its own data folder and user defaults.
    platform::StandardPaths::setRootForTesting(dir.path());
    // The desktop's keychain is never touched by a test unless it asks.
    platform::Keychain::setShared(std::make_shared<platform::InMemoryKeychain>());
    UnscriptedAlertPresenter alerts;
    platform::AlertPresenter::install(&alerts);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // Work a test left running on the pool hands its results over before the
    // application goes, so nothing is dropped half delivered.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
    // The folder goes with `dir` as main returns; the leak check that runs
    // after it must not reach the object.
    scratch = nullptr;
    return result;
}
