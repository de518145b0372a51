/*
 * Records analytics events and turns the marker left by a crash into a report folder, both stored
 * in an outbox under the application's data folder. Events tracked before start wait in memory;
 * start writes them first, and later ones are appended directly as lines of JSON. For crashes,
 * start moves the old marker aside, installs the handlers, and queues a job on the main thread
 * that asks the delegate for attachments and writes the report. The state sits in the one shared
 * Client's Impl, guarded by mutex, while eventsMutex keeps the events file in order.
 */
#include "crash/CrashHandler.h"
#include "crash/Crashes.h"

#include "log/Log.h"
#include "platform/MainClock.h"
#include "platform/StandardPaths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSysInfo>
#include <QUuid>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <set>

namespace crash {

namespace {

using TimePoint = std::chrono::system_clock::time_point;

// "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx", hexadecimal digits.
bool isValidSecret(std::string_view secret)
{
    if (secret.size() != 36)
        return false;
    for (std::size_t i = 0; i < secret.size(); ++i) {
        const char c = secret[i];
        // Dashes at these four positions split the text into groups of 8, 4, 4, 4 and 12 digits.
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-')
                return false;
        } else if (!std::isxdigit(static_cast<unsigned char>(c))) {
            // isxdigit is undefined for negative values, which a plain char above 127 can have,
            // hence the cast to unsigned char.
            return false;
        }
    }
    return true;
}

// Formats in UTC with milliseconds: 1500 ms after the epoch gives "1970-01-01T00:00:01.500Z".
QString isoTime(TimePoint time)
{
    const auto millis
        = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(millis, Qt::UTC).toString(Qt::ISODateWithMs);
}

QString dataFolder()
{
    return platform::StandardPaths::appData();
}

// An existing folder counts as success and has its mode set again. Only the last folder of the
// path gets mode 0700; parents made on the way keep their default mode.
bool makePrivateFolder(const QString& path)
{
    if (!QDir().mkpath(path))
        return false;
    ::chmod(QFile::encodeName(path).constData(), 0700);
    return true;
}

// Writes (or appends) data to a file only the user may read.
bool writePrivateFile(const QString& path, const QByteArray& data, bool append)
{
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
    // The mode given to open applies only when the file is created, so the fchmod below also
    // covers a file that was already there.
    const int fd = ::open(QFile::encodeName(path).constData(), flags, 0600);
    if (fd < 0)
        return false;
    ::fchmod(fd, 0600);
    const char* p = data.constData();
    qsizetype left = data.size();
    bool ok = true;
    // write may take fewer bytes than asked: if 60 of 100 go out, p moves on by 60 and 40 remain.
    // An interrupted call is repeated. Empty data skips the loop, but the file has still been
    // created or truncated.
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<std::size_t>(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        p += n;
        left -= n;
    }
    // close stands first so that the descriptor is closed after a failed write as well; with ok in
    // front, the short circuit would leak it.
    return ::close(fd) == 0 && ok;
}

// Tries name, then name-2, name-3 and so on until one is free. It only returns the path; the
// caller creates the folder.
QString uniqueFolder(const QString& parent, const QString& name)
{
    QDir dir(parent);
    QString candidate = name;
    for (int i = 2; dir.exists(candidate); ++i)
        candidate = QStringLiteral("%1-%2").arg(name).arg(i);
    return dir.filePath(candidate);
}

std::string servicesText(Services services)
{
    std::string out;
    if (services.contains(Service::Analytics))
        out += "analytics";
    if (services.contains(Service::Crashes))
        out += out.empty() ? "crashes" : ", crashes";
    return out;
}

} // namespace

// The name later becomes a file inside the report folder, so it has to be a single path component.
// An empty name, a dot name, or one with a slash or a NUL character gives nullopt.
std::optional<ErrorAttachmentLog> ErrorAttachmentLog::text(std::string text, std::string fileName)
{
    if (fileName.empty() || fileName == "." || fileName == ".." || fileName.find('/') != std::string::npos
        || fileName.find('\0') != std::string::npos)
        return std::nullopt;
    ErrorAttachmentLog log;
    log.fileName_ = std::move(fileName);
    log.contentType_ = "text/plain";
    log.data_ = std::move(text);
    return log;
}

