#pragma once

// The leveled logging library: one shared dispatcher, several sinks, and the
// LOG_* calls that capture the source file, line and function.

#include <fmt/format.h>

#include <QString>

#include <chrono>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace logging {

// Level flags; a level is the mask of its flag and all more severe ones.
enum Flag : unsigned {
    FlagError = 1,
    FlagWarning = 2,
    FlagInfo = 4,
    FlagDebug = 8,
    FlagVerbose = 16,
};

enum Level : unsigned {
    LevelOff = 0,
    LevelError = FlagError,
    LevelWarning = LevelError | FlagWarning,
    LevelInfo = LevelWarning | FlagInfo,
    LevelDebug = LevelInfo | FlagDebug,
    LevelVerbose = LevelDebug | FlagVerbose,
    LevelAll = 0xFFFFFFFFu,
};

// One message as the sinks and formatters see it.
struct Message {
    unsigned flag = FlagVerbose;
    std::chrono::system_clock::time_point timestamp;
    std::optional<std::string> function;
    std::string file; // source file name without folder and extension
    unsigned line = 0;
    std::string text;
};

// Turns a message into one line of text (without the line break). May be
// called on any thread: implementations must be stateless.
class Formatter {
public:
    virtual ~Formatter() = default;
    virtual std::string formatLogMessage(const Message& message) const = 0;
};

class Sink {
public:
    virtual ~Sink() = default;
    virtual void write(const Message& message) = 0;
    virtual void flush() { }
};

// The system log (syslog/journald; standard error where there is none).
class SystemLogSink : public Sink {
public:
    static std::shared_ptr<SystemLogSink> shared();
    void write(const Message& message) override;
    void flush() override;

    SystemLogSink();
    ~SystemLogSink() override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

struct LogFileInfo {
    std::string filePath;
    std::string fileName;
    std::chrono::system_clock::time_point creationDate;
};

// A file sink that starts a new file when the current one is older than the
// rolling frequency and keeps at most the given number of files. Each line is
// flushed as it is written.
class RollingFileSink : public Sink {
public:
    // folder: where the log files live (created when missing).
    explicit RollingFileSink(std::string folder);
    ~RollingFileSink() override;

    // Without a formatter (or when it throws or returns nothing) a line is
    // made by defaultLogLine().
    void setFormatter(std::shared_ptr<const Formatter> formatter);
    // Seconds from a file's creation until the next line starts a new file
    // (default 86400); zero or less never rolls.
    void setRollingFrequency(double seconds);
    // Files kept, the current one included (default 2, at least 1).
    void setMaximumNumberOfLogFiles(unsigned count);

    // The clock that dates new files and decides when to roll; tests install
    // one of their own. An empty function restores the system clock.
    using Clock = std::function<std::chrono::system_clock::time_point()>;
    void setClock(Clock clock);

    double rollingFrequency() const;
    unsigned maximumNumberOfLogFiles() const;
    const std::string& folder() const;

    // The log files, newest first.
    std::vector<LogFileInfo> sortedLogFileInfos() const;

    void write(const Message& message) override;
    void flush() override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The line a sink writes when no formatter is installed: UTC time with
// milliseconds, level name, file:line, function, two blanks, text.
std::string defaultLogLine(const Message& message);

// The source file name without folder and extension ("src/a/Foo.cpp" -> "Foo").
std::string sourceFileName(const char* path);

// The shared dispatcher: every message goes to each sink whose level passes it.
// Messages logged before the first sink is added are kept (the first
// maximumHeldMessages of them) and handed to each sink added before the first
// message that finds a sink; after that nothing is kept.
class Logger {
public:
    static constexpr std::size_t maximumHeldMessages = 1000;

    static Logger& shared();

    void addSink(std::shared_ptr<Sink> sink, unsigned level = LevelAll);
    void removeSink(const std::shared_ptr<Sink>& sink);
    void removeAllSinks();

    void setLevel(unsigned level);
    unsigned level() const;

    bool isEnabled(unsigned flag) const;
    bool isDebugEnabled() const { return isEnabled(FlagDebug); }

    void log(unsigned flag, const char* file, unsigned line, const char* function, std::string text);

    Logger();
    ~Logger();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Messages that go straight to the system log, bypassing the dispatcher.
enum class OsLogType { Default, Error };

class OsLog {
public:
    explicit OsLog(std::string category);
    const std::string& subsystem() const;
    const std::string& category() const;
    void write(OsLogType type, const std::string& text) const;

private:
    std::string category_;
};

// The three handles, each made once per process.
namespace Log {
const OsLog& general();
const OsLog& warning();
const OsLog& error();
} // namespace Log

void osLog(const OsLog& handle, OsLogType type, const std::string& text);

// Renders a system-log format text: each placeholder ("%{public}@",
// "%{private}@", "%@", "%d", "%ld", "%u", "%s", "%f", ...) takes the next
// argument as it is, with no privacy marker; "%%" is a percent sign.
std::string renderOsLogFormat(std::string_view format, const std::vector<std::string>& arguments);

template <typename... Args>
requires(sizeof...(Args) > 0) void osLog(
    const OsLog& handle, OsLogType type, std::string_view format, const Args&... args)
{
    osLog(handle, type, renderOsLogFormat(format, { fmt::format("{}", args)... }));
}

// Sends everything meant for the system log (the system-log sink and the
// OsLog handles) to stream instead; nullptr restores the system log. Tests.
void setSystemLogStreamForTesting(std::ostream* stream);

} // namespace logging

template <> struct fmt::formatter<QString> : fmt::formatter<std::string> {
    template <typename Context> auto format(const QString& value, Context& ctx) const
    {
        return fmt::formatter<std::string>::format(value.toStdString(), ctx);
    }
};

#define RD_LOG_AT(flag, ...)                                                                                 \
    do {                                                                                                     \
        auto& rdLogger_ = ::logging::Logger::shared();                                                       \
        if (rdLogger_.isEnabled(flag))                                                                       \
            rdLogger_.log(flag, __FILE__, __LINE__, __func__, fmt::format(__VA_ARGS__));                     \
    } while (false)

#define LOG_ERROR(...) RD_LOG_AT(::logging::FlagError, __VA_ARGS__)
#define LOG_WARN(...) RD_LOG_AT(::logging::FlagWarning, __VA_ARGS__)
#define LOG_INFO(...) RD_LOG_AT(::logging::FlagInfo, __VA_ARGS__)
#define LOG_DEBUG(...) RD_LOG_AT(::logging::FlagDebug, __VA_ARGS__)
#define LOG_VERBOSE(...) RD_LOG_AT(::logging::FlagVerbose, __VA_ARGS__)
