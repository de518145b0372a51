#pragma once

#include "engine/service/BackgroundCall.h"
#include "rx/Rx.h"

#include <exception>
#include <functional>

namespace engine {

// An observable that runs the work on a worker when subscribed and gives its
// value (or the exception it threw) on the main thread; disposing of the
// subscription cancels the hand-over.
template <class T> rx::Observable<T> onWorker(std::function<T()> work)
{
    return rx::create<T>([work](const rx::Observer<T>& observer) {
        auto token = engine::runInBackground<T>([work](const engine::CallToken&) { return work(); },
            [observer](T value) {
                observer.onNext(value);
                observer.onCompleted();
            },
            [observer](std::exception_ptr failure) { observer.onError(rx::Error(failure)); });
        return rx::Disposable([token] { token->cancel(); });
    });
}

} // namespace engine