// mutex guards the plain fields, including the queue and the install id. Code that needs both
// locks takes eventsMutex first, as start does; the opposite order could deadlock with it.
struct Client::Impl {
    mutable std::mutex mutex;
    bool started = false;
    Services services;
    std::string appVersion;
    std::string appBuild;
    TimePoint startTime {};
    // At most one of these two is set, since each setDelegate overload clears the other. The weak
    // pointer notices when its delegate is gone; the raw one cannot.
    std::weak_ptr<CrashesDelegate> delegate;
    CrashesDelegate* unownedDelegate = nullptr;
    bool crashedInLastSession = false;
    std::optional<std::string> installId;
    // Tells a queued report job whether the client was reset since.
    std::uint64_t generation = 0;

    // Time and user id are taken when the event is tracked, so a queued event keeps them even if
    // the user changes before start. Version, build and install id are added when the event is
    // written.
    struct Event {
        std::string name;
        std::map<std::string, std::string> properties;
        TimePoint time;
        std::string userId;
    };
    // The user property of every later event.
    std::string userId;
    // Events tracked before start, written by start.
    static constexpr std::size_t kMaxQueuedEvents = 256;
    // When the queue is full, new events are dropped and the older ones stay.
    std::vector<Event> queuedEvents;
    // Held while appending to the events file; taken before mutex.
    std::mutex eventsMutex;

    // Caller holds eventsMutex.
    static void appendEvent(const Event& event, const std::string& version, const std::string& build,
        const std::string& installId)
    {
        QJsonObject properties;
        for (const auto& [key, value] : event.properties)
            properties.insert(QString::fromStdString(key), QString::fromStdString(value));
        const QJsonObject json {
            { "name", QString::fromStdString(event.name) },
            { "properties", properties },
            { "time", isoTime(event.time) },
            { "appVersion", QString::fromStdString(version) },
            { "appBuild", QString::fromStdString(build) },
            { "installId", QString::fromStdString(installId) },
        };
        QJsonObject withUser = json;
        // The key is left out when no user is set, rather than written as an empty string.
        if (!event.userId.empty())
            withUser.insert("userId", QString::fromStdString(event.userId));
        // Compact JSON contains no raw line breaks, as those inside strings are escaped, so each
        // event takes exactly one line of the file.
        const QByteArray line = QJsonDocument(withUser).toJson(QJsonDocument::Compact) + '\n';
        const QString path = eventsPath();
        if (!makePrivateFolder(outboxPath()) || !writePrivateFile(path, line, true))
            LOG_ERROR("analytics: could not append an event to {}", path);
    }

    static QString markerPath() { return QDir(dataFolder()).filePath("crash-marker"); }
    // Lies beside the marker, so moving the marker aside is a rename within one folder.
    static QString pendingReportPath() { return markerPath() + ".pending"; }
    static QString outboxPath() { return QDir(dataFolder()).filePath("outbox"); }
    static QString eventsPath() { return QDir(outboxPath()).filePath("events.jsonl"); }
    static QString installIdPath() { return QDir(dataFolder()).filePath("install-id"); }

    // Caller holds mutex.
    std::string ensureInstallId()
    {
        // Looks in memory, then in the file, and only then makes a new id. Text in the file that
        // is not a UUID parses as null and is replaced like a missing one.
        if (installId)
            return *installId;
        QFile file(installIdPath());
        if (file.open(QIODevice::ReadOnly)) {
            const QUuid stored = QUuid::fromString(QString::fromUtf8(file.readAll()).trimmed());
            if (!stored.isNull())
                installId = stored.toString(QUuid::WithoutBraces).toStdString();
        }
        if (!installId) {
            const QString made = QUuid::createUuid().toString(QUuid::WithoutBraces);
            if (!writePrivateFile(installIdPath(), made.toUtf8() + "\n", false))
                LOG_ERROR("analytics: could not store the install id in {}", installIdPath());
            // The new id is used even if it could not be stored; it then lasts for this run only.
            installId = made.toStdString();
        }
        return *installId;
    }

