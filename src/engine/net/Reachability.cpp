/*
 * Combines two inputs into one connection: what the platform last reported and an optional
 * override, which wins while it is set. Both setters compare the effective connection before and
 * after the change, and listeners hear only of a difference. The override starts from a setting
 * and follows the settings file afterwards; the platform's part comes from Qt's network
 * information. One mutex guards the state and is released before listeners run.
 */
#include "engine/net/Reachability.h"

#include "engine/EngineSettings.h"

#include "log/Log.h"
#include "platform/MainClock.h"

#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkInformation>

#include <map>
#include <mutex>

struct Reachability::Impl {
    mutable std::mutex mutex;
    std::optional<Connection> override;
    // Stands until the platform reports, and for good where there is no backend to report.
    Connection platform = Connection::ethernet;
    std::map<ListenerId, std::function<void(Connection)>> listeners;
    ListenerId nextId = 1;
};

namespace {

const QString kOverrideKey = QStringLiteral("ReachabilityOverride");

Reachability::Connection fromPlatform(const QNetworkInformation* info)
{
    using C = Reachability::Connection;
    if (!info)
        return C::ethernet;
    using R = QNetworkInformation::Reachability;
    // Disconnected is no connection at all; a local network still reaches
    // the embedded book service, which runs on this machine.
    if (info->reachability() == R::Disconnected)
        return C::none;
    // Anything but Disconnected is judged by its medium alone, so an unknown reachability over
    // WiFi is still wifi. Unknown and other media, Bluetooth for one, count as ethernet.
    switch (info->transportMedium()) {
    case QNetworkInformation::TransportMedium::WiFi:
        return C::wifi;
    case QNetworkInformation::TransportMedium::Cellular:
        return C::cellular;
    default:
        return C::ethernet;
    }
}

// The override setting as it stands in the settings file now.
std::optional<Reachability::Connection> overrideInFile(const QString& path)
{
    // A missing file, broken JSON or a value that is not a string all end as an empty text, which
    // connectionFromText() answers with nullopt: no override.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    return Reachability::connectionFromText(doc.object().value(kOverrideKey).toString());
}

// Follows the override setting while the program runs: the settings file is
// written by replacing it, so its folder is watched too.
void watchOverride()
{
    const QString path = platform::UserDefaults::standard().filePath();
    if (path.isEmpty())
        return;
    auto* watcher = new QFileSystemWatcher(QCoreApplication::instance());
    // The watcher drops a file that is removed or replaced, so the path has to be added again once
    // the new file is there.
    auto rewatch = [watcher, path] {
        if (QFileInfo::exists(path) && !watcher->files().contains(path))
            watcher->addPath(path);
    };
    const QString folder = QFileInfo(path).absolutePath();
    if (QFileInfo::exists(folder))
        watcher->addPath(folder);
    rewatch();
    // Only a change of the setting itself counts, so that other settings
    // written meanwhile leave the override as it is.
    auto last = std::make_shared<std::optional<Reachability::Connection>>(overrideInFile(path));
    // Both connections below get their own copy of check; last is a shared pointer so that the
    // copies compare against one value. Replacing the file can raise both signals, and the second
    // then finds nothing new.
    auto check = [path, rewatch, last] {
        rewatch();
        const auto now = overrideInFile(path);
        if (now == *last)
            return;
        *last = now;
        LOG_INFO("connection override now {}", now ? Reachability::textFor(*now) : QStringLiteral("off"));
        Reachability::shared().setOverride(now);
    };
    QObject::connect(watcher, &QFileSystemWatcher::fileChanged, watcher, check);
    QObject::connect(watcher, &QFileSystemWatcher::directoryChanged, watcher, check);
}

void connectPlatform()
{
    if (!QCoreApplication::instance())
        return;
    // Comes before the backend is loaded, so that the override is followed even where the platform
    // has no network information.
    watchOverride();
    if (!QNetworkInformation::loadDefaultBackend()) {
        LOG_DEBUG("no network-information backend; connection reads as ethernet");
        return;
    }
    QNetworkInformation* info = QNetworkInformation::instance();
    if (!info)
        return;
    // Medium and reachability both decide the answer, so a change of either reads the two again.
    auto report = [info] { Reachability::shared().platformChanged(fromPlatform(info)); };
    QObject::connect(info, &QNetworkInformation::transportMediumChanged, info, report);
    QObject::connect(info, &QNetworkInformation::reachabilityChanged, info, report);
    report();
}

} // namespace

