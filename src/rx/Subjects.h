#pragma once

// Subjects and relays: hot streams that code writes into. Each is a handle;
// copies share the same subject. Any thread may write; observers run on the
// writing thread, one emission at a time (move to the main thread with
// observeOn(MainScheduler::instance())).

#include "rx/Observable.h"
#include "rx/detail/SubjectCore.h"

namespace rx {

// No replay; may error and complete (a late subscriber receives only the
// terminal event).
template <class T> class PublishSubject {
public:
    using value_type = T;

    PublishSubject()
        : core_(std::make_shared<detail::SubjectCore<T>>(0, false))
    {
    }

    void onNext(const T& value) const { core_->onNext(value); }
    void onError(const Error& error) const { core_->onError(error); }
    void onCompleted() const { core_->onCompleted(); }

    Observable<T> asObservable() const
    {
        return Observable<T>([core = core_](const Observer<T>& o) { return core->subscribe(o); });
    }
    Observer<T> asObserver() const
    {
        return Observer<T>([core = core_](const T& v) { core->onNext(v); },
            [core = core_](const Error& e) { core->onError(e); }, [core = core_] { core->onCompleted(); });
    }

private:
    std::shared_ptr<detail::SubjectCore<T>> core_;
};

// Replays the current value to each new subscriber. After an error (or
// completion) a new subscriber receives only that terminal event.
template <class T> class BehaviorSubject {
public:
    using value_type = T;

    explicit BehaviorSubject(T initial)
        : core_(std::make_shared<detail::SubjectCore<T>>(1, false, initial))
    {
    }

    // The latest value (the last one before the subject ended).
    T value() const { return *core_->latest(); }

    void onNext(const T& value) const { core_->onNext(value); }
    void onError(const Error& error) const { core_->onError(error); }
    void onCompleted() const { core_->onCompleted(); }

    Observable<T> asObservable() const
    {
        return Observable<T>([core = core_](const Observer<T>& o) { return core->subscribe(o); });
    }
    Observer<T> asObserver() const
    {
        auto self = *this;
        return Observer<T>([self](const T& v) { self.onNext(v); },
            [self](const Error& e) { self.onError(e); }, [self] { self.onCompleted(); });
    }

private:
    std::shared_ptr<detail::SubjectCore<T>> core_;
};

// A PublishSubject that never errors or completes.
template <class T> class PublishRelay {
public:
    using value_type = T;

    void accept(const T& value) const { subject_.onNext(value); }
    Observable<T> asObservable() const { return subject_.asObservable(); }
    Signal<T> asSignal() const { return asObservable().asSignal(); }

private:
    PublishSubject<T> subject_;
};

// Holds a current value, replayed to each new subscriber; every accept()
// emits, equal values too. Never errors or completes.
template <class T> class BehaviorRelay {
public:
    using value_type = T;

    explicit BehaviorRelay(T initial)
        : core_(std::make_shared<detail::SubjectCore<T>>(1, false, initial))
    {
    }

    T value() const { return *core_->latest(); }
    void accept(const T& value) const { core_->onNext(value); }

    Observable<T> asObservable() const
    {
        return Observable<T>([core = core_](const Observer<T>& o) { return core->subscribe(o); });
    }
    Driver<T> asDriver() const { return asObservable().asDriver(); }

private:
    std::shared_ptr<detail::SubjectCore<T>> core_;
};

} // namespace rx
