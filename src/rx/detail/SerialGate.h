#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace rx::detail {

// Serializes the calls that reach observers without holding a lock while
// they run, so that no lock of ours is ever held while an observer runs (an
// observer that subscribes to, or writes to, another stream can then never
// wait for a lock that a thread inside that stream holds, in the opposite
// order). A call made while another thread is inside the gate is queued and
// run by that thread once it is done (in order); a call made from inside the
// gate on the same thread (an observer writing to the stream it observes)
// runs at once, as a nested emission does. Work is taken by value.
class SerialGate {
public:
    void run(std::function<void()> work)
    {
        {
            std::unique_lock lock(mutex_);
            if (owner_ == std::this_thread::get_id()) {
                lock.unlock();
                work();
                return;
            }
            if (owner_ != std::thread::id()) {
                queue_.push_back(std::move(work));
                return;
            }
            owner_ = std::this_thread::get_id();
        }
        runAndDrain(std::move(work));
    }

private:
    void runAndDrain(std::function<void()> work)
    {
        for (;;) {
            try {
                work();
            } catch (...) {
                leave();
                throw;
            }
            std::lock_guard lock(mutex_);
            if (next_ == queue_.size()) {
                // Drained: the queue lets its storage go, so that an idle
                // gate holds nothing.
                queue_ = {};
                next_ = 0;
                owner_ = std::thread::id();
                return;
            }
            work = std::move(queue_[next_++]);
            // A queue that other threads keep filling never drains: the
            // calls already taken go once they are half of it.
            if (next_ >= 64 && next_ * 2 >= queue_.size()) {
                queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(next_));
                next_ = 0;
            }
        }
    }
    void leave()
    {
        std::lock_guard lock(mutex_);
        owner_ = std::thread::id();
    }

    std::mutex mutex_;
    std::thread::id owner_;
    // The calls waiting for the owner, oldest first from next_ (a vector,
    // not a deque: an idle gate costs nothing beyond its members).
    std::vector<std::function<void()>> queue_;
    std::size_t next_ = 0;
};

} // namespace rx::detail
