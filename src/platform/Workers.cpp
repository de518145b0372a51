#include "platform/Workers.h"

#include <QThreadPool>

#include <deque>
#include <map>
#include <mutex>

namespace platform {

namespace {

struct WorkQueues {
    std::mutex mutex;
    std::map<QThreadPool*, std::deque<std::function<void()>>> queues;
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
        if (queue.empty())
            return;
        work = std::move(queue.front());
        queue.pop_front();
    }
    work();
}

} // namespace

void startWorker(std::function<void()> work, QThreadPool* pool)
{
    if (!pool)
        pool = QThreadPool::globalInstance();
    {
        auto& all = workQueues();
        std::lock_guard lock(all.mutex);
        all.queues[pool].push_back(std::move(work));
    }
    // One runner per piece of work; it carries nothing but the pool.
    pool->start(std::function<void()>([pool] { runNext(pool); }));
}

} // namespace platform
