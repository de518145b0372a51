#pragma once

// The main-thread scheduler on the Qt event loop and the background
// scheduler on the Qt thread pool.

#include "rx/Scheduler.h"

#include <memory>

class QThreadPool;

namespace rx {

// The main thread. schedule(fn) runs fn at once when called on the main
// thread with nothing queued, else queues it (FIFO) for the main loop;
// delays go through the platform's main clock, so they run in virtual time
// when a test installs a TestScheduler.
class MainScheduler final : public Scheduler {
public:
    static const std::shared_ptr<MainScheduler>& instance();

    double now() const override;
    Disposable schedule(std::function<void()> fn) override;
    Disposable scheduleRelative(double seconds, std::function<void()> fn) override;
    bool canRunInline() const override;

    MainScheduler();

private:
    struct Queue;
    std::shared_ptr<Queue> queue_;
};

// Runs work on a QThreadPool (the global one by default). Cheap to make and
// to copy; an operator given one by reference keeps its own copy. Delays are
// measured by the main clock, then the work goes to the pool.
class BackgroundScheduler final : public Scheduler {
public:
    explicit BackgroundScheduler(QThreadPool* pool = nullptr);

    double now() const override;
    Disposable schedule(std::function<void()> fn) override;
    Disposable scheduleRelative(double seconds, std::function<void()> fn) override;

private:
    std::shared_ptr<Scheduler> retain() override;

    QThreadPool* pool_;
};

} // namespace rx
