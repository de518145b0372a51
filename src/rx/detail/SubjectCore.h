#pragma once

#include "rx/Core.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <mutex>
#include <vector>

namespace rx::detail {

// The multicast state behind subjects, relays, share() and the results of an
// Action: an observer list and a buffer of the latest values replayed to new
// observers. Any thread may write; the buffer and the list are guarded by a
// mutex, and emissions are serialized by a second, recursive one that is held
// while observers run (so an observer may write to or subscribe to the same
// subject on its own thread). Observers run on the writing thread. Always
// made with std::make_shared.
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

    // A subject that goes away without ending lets its observers go, so that
    // chains subscribed to it do not keep each other alive.
    ~SubjectCore()
    {
        for (const auto& entry : observers_)
            entry.observer.release();
    }

    void onNext(const T& value)
    {
        std::lock_guard emitting(emitMutex_);
        std::vector<Entry> observers;
        {
            std::lock_guard lock(mutex_);
            if (stopped_)
                return;
            if (replay_ > 0) {
                latest_.emplace(value);
                buffer_.push_back(value);
                if (buffer_.size() > replay_)
                    buffer_.pop_front();
            }
            observers = observers_;
        }
        for (const auto& [id, observer] : observers)
            observer.onNext(value);
    }

    void onError(const Error& error) { stop(error); }
    void onCompleted() { stop(std::nullopt); }

    Disposable subscribe(const Observer<T>& observer)
    {
        std::lock_guard emitting(emitMutex_);
        std::deque<T> replay;
        std::uint64_t id = 0;
        bool stopped;
        std::optional<Error> error;
        {
            std::lock_guard lock(mutex_);
            stopped = stopped_;
            error = error_;
            if (!stopped_ || replayAfterStop_)
                replay = buffer_;
            if (!stopped_) {
                id = ++nextId_;
                observers_.push_back({ id, observer });
            }
        }
        for (const T& value : replay)
            observer.onNext(value);
        if (stopped) {
            if (error)
                observer.onError(*error);
            else
                observer.onCompleted();
            return Disposable();
        }
        // Holds neither the subject nor the observer: a subject that goes away
        // releases the observers it still has.
        return Disposable([weak = this->weak_from_this(), id] {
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
    };

    void stop(std::optional<Error> error)
    {
        std::lock_guard emitting(emitMutex_);
        std::vector<Entry> observers;
        {
            std::lock_guard lock(mutex_);
            if (stopped_)
                return;
            stopped_ = true;
            error_ = error;
            if (!replayAfterStop_)
                buffer_.clear();
            observers.swap(observers_);
        }
        for (const auto& [id, observer] : observers) {
            if (error)
                observer.onError(*error);
            else
                observer.onCompleted();
        }
    }

    mutable std::mutex mutex_;
    std::recursive_mutex emitMutex_;
    const std::size_t replay_;
    const bool replayAfterStop_;
    std::deque<T> buffer_;
    std::optional<T> latest_;
    bool stopped_ = false;
    std::optional<Error> error_;
    std::uint64_t nextId_ = 0;
    std::vector<Entry> observers_;
};

} // namespace rx::detail
