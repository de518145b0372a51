#pragma once

#include "platform/MainClock.h"
#include "platform/Workers.h"

#include <atomic>
#include <exception>
#include <functional>
#include <memory>

namespace engine {

// The cancel flag of one background call. Cancelling on the main thread
// guarantees that the main-thread half of the call never runs.
class CallToken {
public:
    void cancel() { cancelled_.store(true); }
    bool isCancelled() const { return cancelled_.load(); }

private:
    std::atomic<bool> cancelled_ { false };
};

// Runs work on the global thread pool, then hands its result (or the
// exception it threw) to the main thread, unless the token was cancelled by
// then. The work itself may poll the token to stop early. Work started
// ahead goes before the work still waiting in the pool.
template <class R>
std::shared_ptr<CallToken> runInBackground(std::function<R(const CallToken&)> work,
    std::function<void(R)> onValue, std::function<void(std::exception_ptr)> onError,
    platform::WorkOrder order = platform::WorkOrder::InTurn)
{
    auto token = std::make_shared<CallToken>();
    platform::startWorker(
        [token, work = std::move(work), onValue = std::move(onValue),
            onError = std::move(onError)]() mutable {
            if (token->isCancelled())
                return;
            std::exception_ptr failure;
            std::shared_ptr<R> result;
            try {
                result = std::make_shared<R>(work(*token));
            } catch (...) {
                failure = std::current_exception();
            }
            // The result moves into the hand-over: it is freed on the main thread,
            // never here after the main thread let go of it.
            platform::mainAsync([token, result = std::move(result), failure, onValue = std::move(onValue),
                                    onError = std::move(onError)] {
                if (token->isCancelled())
                    return;
                if (failure) {
                    if (onError)
                        onError(failure);
                } else if (onValue) {
                    onValue(std::move(*result));
                }
            });
        },
        nullptr, order);
    return token;
}

} // namespace engine