Reachability& Reachability::shared()
{
    static Reachability* instance = [] {
        auto* r = new Reachability();
        if (platform::isMainThread())
            connectPlatform();
        else
            platform::mainAsync(connectPlatform);
        return r;
    }();
    return *instance;
}

Reachability::Reachability()
    : impl_(std::make_unique<Impl>())
{
    // Without an application object the setting is not read and the object starts with no
    // override.
    if (QCoreApplication::instance())
        impl_->override = connectionFromText(engine::engineSetting(kOverrideKey));
}

Reachability::~Reachability() = default;

Reachability::Connection Reachability::connection() const
{
    std::lock_guard lock(impl_->mutex);
    // An override of none hides a working connection too; only nullopt lets the platform's value
    // through.
    return impl_->override.value_or(impl_->platform);
}

bool Reachability::isConnectedToWifi() const
{
    // Read once, so that both tests judge the same value. Ethernet counts as true here, none as
    // false.
    const Connection c = connection();
    return c != Connection::none && c != Connection::cellular;
}

std::optional<Reachability::Connection> Reachability::override() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->override;
}

void Reachability::setOverride(std::optional<Connection> connection)
{
    // connection() takes the same mutex, which is not recursive, so it is called before the lock,
    // and the lock's block ends before notifyIfChanged() calls it again.
    const Connection before = this->connection();
    {
        std::lock_guard lock(impl_->mutex);
        impl_->override = connection;
    }
    notifyIfChanged(before);
}

void Reachability::platformChanged(Connection connection)
{
    // With an override of wifi, a report of cellular is stored but the effective connection stays
    // wifi, so no listener runs. Clearing the override later compares wifi with cellular and tells
    // them.
    const Connection before = this->connection();
    {
        std::lock_guard lock(impl_->mutex);
        impl_->platform = connection;
    }
    notifyIfChanged(before);
}

void Reachability::notifyIfChanged(Connection before)
{
    const Connection now = connection();
    if (now == before)
        return;
    // The functions are copied and called without the lock, so a listener may ask for the
    // connection or add and remove listeners. One removed during this round can still be called
    // from the copy.
    std::vector<std::function<void(Connection)>> listeners;
    {
        std::lock_guard lock(impl_->mutex);
        for (auto& [id, fn] : impl_->listeners)
            listeners.push_back(fn);
    }
    for (auto& fn : listeners)
        fn(now);
}

Reachability::ListenerId Reachability::addListener(std::function<void(Connection)> fn)
{
    // The new listener is not told the present state; it hears from the next change on. Ids count
    // up from 1 and are not given out again after a removal.
    std::lock_guard lock(impl_->mutex);
    const ListenerId id = impl_->nextId++;
    impl_->listeners.emplace(id, std::move(fn));
    return id;
}

void Reachability::removeListener(ListenerId id)
{
    std::lock_guard lock(impl_->mutex);
    // An unknown id has no effect.
    impl_->listeners.erase(id);
}

std::optional<Reachability::Connection> Reachability::connectionFromText(const QString& text)
{
    // Case and outer blanks do not matter: " WiFi " reads as wifi.
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("none"))
        return Connection::none;
    if (t == QLatin1String("wifi"))
        return Connection::wifi;
    if (t == QLatin1String("cellular"))
        return Connection::cellular;
    if (t == QLatin1String("ethernet"))
        return Connection::ethernet;
    return std::nullopt;
}

QString Reachability::textFor(Connection connection)
{
    switch (connection) {
    case Connection::none:
        return QStringLiteral("none");
    case Connection::wifi:
        return QStringLiteral("wifi");
    case Connection::cellular:
        return QStringLiteral("cellular");
    case Connection::ethernet:
        return QStringLiteral("ethernet");
    }
    // Reached only by a value outside the enumeration.
    return QStringLiteral("none");
}
