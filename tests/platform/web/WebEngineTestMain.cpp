#include "platform/web/WebEngineView.h"

#include <QApplication>

#include <gtest/gtest.h>

#ifdef RD_SANITIZE
// The browser engine's library frees some objects through a base of another
// size and keeps memory for the whole process; neither is ours to mend.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=1:new_delete_type_mismatch=0";
}

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libQt6WebEngineCore.so\n"
           "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n"
           "leak:libglib-2.0.so\n";
}
#endif

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::web::install({ "qzk", "emitmessage" });
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
