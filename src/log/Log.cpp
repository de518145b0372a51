// The shared dispatcher and the helpers every sink uses.
#include "log/Log.h"

#include <atomic>
#include <ctime>
#include <mutex>

namespace logging {

namespace {

const char* levelName(unsigned flag)
{
    if (flag & FlagError)
        return "Error";
    if (flag & FlagWarning)
        return "Warning";
    if (flag & FlagInfo)
        return "Info";
    if (flag & FlagDebug)
        return "Debug";
    return "Verbose";
}

} // namespace

std::string sourceFileName(const char* path)
{
    if (!path)
        return {};
    std::string_view name(path);
    const auto slash = name.find_last_of("/\\");
    if (slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    // A leading dot names a hidden file, not an extension.
    const auto dot = name.find_last_of('.');
    if (dot != std::string_view::npos && dot > 0)
        name = name.substr(0, dot);
    return std::string(name);
}

std::string defaultLogLine(const Message& message)
{
    using namespace std::chrono;
    const auto since = message.timestamp.time_since_epoch();
    const auto secs = duration_cast<seconds>(since);
    auto millis = duration_cast<milliseconds>(since - secs).count();
    std::time_t t = static_cast<std::time_t>(secs.count());
    if (millis < 0) {
        millis += 1000;
        --t;
    }
    std::tm tm {};
    gmtime_r(&t, &tm);
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}.{:03} UTC [{}] {}:{} {}  {}", tm.tm_year + 1900,
        tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, millis, levelName(message.flag),
        message.file, message.line, message.function.value_or(std::string()), message.text);
}

struct Logger::Impl {
    struct Entry {
        std::shared_ptr<Sink> sink;
        unsigned level;
    };
    using Entries = std::vector<Entry>;

    std::atomic<unsigned> level { LevelAll };
    std::mutex mutex;
    // Replaced as a whole on every change, so that a message is written
    // without holding the lock (a sink may log itself).
    std::shared_ptr<const Entries> entries = std::make_shared<Entries>();

    // Messages logged before any sink exists (the start of the launch),
    // handed to the sinks added before the first message finds one.
    std::atomic<bool> holding { true };
    std::vector<Message> held;

    std::shared_ptr<const Entries> snapshot()
    {
        std::lock_guard lock(mutex);
        return entries;
    }
};

Logger::Logger()
    : impl_(std::make_unique<Impl>())
{
}
Logger::~Logger() = default;

Logger& Logger::shared()
{
    // Never destroyed: code that runs during exit may still log.
    static Logger* logger = new Logger;
    return *logger;
}

void Logger::addSink(std::shared_ptr<Sink> sink, unsigned level)
{
    if (!sink)
        return;
    std::unique_lock lock(impl_->mutex);
    auto entries = std::make_shared<Impl::Entries>(*impl_->entries);
    for (auto& entry : *entries) {
        if (entry.sink == sink) {
            entry.level = level;
            impl_->entries = std::move(entries);
            return;
        }
    }
    entries->push_back({ sink, level });
    impl_->entries = std::move(entries);
    if (!impl_->holding || impl_->held.empty())
        return;
    std::vector<Message> held = impl_->held;
    lock.unlock();
    for (const Message& message : held)
        if (level & message.flag) {
            try {
                sink->write(message);
            } catch (...) {
                // As in log(): a failing sink only loses its own lines.
            }
        }
}

void Logger::removeSink(const std::shared_ptr<Sink>& sink)
{
    std::lock_guard lock(impl_->mutex);
    auto entries = std::make_shared<Impl::Entries>(*impl_->entries);
    std::erase_if(*entries, [&](const Impl::Entry& entry) { return entry.sink == sink; });
    impl_->entries = std::move(entries);
}

void Logger::removeAllSinks()
{
    std::lock_guard lock(impl_->mutex);
    impl_->entries = std::make_shared<Impl::Entries>();
}

void Logger::setLevel(unsigned level)
{
    impl_->level.store(level, std::memory_order_relaxed);
}

unsigned Logger::level() const
{
    return impl_->level.load(std::memory_order_relaxed);
}

bool Logger::isEnabled(unsigned flag) const
{
    return (level() & flag) != 0;
}

void Logger::log(unsigned flag, const char* file, unsigned line, const char* function, std::string text)
{
    if (!isEnabled(flag))
        return;
    const auto entries = impl_->snapshot();
    Message message;
    message.flag = flag;
    message.timestamp = std::chrono::system_clock::now();
    if (function && *function)
        message.function = std::string(function);
    message.file = sourceFileName(file);
    message.line = line;
    message.text = std::move(text);
    if (entries->empty() || impl_->holding) {
        std::lock_guard lock(impl_->mutex);
        if (impl_->entries->empty()) {
            if (impl_->holding && impl_->held.size() < maximumHeldMessages)
                impl_->held.push_back(std::move(message));
            return;
        }
        // Sinks are in place: the start-up lines have reached them.
        impl_->holding = false;
        impl_->held = {};
    }
    for (const auto& entry : *entries) {
        if (!(entry.level & flag))
            continue;
        try {
            entry.sink->write(message);
        } catch (...) {
            // A failing sink must not take the caller or the other sinks down.
        }
    }
}

} // namespace logging
