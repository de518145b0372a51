// The system log: spdlog's syslog sink where a syslog socket exists (journald
// takes it over on most systems), spdlog's standard-error sink otherwise.
#include "log/Log.h"

#include <spdlog/logger.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/sinks/syslog_sink.h>

#include <sys/stat.h>
#include <syslog.h>

#include <cctype>
#include <mutex>

#ifndef RD_LOG_SUBSYSTEM
#define RD_LOG_SUBSYSTEM "com.example.readingdesk"
#endif

namespace logging {

namespace {

// A local static is made on first use, so loggers created during static initialization already
// find it.
const std::string& subsystemText()
{
    static const std::string subsystem = RD_LOG_SUBSYSTEM;
    return subsystem;
}

bool hasSyslogSocket()
{
    // stat() follows symbolic links, so a /dev/log that links to a socket elsewhere counts too.
    struct stat info { };
    return ::stat("/dev/log", &info) == 0 && S_ISSOCK(info.st_mode);
}

// The one spdlog logger behind every system-log write of the process.
class SystemLogBackend {
public:
    static SystemLogBackend& instance()
    {
        // Never destroyed, so that logging during exit still finds it.
        static SystemLogBackend* backend = new SystemLogBackend;
        return *backend;
    }

    // Takes its own reference to the logger, so redirect() may swap it during the write. The
    // payload is an argument, not the format, so braces in a message stay plain text.
    void log(spdlog::level::level_enum level, std::string_view payload)
    {
        const auto logger = current();
        logger->log(level, "{}", payload);
    }

    void flush() { current()->flush(); }

    // The new logger is built before the lock is taken, which keeps the locked part to a pointer
    // swap. The stream is held by reference and must outlive its use here.
    void redirect(std::ostream* stream)
    {
        auto logger = stream ? makeStreamLogger(*stream) : makeSystemLogger();
        std::lock_guard lock(mutex_);
        logger_ = std::move(logger);
    }

private:
    SystemLogBackend()
        : logger_(makeSystemLogger())
    {
    }

    std::shared_ptr<spdlog::logger> current()
    {
        std::lock_guard lock(mutex_);
        return logger_;
    }

    // Levels are filtered before a message gets here, so spdlog must let everything through; its
    // default level would drop debug and trace lines. Each line is flushed at once.
    static std::shared_ptr<spdlog::logger> configure(std::shared_ptr<spdlog::logger> logger)
    {
        logger->set_level(spdlog::level::trace);
        logger->flush_on(spdlog::level::trace);
        return logger;
    }

    static std::shared_ptr<spdlog::logger> makeSystemLogger()
    {
        std::shared_ptr<spdlog::sinks::sink> sink;
        // Checked only when a logger is made, so a socket that appears later isn't noticed by the
        // logger in use.
        if (hasSyslogSocket()) {
            // The payload goes as it is: syslog adds time, identifier and pid.
            sink = std::make_shared<spdlog::sinks::syslog_sink_mt>(subsystemText(), LOG_PID, LOG_USER, false);
        } else {
            sink = std::make_shared<spdlog::sinks::stderr_sink_mt>();
            // Standard error adds nothing by itself, so the pattern supplies time, name, pid and
            // level.
            sink->set_pattern("%Y-%m-%d %H:%M:%S.%e %n[%P] <%l> %v");
        }
        return configure(std::make_shared<spdlog::logger>(subsystemText(), std::move(sink)));
    }

    static std::shared_ptr<spdlog::logger> makeStreamLogger(std::ostream& stream)
    {
        auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(stream, true);
        // Leaves out time and pid, so the same message always gives the same text.
        sink->set_pattern("%n <%l> %v");
        return configure(std::make_shared<spdlog::logger>(subsystemText(), std::move(sink)));
    }

