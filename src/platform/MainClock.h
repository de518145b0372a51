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
    // Main thread only: another thread could see it replaced and freed
    // while it uses it (post and cancelPosted are for any thread).
    static MainClock& current();

    // Installs a clock (not owned); nullptr restores the event-loop clock.
    // Returns once no other thread is inside the clock it replaces, so that
    // clock may be destroyed at once.
    static void install(MainClock* clock);

    // scheduleAfter on the current clock, from any thread: the clock cannot
    // be replaced while the call is made. The clock is identified beside the
    // timer, for cancelPosted.
    struct Posted {
        const MainClock* clock = nullptr;
        TimerId id = 0;
    };
    static Posted post(double seconds, std::function<void()> fn);
    // Cancels a posted call if its clock is still the current one (a clock
    // that was replaced may be gone, and its calls with it); any thread.
    static void cancelPosted(const Posted& posted);
};

// Shorthands for the main queue.
MainClock::TimerId mainAsync(std::function<void()> fn);
MainClock::TimerId mainAfter(double seconds, std::function<void()> fn);

bool isMainThread();

} // namespace platform
