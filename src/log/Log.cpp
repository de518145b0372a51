// Provisional implementation; replaced by the full library.
#include "log/Log.h"

#include <iostream>
#include <mutex>

namespace logging {

struct Logger::Impl {
    std::mutex mutex;
    std::vector<std::pair<std::shared_ptr<Sink>, unsigned>> sinks;
    unsigned level = LevelAll;
};

Logger::Logger() : impl_(std::make_unique<Impl>()) {}
Logger::~Logger() = default;
Logger& Logger::shared()
{
    static Logger logger;
    return logger;
}
void Logger::addSink(std::shared_ptr<Sink> sink, unsigned level)
{
    std::lock_guard l(impl_->mutex);
    impl_->sinks.emplace_back(std::move(sink), level);
}
void Logger::removeSink(const std::shared_ptr<Sink>& sink)
{
    std::lock_guard l(impl_->mutex);
    std::erase_if(impl_->sinks, [&](auto& s) { return s.first == sink; });
}
void Logger::removeAllSinks()
{
    std::lock_guard l(impl_->mutex);
    impl_->sinks.clear();
}
void Logger::setLevel(unsigned level) { impl_->level = level; }
unsigned Logger::level() const { return impl_->level; }
bool Logger::isEnabled(unsigned flag) const { return (impl_->level & flag) != 0; }
void Logger::log(unsigned flag, const char* file, unsigned line, const char* function, std::string text)
{
    Message m;
    m.flag = flag;
    m.timestamp = std::chrono::system_clock::now();
    m.function = function ? std::optional<std::string>(function) : std::nullopt;
    std::string f = file ? file : "";
    auto slash = f.find_last_of('/');
    if (slash != std::string::npos)
        f = f.substr(slash + 1);
    auto dot = f.find_last_of('.');
    if (dot != std::string::npos)
        f = f.substr(0, dot);
    m.file = f;
    m.line = line;
    m.text = std::move(text);
    std::lock_guard l(impl_->mutex);
    for (auto& [sink, level] : impl_->sinks)
        if (level & flag)
            sink->write(m);
}

struct SystemLogSink::Impl {};
SystemLogSink::SystemLogSink() = default;
SystemLogSink::~SystemLogSink() = default;
std::shared_ptr<SystemLogSink> SystemLogSink::shared()
{
    static auto sink = std::make_shared<SystemLogSink>();
    return sink;
}
void SystemLogSink::write(const Message& message) { std::cerr << message.text << '\n'; }
void SystemLogSink::flush() {}

struct RollingFileSink::Impl {
    std::string folder;
};
RollingFileSink::RollingFileSink(std::string folder) : impl_(std::make_unique<Impl>())
{
    impl_->folder = std::move(folder);
}
RollingFileSink::~RollingFileSink() = default;
void RollingFileSink::setFormatter(std::shared_ptr<const Formatter>) {}
void RollingFileSink::setRollingFrequency(double) {}
void RollingFileSink::setMaximumNumberOfLogFiles(unsigned) {}
double RollingFileSink::rollingFrequency() const { return 0; }
unsigned RollingFileSink::maximumNumberOfLogFiles() const { return 0; }
const std::string& RollingFileSink::folder() const { return impl_->folder; }
std::vector<LogFileInfo> RollingFileSink::sortedLogFileInfos() const { return {}; }
void RollingFileSink::write(const Message&) {}
void RollingFileSink::flush() {}

OsLog::OsLog(std::string category) : category_(std::move(category)) {}
const std::string& OsLog::subsystem() const
{
    static const std::string s = RD_LOG_SUBSYSTEM;
    return s;
}
const std::string& OsLog::category() const { return category_; }
void OsLog::write(OsLogType, const std::string& text) const { std::cerr << text << '\n'; }
namespace Log {
const OsLog& general()
{
    static const OsLog h("general");
    return h;
}
const OsLog& warning()
{
    static const OsLog h("warning");
    return h;
}
const OsLog& error()
{
    static const OsLog h("error");
    return h;
}
} // namespace Log
void osLog(const OsLog& handle, OsLogType type, const std::string& text) { handle.write(type, text); }

} // namespace logging
