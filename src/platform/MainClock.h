#pragma once

#include <cstdint>
#include <functional>

namespace platform {

// The clock and timer source of the main thread. Everything that waits on the
// main thread (delayed calls, timers, throttles and debounces) goes through
// the current clock, so that tests can replace it with virtual time.
class MainClock {
public:
    using TimerId = std::uint64_t;

    virtual ~MainClock() = default;

    // Seconds since an arbitrary fixed origin.
    virtual double now() const = 0;

    // Runs fn on the main thread after the given number of seconds (0 = on the
    // next turn of the loop). May be called from any thread.
    virtual TimerId scheduleAfter(double seconds, std::function<void()> fn) = 0;

    // Cancels a call that has not run yet; unknown ids are ignored.
    virtual void cancel(TimerId id) = 0;

    // The clock in use: the Qt event loop unless a test installed another.
    static MainClock& current();

    // Installs a clock (not owned); nullptr restores the event-loop clock.
    static void install(MainClock* clock);
};

// Shorthands for the main queue.
MainClock::TimerId mainAsync(std::function<void()> fn);
MainClock::TimerId mainAfter(double seconds, std::function<void()> fn);

bool isMainThread();

} // namespace platform
