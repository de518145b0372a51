#pragma once

// Action<Input, Element>: a command that runs one job at a time and
// publishes its elements, errors and executing state.

#include "rx/Observable.h"
#include "rx/Subjects.h"

#include <string>

namespace rx {

// The errors of an Action: refused because it was not enabled (disabled, or
// already executing), or the work failed.
class ActionError : public std::exception {
public:
    enum class Kind { NotEnabled, UnderlyingError };

    static ActionError notEnabled() { return ActionError(Kind::NotEnabled, std::nullopt); }
    static ActionError underlyingError(Error error)
    {
        return ActionError(Kind::UnderlyingError, std::move(error));
    }

    Kind kind() const { return kind_; }
    bool isNotEnabled() const { return kind_ == Kind::NotEnabled; }
    // The work's error (for UnderlyingError).
    const std::optional<Error>& underlying() const { return underlying_; }

    const char* what() const noexcept override { return message_.c_str(); }

private:
    ActionError(Kind kind, std::optional<Error> underlying)
        : kind_(kind)
        , underlying_(std::move(underlying))
        , message_(underlying_ ? underlying_->what() : std::string("action not enabled"))
    {
    }

    Kind kind_;
    std::optional<Error> underlying_;
    std::string message_;
};

// Input may be void (execute() takes no argument). A handle: copies share the
// same action; when the last copy goes, a running work is disposed.
template <class Input, class Element> class Action {
public:
    using InputArg = std::conditional_t<std::is_void_v<Input>, Unit, Input>;
    using WorkFactory = std::function<Observable<Element>(const InputArg&)>;

    // work: Input → Observable<Element> (no argument for void input).
    template <class F>
    requires(
        std::is_invocable_v<F&,
            const InputArg&> || (std::is_void_v<Input> && std::is_invocable_v<F&>)) explicit Action(F work)
        : Action(just(true), std::move(work))
    {
    }

    // enabledIf: the action is disabled until it gives true.
    template <class F>
    requires(std::is_invocable_v<F&, const InputArg&> || (std::is_void_v<Input> && std::is_invocable_v<F&>))
        Action(Observable<bool> enabledIf, F work)
        : state_(std::make_shared<State>())
    {
        if constexpr (std::is_invocable_v<F&, const InputArg&>)
            state_->work = [work](const InputArg& input) mutable { return Observable<Element>(work(input)); };
        else
            state_->work = [work](const InputArg&) mutable { return Observable<Element>(work()); };
        std::weak_ptr<State> weak = state_;
        state_->enabledIfSubscription = enabledIf.subscribe([weak](bool enabled) {
            if (auto state = weak.lock()) {
                {
                    std::lock_guard lock(state->mutex);
                    state->enabledIf = enabled;
                }
                state->enabledIfRelay.accept(enabled);
            }
        });
    }

    // Starts the work at once, whether or not the result is subscribed. The
    // result replays this execution's elements and its end; it fails with
    // ActionError (notEnabled when refused, underlyingError when the work
    // failed). Disposing the result does not cancel the work.
    Observable<Element> execute(const InputArg& input) const requires(!std::is_void_v<Input>)
    {
        return run(input);
    }
    Observable<Element> execute() const requires(std::is_void_v<Input> || std::is_same_v<Input, Unit>)
    {
        return run(Unit {});
    }

    // The elements of every execution.
    Observable<Element> elements() const { return state_->elements.asObservable(); }
    // notEnabled refusals and the failures of the work.
    Observable<ActionError> errors() const { return state_->errors.asObservable(); }
    // false at first; true from execute until the work ends.
    Observable<bool> executing() const { return state_->executingRelay.asObservable(); }
    // enabledIf and not executing.
    Observable<bool> enabled() const
    {
        return combineLatest(state_->enabledIfRelay.asObservable(), state_->executingRelay.asObservable(),
            [](bool enabledIf, bool executing) { return enabledIf && !executing; })
            .distinctUntilChanged();
    }

private:
    struct State {
        ~State()
        {
            enabledIfSubscription.dispose();
            currentWork.dispose();
        }

        std::mutex mutex;
        WorkFactory work;
        bool enabledIf = false;
        bool executing = false;
        std::uint64_t runs = 0;
        Disposable currentWork;
        Disposable enabledIfSubscription;
        BehaviorRelay<bool> enabledIfRelay { false };
        BehaviorRelay<bool> executingRelay { false };
        PublishRelay<Element> elements;
        PublishRelay<ActionError> errors;
    };

    Observable<Element> run(const InputArg& input) const
    {
        const std::shared_ptr<State>& state = state_;
        bool accepted;
        std::uint64_t run = 0;
        {
            std::lock_guard lock(state->mutex);
            accepted = state->enabledIf && !state->executing;
            if (accepted) {
                state->executing = true;
                run = ++state->runs;
            }
        }
        if (!accepted) {
            state->errors.accept(ActionError::notEnabled());
            return error<Element>(ActionError::notEnabled());
        }
        state->executingRelay.accept(true);

        auto result
            = std::make_shared<detail::SubjectCore<Element>>(detail::SubjectCore<Element>::replayAll, true);
        std::weak_ptr<State> weak = state;
        // The flag goes down before anything else learns that the work ended.
        auto finish = [weak] {
            if (auto state = weak.lock()) {
                {
                    std::lock_guard lock(state->mutex);
                    state->executing = false;
                }
                state->executingRelay.accept(false);
            }
        };
        Disposable subscription = state->work(input).subscribe(
            [weak, result](const Element& v) {
                if (auto state = weak.lock())
                    state->elements.accept(v);
                result->onNext(v);
            },
            [weak, result, finish](const Error& e) {
                finish();
                const ActionError failure = ActionError::underlyingError(e);
                if (auto state = weak.lock())
                    state->errors.accept(failure);
                result->onError(failure);
            },
            [result, finish] {
                finish();
                result->onCompleted();
            });
        {
            std::lock_guard lock(state->mutex);
            if (state->runs == run)
                state->currentWork = subscription;
        }
        return Observable<Element>([result](const Observer<Element>& o) { return result->subscribe(o); });
    }

    std::shared_ptr<State> state_;
};

} // namespace rx
