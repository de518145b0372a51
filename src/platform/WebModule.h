#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// The browser engine lives in a module of its own, loaded when the first web
// view is made: its libraries are the largest of the application and most
// starts show no web page. The module's entry point (`entryPoint`, a C
// function taking the own schemes as `const QStringList&`) registers the
// schemes and installs the engine's view as WebView's factory.
class WebModule {
public:
    static constexpr const char* entryPoint = "rd_web_module_install";
    // The module's file name, looked for beside the executable only.
    static constexpr const char* fileName = "libreading-desk-web.so";

    // Call before the application object exists: switches the engine's
    // sandbox off when running as root (the engine refuses to start
    // otherwise), and makes WebView::make() load the module at path (the
    // module beside the executable when empty) on its first call, after
    // making the shared OpenGL context the engine draws through (no start
    // loads a graphics driver for a web page it does not show). A module
    // that cannot be loaded is logged and gives views that load nothing and
    // report each load failed.
    static void prepare(const QStringList& ownSchemes, const QString& path = {});

    // Whether the module has been loaded.
    static bool isLoaded();

    // What prepare() sets of the application object and the environment;
    // also what an engine linked into the program needs.
    static void prepareApplication();
};

} // namespace platform
