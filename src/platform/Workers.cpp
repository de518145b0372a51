/*
 * Work waits in mutex-guarded queues, and Qt gets only a pool pointer or a method name with which
 * to come and fetch it. startWorker files a piece under its pool, then starts a runner that takes
 * whatever is in front when it runs. Inbox serves one thread, a single queued drain emptying all
 * that was posted.
 */
#include "platform/Workers.h"

#include <QThreadPool>

#include <utility>

#include <deque>
#include <map>
#include <mutex>

namespace platform {

namespace {

// The work waiting for one pool: first what was started ahead (in the
// order started), then the rest.
struct WorkQueue {
    std::deque<std::function<void()>> waiting;
    // How many entries at the front of waiting were started ahead; never more than its size.
    std::size_t ahead = 0;
};

struct WorkQueues {
    std::mutex mutex;
    std::map<QThreadPool*, WorkQueue> queues;
};

// Lives as long as the process: pool threads may still take work at its end.
WorkQueues& workQueues()
{
    static auto* queues = new WorkQueues;
    return *queues;
}

void runNext(QThreadPool* pool)
{
    std::function<void()> work;
    {
        auto& all = workQueues();
        std::lock_guard lock(all.mutex);
        auto& queue = all.queues[pool];
        if (queue.waiting.empty())
            return;
        work = std::move(queue.waiting.front());
        queue.waiting.pop_front();
        if (queue.ahead > 0)
            --queue.ahead;
    }
    // Run with the lock released, so the work may call startWorker itself.
    work();
}

} // namespace

void startWorker(std::function<void()> work, QThreadPool* pool, WorkOrder order)
{
    if (!pool)
        pool = QThreadPool::globalInstance();
    {
        auto& all = workQueues();
        std::lock_guard lock(all.mutex);
        auto& queue = all.queues[pool];
        if (order == WorkOrder::Ahead) {
            // With [A, x, y] and ahead 1, B goes in at index 1: [A, B, x, y], ahead 2.
            queue.waiting.insert(
                queue.waiting.begin() + static_cast<std::ptrdiff_t>(queue.ahead), std::move(work));
            ++queue.ahead;
        } else {
            queue.waiting.push_back(std::move(work));
        }
    }
    // One runner per piece of work; it carries nothing but the pool.
    pool->start(std::function<void()>([pool] { runNext(pool); }));
}

Inbox::Inbox(QObject* parent)
    : QObject(parent)
{
}

void Inbox::post(std::function<void()> work)
{
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        waiting_.push_back(std::move(work));
        wake = !std::exchange(armed_, true);
    }
    if (wake)
        QMetaObject::invokeMethod(this, "drain", Qt::QueuedConnection);
}

void Inbox::postAndWait(std::function<void()> work)
{
    std::mutex doneMutex;
    std::condition_variable doneSignal;
    bool done = false;
    post([&] {
        work();
        std::lock_guard lock(doneMutex);
        done = true;
        // Signalled under the lock, so the waiter cannot return and destroy these locals before
        // the call is over.
        doneSignal.notify_one();
    });
    std::unique_lock lock(doneMutex);
    doneSignal.wait(lock, [&] { return done; });
}

void Inbox::drain()
{
    for (;;) {
        std::function<void()> work;
        {
            std::lock_guard lock(mutex_);
            if (waiting_.empty()) {
                // Cleared under the same lock as the empty check: a post either lands before it
                // and is run by this loop, or finds false and wakes the inbox again.
                armed_ = false;
                return;
            }
            work = std::move(waiting_.front());
            waiting_.pop_front();
        }
        work();
    }
}

} // namespace platform