    // Moves a marker left by the last run aside, so that a crash of this run
    // cannot overwrite it before its report is written.
    bool takeMarker()
    {
        const QString marker = markerPath();
        if (!QFile::exists(marker))
            return false;
        // QFile::rename does not overwrite an existing file, so the target has to be gone first.
        QFile::remove(pendingReportPath());
        if (!QFile::rename(marker, pendingReportPath())) {
            LOG_ERROR("crashes: could not move the crash marker aside");
            // With the marker left in place, the next start would count the same crash once more.
            // The crash is still reported as having happened, through the return value.
            QFile::remove(marker);
        }
        return true;
    }

    void processPendingReport(std::uint64_t forGeneration);
    std::vector<ErrorAttachmentLog> askDelegate(const ErrorReport& report);
};

Client::Client()
    : impl_(std::make_unique<Impl>())
{
}
// Defined here, where Impl is a complete type, because unique_ptr needs that to delete it.
Client::~Client() = default;

Client& Client::shared()
{
    // Never destroyed: the crash handlers may run during exit.
    static Client* client = new Client;
    return *client;
}

// Returns false and changes nothing for a malformed secret, an empty set of services or a second
// call. Otherwise the steps depend on their order: state first, then the queued events, then the
// old marker, and the crash handlers last.
bool Client::start(std::string_view appSecret, Services services)
{
    if (!isValidSecret(appSecret)) {
        LOG_ERROR("crash client: the app secret is not a 36-character identifier; the client stays off");
        return false;
    }
    if (services.empty()) {
        LOG_WARN("crash client: started without services; the client stays off");
        return false;
    }
    std::uint64_t generation = 0;
    // Events tracked meanwhile on other threads wait until the queued ones
    // are written, so the file keeps the order of tracking.
    std::unique_lock events(impl_->eventsMutex);
    std::vector<Impl::Event> queued;
    std::string version, build, installId;
    {
        std::lock_guard lock(impl_->mutex);
        if (impl_->started) {
            LOG_WARN("crash client: already started");
            return false;
        }
        impl_->started = true;
        impl_->services = services;
        impl_->startTime = std::chrono::system_clock::now();
        // The queued report job carries this number and gives up if it no longer matches.
        generation = ++impl_->generation;
        // Passed on before the handlers are installed, so the session's data is in place by the
        // time they can run.
        detail::setSessionInfo(impl_->startTime, impl_->appVersion, impl_->appBuild);
        // The queue is emptied whichever services were chosen; without Analytics its events are
        // discarded below. The clear that follows is needed because a moved-from vector has no
        // guaranteed content.
        queued = std::move(impl_->queuedEvents);
        impl_->queuedEvents.clear();
        version = impl_->appVersion;
        build = impl_->appBuild;
        // The id is fetched only when there are events to write, so starting without Analytics
        // does not create one at this point.
        if (services.contains(Service::Analytics) && !queued.empty())
            installId = impl_->ensureInstallId();
    }
    // A failure here does not stop the start, since appendEvent and the report job each try to
    // make the folder again.
    if (!makePrivateFolder(Impl::outboxPath()))
        LOG_ERROR("crash client: could not create the outbox {}", Impl::outboxPath());
    if (services.contains(Service::Analytics)) {
        for (const auto& event : queued)
            Impl::appendEvent(event, version, build, installId);
    }
    // Released before the crash part, so that other threads can write events while the marker is
    // handled.
    events.unlock();

    if (services.contains(Service::Crashes)) {
        // Must come before the handlers are installed: they are given the same marker path, and a
        // new crash could overwrite the old marker.
        const bool crashed = impl_->takeMarker();
        {
            std::lock_guard lock(impl_->mutex);
            impl_->crashedInLastSession = crashed;
        }
        // Tests for the file and not for crashed, so a report that could not be written in an
        // earlier run is tried again even if the last run ended normally.
        if (QFile::exists(Impl::pendingReportPath())) {
            // On the main thread's next turn: the delegate is usually set
            // right after start.
            platform::mainAsync([generation] { Client::shared().impl_->processPendingReport(generation); });
        }
        detail::installCrashHandlers(QFile::encodeName(Impl::markerPath()).toStdString());
    }
    LOG_DEBUG("crash client: started ({})", servicesText(services));
    return true;
}

