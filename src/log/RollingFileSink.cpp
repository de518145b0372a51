// The rolling file sink. Each file is named after the instant it was made
// ("<subsystem> 2024-05-01--13-45-07-250.log", UTC), so its age is known after
// a restart too. Lines are written with one write(2) each, straight to the
// kernel, so what was logged before a crash is in the file.
#include "log/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <mutex>

#ifndef RD_LOG_SUBSYSTEM
#define RD_LOG_SUBSYSTEM "com.example.readingdesk"
#endif

namespace logging {

namespace {

namespace fs = std::filesystem;
using TimePoint = std::chrono::system_clock::time_point;

constexpr std::string_view kPrefix = RD_LOG_SUBSYSTEM " ";
constexpr std::string_view kExtension = ".log";
// "YYYY-MM-DD--HH-MM-SS-mmm"
constexpr std::size_t kStampLength = 24;

// Builds the name that creationFromName() parses back. Every field is zero-padded, so names have
// one length and sort by time.
std::string fileNameFor(TimePoint time)
{
    using namespace std::chrono;
    const auto millis = duration_cast<milliseconds>(time.time_since_epoch()).count();
    std::time_t seconds = static_cast<std::time_t>(millis / 1000);
    long rest = static_cast<long>(millis % 1000);
    // Division rounds toward zero, so an instant before 1970 needs a borrow: -250 ms gives 0 s and
    // -250, which becomes -1 s and 750 ms.
    if (rest < 0) {
        rest += 1000;
        --seconds;
    }
    std::tm tm {};
    gmtime_r(&seconds, &tm);
    return fmt::format("{}{:04}-{:02}-{:02}--{:02}-{:02}-{:02}-{:03}{}", kPrefix, tm.tm_year + 1900,
        tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, rest, kExtension);
}

// Does no bounds check: the caller must have made sure that at + digits lies within text.
bool readNumber(std::string_view text, std::size_t at, std::size_t digits, int& value)
{
    value = 0;
    for (std::size_t i = at; i < at + digits; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

// The creation instant stored in a log file's name; nullopt for other files.
std::optional<TimePoint> creationFromName(std::string_view name)
{
    // The exact length is checked first because everything below reads the stamp at fixed offsets.
    if (name.size() != kPrefix.size() + kStampLength + kExtension.size() || !name.starts_with(kPrefix)
        || !name.ends_with(kExtension))
        return std::nullopt;
    const std::string_view stamp = name.substr(kPrefix.size(), kStampLength);
    // In "2024-05-01--13-45-07-250" the separators sit at 4, 7, 10 to 11, 14, 17 and 20, and the
    // numbers fill the gaps.
    if (stamp[4] != '-' || stamp[7] != '-' || stamp.substr(10, 2) != "--" || stamp[14] != '-'
        || stamp[17] != '-' || stamp[20] != '-')
        return std::nullopt;
    int year, month, day, hour, minute, second, millis;
    if (!readNumber(stamp, 0, 4, year) || !readNumber(stamp, 5, 2, month) || !readNumber(stamp, 8, 2, day)
        || !readNumber(stamp, 12, 2, hour) || !readNumber(stamp, 15, 2, minute)
        || !readNumber(stamp, 18, 2, second) || !readNumber(stamp, 21, 3, millis))
        return std::nullopt;
    using namespace std::chrono;
    const year_month_day date { std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
        std::chrono::day(static_cast<unsigned>(day)) };
    // Digits alone would let 2023-02-29 pass; ok() rejects it. Second 60 is accepted and carries
    // into the next minute in the sum below.
    if (!date.ok() || hour > 23 || minute > 59 || second > 60)
        return std::nullopt;
    return TimePoint(sys_days(date)) + hours(hour) + minutes(minute) + seconds(second) + milliseconds(millis);
}

// Returns the files with a valid log name, newest first. Other files in the folder are left out,
// so prune() never deletes them. A folder that is missing or can't be read gives an empty list.
std::vector<LogFileInfo> scanFolder(const std::string& folder)
{
    std::vector<LogFileInfo> infos;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        const auto created = creationFromName(name);
        if (!created || !it->is_regular_file(error))
            continue;
        infos.push_back({ it->path().string(), name, *created });
    }
    std::sort(infos.begin(), infos.end(), [](const LogFileInfo& a, const LogFileInfo& b) {
        if (a.creationDate != b.creationDate)
            return a.creationDate > b.creationDate;
        return a.fileName > b.fileName;
    });
    return infos;
}

// write(2) may take only part of the data or be interrupted by a signal, so the rest is sent until
// nothing remains. On false, part of the line may already be in the file.
bool writeAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

} // namespace

// The mutex guards all members except folder, which is set once in the constructor. The methods
// here take no lock themselves; the public methods that use them while the sink is in use hold it.
struct RollingFileSink::Impl {
    std::string folder;
    mutable std::mutex mutex;
    std::shared_ptr<const Formatter> formatter;
    double rollingFrequency = 86400;
    unsigned maximumFiles = 2;
    Clock clock;

    // -1 means that no file is open; currentCreation counts only while one is.
    int fd = -1;
    TimePoint currentCreation {};

    TimePoint now() const { return clock ? clock() : std::chrono::system_clock::now(); }

    void close()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }

