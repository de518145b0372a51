#pragma once

#include "rx/Rx.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace library {

// A command whose newest execution wins: executing it while a run is under
// way abandons that run (its answer never arrives) and starts the new one.
// Elements, errors and the executing state are streams, as with rx::Action.
// Main thread.
template <class Input, class Element> class LatestAction {
public:
    using Work = std::function<rx::Observable<Element>(const Input&)>;

    explicit LatestAction(Work work)
        : state_(std::make_shared<State>())
    {
        state_->work = std::move(work);
    }

    void execute(const Input& input) const
    {
        auto state = state_;
        const std::uint64_t run = ++state->runs;
        state->current.dispose();
        state->executing.accept(true);
        const std::weak_ptr<State> weak = state;
        auto ended = [weak, run] {
            if (auto s = weak.lock(); s && s->runs == run)
                s->executing.accept(false);
        };
        state->current = state->work(input).subscribe(
            [weak, run](const Element& element) {
                if (auto s = weak.lock(); s && s->runs == run)
                    s->elements.accept(element);
            },
            [weak, run, ended](const rx::Error& error) {
                ended();
                if (auto s = weak.lock(); s && s->runs == run)
                    s->errors.accept(error);
            },
            ended);
    }

    rx::Observable<Element> elements() const { return state_->elements.asObservable(); }
    rx::Observable<rx::Error> errors() const { return state_->errors.asObservable(); }
    rx::Observable<bool> executing() const { return state_->executing.asObservable(); }

private:
    struct State {
        ~State() { current.dispose(); }
        Work work;
        std::uint64_t runs = 0;
        rx::Disposable current;
        rx::PublishRelay<Element> elements;
        rx::PublishRelay<rx::Error> errors;
        rx::BehaviorRelay<bool> executing { false };
    };
    std::shared_ptr<State> state_;
};

} // namespace library