bool Client::isStarted() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->started;
}

// False for every service until start has succeeded.
bool Client::isEnabled(Service service) const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->started && impl_->services.contains(service);
}

void Client::setAppVersion(std::string shortVersion, std::string build)
{
    std::lock_guard lock(impl_->mutex);
    impl_->appVersion = std::move(shortVersion);
    impl_->appBuild = std::move(build);
    // Before start the values are only kept, and start passes them on. Afterwards the session data
    // has to be renewed here, with the original start time.
    if (impl_->started)
        detail::setSessionInfo(impl_->startTime, impl_->appVersion, impl_->appBuild);
}

QString Client::outboxPath() const
{
    return Impl::outboxPath();
}

QString Client::eventsFilePath() const
{
    return QDir(Impl::outboxPath()).filePath("events.jsonl");
}

QString Client::crashMarkerPath() const
{
    return Impl::markerPath();
}

// Clears the state in memory and removes the handlers; files already written stay on disk.
void Client::resetForTesting()
{
    std::lock_guard lock(impl_->mutex);
    detail::uninstallCrashHandlers();
    impl_->started = false;
    impl_->services = {};
    impl_->appVersion.clear();
    impl_->appBuild.clear();
    impl_->startTime = {};
    impl_->delegate.reset();
    impl_->unownedDelegate = nullptr;
    impl_->crashedInLastSession = false;
    impl_->installId.reset();
    impl_->userId.clear();
    impl_->queuedEvents.clear();
    // Raised rather than set back to zero. If a job was queued with generation 1, the reset makes
    // it 2 and the next start 3, so the old job finds no match; from zero, the next start would
    // reach 1 again and the old job would run.
    ++impl_->generation;
}

// Asks whichever delegate is set for attachments. Without one, or when it throws, the list is
// empty and the report is written without attachments.
std::vector<ErrorAttachmentLog> Client::Impl::askDelegate(const ErrorReport& report)
{
    std::shared_ptr<CrashesDelegate> owner;
    CrashesDelegate* target = nullptr;
    {
        std::lock_guard lock(mutex);
        // owner keeps a weakly held delegate alive until the call below returns.
        owner = delegate.lock();
        target = owner ? owner.get() : unownedDelegate;
    }
    if (!target)
        return {};
    try {
        // Called after mutex is released, so the delegate may itself call functions that take it,
        // such as setUserId; under the lock that would deadlock.
        return target->attachmentsWithCrashes(report);
    } catch (const std::exception& e) {
        LOG_ERROR("crashes: the delegate failed to give attachments: {}", e.what());
    } catch (...) {
        LOG_ERROR("crashes: the delegate failed to give attachments");
    }
    return {};
}

