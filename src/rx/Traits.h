#pragma once

// Thin wrappers that state a stream's guarantees in its type: Driver and
// Signal (main thread, never fail), ControlEvent and ControlProperty (the
// streams of controls).

#include "rx/Observable.h"
#include "rx/Schedulers.h"

namespace rx {

namespace detail {
struct DriverKind { };
struct SignalKind { };
} // namespace detail

// Driver<T> and Signal<T>: made by asDriver / asSignal. The operators below
// keep the guarantees and so keep the type; every other operator gives a
// plain Observable.
template <class Kind, class T> class SharedSequence : public Observable<T> {
public:
    template <class F> auto map(F transform) const
    {
        using U = std::decay_t<std::invoke_result_t<F&, const T&>>;
        return SharedSequence<Kind, U>(Observable<T>::map(std::move(transform)));
    }

    template <class F> SharedSequence filter(F predicate) const
    {
        return SharedSequence(Observable<T>::filter(std::move(predicate)));
    }

    SharedSequence distinctUntilChanged() const requires std::equality_comparable<T>
    {
        return SharedSequence(Observable<T>::distinctUntilChanged());
    }

    template <class Eq> SharedSequence distinctUntilChanged(Eq equal) const
    {
        return SharedSequence(Observable<T>::distinctUntilChanged(std::move(equal)));
    }

    // Sends the values to a relay, an observer or a function (see bind);
    // drive for a Driver, emitTo for a Signal.
    template <class Target>
    requires std::same_as<Kind, detail::DriverKind> Disposable drive(Target target)
    const { return this->bind(std::move(target)); }

    template <class Target>
    requires std::same_as<Kind, detail::SignalKind> Disposable emitTo(Target target)
    const { return this->bind(std::move(target)); }

private:
    template <class, class> friend class SharedSequence;
    template <class U>
    friend Driver<U> detail::makeDriver(Observable<U>, std::function<Observable<U>(const Error&)>);
    template <class U>
    friend Signal<U> detail::makeSignal(Observable<U>, std::function<Observable<U>(const Error&)>);

    explicit SharedSequence(Observable<T> source)
        : Observable<T>(std::move(source))
    {
    }
};

namespace detail {

// The fallback's own errors end the stream.
template <class T>
Observable<T> recovered(const Observable<T>& source, std::function<Observable<T>(const Error&)> recover)
{
    return source.catchError([recover](const Error& e) { return recover(e).catchErrorComplete(); });
}

template <class T>
Driver<T> makeDriver(Observable<T> source, std::function<Observable<T>(const Error&)> recover)
{
    return Driver<T>(
        recovered(source, std::move(recover)).observeOn(MainScheduler::instance()).shareReplay(1));
}

template <class T>
Signal<T> makeSignal(Observable<T> source, std::function<Observable<T>(const Error&)> recover)
{
    return Signal<T>(recovered(source, std::move(recover)).observeOn(MainScheduler::instance()).share());
}

} // namespace detail

// The events of a control (button taps, menu actions): hot, on the main
// thread, never failing. A default-constructed one never fires (a control
// that is not there).
template <class T> class ControlEvent : public Observable<T> {
public:
    ControlEvent() = default;
    explicit ControlEvent(Observable<T> events)
        : Observable<T>(std::move(events))
    {
    }
};

// A value of a control: the stream starts with the current value and then
// gives every change; writing (onNext, or bind into it) sets the value.
template <class T> class ControlProperty : public Observable<T> {
public:
    ControlProperty(Observable<T> values, Observer<T> valueSink)
        : Observable<T>(std::move(values))
        , sink_(std::move(valueSink))
    {
    }

    void onNext(const T& value) const { sink_.onNext(value); }
    Observer<T> asObserver() const { return sink_; }

private:
    Observer<T> sink_;
};

} // namespace rx
