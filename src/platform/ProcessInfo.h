#pragma once

#include <QString>

namespace platform {

// The running system as the application sees it.
//
// The platform reports itself as the newest system version the application
// knows (10.15), so every modern code path runs; a setting or a test can make
// it report an older one.
struct OperatingSystemVersion {
    int majorVersion = 10;
    int minorVersion = 15;
    int patchVersion = 0;

    bool atLeast(int major, int minor, int patch = 0) const;
};

class ProcessInfo {
public:
    static OperatingSystemVersion operatingSystemVersion();
    // A text in the shape "Version 10.15.7 (Build 19H2)": the reported
    // version and, as the build, the running kernel and distribution.
    static QString operatingSystemVersionString();

    static void setReportedVersionForTesting(const OperatingSystemVersion& version);
    static void resetForTesting();
};

} // namespace platform
