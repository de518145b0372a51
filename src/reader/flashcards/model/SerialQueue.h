/*
 * Feeds queued requests to a work function and starts the next one only when the current stream
 * has completed or failed. Its state sits behind a shared pointer that the callbacks hold weakly,
 * so an answer arriving after the queue is gone is ignored.
 */
#pragma once

#include "rx/Rx.h"

#include <deque>
#include <functional>
#include <memory>
#include <utility>

namespace flashcards {

// Runs requests one at a time, in the order they were made: a request made
// while another runs waits for it instead of being dropped. Each answer is
// published with the request it answers.
template <class In, class Out> class SerialQueue {
public:
    using Work = std::function<rx::Observable<Out>(const In&)>;

    explicit SerialQueue(Work work)
        : state_(std::make_shared<State>())
    {
        state_->work = std::move(work);
    }

    void execute(const In& input)
    {
        state_->queue.push_back(input);
        State::next(state_);
    }

    rx::Observable<std::pair<In, Out>> elements() const { return state_->elements.asObservable(); }
    rx::Observable<std::pair<In, rx::Error>> errors() const { return state_->errors.asObservable(); }
    // Still true while an answer or error is being published, because running is cleared only when
    // the stream ends.
    bool isBusy() const { return state_->running || !state_->queue.empty(); }

private:
    struct State {
        Work work;
        std::deque<In> queue;
        bool running = false;
        rx::Disposable current;
        rx::PublishRelay<std::pair<In, Out>> elements;
        rx::PublishRelay<std::pair<In, rx::Error>> errors;

        static void next(const std::shared_ptr<State>& self)
        {
            if (self->running || self->queue.empty())
                return;
            self->running = true;
            In input = self->queue.front();
            self->queue.pop_front();
            std::weak_ptr<State> weak = self;
            auto finished = [weak] {
                if (auto s = weak.lock()) {
                    // Must be cleared before next(), which returns at once while it is set.
                    s->running = false;
                    next(s);
                }
            };
            rx::Observable<Out> stream = [&] {
                try {
                    // A throw from the work becomes an error stream, so it is published like any
                    // failure and the queue moves on.
                    return self->work(input);
                } catch (...) {
                    return rx::error<Out>(rx::Error(std::current_exception()));
                }
            }();
            // Only the first value counts: a stream giving A, then B, publishes A alone. One that
            // completes without a value publishes nothing, yet still lets the next request start.
            auto answered = std::make_shared<bool>(false);
            self->current = stream.subscribe(
                [weak, input, answered](const Out& out) {
                    if (auto s = weak.lock(); s && !*answered) {
                        *answered = true;
                        s->elements.accept({ input, out });
                    }
                },
                [weak, input, finished](const rx::Error& e) {
                    if (auto s = weak.lock())
                        s->errors.accept({ input, e });
                    finished();
                },
                [finished] { finished(); });
        }
    };

    std::shared_ptr<State> state_;
};

} // namespace flashcards
