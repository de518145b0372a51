#include "platform/web/WebEngineView.h"

#include <QApplication>

#include <gtest/gtest.h>

#ifdef RD_SANITIZE
// The browser engine inside Qt WebEngine deletes some of its own objects
// through a pointer of another size, which AddressSanitizer reports as a
// new/delete size mismatch from frames that are not ours. This process only
// hosts the web view, so that one check is off here and nowhere else.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=1:strict_string_checks=1:check_initialization_order=1:new_delete_type_mismatch=0";
}

// Memory the browser engine and the system's libraries keep for the whole
// process; allocations of our own code are never listed.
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
