#pragma once

#include "rx/Core.h"

#include <cassert>
#include <functional>
#include <memory>

namespace rx {

// Where and when work runs. Times are in seconds.
class Scheduler : public std::enable_shared_from_this<Scheduler> {
public:
    virtual ~Scheduler() = default;

    virtual double now() const = 0;

    // Runs fn as soon as the scheduler allows; disposing cancels it if it has
    // not started.
    virtual Disposable schedule(std::function<void()> fn) = 0;

    // Runs fn after the given number of seconds.
    virtual Disposable scheduleRelative(double seconds, std::function<void()> fn) = 0;

    // Whether work handed over on the calling thread may run at once instead
    // of being queued (the main scheduler on the main thread).
    virtual bool canRunInline() const { return false; }

private:
    friend class SchedulerRef;
    // What an operator holds on to while it uses the scheduler.
    virtual std::shared_ptr<Scheduler> retain();
};

// How operators take a scheduler: a shared pointer, or a reference to one
// that outlives the stream (the main scheduler, a test's TestScheduler).
class SchedulerRef {
public:
    SchedulerRef(Scheduler& scheduler)
        : scheduler_(scheduler.retain())
    {
    }
    // A temporary only for schedulers that copy themselves when retained
    // (BackgroundScheduler()).
    SchedulerRef(Scheduler&& scheduler)
        : scheduler_(scheduler.retain())
    {
        assert(scheduler_.use_count() > 0 && "a temporary scheduler must copy itself");
    }
    template <class S>
    requires std::derived_from<S, Scheduler> SchedulerRef(const std::shared_ptr<S>& scheduler)
        : scheduler_(scheduler)
    {
    }

    Scheduler* operator->() const { return scheduler_.get(); }
    Scheduler& operator*() const { return *scheduler_; }

private:
    std::shared_ptr<Scheduler> scheduler_;
};

inline std::shared_ptr<Scheduler> Scheduler::retain()
{
    if (auto owned = weak_from_this().lock())
        return owned;
    return std::shared_ptr<Scheduler>(std::shared_ptr<Scheduler>(), this);
}

} // namespace rx