    // A file exactly as old as the frequency is already too old. One dated in the future, after
    // the clock went back, has a negative age and stays in use.
    bool isTooOld(TimePoint created, TimePoint at) const
    {
        if (rollingFrequency <= 0)
            return false;
        return std::chrono::duration<double>(at - created).count() >= rollingFrequency;
    }

    bool openFile(const std::string& path, TimePoint created)
    {
        // O_APPEND lets a restarted program continue an existing file. When opening fails, fd
        // stays -1 and the next line tries again.
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        currentCreation = created;
        return true;
    }

    // Deletes the oldest files beyond the maximum (the current one is newest).
    void prune()
    {
        // With a maximum of 2, entries 0 and 1 stay and deletion starts at index 2. A file that
        // can't be deleted is skipped and tried again at the next pruning.
        const auto infos = scanFolder(folder);
        std::error_code error;
        for (std::size_t i = std::max(1u, maximumFiles); i < infos.size(); ++i)
            fs::remove(infos[i].filePath, error);
    }

    // Makes sure a young enough file is open: continues the newest file when
    // it is still within the rolling frequency, else starts a new one.
    bool ensureFile(TimePoint at)
    {
        // The usual case for a line, which spares it the folder scan.
        if (fd >= 0 && !isTooOld(currentCreation, at))
            return true;
        // Read before close() resets fd. A roll must start a new file, while the first line of a
        // run or one after a failed write may continue the newest file.
        const bool rolling = fd >= 0;
        close();
        std::error_code error;
        fs::create_directories(folder, error);
        const auto infos = scanFolder(folder);
        if (!rolling && !infos.empty() && !isTooOld(infos.front().creationDate, at)) {
            if (!openFile(infos.front().filePath, infos.front().creationDate))
                return false;
            prune();
            return true;
        }
        // Names stay unique and in creation order even when the clock stands
        // still or goes back.
        TimePoint created = std::chrono::time_point_cast<std::chrono::milliseconds>(at);
        // If the newest file is stamped 07-250 and the clock reads 07-100, the new one gets
        // 07-251. An equal stamp would reopen the old file, and an earlier one could make prune()
        // delete the file just opened.
        if (!infos.empty() && created <= infos.front().creationDate)
            created = infos.front().creationDate + std::chrono::milliseconds(1);
        if (!openFile((fs::path(folder) / fileNameFor(created)).string(), created))
            return false;
        prune();
        return true;
    }
};

// Only stores the folder; nothing on disk is touched until the first line is written.
RollingFileSink::RollingFileSink(std::string folder)
    : impl_(std::make_unique<Impl>())
{
    impl_->folder = std::move(folder);
}

RollingFileSink::~RollingFileSink()
{
    impl_->close();
}

void RollingFileSink::setFormatter(std::shared_ptr<const Formatter> formatter)
{
    std::lock_guard lock(impl_->mutex);
    impl_->formatter = std::move(formatter);
}

void RollingFileSink::setRollingFrequency(double seconds)
{
    std::lock_guard lock(impl_->mutex);
    impl_->rollingFrequency = seconds;
}

// Takes effect when a file is next opened, since pruning happens only then. Zero is raised to one,
// which keeps the current file.
void RollingFileSink::setMaximumNumberOfLogFiles(unsigned count)
{
    std::lock_guard lock(impl_->mutex);
    impl_->maximumFiles = std::max(1u, count);
}

// The clock is called with the mutex held, so it must not call back into this sink: that would
// deadlock.
void RollingFileSink::setClock(Clock clock)
{
    std::lock_guard lock(impl_->mutex);
    impl_->clock = std::move(clock);
}

double RollingFileSink::rollingFrequency() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->rollingFrequency;
}

unsigned RollingFileSink::maximumNumberOfLogFiles() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->maximumFiles;
}

// Needs no lock, because the folder doesn't change after construction.
const std::string& RollingFileSink::folder() const
{
    return impl_->folder;
}

std::vector<LogFileInfo> RollingFileSink::sortedLogFileInfos() const
{
    // Held during the scan so that a roll in another thread can't add or prune files halfway
    // through.
    std::lock_guard lock(impl_->mutex);
    return scanFolder(impl_->folder);
}

void RollingFileSink::write(const Message& message)
{
    // This copy keeps the formatter alive if setFormatter() replaces it meanwhile.
    std::shared_ptr<const Formatter> formatter;
    {
        std::lock_guard lock(impl_->mutex);
        formatter = impl_->formatter;
    }
    // The formatter is stateless, so it runs outside the lock.
    std::string line;
    if (formatter) {
        try {
            line = formatter->formatLogMessage(message);
        } catch (...) {
            line.clear();
        }
    }
    // Covers all three cases: no formatter, one that threw and one that returned nothing.
    if (line.empty())
        line = defaultLogLine(message);
    line += '\n';

    // Held over both the roll and the write, so that no other thread closes the file or mixes its
    // line in. The sink's clock decides the roll, not the message's timestamp. Without a file the
    // line is dropped.
    std::lock_guard lock(impl_->mutex);
    if (!impl_->ensureFile(impl_->now()))
        return;
    if (!writeAll(impl_->fd, line))
        impl_->close(); // opened again with the next line
}

void RollingFileSink::flush()
{
    std::lock_guard lock(impl_->mutex);
    // Written lines are already with the kernel; this asks it to put them on the storage device.
    // Without an open file there is nothing to do.
    if (impl_->fd >= 0)
        ::fdatasync(impl_->fd);
}

} // namespace logging
