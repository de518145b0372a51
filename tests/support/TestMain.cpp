#include "platform/Alert.h"
#include "platform/Keychain.h"
#include "platform/StandardPaths.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

QTemporaryDir* scratch = nullptr;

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

} // namespace

#ifdef RD_SANITIZE
// Defaults of the sanitizer build's test processes (the environment's
// ASAN_OPTIONS, LSAN_OPTIONS and UBSAN_OPTIONS still take precedence).
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=1:strict_string_checks=1:check_initialization_order=1";
}

extern "C" const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}

// Memory that the system's own libraries keep for the whole process and never
// give back; our code's allocations are never listed here.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n";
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
    QApplication app(argc, argv);
    QTemporaryDir dir;
    scratch = &dir;
    // Every test process gets its own data folder and user defaults.
    platform::StandardPaths::setRootForTesting(dir.path());
    // The desktop's keychain is never touched by a test unless it asks.
    platform::Keychain::setShared(std::make_shared<platform::InMemoryKeychain>());
    UnscriptedAlertPresenter alerts;
    platform::AlertPresenter::install(&alerts);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