    // Guards only the pointer; the _mt sinks lock their own output.
    std::mutex mutex_;
    std::shared_ptr<spdlog::logger> logger_;
};

// Tests the most severe flag first, so a mask with several bits takes the gravest one. Without a
// match the result is trace.
spdlog::level::level_enum spdlogLevel(unsigned flag)
{
    if (flag & FlagError)
        return spdlog::level::err;
    if (flag & FlagWarning)
        return spdlog::level::warn;
    if (flag & FlagInfo)
        return spdlog::level::info;
    if (flag & FlagDebug)
        return spdlog::level::debug;
    return spdlog::level::trace;
}

} // namespace

// Every instance refers to the same process-wide backend, so a redirect reaches all of them.
struct SystemLogSink::Impl {
    SystemLogBackend& backend = SystemLogBackend::instance();
};

SystemLogSink::SystemLogSink()
    : impl_(std::make_unique<Impl>())
{
}
SystemLogSink::~SystemLogSink() = default;

std::shared_ptr<SystemLogSink> SystemLogSink::shared()
{
    // The shared_ptr itself is allocated and never freed, so the sink outlives static destruction.
    static auto* sink = new std::shared_ptr<SystemLogSink>(std::make_shared<SystemLogSink>());
    return *sink;
}

void SystemLogSink::write(const Message& message)
{
    const std::string payload = fmt::format(
        "{}:{} {}  {}", message.file, message.line, message.function.value_or(std::string()), message.text);
    impl_->backend.log(spdlogLevel(message.flag), payload);
}

void SystemLogSink::flush()
{
    impl_->backend.flush();
}

OsLog::OsLog(std::string category)
    : category_(std::move(category))
{
}

const std::string& OsLog::subsystem() const
{
    return subsystemText();
}

const std::string& OsLog::category() const
{
    return category_;
}

// Isn't subject to the levels of Logger. The category leads the text, as in "[general] started".
void OsLog::write(OsLogType type, const std::string& text) const
{
    const auto level = type == OsLogType::Error ? spdlog::level::err : spdlog::level::info;
    SystemLogBackend::instance().log(level, fmt::format("[{}] {}", category_, text));
}

namespace Log {

// Function-local statics: made once, on first use, safely from any thread.
const OsLog& general()
{
    static const OsLog handle("general");
    return handle;
}

const OsLog& warning()
{
    static const OsLog handle("warning");
    return handle;
}

const OsLog& error()
{
    static const OsLog handle("error");
    return handle;
}

} // namespace Log

// Passes the text on unrendered, so percent signs in it stay as they are.
void osLog(const OsLog& handle, OsLogType type, const std::string& text)
{
    handle.write(type, text);
}

// Works through the format from left to right: "%{public}@ took %ld ms, %d%%" with "Sync", "12"
// and "90" gives "Sync took 12 ms, 90%".
std::string renderOsLogFormat(std::string_view format, const std::vector<std::string>& arguments)
{
    static constexpr std::string_view conversions = "@dDiouUxXeEfFgGaAcCsSp";
    static constexpr std::string_view modifiers = "hlqLjzt";
    std::string out;
    out.reserve(format.size());
    std::size_t next = 0;
    std::size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        if (c != '%') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            i += 2;
            continue;
        }
        std::size_t j = i + 1;
        if (j < format.size() && format[j] == '{') {
            const auto close = format.find('}', j);
            if (close == std::string_view::npos)
                break;
            j = close + 1;
        }
        // Flags, width and precision are skipped, not applied: "%.2f" inserts its argument
        // unchanged. A blank counts as a flag, so "50% done" holds the placeholder "% d"; a
        // literal percent sign needs "%%".
        while (j < format.size()
            && (std::isdigit(static_cast<unsigned char>(format[j])) || format[j] == '.' || format[j] == '-'
                || format[j] == '+' || format[j] == ' ' || format[j] == '#'))
            ++j;
        while (j < format.size() && modifiers.find(format[j]) != std::string_view::npos)
            ++j;
        if (j < format.size() && conversions.find(format[j]) != std::string_view::npos) {
            // A placeholder without an argument left yields nothing, and surplus arguments are
            // ignored.
            if (next < arguments.size())
                out += arguments[next];
            ++next;
            i = j + 1;
        } else {
            // Not a placeholder: keep the text as written.
            out.append(format.substr(i, j - i));
            // j is at least i + 1, so the loop advances even when a lone "%" ends the format.
            i = j;
        }
    }
    return out;
}

void setSystemLogStreamForTesting(std::ostream* stream)
{
    SystemLogBackend::instance().redirect(stream);
}

} // namespace logging
