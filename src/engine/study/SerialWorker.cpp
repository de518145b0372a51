/*
 * Runs posted jobs one at a time, in order, on its own thread; destruction finishes the queue,
 * then joins.
 */
#include "engine/study/SerialWorker.h"

#include "log/Log.h"

#include <exception>

namespace engine {

SerialWorker::SerialWorker()
    : thread_([this] { run(); })
{
}

SerialWorker::~SerialWorker()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void SerialWorker::post(std::function<void()> job)
{
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void SerialWorker::run()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            // Tests the queue, not stopping_, so jobs left at shutdown still run.
            if (jobs_.empty())
                return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Runs without the lock, so a job may post another. An escaping exception would end the
        // program.
        try {
            job();
        } catch (const std::exception& e) {
            LOG_ERROR("serial worker: a job failed: {}", e.what());
        } catch (...) {
            LOG_ERROR("serial worker: a job failed");
        }
    }
}

} // namespace engine
