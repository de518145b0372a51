/*
 * Models a stream as a shared function that receives an observer and returns the handle that ends
 * its work; nothing runs until someone subscribes. Each subscription wraps the observer in a Sink,
 * hands that to the function and stores the returned handle as the upstream. Operators build a new
 * stream whose function subscribes to the source with translating callbacks, so values travel down
 * a chain of sinks while disposal travels up it. Operators that join several sources or use timers
 * keep state on the heap and pass events through a gate, whereas sharing keeps one state for many
 * subscribers.
 */
#pragma once

// Observable<T>, its operators and the free creation and combination
// functions.

#include "rx/Core.h"
#include "rx/Scheduler.h"
#include "rx/detail/SerialGate.h"
#include "rx/detail/SubjectCore.h"

#include <deque>
#include <tuple>
#include <vector>

namespace rx {

template <class T> class Observable;

namespace detail {
struct DriverKind;
struct SignalKind;
} // namespace detail

template <class Kind, class T> class SharedSequence;

// A main-thread stream that never fails and replays its latest value.
template <class T> using Driver = SharedSequence<detail::DriverKind, T>;

// A main-thread stream that never fails, without replay.
template <class T> using Signal = SharedSequence<detail::SignalKind, T>;

// Accepts Observable<T> itself and classes publicly derived from it, by value or by reference,
// since A is decayed first. combineLatest(), merge() and the asDriver() overloads use it to tell a
// stream from a selector or a plain value.
template <class A>
concept ObservableLike = requires
{
    typename std::decay_t<A>::value_type;
}
&&std::derived_from<std::decay_t<A>, Observable<typename std::decay_t<A>::value_type>>;

template <class A> using ElementOf = typename std::decay_t<A>::value_type;

// Declared ahead of the class because catchErrorJustReturn(), catchErrorComplete() and the
// asDriver() and asSignal() overloads use them in their bodies.
template <class T> Observable<T> just(T value);
template <class T> Observable<T> empty();

// Side effects for doOn(); every handler is optional.
template <class T> struct DoHandlers {
    std::function<void(const T&)> onNext = {};
    std::function<void(const Error&)> onError = {};
    std::function<void()> onCompleted = {};
    std::function<void()> onSubscribe = {}; // before the source is subscribed
    std::function<void()> onDispose = {}; // after the subscription is disposed (also after a terminal event)
};

namespace detail {

template <class T>
Driver<T> makeDriver(Observable<T> source, std::function<Observable<T>(const Error&)> recover);
template <class T>
Signal<T> makeSignal(Observable<T> source, std::function<Observable<T>(const Error&)> recover);

// Captures a copy of the observer, which shares its implementation, so the callback may outlive
// the reference passed in and keeps the downstream sink alive.
template <class T> auto forwardNext(const Observer<T>& o)
{
    return [o](const T& value) { o.onNext(value); };
}
template <class T> auto forwardError(const Observer<T>& o)
{
    return [o](const Error& error) { o.onError(error); };
}
template <class T> auto forwardCompleted(const Observer<T>& o)
{
    return [o] { o.onCompleted(); };
}

// One subscription: enforces the event grammar (at most one terminal event,
// nothing after it or after disposal) and disposes the upstream once.
template <class T> class Sink final : public ObserverBase<T> {
public:
    Sink(Observer<T> downstream, std::function<void()> onDisposed)
        : downstream_(std::move(downstream))
        , onDisposed_(std::move(onDisposed))
    {
    }

    void onNext(const T& value) override
    {
        // Reads the flag without taking a lock: the sink does not serialise values, so a source
        // that emits from several threads has to bring its own ordering, as the combining
        // operators do with their gate.
        if (!stopped_.load())
            downstream_.onNext(value);
    }
    void onError(const Error& error) override
    {
        // The first terminal event wins and a later error or completion is dropped. The flag is
        // raised before the handler runs, so values emitted from within the handler are dropped
        // too. Disposal follows the handler, so onDisposed comes after it unless the handler
        // itself disposes the subscription.
        if (stopped_.exchange(true))
            return;
        downstream_.onError(error);
        dispose();
    }
    void onCompleted() override
    {
        if (stopped_.exchange(true))
            return;
        downstream_.onCompleted();
        dispose();
    }

    // The upstream handle exists only after the subscribe function has returned, and a source such
    // as just() has completed by then. The slot is already disposed in that case, so it disposes
    // the late handle at once instead of keeping it.
    void setUpstream(Disposable upstream) { upstream_.set(std::move(upstream)); }

    // The source went away: the subscription ends, and the downstream
    // observer is let go, which breaks the cycle of a chain of operators
    // (each sink holds its upstream, each upstream sink its downstream).
    void release() override
    {
        dispose();
        downstream_ = Observer<T>();
    }

    // Two flags are needed: a terminal event raises stopped_ and must still get through here to
    // end the upstream. With disposed_ alone, values could pass while the terminal handler runs;
    // with stopped_ alone, the exchange would find it set and skip the cleanup.
    void dispose()
    {
        stopped_.store(true);
        if (disposed_.exchange(true))
            return;
        upstream_.dispose();
        if (onDisposed_) {
            // Moved to a local so the callback's captures are released once it has run, although
            // the sink itself may live on with its handle.
            auto onDisposed = std::move(onDisposed_);
            onDisposed_ = nullptr;
            onDisposed();
        }
    }

private:
    // The downstream observer is kept until the sink dies, so that a handler
    // that disposes its own subscription keeps running safely.
    Observer<T> downstream_;
    std::function<void()> onDisposed_;
    SerialDisposable upstream_;
    std::atomic<bool> stopped_ { false };
    std::atomic<bool> disposed_ { false };
};

template <class T> class ObserveOnState;
template <class T> class ThrottleState;
template <class T> class DebounceState;
template <class T> class DelayState;
template <class T> class ShareState;

} // namespace detail

// A cold stream of T: every subscription runs the subscribe function anew
// (subjects, relays and share() make streams hot). Copies share the function.
template <class T> class Observable {
public:
    using value_type = T;
    using SubscribeFn = std::function<Disposable(const Observer<T>&)>;

    // A stream that never emits.
    Observable()
        : Observable([](const Observer<T>&) { return Disposable(); })
    {
    }
    explicit Observable(SubscribeFn subscribe)
        : subscribe_(std::make_shared<const SubscribeFn>(std::move(subscribe)))
    {
    }

    Disposable subscribe(const Observer<T>& observer) const { return subscribeWith(observer, {}); }

    // Every handler is optional. An error without onError ends the
    // subscription quietly (it is logged at debug level). onDisposed runs
    // once, when the subscription ends by a terminal event or by dispose().
    Disposable subscribe(std::function<void(const T&)> onNext = {},
        std::function<void(const Error&)> onError = {}, std::function<void()> onCompleted = {},
        std::function<void()> onDisposed = {}) const
    {
        return subscribeWith(Observer<T>(std::move(onNext), std::move(onError), std::move(onCompleted)),
            std::move(onDisposed));
    }

    Observable<T> asObservable() const { return *this; }

    // --- transforming and filtering -------------------------------------

    template <class F> auto map(F transform) const
    {
        using U = std::decay_t<std::invoke_result_t<F&, const T&>>;
        // The closure copies the stream and transform, and each subscription copies transform
        // again into its own callback. A transform that counts its calls therefore starts from its
        // initial count for every subscriber; mutable lets it change that copy.
        return Observable<U>([source = *this, transform](const Observer<U>& o) {
            return source.subscribe(
                Observer<T>([o, transform](const T& v) mutable { o.onNext(transform(v)); },
                    detail::forwardError(o), detail::forwardCompleted(o)));
        });
    }

    template <class F> Observable<T> filter(F predicate) const
    {
        return Observable<T>([source = *this, predicate](const Observer<T>& o) {
            return source.subscribe(Observer<T>(
                [o, predicate](const T& v) mutable {
                    if (predicate(v))
                        o.onNext(v);
                },
                detail::forwardError(o), detail::forwardCompleted(o)));
        });
    }

    // transform returns std::optional<U>; empty results are dropped.
    template <class F> auto compactMap(F transform) const
    {
        using U = typename std::decay_t<std::invoke_result_t<F&, const T&>>::value_type;
        return Observable<U>([source = *this, transform](const Observer<U>& o) {
            return source.subscribe(Observer<T>(
                [o, transform](const T& v) mutable {
                    // Tests whether the optional is filled, not the value inside: transform
                    // results of optional(0), nullopt and optional(3) send 0 and 3 on.
                    if (auto result = transform(v))
                        o.onNext(*result);
                },
                detail::forwardError(o), detail::forwardCompleted(o)));
        });
    }

    // Drops a value equal (by equal(previous, value)) to the one before it.
    template <class Eq> Observable<T> distinctUntilChanged(Eq equal) const
    {
        return Observable<T>([source = *this, equal](const Observer<T>& o) {
            auto last = std::make_shared<std::optional<T>>();
            return source.subscribe(Observer<T>(
                [o, equal, last](const T& v) mutable {
                    if (*last && equal(**last, v))
                        return;
                    // Stored before it is sent, so a value the downstream triggers from its
                    // handler is compared with this one. The first value passes because the slot
                    // is still empty; 1, 1, 2, 1 comes out as 1, 2, 1.
                    last->emplace(v);
                    o.onNext(v);
                },
                detail::forwardError(o), detail::forwardCompleted(o)));
        });
    }

    Observable<T> distinctUntilChanged() const requires std::equality_comparable<T>
    {
        return distinctUntilChanged(std::equal_to<T>());
    }

    Observable<T> skip(std::size_t count) const
    {
        return Observable<T>([source = *this, count](const Observer<T>& o) {
            // Counts down per subscription: with skip(2), the values 5, 6, 7 take it from 2 to 1
            // to 0 and then let 7 through. A source that ends sooner just passes its terminal
            // event.
            auto remaining = std::make_shared<std::size_t>(count);
            return source.subscribe(Observer<T>(
                [o, remaining](const T& v) {
                    if (*remaining > 0)
                        --*remaining;
                    else
                        o.onNext(v);
                },
                detail::forwardError(o), detail::forwardCompleted(o)));
        });
    }

    // The first count values, then completion (which disposes the source).
    Observable<T> take(std::size_t count) const
    {
        return Observable<T>([source = *this, count](const Observer<T>& o) {
            // Handled apart because completion otherwise follows a value: without this branch
            // take(0) would subscribe and then ignore values until the source ended.
            if (count == 0) {
                o.onCompleted();
                return Disposable();
            }
            auto remaining = std::make_shared<std::size_t>(count);
            return source.subscribe(Observer<T>(
                [o, remaining](const T& v) {
                    if (*remaining == 0)
                        return;
                    // Lowered before the value is sent, so a value emitted from inside the handler
                    // is counted correctly. With take(2), a first value whose handler triggers a
                    // second brings the count to 0 and completes; the outer call then sees 0 as
                    // well and completes again, which the sink ignores.
                    --*remaining;
                    o.onNext(v);
                    if (*remaining == 0)
                        o.onCompleted();
                },
                detail::forwardError(o), detail::forwardCompleted(o)));
        });
    }

    // Ends when other emits: the source is disposed, then the stream
    // completes. An error of other passes on; its completion is ignored.
    template <class U> Observable<T> takeUntil(const Observable<U>& other) const
    {
        return Observable<T>([source = *this, other](const Observer<T>& o) {
            auto gate = std::make_shared<detail::SerialGate>();
            auto sourceSubscription = std::make_shared<detail::SerialDisposable>();
            // The other stream is subscribed first, so one that emits during its own subscribe
            // call ends the result before the source has started.
            Disposable otherSubscription = other.subscribe(Observer<U>(
                [o, gate, sourceSubscription](const U&) {
                    gate->run([=]() mutable {
                        // The source is cut off before completion is announced, so its
                        // subscription has ended by the time the downstream hears of it. If the
                        // source is not subscribed yet, this marks the slot as disposed, which the
                        // check below looks for.
                        sourceSubscription->dispose();
                        o.onCompleted();
                    });
                },
                [o, gate](const Error& e) {
                    gate->run([=]() mutable {
                        o.onError(e);
                    });
                },
                [] {}));
            if (!sourceSubscription->isDisposed()) {
                sourceSubscription->set(source.subscribe(Observer<T>(
                    [o, gate](const T& v) {
                        gate->run([=]() mutable {
                            o.onNext(v);
                        });
                    },
                    [o, gate](const Error& e) {
                        gate->run([=]() mutable {
                            o.onError(e);
                        });
                    },
                    [o, gate] {
                        gate->run([=]() mutable {
                            o.onCompleted();
                        });
                    })));
            }
            return Disposable([otherSubscription, sourceSubscription] {
                otherSubscription.dispose();
                sourceSubscription->dispose();
            });
        });
    }

    Observable<T> startWith(T first) const
    {
        return Observable<T>([source = *this, first](const Observer<T>& o) {
            o.onNext(first);
            return source.subscribe(o);
        });
    }

    // Only the terminal event passes.
    Observable<T> ignoreElements() const
    {
        return Observable<T>([source = *this](const Observer<T>& o) {
            return source.subscribe(
                Observer<T>([](const T&) {}, detail::forwardError(o), detail::forwardCompleted(o)));
        });
    }

    // --- flattening and combining ---------------------------------------

    // Maps each value to a stream and merges them; completes when the source
    // and every inner stream have completed.
    template <class F> auto flatMap(F selector) const
    {
        using U = ElementOf<std::invoke_result_t<F&, const T&>>;
        return Observable<U>([source = *this, selector](const Observer<U>& o) {
            struct State {
                detail::SerialGate gate;
                // Counted outside the gate too (as an inner stream starts).
                std::atomic<std::size_t> active = 0;
                bool sourceDone = false;
                detail::CompositeDisposable subscriptions;
            };
            auto state = std::make_shared<State>();
            auto sourceSubscription = std::make_shared<detail::SerialDisposable>();
            // The slot puts the source under the same composite as the inner streams, with the
            // lowest key, so that disposing the state ends the source before the inner streams.
            state->subscriptions.add(Disposable([sourceSubscription] { sourceSubscription->dispose(); }));
            sourceSubscription->set(source.subscribe(Observer<T>(
                [o, state, selector](const T& v) mutable {
                    Observable<U> inner = selector(v);
                    // Raised before inner is subscribed: an inner stream such as just() completes
                    // within that call, and lowering the unsigned count from 0 would wrap it
                    // around, so the stream would miss its completion.
                    ++state->active;
                    auto slot = std::make_shared<detail::SerialDisposable>();
                    // The key must exist before the inner stream is subscribed, because its
                    // completion handler removes the entry by key. If it completes within
                    // subscribe(), the slot is disposed by then and set() disposes the late handle
                    // at once.
                    const auto key = state->subscriptions.add(Disposable([slot] { slot->dispose(); }));
                    slot->set(inner.subscribe(Observer<U>(
                        [o, state](const U& u) {
                            state->gate.run([=]() mutable {
                                o.onNext(u);
                            });
                        },
                        [o, state](const Error& e) {
                            state->gate.run([=]() mutable {
                                o.onError(e);
                            });
                        },
                        [o, state, key] {
                            state->gate.run([=]() mutable {
                                state->subscriptions.remove(key);
                                // Traced with two inner streams: the source ends while active is
                                // 2, so nothing is sent; the first inner completion gives 1, the
                                // second 0 with sourceDone set, and the result completes.
                                if (--state->active == 0 && state->sourceDone)
                                    o.onCompleted();
                            });
                        })));
                },
                [o, state](const Error& e) {
                    state->gate.run([=]() mutable {
                        o.onError(e);
                    });
                },
                [o, state] {
                    state->gate.run([=]() mutable {
                        state->sourceDone = true;
                        if (state->active == 0)
                            o.onCompleted();
                    });
                })));
            return Disposable([state] { state->subscriptions.dispose(); });
        });
    }

    // Maps each value to a stream and follows only the newest one: the
    // previous inner stream is disposed before the next is subscribed.
    // Completes when the source and the current inner stream have completed.
    template <class F> auto flatMapLatest(F selector) const
    {
        using U = ElementOf<std::invoke_result_t<F&, const T&>>;
        return Observable<U>([source = *this, selector](const Observer<U>& o) {
            struct State {
                detail::SerialGate gate;
                // Read and written outside the gate too (as an inner stream
                // starts).
                std::atomic<std::uint64_t> latest = 0;
                std::atomic<bool> innerActive = false;
                bool sourceDone = false;
                detail::SerialDisposable inner;
                detail::SerialDisposable source;
            };
            auto state = std::make_shared<State>();
            state->source.set(source.subscribe(Observer<T>(
                [o, state, selector](const T& v) mutable {
                    Observable<U> next = selector(v);
                    // Each inner stream is stamped with a number, and its callbacks compare it
                    // with latest inside the gate. An event of stream 1 that arrives when latest
                    // is already 2 is thus dropped, even if disposing stream 1 came too late to
                    // stop it.
                    const std::uint64_t id = ++state->latest;
                    state->innerActive = true;
                    // Storing an empty handle makes the slot dispose the previous inner stream
                    // now; waiting for the set() further down would leave both running while the
                    // new one is subscribed.
                    state->inner.set(Disposable());
                    Disposable subscription = next.subscribe(Observer<U>(
                        [o, state, id](const U& u) {
                            state->gate.run([=]() mutable {
                                if (state->latest == id)
                                    o.onNext(u);
                            });
                        },
                        [o, state, id](const Error& e) {
                            state->gate.run([=]() mutable {
                                if (state->latest == id)
                                    o.onError(e);
                            });
                        },
                        [o, state, id] {
                            state->gate.run([=]() mutable {
                                if (state->latest != id)
                                    return;
                                state->innerActive = false;
                                if (state->sourceDone)
                                    o.onCompleted();
                            });
                        }));
                    // If subscribing to stream 1 makes the source emit again, stream 2 has already
                    // stored its handle in the slot. Storing the handle of stream 1 now would
                    // dispose stream 2, so the outdated handle is disposed instead.
                    const bool current = state->latest == id;
                    // A newer value may have arrived while the inner stream was subscribed.
                    if (current)
                        state->inner.set(subscription);
                    else
                        subscription.dispose();
                },
                [o, state](const Error& e) {
                    state->gate.run([=]() mutable {
                        o.onError(e);
                    });
                },
                [o, state] {
                    state->gate.run([=]() mutable {
                        state->sourceDone = true;
                        if (!state->innerActive)
                            o.onCompleted();
                    });
                })));
            return Disposable([state] {
                state->source.dispose();
                state->inner.dispose();
            });
        });
    }

    // Pairs each source value with the latest value of other, through
    // selector(value, latest). Source values before other has a value are
    // dropped; errors of either side pass on; completion of the source ends
    // the stream.
    template <class U, class F> auto withLatestFrom(const Observable<U>& other, F selector) const
    {
        using R = std::decay_t<std::invoke_result_t<F&, const T&, const U&>>;
        return Observable<R>([source = *this, other, selector](const Observer<R>& o) {
            struct State {
                detail::SerialGate gate;
                std::optional<U> latest;
            };
            auto state = std::make_shared<State>();
            // Subscribed before the source, so a value that other emits during subscribe(), such
            // as a replayed one, is in place when the source's first value arrives.
            Disposable otherSubscription = other.subscribe(Observer<U>(
                [state](const U& u) {
                    state->gate.run([=]() mutable {
                        state->latest.emplace(u);
                    });
                },
                [o, state](const Error& e) {
                    state->gate.run([=]() mutable {
                        o.onError(e);
                    });
                },
                [] {}));
            Disposable sourceSubscription = source.subscribe(Observer<T>(
                [o, state, selector](const T& v) mutable {
                    state->gate.run([=]() mutable {
                        // Reads latest inside the gate that its update also goes through. If other
                        // emits 1, the source a, other 2 and the source b, selector sees (a, 1)
                        // and (b, 2); a change of other alone sends nothing.
                        if (state->latest)
                            o.onNext(selector(v, *state->latest));
                    });
                },
                [o, state](const Error& e) {
                    state->gate.run([=]() mutable {
                        o.onError(e);
                    });
                },
                [o, state] {
                    state->gate.run([=]() mutable {
                        o.onCompleted();
                    });
                }));
            return Disposable([otherSubscription, sourceSubscription] {
                sourceSubscription.dispose();
                otherSubscription.dispose();
            });
        });
    }

    template <class U> Observable<U> withLatestFrom(const Observable<U>& other) const
    {
        return withLatestFrom(other, [](const T&, const U& latest) { return latest; });
    }

    // --- time and threads -----------------------------------------------

    // The first value of a burst passes at once and opens a window of the
    // given length; with latest, the last value that arrived within a window
    // passes at its end and opens the next one (without latest, such values
    // are dropped). Completion first emits a pending value; an error drops it.
    Observable<T> throttle(double seconds, bool latest, SchedulerRef scheduler) const;

    // A value passes once the interval has gone by without a newer one.
    // Completion first emits a pending value; an error drops it.
    Observable<T> debounce(double seconds, SchedulerRef scheduler) const;

    // Values and completion arrive the interval later; an error at once.
    Observable<T> delay(double seconds, SchedulerRef scheduler) const;

    // Delivers the events on the scheduler, in order. With the main
    // scheduler on the main thread and nothing queued for this subscription,
    // an event is delivered at once.
    Observable<T> observeOn(SchedulerRef scheduler) const;

    // Subscribes to the source on the scheduler.
    Observable<T> subscribeOn(SchedulerRef scheduler) const
    {
        return Observable<T>([source = *this, scheduler](const Observer<T>& o) {
            // The slot exists before the work is scheduled, so disposal is covered at either
            // stage: work that has not started is cancelled through its handle, and work already
            // running finds the slot disposed, so set() ends the new subscription. Events are not
            // moved: they reach o on the thread where the source emits.
            auto subscription = std::make_shared<detail::SerialDisposable>();
            Disposable scheduled
                = scheduler->schedule([source, o, subscription] { subscription->set(source.subscribe(o)); });
            return Disposable([scheduled, subscription] {
                scheduled.dispose();
                subscription->dispose();
            });
        });
    }

    // --- errors ---------------------------------------------------------

    // On an error, continues with handler(error).
    template <class F> Observable<T> catchError(F handler) const
    {
        return Observable<T>([source = *this, handler](const Observer<T>& o) {
            auto fallback = std::make_shared<detail::SerialDisposable>();
            Disposable subscription = source.subscribe(Observer<T>(
                detail::forwardNext(o),
                [o, handler, fallback](const Error& e) mutable {
                    // Runs while the source's sink is still delivering the error; that sink
                    // releases the source after this handler returns, so the fallback is
                    // subscribed first. An error of the fallback goes straight to o, and handler
                    // is not asked again.
                    Observable<T> next = handler(e);
                    fallback->set(next.subscribe(o));
                },
                detail::forwardCompleted(o)));
            return Disposable([subscription, fallback] {
                subscription.dispose();
                fallback->dispose();
            });
        });
    }

    Observable<T> catchErrorJustReturn(T value) const
    {
        return catchError([value](const Error&) { return just(value); });
    }

    Observable<T> catchErrorComplete() const
    {
        return catchError([](const Error&) { return empty<T>(); });
    }

    // --- side effects and sharing ---------------------------------------

    Observable<T> doOn(DoHandlers<T> handlers) const
    {
        return Observable<T>([source = *this, handlers](const Observer<T>& o) {
            if (handlers.onSubscribe)
                handlers.onSubscribe();
            Disposable subscription = source.subscribe(Observer<T>(
                [o, handlers](const T& v) {
                    if (handlers.onNext)
                        handlers.onNext(v);
                    o.onNext(v);
                },
                [o, handlers](const Error& e) {
                    if (handlers.onError)
                        handlers.onError(e);
                    o.onError(e);
                },
                [o, handlers] {
                    if (handlers.onCompleted)
                        handlers.onCompleted();
                    o.onCompleted();
                }));
            // Reached through the sink's one-time disposal, so onDispose runs once: after an
            // asynchronous completion the order is the onCompleted handler, the downstream's
            // completion, then onDispose.
            return Disposable([subscription, onDispose = handlers.onDispose] {
                subscription.dispose();
                if (onDispose)
                    onDispose();
            });
        });
    }
    Observable<T> doOnNext(std::function<void(const T&)> fn) const
    {
        return doOn({ .onNext = std::move(fn) });
    }
    Observable<T> doOnError(std::function<void(const Error&)> fn) const
    {
        return doOn({ .onError = std::move(fn) });
    }
    Observable<T> doOnCompleted(std::function<void()> fn) const
    {
        return doOn({ .onCompleted = std::move(fn) });
    }
    Observable<T> doOnSubscribe(std::function<void()> fn) const
    {
        return doOn({ .onSubscribe = std::move(fn) });
    }
    Observable<T> doOnDispose(std::function<void()> fn) const { return doOn({ .onDispose = std::move(fn) }); }

    // One subscription to the source shared by all subscribers, made by the
    // first and disposed with the last; a later subscriber starts it again.
    Observable<T> share() const { return shareReplay(0); }

    // As share(), and new subscribers receive the latest values (up to the
    // given number) of the current connection.
    Observable<T> shareReplay(std::size_t bufferSize) const;

    // --- traits and binding ---------------------------------------------

    // As a Driver: on the main scheduler, shared with replay of the latest
    // value; an error ends the stream, or is replaced by a value, a stream
    // (asDriver(Observable)) or the stream made by a function of the error.
    Driver<T> asDriver() const
    {
        return detail::makeDriver<T>(*this, [](const Error&) { return empty<T>(); });
    }
    // The constraint keeps the overloads apart: a callable that takes an error goes to the
    // recovery overload and a stream to the one taking Observable, leaving plain values here.
    template <class V>
    requires(std::convertible_to<V, T> && !std::invocable<V&, const Error&> && !ObservableLike<V>)
        Driver<T> asDriver(V onErrorJustReturn)
    const
    {
        // Converted to T right away, so just() makes a stream of T and not of the argument's type:
        // a string literal given to a stream of std::string becomes an Observable<std::string>.
        return detail::makeDriver<T>(
            *this, [value = T(std::move(onErrorJustReturn))](const Error&) { return just(value); });
    }
    Driver<T> asDriver(Observable<T> onErrorDriveWith) const
    {
        return detail::makeDriver<T>(*this, [onErrorDriveWith](const Error&) { return onErrorDriveWith; });
    }
    template <class F>
    requires std::invocable<F&, const Error&> Driver<T> asDriver(F onErrorRecover)
    const
    {
        return detail::makeDriver<T>(
            *this, [onErrorRecover](const Error& e) mutable { return Observable<T>(onErrorRecover(e)); });
    }

    // As a Signal: like asDriver, without replay.
    Signal<T> asSignal() const
    {
        return detail::makeSignal<T>(*this, [](const Error&) { return empty<T>(); });
    }
    template <class V>
    requires(std::convertible_to<V, T> && !std::invocable<V&, const Error&> && !ObservableLike<V>)
        Signal<T> asSignal(V onErrorJustReturn)
    const
    {
        return detail::makeSignal<T>(
            *this, [value = T(std::move(onErrorJustReturn))](const Error&) { return just(value); });
    }
    Signal<T> asSignal(Observable<T> onErrorSignalWith) const
    {
        return detail::makeSignal<T>(*this, [onErrorSignalWith](const Error&) { return onErrorSignalWith; });
    }
    template <class F>
    requires std::invocable<F&, const Error&> Signal<T> asSignal(F onErrorRecover)
    const
    {
        return detail::makeSignal<T>(
            *this, [onErrorRecover](const Error& e) mutable { return Observable<T>(onErrorRecover(e)); });
    }

    // Sends the values to a relay (accept), an observer, subject or control
    // property (onNext), or a function. An error ends the binding quietly.
    template <class Target> Disposable bind(Target target) const
    {
        // The forms are tried in this order at compile time, so a target that has both accept()
        // and onNext() is given accept(). Terminal events are not forwarded in any of the forms: a
        // subject bound to a stream that ends receives no completion from it.
        if constexpr (requires(const Target& t, const T& v) { t.accept(v); }) {
            return subscribe([target](const T& v) { target.accept(v); });
        } else if constexpr (requires(const Target& t, const T& v) { t.onNext(v); }) {
            return subscribe([target](const T& v) { target.onNext(v); });
        } else {
            static_assert(
                std::is_invocable_v<Target&, const T&>, "bind needs a relay, an observer or a function");
            return subscribe(std::function<void(const T&)>(std::move(target)));
        }
    }

private:
    Disposable subscribeWith(const Observer<T>& observer, std::function<void()> onDisposed) const
    {
        // Events may reach the sink while the subscribe function is still running, so it has to be
        // complete before the call; the handle follows as soon as the call returns. The returned
        // Disposable owns the sink, but letting go of it does not end the subscription: that takes
        // a terminal event or dispose(), directly or through a bag.
        auto sink = std::make_shared<detail::Sink<T>>(observer, std::move(onDisposed));
        sink->setUpstream((*subscribe_)(Observer<T>(std::shared_ptr<detail::ObserverBase<T>>(sink))));
        return Disposable([sink] { sink->dispose(); });
    }

    std::shared_ptr<const SubscribeFn> subscribe_;
};

// --- creation ---------------------------------------------------------

// A cold stream made by fn(observer), which returns a Disposable that ends
// its work (or nothing when there is nothing to end).
template <class T, class F> Observable<T> create(F fn)
{
    // fn lives in the shared subscribe function, not in a copy per subscription, so state it
    // changes carries over from one subscriber to the next.
    return Observable<T>([fn](const Observer<T>& o) mutable {
        if constexpr (std::is_void_v<std::invoke_result_t<F&, const Observer<T>&>>) {
            fn(o);
            return Disposable();
        } else {
            // The explicit conversion accepts a Disposable as well as a callable without
            // arguments, which becomes the dispose action.
            return Disposable(fn(o));
        }
    });
}

template <class T> Observable<T> just(T value)
{
    // Both events are sent within subscribe(), so nothing is left to cancel and the handle is
    // empty. If the downstream ends the subscription on the value, as take(1) does, the sink that
    // has stopped drops the completion.
    return Observable<T>([value](const Observer<T>& o) {
        o.onNext(value);
        o.onCompleted();
        return Disposable();
    });
}

template <class T> Observable<T> empty()
{
    return Observable<T>([](const Observer<T>& o) {
        o.onCompleted();
        return Disposable();
    });
}

template <class T> Observable<T> never()
{
    return Observable<T>();
}

template <class T> Observable<T> error(Error e)
{
    return Observable<T>([e](const Observer<T>& o) {
        o.onError(e);
        return Disposable();
    });
}

// Calls factory() at each subscription and subscribes to the stream it makes.
template <class F> auto deferred(F factory)
{
    using T = ElementOf<std::invoke_result_t<F&>>;
    return Observable<T>(
        [factory](const Observer<T>& o) mutable { return Observable<T>(factory()).subscribe(o); });
}

// One Unit after the interval, then completion.
inline Observable<Unit> timer(double seconds, SchedulerRef scheduler)
{
    return Observable<Unit>([seconds, scheduler](const Observer<Unit>& o) {
        return scheduler->scheduleRelative(seconds, [o] {
            o.onNext(Unit {});
            o.onCompleted();
        });
    });
}

// A stream of the values given to a callback registration (a notification
// observer, a signal connection). add(callback) registers the callback and
// returns what removes it: a Disposable or a function. The stream never ends;
// disposing it removes the callback.
template <class T, class Add> Observable<T> fromListener(Add add)
{
    return Observable<T>([add](const Observer<T>& o) mutable {
        // The callback holds the observer and thereby the sink, so the subscription stays alive
        // for as long as the callback is registered, even if the caller drops the handle.
        auto removal = add(std::function<void(const T&)>([o](const T& v) { o.onNext(v); }));
        if constexpr (std::is_same_v<decltype(removal), Disposable>)
            return removal;
        else
            return Disposable(std::function<void()>(std::move(removal)));
    });
}

// --- combination ------------------------------------------------------

namespace detail {

template <class... Ts> Observable<std::tuple<Ts...>> combineLatestTuple(std::tuple<Observable<Ts>...> sources)
{
    using R = std::tuple<Ts...>;
    return Observable<R>([sources](const Observer<R>& o) {
        struct State {
            detail::SerialGate gate;
            std::tuple<std::optional<Ts>...> values;
            std::size_t withValue = 0;
            std::size_t completed = 0;
        };
        constexpr std::size_t count = sizeof...(Ts);
        auto state = std::make_shared<State>();
        auto subscriptions = std::make_shared<CompositeDisposable>();
        auto subscribeOne = [&]<std::size_t I>(std::integral_constant<std::size_t, I>) {
            using V = std::tuple_element_t<I, R>;
            subscriptions->add(std::get<I>(sources).subscribe(Observer<V>(
                [o, state](const V& v) {
                    state->gate.run([=]() mutable {
                        auto& slot = std::get<I>(state->values);
                        // Counts an input once, at its first value. With two inputs, a1 raises
                        // withValue to 1 and sends nothing, b1 raises it to 2 and sends (a1, b1),
                        // and a2 leaves it at 2 and sends (a2, b1).
                        if (!slot)
                            ++state->withValue;
                        slot.emplace(v);
                        if (state->withValue == count) {
                            o.onNext(
                                std::apply([](const auto&... value) { return R(*value...); }, state->values));
                        }
                    });
                },
                [o, state](const Error& e) {
                    state->gate.run([=]() mutable {
                        o.onError(e);
                    });
                },
                [o, state] {
                    state->gate.run([=]() mutable {
                        if (++state->completed == count)
                            o.onCompleted();
                    });
                })));
        };
        // The comma fold subscribes from left to right. If the first input emits 1 and 2 during
        // its subscribe() and the second then emits 5, the result is (2, 5) alone.
        [&]<std::size_t... I>(std::index_sequence<I...>)
        {
            (subscribeOne(std::integral_constant<std::size_t, I> {}), ...);
        }
        (std::index_sequence_for<Ts...> {});
        return Disposable([subscriptions] { subscriptions->dispose(); });
    });
}

} // namespace detail

// The latest values of 2 to 8 streams, as a tuple or through a selector
// given last: combineLatest(a, b, c) or combineLatest(a, b, [](A, B) {...}).
// The first value comes once every input has one; after that every input
// value gives one (equal values too). Errors pass at once; completion comes
// when every input has completed.
template <class First, class... Rest>
requires ObservableLike<First>
auto combineLatest(const First& first, const Rest&... rest)
{
    // The type of the last argument decides the form: for combineLatest(a, b, f) count is 3 and f
    // is no stream, so the index sequence below covers 0 and 1 and the selector is taken from
    // index 2.
    constexpr std::size_t count = 1 + sizeof...(Rest);
    using Last = std::decay_t<std::tuple_element_t<count - 1, std::tuple<First, Rest...>>>;
    if constexpr (ObservableLike<Last>) {
        static_assert(count >= 2 && count <= 8, "combineLatest takes 2 to 8 streams");
        return detail::combineLatestTuple(
            std::make_tuple(Observable<ElementOf<First>>(first), Observable<ElementOf<Rest>>(rest)...));
    } else {
        static_assert(count >= 3 && count <= 9, "combineLatest takes 2 to 8 streams and a selector");
        auto all = std::forward_as_tuple(first, rest...);
        return [&]<std::size_t... I>(std::index_sequence<I...>)
        {
            auto selector = std::get<count - 1>(all);
            return detail::combineLatestTuple(
                std::make_tuple(Observable<ElementOf<std::tuple_element_t<I, std::tuple<First, Rest...>>>>(
                    std::get<I>(all))...))
                .map([selector](const auto& values) mutable { return std::apply(selector, values); });
        }
        (std::make_index_sequence<count - 1> {});
    }
}

// The values of all the streams as they come; errors pass at once;
// completion when every stream has completed.
template <class First, class... Rest>
requires(ObservableLike<First> && (ObservableLike<Rest> && ...)) Observable<ElementOf<First>> merge(
    const First& first, const Rest&... rest)
{
    using T = ElementOf<First>;
    std::vector<Observable<T>> sources { Observable<T>(first), Observable<T>(rest)... };
    return Observable<T>([sources](const Observer<T>& o) {
        struct State {
            detail::SerialGate gate;
            std::size_t completed = 0;
        };
        auto state = std::make_shared<State>();
        auto subscriptions = std::make_shared<detail::CompositeDisposable>();
        const std::size_t count = sources.size();
        // Inputs are subscribed in argument order, and one that emits synchronously delivers
        // before the next is reached: merge(just(1), just(2)) gives 1, 2 and then completes as the
        // second completion raises the count to 2.
        for (const auto& source : sources) {
            subscriptions->add(source.subscribe(Observer<T>(
                [o, state](const T& v) {
                    state->gate.run([=]() mutable {
                        o.onNext(v);
                    });
                },
                [o, state](const Error& e) {
                    state->gate.run([=]() mutable {
                        o.onError(e);
                    });
                },
                [o, state, count] {
                    state->gate.run([=]() mutable {
                        if (++state->completed == count)
                            o.onCompleted();
                    });
                })));
        }
        return Disposable([subscriptions] { subscriptions->dispose(); });
    });
}

// --- operator state ---------------------------------------------------

namespace detail {

// A queue with at most one drain at a time: push() starts a drain if there is none, and drain()
// delivers events until the queue is empty. Errors and completion queue up like values, so they
// cannot overtake values still waiting.
template <class T> class ObserveOnState : public std::enable_shared_from_this<ObserveOnState<T>> {
public:
    ObserveOnState(Observer<T> out, SchedulerRef scheduler)
        : out_(std::move(out))
        , scheduler_(std::move(scheduler))
    {
    }

    void push(Event<T> event)
    {
        {
            std::lock_guard lock(mutex_);
            if (disposed_)
                return;
            queue_.push_back(std::move(event));
            // A drain in progress will pick the event up, so starting another would risk two
            // threads delivering at once and out of order. An event pushed by a handler during
            // delivery ends up here too and follows the current one instead of nesting inside it.
            if (running_)
                return;
            running_ = true;
        }
        if (scheduler_->canRunInline()) {
            drain();
            return;
        }
        // The work holds a weak pointer, so a queued drain does not keep an abandoned subscription
        // alive; after dispose() a drain that still runs finds disposed_ set and stops.
        scheduler_->schedule([weak = this->weak_from_this()] {
            if (auto self = weak.lock())
                self->drain();
        });
    }

    void dispose()
    {
        std::lock_guard lock(mutex_);
        disposed_ = true;
        queue_.clear();
    }

private:
    void drain()
    {
        for (;;) {
            std::optional<Event<T>> event;
            {
                std::lock_guard lock(mutex_);
                // The empty queue is seen and running_ cleared under one lock. If they were
                // separate steps, a push() in between would count on this drain and its event
                // would stay undelivered until the next push.
                if (disposed_ || queue_.empty()) {
                    running_ = false;
                    return;
                }
                event.emplace(std::move(queue_.front()));
                queue_.pop_front();
            }
            // Called without the lock, because a handler may push another event or dispose the
            // subscription, both of which lock mutex_.
            out_.on(*event);
        }
    }

    Observer<T> out_;
    SchedulerRef scheduler_;
    std::mutex mutex_;
    std::deque<Event<T>> queue_;
    bool running_ = false; // a drain is scheduled or under way
    bool disposed_ = false;
};

// Holds one window and at most one pending value. With a window of 1 second and latest set, a at
// 0, b at 0.3 and c at 0.6 give a at 0 and c at 1.0; c opens the window up to 2.0, which closes if
// nothing else arrives.
template <class T> class ThrottleState : public std::enable_shared_from_this<ThrottleState<T>> {
public:
    ThrottleState(Observer<T> out, double seconds, bool latest, SchedulerRef scheduler)
        : out_(std::move(out))
        , seconds_(seconds)
        , latest_(latest)
        , scheduler_(std::move(scheduler))
    {
    }

    void next(const T& value)
    {
        // The closure copies the value and holds the state through self, so it depends neither on
        // the caller's reference nor on the subscription outliving it.
        gate_.run([=, this, self = this->shared_from_this()]() mutable {
            if (!windowOpen_) {
                // Started before the value is sent, so the window is measured from the arrival and
                // not from the end of a slow handler.
                openWindow();
                out_.onNext(value);
            } else if (latest_) {
                pending_.emplace(value);
            }
        });
    }
    void error(const Error& e)
    {
        gate_.run([=, this, self = this->shared_from_this()]() mutable {
            pending_.reset();
            out_.onError(e);
        });
    }
    void completed()
    {
        gate_.run([=, this, self = this->shared_from_this()]() mutable {
            flush();
            out_.onCompleted();
        });
    }
    void dispose() { timer_.dispose(); }

private:
    void openWindow()
    {
        windowOpen_ = true;
        timer_.set(scheduler_->scheduleRelative(seconds_, [weak = this->weak_from_this()] {
            if (auto self = weak.lock())
                self->windowEnded();
        }));
    }
    void windowEnded()
    {
        gate_.run([=, this, self = this->shared_from_this()]() mutable {
            // With nothing pending the window closes, and the next value passes at once. Otherwise
            // a new window opens for the pending value, so a value arriving right after it has to
            // wait again.
            if (!pending_) {
                windowOpen_ = false;
                return;
            }
            openWindow();
            flush();
        });
    }
    void flush()
    {
        if (!pending_)
            return;
        // Emptied before the value is sent, so a handler that leads back here finds nothing
        // pending and the value goes out once.
        T value = std::move(*pending_);
        pending_.reset();
        out_.onNext(value);
    }

    Observer<T> out_;
    const double seconds_;
    const bool latest_;
    SchedulerRef scheduler_;
    SerialGate gate_;
    bool windowOpen_ = false;
    std::optional<T> pending_;
    SerialDisposable timer_;
};

template <class T> class DebounceState : public std::enable_shared_from_this<DebounceState<T>> {
public:
    DebounceState(Observer<T> out, double seconds, SchedulerRef scheduler)
        : out_(std::move(out))
        , seconds_(seconds)
        , scheduler_(std::move(scheduler))
    {
    }

    void next(const T& value)
    {
        gate_.run([=, this, self = this->shared_from_this()]() mutable {
            pending_.emplace(value);
            // Replacing the timer disposes the old one, but that one may already be firing on
            // another thread; the id lets fire() recognise it as outdated. With an interval of
            // 0.5, a at 0 and b at 0.3 bring ids 1 and 2, and b alone passes at 0.8.
            const std::uint64_t id = ++latest_;
            timer_.set(scheduler_->scheduleRelative(seconds_, [weak = this->weak_from_this(), id] {
                if (auto self = weak.lock())
                    self->fire(id);
            }));
        });
    }
    void error(const Error& e)
    {
        gate_.run([=, this, self = this->shared_from_this()]() mutable {
            pending_.reset();
            out_.onError(e);
        });
    }
    void completed()
    {
        gate_.run([=, this, self = this->shared_from_this()]() mutable {
            flush();
            out_.onCompleted();
        });
    }
    void dispose() { timer_.dispose(); }

private:
    void fire(std::uint64_t id)
    {
        gate_.run([=, this, self = this->shared_from_this()]() mutable {
            if (id == latest_)
                flush();
        });
    }
    void flush()
    {
        if (!pending_)
            return;
        T value = std::move(*pending_);
        pending_.reset();
        out_.onNext(value);
    }

    Observer<T> out_;
    const double seconds_;
    SchedulerRef scheduler_;
    SerialGate gate_;
    std::optional<T> pending_;
    std::uint64_t latest_ = 0;
    SerialDisposable timer_;
};

template <class T> class DelayState : public std::enable_shared_from_this<DelayState<T>> {
public:
    DelayState(Observer<T> out, double seconds, SchedulerRef scheduler)
        : out_(std::move(out))
        , seconds_(seconds)
        , scheduler_(std::move(scheduler))
    {
    }

    void push(Event<T> event)
    {
        // The timers are made inside the gate, so that one firing on another
        // thread finds its event queued.
        gate_.run([this, self = this->shared_from_this(), event = std::move(event)]() mutable {
            if (disposed_)
                return;
            queue_.push_back(Item { std::move(event), Disposable() });
            queue_.back().timer = scheduler_->scheduleRelative(seconds_, [weak = this->weak_from_this()] {
                if (auto strong = weak.lock())
                    strong->fire();
            });
        });
    }
    void error(const Error& e)
    {
        gate_.run([=, this, self = this->shared_from_this()]() mutable {
            cancelAll();
            out_.onError(e);
        });
    }
    void dispose()
    {
        gate_.run([=, this, self = this->shared_from_this()]() mutable {
            disposed_ = true;
            cancelAll();
        });
    }

private:
    struct Item {
        Event<T> event;
        Disposable timer;
    };

    // Every event waits the same interval, so the timers fire in queue order.
    void fire()
    {
        gate_.run([=, this, self = this->shared_from_this()]() mutable {
            // A timer may have started firing before cancelAll() reached it; the queue is empty by
            // then and there is nothing to send.
            if (queue_.empty())
                return;
            // Takes the front entry without checking whose timer fired. With a delay of 1 second,
            // events at 0 and 0.2 are sent at 1.0 and 1.2. The entry leaves the queue before
            // delivery, so a handler that disposes the subscription does not touch the event in
            // use.
            Event<T> event = std::move(queue_.front().event);
            queue_.pop_front();
            out_.on(event);
        });
    }
    void cancelAll()
    {
        for (auto& item : queue_)
            item.timer.dispose();
        queue_.clear();
    }

    Observer<T> out_;
    const double seconds_;
    SchedulerRef scheduler_;
    SerialGate gate_;
    std::deque<Item> queue_;
    bool disposed_ = false;
};

// Counts subscribers per connection. A connection has its own subject and source subscription;
// current_ names the one that new subscribers join and is null before the first, after the source
// has ended and after the last has left.
template <class T> class ShareState : public std::enable_shared_from_this<ShareState<T>> {
public:
    ShareState(Observable<T> source, std::size_t replay)
        : source_(std::move(source))
        , replay_(replay)
    {
    }

    Disposable subscribe(const Observer<T>& observer)
    {
        std::shared_ptr<Connection> connection;
        bool connect = false;
        {
            // Finding or creating the connection and counting the subscriber form one locked step:
            // two simultaneous first subscribers get the same connection and a single one of them
            // connects. The source itself is subscribed without the lock, since it may end within
            // that call and ended() takes the mutex.
            std::lock_guard lock(mutex_);
            if (!current_) {
                current_ = std::make_shared<Connection>(replay_);
                connect = true;
            }
            connection = current_;
            ++connection->subscribers;
        }
        auto self = this->shared_from_this();
        // Joined before the source is connected, so the first subscriber receives what the source
        // emits during its subscribe call.
        Disposable inner = connection->subject->subscribe(observer);
        if (connect) {
            connection->subscription.set(
                source_.subscribe(Observer<T>([connection](const T& v) { connection->subject->onNext(v); },
                    [self, connection](const Error& e) {
                        // The connection is retired before the terminal event goes out, so a
                        // subscriber that resubscribes from its handler starts a fresh connection
                        // and does not join the finished one.
                        self->ended(connection);
                        connection->subject->onError(e);
                    },
                    [self, connection] {
                        self->ended(connection);
                        connection->subject->onCompleted();
                    })));
        }
        // The handle acts once however often it is disposed, which keeps the count in step with
        // the subscribers; a second decrement could end the source for others or wrap the count.
        return Disposable([self, connection, inner] {
            inner.dispose();
            self->release(connection);
        });
    }

private:
    struct Connection {
        explicit Connection(std::size_t replay)
            : subject(std::make_shared<SubjectCore<T>>(replay, false))
        {
        }
        // Created with the connection and given the replay size, so a restarted source gets a new
        // subject and does not replay values of an earlier connection.
        std::shared_ptr<SubjectCore<T>> subject;
        SerialDisposable subscription;
        std::size_t subscribers = 0;
    };

    // The source ended: the next subscriber starts a new connection.
    void ended(const std::shared_ptr<Connection>& connection)
    {
        std::lock_guard lock(mutex_);
        // An old connection may end after a new one has taken its place; the comparison keeps it
        // from detaching the new one.
        if (current_ == connection)
            current_.reset();
    }
    void release(const std::shared_ptr<Connection>& connection)
    {
        {
            std::lock_guard lock(mutex_);
            // With two subscribers the first to leave brings the count to 1 and nothing more
            // happens; the second brings it to 0, so the connection is detached and its source
            // subscription disposed, after the lock is released because disposal can run foreign
            // code.
            if (--connection->subscribers > 0)
                return;
            if (current_ == connection)
                current_.reset();
        }
        connection->subscription.dispose();
    }

    Observable<T> source_;
    const std::size_t replay_;
    std::mutex mutex_;
    std::shared_ptr<Connection> current_;
};

} // namespace detail

// --- operators that keep state per subscription ----------------------------

template <class T>
Observable<T> Observable<T>::throttle(double seconds, bool latest, SchedulerRef scheduler) const
{
    return Observable<T>([source = *this, seconds, latest, scheduler](const Observer<T>& o) {
        auto state = std::make_shared<detail::ThrottleState<T>>(o, seconds, latest, scheduler);
        Disposable subscription = source.subscribe(Observer<T>([state](const T& v) { state->next(v); },
            [state](const Error& e) { state->error(e); }, [state] { state->completed(); }));
        // The source goes first: disposing the timer before it would let a late value open another
        // window and start a new timer.
        return Disposable([state, subscription] {
            subscription.dispose();
            state->dispose();
        });
    });
}

template <class T> Observable<T> Observable<T>::debounce(double seconds, SchedulerRef scheduler) const
{
    return Observable<T>([source = *this, seconds, scheduler](const Observer<T>& o) {
        auto state = std::make_shared<detail::DebounceState<T>>(o, seconds, scheduler);
        Disposable subscription = source.subscribe(Observer<T>([state](const T& v) { state->next(v); },
            [state](const Error& e) { state->error(e); }, [state] { state->completed(); }));
        return Disposable([state, subscription] {
            subscription.dispose();
            state->dispose();
        });
    });
}

template <class T> Observable<T> Observable<T>::delay(double seconds, SchedulerRef scheduler) const
{
    return Observable<T>([source = *this, seconds, scheduler](const Observer<T>& o) {
        auto state = std::make_shared<detail::DelayState<T>>(o, seconds, scheduler);
        Disposable subscription = source.subscribe(Observer<T>(
            [state](const T& v) { state->push(Event<T>::next(v)); },
            [state](const Error& e) { state->error(e); }, [state] { state->push(Event<T>::completed()); }));
        return Disposable([state, subscription] {
            subscription.dispose();
            state->dispose();
        });
    });
}

template <class T> Observable<T> Observable<T>::observeOn(SchedulerRef scheduler) const
{
    return Observable<T>([source = *this, scheduler](const Observer<T>& o) {
        auto state = std::make_shared<detail::ObserveOnState<T>>(o, scheduler);
        Disposable subscription
            = source.subscribe(Observer<T>([state](const T& v) { state->push(Event<T>::next(v)); },
                [state](const Error& e) { state->push(Event<T>::error(e)); },
                [state] { state->push(Event<T>::completed()); }));
        return Disposable([state, subscription] {
            subscription.dispose();
            state->dispose();
        });
    });
}

template <class T> Observable<T> Observable<T>::shareReplay(std::size_t bufferSize) const
{
    // Created when the operator is applied, not at subscription, so all subscribers of the
    // returned stream and of its copies use one state. Applying share() twice to a source gives
    // two independent connections.
    auto state = std::make_shared<detail::ShareState<T>>(*this, bufferSize);
    return Observable<T>([state](const Observer<T>& o) { return state->subscribe(o); });
}

} // namespace rx

#include "rx/Traits.h"
