/*
 * Reports the start of the application to analytics, marks a clean exit and passes files and URLs
 * to the coordinator. The coordinator is held weakly and locked for each request, so requests
 * without a living one are dropped.
 */
#include "app/delegate/AppDelegate.h"

#include "crash/Crashes.h"
#include "log/Log.h"
#include "platform/Bundle.h"
#include "platform/ProcessInfo.h"
#include "platform/UserDefaults.h"

namespace app {
namespace {

const QString editionName = QStringLiteral("Reading Desk Suite");

QString bundleName()
{
    return platform::Bundle::main().infoString("CFBundleName").value_or(editionName);
}

QString shortVersion()
{
    return platform::Bundle::main()
        .infoString("CFBundleShortVersionString")
        .value_or(QStringLiteral("8.2.0"));
}

QString buildNumber()
{
    return platform::Bundle::main().infoString("CFBundleVersion").value_or(QStringLiteral("0"));
}

QString blanksToUnderscores(QString text)
{
    return text.replace(' ', '_');
}

// Tested from newest to oldest, because atLeast() also holds for later systems: 10.14.6 gives
// "_OSX_10.14", and 11.0 gives "_OSX_10.15".
QString systemSuffix()
{
    const platform::OperatingSystemVersion v = platform::ProcessInfo::operatingSystemVersion();
    if (v.atLeast(10, 15))
        return "_OSX_10.15";
    if (v.atLeast(10, 14))
        return "_OSX_10.14";
    if (v.atLeast(10, 13))
        return "_OSX_10.13";
    if (v.atLeast(10, 12))
        return "_OSX_10.12";
    return "_OSX_??.??";
}

} // namespace

// With version 8.2.0 and build 0 the first event is "app_startup_8.2.0_0". Blanks become
// underscores, also those in the bundle name and the system's version text.
AppDelegate::StartupEvents AppDelegate::startupEvents()
{
    const QString name = bundleName();
    const QString version = shortVersion();
    const QString build = buildNumber();
    const QString system = platform::ProcessInfo::operatingSystemVersionString();
    return {
        blanksToUnderscores("app_startup_" + version + "_" + build).toStdString(),
        blanksToUnderscores("app_version_" + name + "_" + version + "_" + build + "_" + system).toStdString(),
        (blanksToUnderscores("Version_" + version + "_" + build) + systemSuffix()).toStdString(),
    };
}

// Withdraws only its own registration: the center must not keep a pointer to a destroyed object,
// but another delegate set since then stays.
AppDelegate::~AppDelegate()
{
    auto& center = platform::UserNotificationCenter::defaultCenter();
    if (center.delegate() == this)
        center.setDelegate(nullptr);
}

void AppDelegate::applicationWillFinishLaunching()
{
    LOG_DEBUG("app: {}", editionName);
    const StartupEvents events = startupEvents();
    LOG_VERBOSE("{}", events.startup);
    crash::Analytics::trackEvent(events.startup);
    LOG_VERBOSE("{}", events.version);
    crash::Analytics::trackEvent(events.version);
    crash::Analytics::trackEvent(events.system);
    platform::UserNotificationCenter::defaultCenter().setDelegate(this);
}

void AppDelegate::applicationDidFinishLaunching()
{
    // The Touch Bar menu item exists from macOS 10.12.2 on, hence the check.
    if (platform::ProcessInfo::operatingSystemVersion().atLeast(10, 12, 2))
        if (auto* application = platform::Application::shared())
            application->setAutomaticCustomizeTouchBarMenuItemEnabled(true);
}

void AppDelegate::applicationWillTerminate()
{
    // False marks this run as ended cleanly.
    platform::UserDefaults::standard().setBool("AppDirtyExit", false);
    LOG_VERBOSE("applicationWillTerminate - cleanly");
    LOG_DEBUG("{}\n", std::string(60, '-'));
}

void AppDelegate::openURLs(const std::vector<QUrl>& urls)
{
    for (const QUrl& url : urls)
        if (auto coordinator = delegate.lock())
            coordinator->open(url);
}

// False also when there is no coordinator.
bool AppDelegate::openFile(const QString& path)
{
    auto coordinator = delegate.lock();
    return coordinator ? coordinator->open(QUrl::fromLocalFile(path)) : false;
}

// Results are ignored, so one refused file does not stop the rest.
void AppDelegate::openFiles(const QStringList& paths)
{
    for (const QString& path : paths)
        if (auto coordinator = delegate.lock())
            coordinator->open(QUrl::fromLocalFile(path));
}

// Shows notifications even while the application is in front, where macOS would otherwise hold
// them back.
bool AppDelegate::userNotificationCenterShouldPresent(const platform::UserNotification&)
{
    return true;
}

} // namespace app