// Turns the pending marker into a folder with report.json and the attachments. The marker is
// removed only at the very end, so a failure on the way leaves it for the next start with Crashes.
void Client::Impl::processPendingReport(std::uint64_t forGeneration)
{
    std::string installIdText;
    {
        std::lock_guard lock(mutex);
        // The job ran later than start, and the client may have been reset, or reset and started
        // again, in between.
        if (!started || generation != forGeneration)
            return;
        installIdText = ensureInstallId();
    }
    QFile pending(pendingReportPath());
    if (!pending.open(QIODevice::ReadOnly))
        return;
    const QByteArray markerText = pending.readAll();
    pending.close();
    const detail::Marker marker
        = detail::parseMarker(std::string_view(markerText.constData(), markerText.size()));

    ErrorReport report;
    report.incidentIdentifier = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    report.signal = marker.signal;
    report.signalName = marker.signalName;
    report.reason = marker.reason;
    report.crashTime = marker.crashTime;
    report.appStartTime = marker.appStartTime;
    report.processId = marker.processId;
    report.appVersion = marker.appVersion;
    report.appBuild = marker.appBuild;
    // The crash data, version and build come from the marker, while the system's name and version
    // are read in the present run.
    report.systemName = QSysInfo::prettyProductName().toStdString();
    report.systemVersion = QSysInfo::productVersion().toStdString();
    report.backtrace = marker.backtrace;

    const std::vector<ErrorAttachmentLog> attachments = askDelegate(report);

    const auto crashMillis
        = std::chrono::duration_cast<std::chrono::milliseconds>(report.crashTime.time_since_epoch()).count();
    // The stamp is in UTC with whole seconds: 1500 ms after the epoch gives
    // "crash-19700101T000001Z" as the folder name. Two crashes in the same second are told apart
    // by the suffix from uniqueFolder.
    const QString stamp = QDateTime::fromMSecsSinceEpoch(crashMillis, Qt::UTC)
                              .toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    if (!makePrivateFolder(outboxPath())) {
        LOG_ERROR("crashes: could not create the outbox; the report stays pending");
        return;
    }
    const QString folder = uniqueFolder(outboxPath(), QStringLiteral("crash-") + stamp);
    if (!makePrivateFolder(folder)) {
        LOG_ERROR("crashes: could not create the report folder {}", folder);
        return;
    }

    QJsonArray attachmentList;
    // report.json is reserved from the start, so an attachment of that name is stored as
    // "report.json-2". A second "a.txt" likewise becomes "a.txt-2".
    std::set<QString> usedNames { QStringLiteral("report.json") };
    bool ok = true;
    for (const auto& attachment : attachments) {
        QString name = QString::fromStdString(attachment.fileName());
        const QString base = name;
        for (int i = 2; usedNames.count(name); ++i)
            name = QStringLiteral("%1-%2").arg(base).arg(i);
        usedNames.insert(name);
        // The write stands before ok, so one failed attachment does not keep the others from being
        // written, yet the failure is remembered.
        ok = writePrivateFile(
                 QDir(folder).filePath(name), QByteArray::fromStdString(attachment.data()), false)
            && ok;
        attachmentList.append(QJsonObject {
            { "fileName", name },
            { "contentType", QString::fromStdString(attachment.contentType()) },
            { "size", static_cast<qint64>(attachment.data().size()) },
        });
    }

    QJsonArray frames;
    for (const auto& frame : report.backtrace)
        frames.append(QString::fromStdString(frame));
    const QJsonObject json {
        { "id", QString::fromStdString(report.incidentIdentifier) },
        { "installId", QString::fromStdString(installIdText) },
        { "signal", report.signal },
        { "signalName", QString::fromStdString(report.signalName) },
        { "reason", QString::fromStdString(report.reason) },
        { "crashTime", isoTime(report.crashTime) },
        { "appStartTime", isoTime(report.appStartTime) },
        { "reportTime", isoTime(std::chrono::system_clock::now()) },
        { "processId", static_cast<qint64>(report.processId) },
        { "appVersion", QString::fromStdString(report.appVersion) },
        { "appBuild", QString::fromStdString(report.appBuild) },
        { "system",
            QJsonObject {
                { "name", QString::fromStdString(report.systemName) },
                { "version", QString::fromStdString(report.systemVersion) },
                { "kernel", QSysInfo::kernelType() + ' ' + QSysInfo::kernelVersion() },
                { "architecture", QSysInfo::currentCpuArchitecture() },
            } },
        { "backtrace", frames },
        { "attachments", attachmentList },
    };
    QJsonObject document = json;
    // The address key appears only if the marker has one.
    if (!marker.address.empty())
        document.insert("address", QString::fromStdString(marker.address));
    // Written after the attachments, since it lists them under the names they finally received.
    ok = writePrivateFile(QDir(folder).filePath("report.json"),
             QJsonDocument(document).toJson(QJsonDocument::Indented), false)
        && ok;
    if (!ok) {
        LOG_ERROR("crashes: could not write the report in {}; it stays pending", folder);
        return;
    }
    // Reached only when every file was written; from here on the next start no longer finds this
    // crash.
    QFile::remove(pendingReportPath());
    LOG_INFO("crashes: wrote the report of a {} crash with {} attachment(s) to {}", report.signalName,
        attachments.size(), folder);
}

