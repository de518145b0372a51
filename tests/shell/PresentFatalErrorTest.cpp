#include "shell/fatal/PresentFatalError.h"

#include "platform/Alert.h"

#include <cstdlib>

#include <gtest/gtest.h>

TEST(PresentFatalError, EndsTheProgramWithTheMessageAndAFailureStatusNotACrash)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            platform::ScriptedAlertPresenter presenter;
            shell::presentFatalError("Fatal Error", "BrandedAppConfiguration json is missing");
        },
        testing::ExitedWithCode(EXIT_FAILURE), "Fatal error: BrandedAppConfiguration json is missing");
}

TEST(PresentFatalError, ShowsACriticalAlertWithOneOkButtonFirst)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports what the alert showed on its error output.
    EXPECT_DEATH(
        {
            struct Reporter : platform::AlertPresenter {
                int runModal(const platform::Alert& a) override
                {
                    const auto& b = a.buttons.at(0);
                    fprintf(stderr, "shown:%s|%s|%d|%zu|%s|%s|%s|%s\n", qPrintable(a.messageText),
                        qPrintable(a.informativeText), int(a.style), a.buttons.size(), qPrintable(b.title),
                        qPrintable(b.accessibilityLabel), qPrintable(b.accessibilityHelp),
                        qPrintable(b.toolTip));
                    return platform::Alert::FirstButtonReturn;
                }
                void beginSheet(const platform::Alert&, QWidget*, std::function<void(int)>) override { }
            } reporter;
            platform::AlertPresenter::install(&reporter);
            shell::presentFatalError("Fatal Error", "Can't create window");
        },
        "shown:Fatal Error\\|Can't create window\\|2\\|1\\|OK\\|OK\\|Close error message\\|Close error "
        "message");
}
