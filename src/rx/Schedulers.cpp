/*
 * Each piece of work is wrapped in a shared CancellableWork, held both by whoever will run it and
 * by the Disposable that can cancel it; whichever takes the function first wins and the other
 * finds nothing. Main-thread work runs inline or passes through a FIFO queue drained on the main
 * loop. Both schedulers measure delays with the main clock, and background work enters the pool
 * only once its delay is over.
 */
#include "rx/Schedulers.h"

#include "platform/MainClock.h"
#include "platform/Workers.h"

#include <QThreadPool>

#include <deque>
#include <mutex>

namespace rx {
namespace {

// Work that may be cancelled before it runs; cancelling releases it at once.
struct CancellableWork {
    explicit CancellableWork(std::function<void()> fn)
        : fn(std::move(fn))
    {
    }

    void run()
    {
        // Moved out under the lock but called after it is released, so the function runs at most
        // once and may cancel itself without deadlocking on the mutex.
        std::function<void()> work;
        {
            std::lock_guard lock(mutex);
            work = std::move(fn);
            fn = nullptr;
        }
        if (work)
            work();
    }
    void cancel()
    {
        // Declared before the lock and so destroyed after it: captured objects may run code of
        // their own as they die, with the mutex already free.
        std::function<void()> dropped;
        std::lock_guard lock(mutex);
        dropped = std::move(fn);
        fn = nullptr;
    }

    std::mutex mutex;
    std::function<void()> fn;
};

// Calls fire on the main clock after the delay; disposing the result cancels
// the work.
Disposable scheduleOnMainClock(
    double seconds, std::shared_ptr<CancellableWork> work, std::function<void()> fire)
{
    const auto posted = platform::MainClock::post(seconds, std::move(fire));
    return Disposable([work, posted] {
        // Emptying the work also covers a call that has already fired and left the work waiting in
        // the pool.
        work->cancel();
        // A clock that is no longer installed may be gone (a test's scheduler).
        platform::MainClock::cancelPosted(posted);
    });
}

} // namespace

struct MainScheduler::Queue {
    std::mutex mutex;
    std::deque<std::shared_ptr<CancellableWork>> items;

    static void drain(const std::shared_ptr<Queue>& queue)
    {
        for (;;) {
            std::shared_ptr<CancellableWork> item;
            {
                std::lock_guard lock(queue->mutex);
                if (queue->items.empty())
                    return;
                item = std::move(queue->items.front());
                queue->items.pop_front();
            }
            // Runs unlocked, so the item may schedule more. With A and B queued, a C scheduled by
            // A goes behind B, while a D scheduled by B finds the queue empty and runs inside B.
            item->run();
        }
    }
};

const std::shared_ptr<MainScheduler>& MainScheduler::instance()
{
    static const std::shared_ptr<MainScheduler> scheduler = std::make_shared<MainScheduler>();
    return scheduler;
}

MainScheduler::MainScheduler()
    : queue_(std::make_shared<Queue>())
{
}

double MainScheduler::now() const
{
    return platform::MainClock::current().now();
}

Disposable MainScheduler::schedule(std::function<void()> fn)
{
    auto item = std::make_shared<CancellableWork>(std::move(fn));
    {
        std::unique_lock lock(queue_->mutex);
        // Requiring an empty queue keeps a main-thread call from overtaking work that other
        // threads queued earlier.
        if (platform::isMainThread() && queue_->items.empty()) {
            lock.unlock();
            item->run();
            return Disposable();
        }
        queue_->items.push_back(item);
    }
    // One drain per item: each runs whatever is queued, in order, so nothing
    // is stranded if a clock drops a call.
    platform::mainAsync([queue = queue_] { Queue::drain(queue); });
    // A cancelled item keeps its place in the queue as an empty shell, which drain passes over.
    return Disposable([item] { item->cancel(); });
}

Disposable MainScheduler::scheduleRelative(double seconds, std::function<void()> fn)
{
    auto work = std::make_shared<CancellableWork>(std::move(fn));
    return scheduleOnMainClock(seconds, work, [work] { work->run(); });
}

bool MainScheduler::canRunInline() const
{
    return platform::isMainThread();
}

BackgroundScheduler::BackgroundScheduler(QThreadPool* pool)
    : pool_(pool ? pool : QThreadPool::globalInstance())
{
}

double BackgroundScheduler::now() const
{
    return platform::MainClock::current().now();
}

Disposable BackgroundScheduler::schedule(std::function<void()> fn)
{
    auto work = std::make_shared<CancellableWork>(std::move(fn));
    platform::startWorker([work] { work->run(); }, pool_);
    return Disposable([work] { work->cancel(); });
}

Disposable BackgroundScheduler::scheduleRelative(double seconds, std::function<void()> fn)
{
    // A zero or negative delay skips the clock and goes straight to the pool.
    if (seconds <= 0)
        return schedule(std::move(fn));
    auto work = std::make_shared<CancellableWork>(std::move(fn));
    // Captures the pool pointer rather than this, so the scheduler may be gone when the delay
    // ends, but the pool must still exist.
    return scheduleOnMainClock(
        seconds, work, [work, pool = pool_] { platform::startWorker([work] { work->run(); }, pool); });
}

std::shared_ptr<Scheduler> BackgroundScheduler::retain()
{
    return std::make_shared<BackgroundScheduler>(*this);
}

} // namespace rx