void Analytics::trackEvent(const std::string& name)
{
    trackEvent(name, {});
}

void Analytics::trackEvent(const std::string& name, const std::map<std::string, std::string>& properties)
{
    if (name.empty()) {
        LOG_WARN("analytics: an event without a name was dropped");
        return;
    }
    auto& impl = *Client::shared().impl_;
    // The time is taken before waiting for any lock, so a delay there does not shift it. The user
    // id is filled in under mutex.
    Client::Impl::Event event { name, properties, std::chrono::system_clock::now(), {} };
    std::string version, build, installId;
    {
        std::lock_guard lock(impl.mutex);
        event.userId = impl.userId;
        if (!impl.started) {
            if (impl.queuedEvents.size() < Client::Impl::kMaxQueuedEvents)
                impl.queuedEvents.push_back(std::move(event));
            else
                LOG_WARN("analytics: too many events before start; an event was dropped");
            return;
        }
        // Without Analytics the event is dropped without a log message, as this is a chosen
        // setting.
        if (!impl.services.contains(Service::Analytics))
            return;
        // Copied so that mutex can be released before the file is written.
        version = impl.appVersion;
        build = impl.appBuild;
        installId = impl.ensureInstallId();
    }
    // Taken only after mutex has been released, which respects the lock order. While start is
    // still writing the queued events, this waits, so a newer event lands after them.
    std::lock_guard lock(impl.eventsMutex);
    Client::Impl::appendEvent(event, version, build, installId);
}

// Applies to events tracked from now on; queued ones keep the id they had. An empty id makes later
// events carry none.
void Analytics::setUserId(const std::string& userId)
{
    auto& impl = *Client::shared().impl_;
    std::lock_guard lock(impl.mutex);
    impl.userId = userId;
}

// Replaces a delegate set through either overload. The caller keeps ownership, and once the object
// is gone the report is written without attachments.
void Crashes::setDelegate(std::weak_ptr<CrashesDelegate> delegate)
{
    auto& impl = *Client::shared().impl_;
    std::lock_guard lock(impl.mutex);
    impl.delegate = std::move(delegate);
    impl.unownedDelegate = nullptr;
}

// The pointer is not owned, so the object must outlive its use here or be replaced first, for
// example by passing null.
void Crashes::setDelegate(CrashesDelegate* delegate)
{
    auto& impl = *Client::shared().impl_;
    std::lock_guard lock(impl.mutex);
    impl.delegate.reset();
    impl.unownedDelegate = delegate;
}

// The answer is settled in start, when the old marker is looked for; before that, or without
// Crashes, it is false.
bool Crashes::hasCrashedInLastSession()
{
    auto& impl = *Client::shared().impl_;
    std::lock_guard lock(impl.mutex);
    return impl.crashedInLastSession;
}

// std::abort raises SIGABRT and does not return, so code after a call to this does not run.
void Crashes::generateTestCrash()
{
    LOG_WARN("crashes: generating a test crash");
    std::abort();
}

} // namespace crash
