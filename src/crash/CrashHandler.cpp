/*
 * Records a fatal signal or a std::terminate as a short text marker, and turns such text back into
 * a Marker. Values the handlers need are laid out in static buffers ahead of time: the path by
 * installCrashHandlers, the session lines by setSessionInfo. Both handlers then go through
 * writeMarker, with g_crashing letting just the first one in, and end the process by the default
 * action. The writer and parseMarker share one format of "key: value" lines followed by a
 * backtrace section, so a change to either side has to be matched in the other.
 */
#include "crash/CrashHandler.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace crash::detail {

namespace {

constexpr int kSignals[] = { SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT };
constexpr int kSignalCount = sizeof(kSignals) / sizeof(kSignals[0]);

// Everything the handlers read is prepared here beforehand: a handler may
// only make async-signal-safe calls, so it formats nothing but numbers.
char g_markerPath[PATH_MAX];
// Indexed like kSignals: entry i is the action that kSignals[i] had before installation.
struct sigaction g_previous[kSignalCount];
std::terminate_handler g_previousTerminate = nullptr;
bool g_installed = false;
// Taken by whichever handler comes first. A second crash, on another thread or inside the handler,
// then skips writeMarker, whose O_TRUNC would wipe the marker being written.
std::atomic_flag g_crashing = ATOMIC_FLAG_INIT;

struct SessionInfo {
    char text[2048];
    std::size_t length;
};
// Two buffers, one current and one spare. Both start zeroed, so a crash before the first
// setSessionInfo just writes no session lines.
SessionInfo g_info[2];
std::atomic<int> g_infoIndex { 0 };

// Static because it stays registered with the thread even after uninstallCrashHandlers.
alignas(16) char g_alternateStack[64 * 1024];

// Writes straight to a file descriptor; async-signal-safe.
class RawWriter {
public:
    explicit RawWriter(int fd)
        : fd_(fd)
    {
    }

    void put(const char* text) { put(text, std::strlen(text)); }

    void put(const char* data, std::size_t length)
    {
        // write() may accept only part of the data, so the loop goes on from where it stopped and
        // gives up on an error.
        while (length > 0) {
            const ssize_t n = ::write(fd_, data, length);
            if (n <= 0)
                return;
            data += n;
            length -= static_cast<std::size_t>(n);
        }
    }

    void putNumber(long long value)
    {
        // Digits are filled in from the end: -42 stores '2', '4', '-' and writes the last 3 bytes.
        // The longest value, LLONG_MIN, takes 20 characters.
        char buffer[24];
        int i = sizeof(buffer);
        const bool negative = value < 0;
        // Negating in unsigned arithmetic keeps LLONG_MIN defined, as its magnitude does not fit a
        // long long.
        unsigned long long v = negative ? 0ull - static_cast<unsigned long long>(value)
                                        : static_cast<unsigned long long>(value);
        do {
            buffer[--i] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v > 0);
        if (negative)
            buffer[--i] = '-';
        put(buffer + i, sizeof(buffer) - static_cast<std::size_t>(i));
    }

    void putHex(std::uintptr_t value)
    {
        // Room for "0x" and two digits per byte. The loop runs at least once, so zero comes out as
        // "0x0".
        char buffer[2 + 2 * sizeof(value)];
        int i = sizeof(buffer);
        do {
            buffer[--i] = "0123456789abcdef"[value & 0xf];
            value >>= 4;
        } while (value > 0);
        buffer[--i] = 'x';
        buffer[--i] = '0';
        put(buffer + i, sizeof(buffer) - static_cast<std::size_t>(i));
    }

private:
    int fd_;
};

void writeMarker(int signal, const char* reason, const void* address)
{
    const int fd = ::open(g_markerPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    RawWriter out(fd);
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    out.put("signal: ");
    out.putNumber(signal);
    out.put("\nsignalName: ");
    out.put(signalName(signal));
    out.put("\ntime: ");
    // Milliseconds since the epoch, the unit fromMillis expects: 5 s and 250000000 ns give 5250.
    out.putNumber(static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000);
    out.put("\npid: ");
    out.putNumber(::getpid());
    out.put("\n");
    if (address) {
        out.put("address: ");
        out.putHex(reinterpret_cast<std::uintptr_t>(address));
        out.put("\n");
    }
    if (reason) {
        out.put("reason: ");
        out.put(reason);
        out.put("\n");
    }
    // Has to precede the "backtrace:" line, since parseMarker takes everything after that line as
    // frames.
    const SessionInfo& info = g_info[g_infoIndex.load()];
    out.put(info.text, info.length);
    out.put("backtrace:\n");
    void* frames[128];
    const int count = ::backtrace(frames, 128);
    ::backtrace_symbols_fd(frames, count, fd);
    ::close(fd);
}

void restoreDefaultAction(int signal)
{
    struct sigaction action { };
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
}

void onSignal(int signal, siginfo_t* info, void*)
{
    if (!g_crashing.test_and_set()) {
        // The fault address means something only for faults the kernel raised.
        const void* address = nullptr;
        if (info && info->si_code > 0 && signal != SIGABRT)
            address = info->si_addr;
        writeMarker(signal, nullptr, address);
    }
    // Delivered with the default action as soon as the handler returns.
    restoreDefaultAction(signal);
    ::raise(signal);
}

[[noreturn]] void onTerminate()
{
    // Not a signal context: finding out about the exception is allowed here.
    char reason[512] = "std::terminate";
    if (const auto exception = std::current_exception()) {
        // An exception_ptr cannot be inspected directly; rethrowing it is how the message is
        // reached.
        try {
            std::rethrow_exception(exception);
        } catch (const std::exception& e) {
            std::snprintf(reason, sizeof(reason), "std::terminate: uncaught exception: %s", e.what());
        } catch (...) {
            std::snprintf(reason, sizeof(reason), "std::terminate: uncaught exception of an unknown type");
        }
    }
    // A line break would end the reason early and let the rest pass for another key: "a\npid: 7"
    // becomes "a pid: 7".
    for (char& c : reason)
        if (c == '\n' || c == '\r')
            c = ' ';
    if (!g_crashing.test_and_set())
        writeMarker(SIGABRT, reason, nullptr);
    // Done before abort(), so that its SIGABRT ends the process without passing through onSignal.
    restoreDefaultAction(SIGABRT);
    std::abort();
}

std::string sanitized(std::string_view value)
{
    std::string out(value);
    for (char& c : out)
        if (c == '\n' || c == '\r')
            c = ' ';
    return out;
}

long long toMillis(std::chrono::system_clock::time_point time)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
}

// Text that does not start with a number leaves millis at 0, which gives the epoch.
std::chrono::system_clock::time_point fromMillis(std::string_view text)
{
    long long millis = 0;
    std::from_chars(text.data(), text.data() + text.size(), millis);
    return std::chrono::system_clock::time_point(std::chrono::milliseconds(millis));
}

} // namespace

