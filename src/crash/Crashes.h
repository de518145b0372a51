#pragma once

// The crash-reporting and usage-analytics client. Nothing is uploaded: usage
// events and crash reports go to the outbox folder in the application's data
// folder (platform::StandardPaths::appData() + "/outbox").

#include <QString>

#include <chrono>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace crash {

enum class Service : unsigned {
    Analytics = 1u << 0, // usage events
    Crashes = 1u << 1, // crash reports
};

// A set of services.
class Services {
public:
    constexpr Services() = default;
    constexpr Services(Service service)
        : bits_(static_cast<unsigned>(service))
    {
    }
    constexpr Services(std::initializer_list<Service> services)
    {
        for (Service service : services)
            bits_ |= static_cast<unsigned>(service);
    }
    constexpr bool contains(Service service) const { return (bits_ & static_cast<unsigned>(service)) != 0; }
    constexpr bool empty() const { return bits_ == 0; }
    friend constexpr Services operator|(Services a, Services b)
    {
        Services out;
        out.bits_ = a.bits_ | b.bits_;
        return out;
    }
    friend constexpr bool operator==(Services, Services) = default;

private:
    unsigned bits_ = 0;
};

constexpr Services operator|(Service a, Service b)
{
    return Services(a) | Services(b);
}

// What the client knows of a crash of an earlier run.
struct ErrorReport {
    std::string incidentIdentifier; // a UUID made when the report is built
    int signal = 0; // SIGSEGV, SIGABRT, ...
    std::string signalName; // "SIGSEGV", ...
    std::string reason; // set for std::terminate: the uncaught exception, when there was one
    std::chrono::system_clock::time_point crashTime;
    std::chrono::system_clock::time_point appStartTime; // when the crashed run started the client
    long processId = 0;
    std::string appVersion; // of the crashed run
    std::string appBuild;
    std::string systemName; // of this run
    std::string systemVersion;
    std::vector<std::string> backtrace; // one symbolised frame per entry, innermost first
};

// A file that goes with a crash report.
class ErrorAttachmentLog {
public:
    // A UTF-8 text attachment. Nullopt when fileName cannot name a file of
    // the report folder (empty, ".", "..", or with a path separator).
    static std::optional<ErrorAttachmentLog> text(std::string text, std::string fileName);

    const std::string& fileName() const { return fileName_; }
    const std::string& contentType() const { return contentType_; }
    const std::string& data() const { return data_; }

private:
    ErrorAttachmentLog() = default;
    std::string fileName_;
    std::string contentType_;
    std::string data_;
};

class CrashesDelegate {
public:
    virtual ~CrashesDelegate() = default;
    // Asked on the main thread while a pending crash report is processed.
    virtual std::vector<ErrorAttachmentLog> attachmentsWithCrashes(const ErrorReport& report) = 0;
};

class Client {
public:
    static Client& shared();

    // Starts the client once; later calls are ignored. appSecret identifies
    // the application (36-character UUID text); it is checked and then
    // forgotten: never logged, never stored. With Service::Crashes the crash
    // handlers are installed and a crash left by the last run becomes a
    // report, written on the main thread's next turn (so that a delegate set
    // right after start is asked for attachments). False when nothing started.
    bool start(std::string_view appSecret, Services services);
    bool isStarted() const;
    bool isEnabled(Service service) const;

    // The version ("8.2.0") and build ("8213") that events and crash reports
    // carry. May be set before or after start.
    void setAppVersion(std::string shortVersion, std::string build);

    QString outboxPath() const;
    QString eventsFilePath() const;
    // Written by the crash handlers; read and removed by the next start.
    QString crashMarkerPath() const;

    // Back to the state before start: handlers uninstalled, delegate, version,
    // queued events and crash flag cleared. Files are left as they are. Tests only.
    void resetForTesting();

    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

private:
    Client();
    ~Client();
    friend class Analytics;
    friend class Crashes;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Usage events, appended to outbox/events.jsonl. Events tracked before start
// are kept in memory (the first 256) and written by start, with this run's
// version; a start without Service::Analytics discards them, as it does every
// later event. Events without a name are dropped.
class Analytics {
public:
    static void trackEvent(const std::string& name);
    static void trackEvent(const std::string& name, const std::map<std::string, std::string>& properties);
    // The user identifier that later events carry as their user property.
    static void setUserId(const std::string& userId);
};

class Crashes {
public:
    // The delegate is held weakly.
    static void setDelegate(std::weak_ptr<CrashesDelegate> delegate);
    // A delegate that is not owned: the caller clears it (nullptr) before
    // destroying it.
    static void setDelegate(CrashesDelegate* delegate);

    // True when the last run left a crash marker (known once start ran).
    static bool hasCrashedInLastSession();

    // Logs a line, then aborts the process.
    [[noreturn]] static void generateTestCrash();
};

} // namespace crash
