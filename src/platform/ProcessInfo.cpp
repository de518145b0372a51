/*
 * Works out which system version the application is told it runs on. Each query decides afresh: a
 * version set by a test comes first, then the user default, then the initial values of the struct,
 * so a change shows at the next call.
 */
#include "platform/ProcessInfo.h"

#include "platform/UserDefaults.h"

#include <QStringList>
#include <QSysInfo>

#include <optional>
#include <tuple>

namespace platform {
namespace {

std::optional<OperatingSystemVersion>& override()
{
    static std::optional<OperatingSystemVersion> version;
    return version;
}

// The user default "PlatformReportedVersion" can hold "10.13" and the like;
// the default is the newest version the application knows.
OperatingSystemVersion reported()
{
    if (override())
        return *override();
    OperatingSystemVersion version;
    if (const auto text = UserDefaults::standard().stringForKey("PlatformReportedVersion")) {
        const QStringList parts = text->split('.');
        // "10" has too few parts and leaves 10.15.0 standing; "10.13" gives 10.13.0, and a fourth
        // part is ignored.
        bool ok = parts.size() >= 2;
        int numbers[3] = { 0, 0, 0 };
        // A part that is no number clears ok, which ends the loop and drops the whole text rather
        // than using half of it.
        for (int i = 0; ok && i < parts.size() && i < 3; ++i)
            numbers[i] = parts[i].toInt(&ok);
        if (ok)
            version = { numbers[0], numbers[1], numbers[2] };
    }
    return version;
}

} // namespace

bool OperatingSystemVersion::atLeast(int major, int minor, int patch) const
{
    // Tuples compare from the left, so 11.0.0 passes atLeast(10, 15) on the major number alone.
    return std::tie(majorVersion, minorVersion, patchVersion) >= std::tie(major, minor, patch);
}

OperatingSystemVersion ProcessInfo::operatingSystemVersion()
{
    return reported();
}

QString ProcessInfo::operatingSystemVersionString()
{
    const OperatingSystemVersion v = reported();
    QString version = QString("%1.%2").arg(v.majorVersion).arg(v.minorVersion);
    if (v.patchVersion)
        version += QString(".%1").arg(v.patchVersion);
    const QString build = QSysInfo::prettyProductName() + " " + QSysInfo::kernelVersion();
    return QString("Version %1 (Build %2)").arg(version, build.trimmed());
}

void ProcessInfo::setReportedVersionForTesting(const OperatingSystemVersion& version)
{
    override() = version;
}

void ProcessInfo::resetForTesting()
{
    override().reset();
}

} // namespace platform