// Returns string literals only, so writeMarker can call it inside a signal handler.
const char* signalName(int signal)
{
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGILL:
        return "SIGILL";
    case SIGFPE:
        return "SIGFPE";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "unknown";
    }
}

void setSessionInfo(
    std::chrono::system_clock::time_point startTime, std::string_view appVersion, std::string_view appBuild)
{
    // With both values cut to 200 bytes the text stays under 460 bytes, well within the 2048 of
    // SessionInfo::text.
    const std::string text = "appStartTime: " + std::to_string(toMillis(startTime)) + "\nappVersion: "
        + sanitized(appVersion.substr(0, 200)) + "\nappBuild: " + sanitized(appBuild.substr(0, 200)) + "\n";
    // Fill the buffer the handlers do not read, then switch over.
    const int next = 1 - g_infoIndex.load();
    SessionInfo& info = g_info[next];
    info.length = std::min(text.size(), sizeof(info.text));
    std::memcpy(info.text, text.data(), info.length);
    g_infoIndex.store(next);
}

void installCrashHandlers(const std::string& markerPath)
{
    // Without this, g_previous would record onSignal itself and a later uninstall would put that
    // back instead of the original actions.
    if (g_installed)
        uninstallCrashHandlers();
    std::snprintf(g_markerPath, sizeof(g_markerPath), "%s", markerPath.c_str());
    // Lets the new installation write a marker even if an earlier one already did.
    g_crashing.clear();

    // backtrace() loads its unwinder on first use; do that now, not in a handler.
    void* frames[4];
    ::backtrace(frames, 4);

    stack_t current {};
    // An alternate stack that the thread already has is kept; ours is registered only where there
    // is none.
    if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
        stack_t stack {};
        stack.ss_sp = g_alternateStack;
        stack.ss_size = sizeof(g_alternateStack);
        ::sigaltstack(&stack, nullptr);
    }

    struct sigaction action { };
    action.sa_sigaction = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_SIGINFO selects the three-argument handler that receives the fault address; SA_ONSTACK
    // runs it on the alternate stack, as an overflowed stack has no room for it.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    for (int i = 0; i < kSignalCount; ++i)
        ::sigaction(kSignals[i], &action, &g_previous[i]);
    g_previousTerminate = std::set_terminate(onTerminate);
    g_installed = true;
}

void uninstallCrashHandlers()
{
    if (!g_installed)
        return;
    for (int i = 0; i < kSignalCount; ++i)
        ::sigaction(kSignals[i], &g_previous[i], nullptr);
    std::set_terminate(g_previousTerminate);
    g_previousTerminate = nullptr;
    g_installed = false;
}

bool crashHandlersInstalled()
{
    return g_installed;
}

// Accepts incomplete text: fields without a line keep their defaults, and unknown keys and lines
// without ": " are skipped. A number that cannot be read leaves signal or processId unchanged.
Marker parseMarker(std::string_view text)
{
    Marker marker;
    bool inBacktrace = false;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (inBacktrace) {
            if (!line.empty())
                marker.backtrace.emplace_back(line);
            continue;
        }
        // Tested before the search for ": ", which this line does not contain and which would
        // therefore skip it.
        if (line == "backtrace:") {
            inBacktrace = true;
            continue;
        }
        // Splits at the first ": " only, so "reason: std::terminate: x" gives the key "reason" and
        // the value "std::terminate: x".
        const auto colon = line.find(": ");
        if (colon == std::string_view::npos)
            continue;
        const std::string_view key = line.substr(0, colon);
        const std::string_view value = line.substr(colon + 2);
        if (key == "signal")
            std::from_chars(value.data(), value.data() + value.size(), marker.signal);
        else if (key == "signalName")
            marker.signalName = value;
        else if (key == "time")
            marker.crashTime = fromMillis(value);
        else if (key == "pid")
            std::from_chars(value.data(), value.data() + value.size(), marker.processId);
        else if (key == "address")
            marker.address = value;
        else if (key == "reason")
            marker.reason = value;
        else if (key == "appStartTime")
            marker.appStartTime = fromMillis(value);
        else if (key == "appVersion")
            marker.appVersion = value;
        else if (key == "appBuild")
            marker.appBuild = value;
    }
    return marker;
}

} // namespace crash::detail
