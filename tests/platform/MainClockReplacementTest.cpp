#include "platform/MainClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

// A clock that knows whether it is still alive when it is called: the live
// clocks are kept in a registry outside them, so a call into one that was
// destroyed is counted without touching its memory.
class RegisteredClock final : public platform::MainClock {
public:
    RegisteredClock()
    {
        std::lock_guard lock(registryMutex());
        live().insert(this);
    }
    ~RegisteredClock() override
    {
        std::lock_guard lock(registryMutex());
        live().erase(this);
    }

    double now() const override { return 0; }
    TimerId scheduleAfter(double, std::function<void()>) override
    {
        std::lock_guard lock(registryMutex());
        if (!live().count(this)) {
            ++callsIntoFreedClocks;
            return 0;
        }
        return ++scheduled_;
    }
    void cancel(TimerId id) override
    {
        std::lock_guard lock(registryMutex());
        if (!live().count(this)) {
            ++callsIntoFreedClocks;
            return;
        }
        cancelled.push_back(id);
    }

    std::vector<TimerId> cancelled;
    static inline std::atomic<int> callsIntoFreedClocks { 0 };

private:
    static std::mutex& registryMutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    static std::set<const RegisteredClock*>& live()
    {
        static std::set<const RegisteredClock*> clocks;
        return clocks;
    }
    TimerId scheduled_ = 0;
};

} // namespace

// Workers keep posting while the test installs a clock, replaces it and
// destroys it, again and again (as a test fixture does while a worker still
// answers): no post ever reaches a clock that is gone.
TEST(MainClockReplacement, PostsFromWorkersNeverReachAClockThatIsGone)
{
    RegisteredClock::callsIntoFreedClocks = 0;
    std::atomic<bool> stop { false };
    std::atomic<int> posts { 0 };
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w)
        workers.emplace_back([&] {
            while (!stop) {
                const auto posted = platform::MainClock::post(60, [] {});
                platform::MainClock::cancelPosted(posted);
                ++posts;
            }
        });
    for (int round = 0; round < 2000; ++round) {
        auto clock = std::make_unique<RegisteredClock>();
        platform::MainClock::install(clock.get());
        // Let the workers reach this clock before it goes.
        const int seen = posts.load();
        while (posts.load() < seen + 2)
            std::this_thread::yield();
        platform::MainClock::install(nullptr);
        clock.reset();
    }
    stop = true;
    for (auto& worker : workers)
        worker.join();
    EXPECT_EQ(RegisteredClock::callsIntoFreedClocks.load(), 0);
}

TEST(MainClockReplacement, CancellingAfterTheClockWasReplacedLeavesBothClocksAlone)
{
    RegisteredClock first;
    RegisteredClock second;
    platform::MainClock::install(&first);
    const auto posted = platform::MainClock::post(10, [] {});
    EXPECT_EQ(posted.clock, &first);
    platform::MainClock::install(&second);
    platform::MainClock::cancelPosted(posted);
    EXPECT_TRUE(first.cancelled.empty());
    EXPECT_TRUE(second.cancelled.empty());
    // A post now goes to the new clock, and is cancelled there.
    const auto later = platform::MainClock::post(10, [] {});
    EXPECT_EQ(later.clock, &second);
    platform::MainClock::cancelPosted(later);
    EXPECT_EQ(second.cancelled, std::vector<platform::MainClock::TimerId> { later.id });
    platform::MainClock::install(nullptr);
}
