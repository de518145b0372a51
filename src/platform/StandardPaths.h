#pragma once

#include <QString>

namespace platform {

// The standard folders of the user domain. On Linux, Application Support is
// the XDG data folder; the application's own data folder lies under it.
class StandardPaths {
public:
    // "Application Support": the user's data folder (XDG_DATA_HOME).
    static QString applicationSupport();
    // The application's own data folder: its database, logs and outbox.
    static QString appData();
    // The user's home and Documents folders.
    static QString home();
    static QString documents();
    // Where the user defaults file lives.
    static QString preferences();
    // A cache folder (extracted resources and the like).
    static QString caches();

    // Makes the application's own folders (data, preferences, caches) and
    // what they hold the user's only: from now on every file the process
    // makes is 0600 and every folder 0700 (the process's file-mode mask), and
    // what an earlier run left readable by others is tightened. Once, at
    // start, after the application's name is set.
    static void makePrivate();

    // Points every folder above into root (tests). An empty root restores the
    // real folders.
    static void setRootForTesting(const QString& root);
    static bool isTesting();
};

} // namespace platform
