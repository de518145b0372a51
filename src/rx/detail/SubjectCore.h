#pragma once

#include "rx/Core.h"
#include "rx/detail/SerialGate.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <mutex>
#include <vector>

namespace rx::detail {

// The multicast state behind subjects, relays, share() and the results of an
// Action: an observer list and a buffer of the latest values replayed to new
// observers. Any thread may write; the buffer and the list are guarded by a
// mutex that is never held while observers run, and emissions and replays
// are serialized by a gate (SerialGate): observers run on the writing thread,
// or, when another thread is emitting at that moment, on that thread right
// after (an observer may write to or subscribe to the same subject on its own
// thread, and is reached at once). Always made with std::make_shared.
template <class T> class SubjectCore : public std::enable_shared_from_this<SubjectCore<T>> {
public:
    static constexpr std::size_t replayAll = std::numeric_limits<std::size_t>::max();

    // replay: how many of the latest values a new observer receives.
    // replayAfterStop: whether they are still replayed once the subject has
    // ended (otherwise a late observer receives only the terminal event).
    SubjectCore(std::size_t replay, bool replayAfterStop)
        : replay_(replay)
        , replayAfterStop_(replayAfterStop)
    {
    }
    // Starts with one value kept for replay (and as the latest), as if it had
    // been written before anyone observed.
    SubjectCore(std::size_t replay, bool replayAfterStop, const T& initial)
        : replay_(replay)
        , replayAfterStop_(replayAfterStop)
    {
        if (replay_ > 0) {
            buffer_.push_back(initial);
            latest_.emplace(initial);
        }
    }

    // A subject that goes away without ending lets its observers go, so that
    // chains subscribed to it do not keep each other alive.
    ~SubjectCore()
    {
        for (const auto& entry : observers_)
            entry.observer.release();
    }

    void onNext(const T& value)
    {
        gate_.run([self = this->shared_from_this(), value] {
            std::vector<Entry> observers;
            {
                std::lock_guard lock(self->mutex_);
                if (self->stopped_)
                    return;
                if (self->replay_ > 0) {
                    self->latest_.emplace(value);
                    self->keep(value);
                }
                observers = self->observers_;
            }
            for (const auto& entry : observers)
                if (!entry.gone->load())
                    entry.observer.onNext(value);
        });
    }

    void onError(const Error& error) { stop(error); }
    void onCompleted() { stop(std::nullopt); }

    Disposable subscribe(const Observer<T>& observer)
    {
        std::uint64_t id = 0;
        auto gone = std::make_shared<std::atomic<bool>>(false);
        {
            std::lock_guard lock(mutex_);
            id = ++nextId_;
        }
        // The replay and the joining happen inside the gate, between two
        // emissions: the observer misses none and sees none twice.
        gate_.run([self = this->shared_from_this(), observer, id, gone] {
            std::vector<T> replay;
            bool stopped;
            std::optional<Error> error;
            {
                std::lock_guard lock(self->mutex_);
                if (gone->load())
                    return;
                stopped = self->stopped_;
                error = self->error_;
                if (!self->stopped_ || self->replayAfterStop_)
                    replay = self->buffer_;
                if (!self->stopped_)
                    self->observers_.push_back({ id, observer, gone });
            }
            for (const T& value : replay) {
                if (gone->load())
                    return;
                observer.onNext(value);
            }
            if (stopped && !gone->load()) {
                if (error)
                    observer.onError(*error);
                else
                    observer.onCompleted();
            }
        });
        // Holds neither the subject nor the observer: a subject that goes away
        // releases the observers it still has.
        return Disposable([weak = this->weak_from_this(), id, gone] {
            gone->store(true);
            if (auto self = weak.lock()) {
                std::lock_guard lock(self->mutex_);
                std::erase_if(self->observers_, [id](const Entry& entry) { return entry.id == id; });
            }
        });
    }

    // The last value received (kept after the subject has ended); none
    // without replay.
    std::optional<T> latest() const
    {
        std::lock_guard lock(mutex_);
        return latest_;
    }

private:
    struct Entry {
        std::uint64_t id;
        Observer<T> observer;
        // Set when the subscription is disposed: an emission already under
        // way passes it by.
        std::shared_ptr<std::atomic<bool>> gone;
    };

    // Appends to the replay buffer, dropping the oldest value beyond the
    // replay count (values need not be assignable).
    void keep(const T& value)
    {
        if (buffer_.size() >= replay_) {
            if (replay_ == 1) {
                buffer_.clear();
            } else {
                std::vector<T> kept;
                kept.reserve(replay_);
                std::move(buffer_.begin() + 1, buffer_.end(), std::back_inserter(kept));
                buffer_.swap(kept);
            }
        }
        buffer_.push_back(value);
    }

    void stop(std::optional<Error> error)
    {
        gate_.run([self = this->shared_from_this(), error] {
            std::vector<Entry> observers;
            {
                std::lock_guard lock(self->mutex_);
                if (self->stopped_)
                    return;
                self->stopped_ = true;
                self->error_ = error;
                if (!self->replayAfterStop_)
                    self->buffer_ = {};
                observers.swap(self->observers_);
            }
            for (const auto& entry : observers) {
                if (entry.gone->load())
                    continue;
                if (error)
                    entry.observer.onError(*error);
                else
                    entry.observer.onCompleted();
            }
        });
    }

    mutable std::mutex mutex_;
    SerialGate gate_;
    const std::size_t replay_;
    const bool replayAfterStop_;
    // A vector, not a deque: a subject costs nothing here until it holds a
    // value (most of a large library's subjects never do).
    std::vector<T> buffer_;
    std::optional<T> latest_;
    bool stopped_ = false;
    std::optional<Error> error_;
    std::uint64_t nextId_ = 0;
    std::vector<Entry> observers_;
};

} // namespace rx::detail
