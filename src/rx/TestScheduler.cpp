/*
 * Keeps virtual time with two structures under one mutex: order_ sorts (tick, id) pairs, and work_
 * maps each id to its tick and function. Scheduling only enqueues; work runs on the thread that
 * calls advanceTo, directly or through advanceBy or start. An entry enters and leaves both
 * structures under the same lock.
 */
#include "rx/TestScheduler.h"

#include <cmath>

namespace rx {

TestScheduler::TestScheduler(Tick initialClock)
    : clock_(initialClock)
{
}

TestScheduler::~TestScheduler()
{
    if (&platform::MainClock::current() == this)
        platform::MainClock::install(nullptr);
}

Tick TestScheduler::clock() const
{
    std::lock_guard lock(mutex_);
    return clock_;
}

double TestScheduler::now() const
{
    return static_cast<double>(clock()) / 1000.0;
}

Disposable TestScheduler::schedule(std::function<void()> fn)
{
    return scheduleAt(clock(), std::move(fn));
}

Disposable TestScheduler::scheduleRelative(double seconds, std::function<void()> fn)
{
    const TimerId id = scheduleAfter(seconds, std::move(fn));
    return Disposable([this, id] { cancel(id); });
}

Disposable TestScheduler::scheduleAt(Tick time, std::function<void()> fn)
{
    const TimerId id = enqueue(time, std::move(fn));
    return Disposable([this, id] { cancel(id); });
}

platform::MainClock::TimerId TestScheduler::scheduleAfter(double seconds, std::function<void()> fn)
{
    // Rounds to the nearest tick and clamps at zero: 0.25 s gives 250 ticks, 0.0004 s and negative
    // delays give 0.
    const Tick delay = std::max<Tick>(0, std::llround(seconds * 1000.0));
    return enqueue(clock() + delay, std::move(fn));
}

void TestScheduler::cancel(TimerId id)
{
    std::function<void()> dropped;
    std::lock_guard lock(mutex_);
    auto it = work_.find(id);
    // Work that has already run or been cancelled is no longer in the map, so cancelling it does
    // nothing.
    if (it == work_.end())
        return;
    order_.erase({ it->second.first, id });
    dropped = std::move(it->second.second);
    work_.erase(it);
}

std::uint64_t TestScheduler::enqueue(Tick time, std::function<void()> fn)
{
    std::lock_guard lock(mutex_);
    // Ids only grow, so pairs with equal ticks sort in the order they were queued.
    const std::uint64_t id = ++nextId_;
    order_.insert({ time, id });
    work_.emplace(id, std::make_pair(time, std::move(fn)));
    return id;
}

void TestScheduler::advanceTo(Tick time)
{
    for (;;) {
        std::function<void()> fn;
        {
            std::lock_guard lock(mutex_);
            if (order_.empty() || order_.begin()->first > time)
                break;
            const auto [due, id] = *order_.begin();
            order_.erase(order_.begin());
            auto it = work_.find(id);
            fn = std::move(it->second.second);
            work_.erase(it);
            // Set before the call so that the work sees its own due time. Overdue work does not
            // turn time back: due at 100 with the clock at 200, it runs at 200.
            clock_ = std::max(clock_, due);
        }
        // Runs unlocked, so it may schedule or cancel; new work due by the target time runs in
        // this same loop.
        fn();
    }
    std::lock_guard lock(mutex_);
    clock_ = std::max(clock_, time);
}

void TestScheduler::advanceBy(Tick ticks)
{
    advanceTo(clock() + ticks);
}

void TestScheduler::start()
{
    for (;;) {
        Tick last;
        {
            std::lock_guard lock(mutex_);
            if (order_.empty())
                return;
            // Work queued past this tick meanwhile takes another round, so work that always
            // reschedules itself keeps start from returning.
            last = order_.rbegin()->first;
        }
        advanceTo(last);
    }
}

} // namespace rx
