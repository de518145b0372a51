#pragma once

// The vocabulary of the reactive library: Unit, Error, Event, Disposable and
// Observer.

#include <atomic>
#include <concepts>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace rx {

class DisposeBag;

// The payload of streams that carry no value (taps, notifications, triggers).
struct Unit {
    friend bool operator==(Unit, Unit) { return true; }
    friend std::ostream& operator<<(std::ostream& os, Unit) { return os << "()"; }
};

// The failure of a stream: any thrown object, held as an exception pointer.
class Error {
public:
    Error(std::exception_ptr exception);

    // Wraps a copy of an exception object (any class type).
    template <class E>
    requires(
        std::is_class_v<std::decay_t<
            E>> && !std::is_same_v<std::decay_t<E>, Error> && !std::is_same_v<std::decay_t<E>, std::exception_ptr>)
        Error(E&& exception)
        : exception_(std::make_exception_ptr(std::forward<E>(exception)))
    {
    }

    const std::exception_ptr& exception() const { return exception_; }

    // The wrapped object as E (or a type derived from it), or nullptr. The
    // pointer stays valid as long as this error (or a copy of it) exists.
    template <class E> const E* as() const
    {
        try {
            std::rethrow_exception(exception_);
        } catch (const E& e) {
            return &e;
        } catch (...) {
            return nullptr;
        }
    }

    template <class E> bool is() const { return as<E>() != nullptr; }

    // what() of a std::exception, else a generic text.
    std::string what() const;

    [[noreturn]] void rethrow() const;

private:
    std::exception_ptr exception_;
};

// One event of a stream: next(value), error(e) or completed.
template <class T> class Event {
public:
    static Event next(T value) { return Event(Payload(std::in_place_index<0>, std::move(value))); }
    static Event error(Error error) { return Event(Payload(std::in_place_index<1>, std::move(error))); }
    static Event completed() { return Event(Payload(std::in_place_index<2>)); }

    bool isNext() const { return payload_.index() == 0; }
    bool isError() const { return payload_.index() == 1; }
    bool isCompleted() const { return payload_.index() == 2; }
    bool isStop() const { return !isNext(); }

    // The value of a next event, else nullptr.
    const T* element() const { return std::get_if<0>(&payload_); }
    // The error of an error event, else nullptr.
    const Error* failure() const { return std::get_if<1>(&payload_); }

    // Errors compare by their message.
    friend bool operator==(const Event& a, const Event& b) requires std::equality_comparable<T>
    {
        if (a.payload_.index() != b.payload_.index())
            return false;
        if (a.isNext())
            return *a.element() == *b.element();
        if (a.isError())
            return a.failure()->what() == b.failure()->what();
        return true;
    }

    friend std::ostream& operator<<(std::ostream& os, const Event& e)
    {
        if (e.isNext()) {
            os << "next(";
            if constexpr (requires(std::ostream & s, const T& v) { s << v; })
                os << *e.element();
            else
                os << "…";
            return os << ")";
        }
        if (e.isError())
            return os << "error(" << e.failure()->what() << ")";
        return os << "completed";
    }

private:
    struct Completed { };
    using Payload = std::variant<T, Error, Completed>;
    explicit Event(Payload payload)
        : payload_(std::move(payload))
    {
    }
    Payload payload_;
};

// A handle that ends a subscription or cancels scheduled work. dispose() is
// synchronous and idempotent; copies share the same state.
class Disposable {
public:
    // Nothing to dispose.
    Disposable();
    explicit Disposable(std::function<void()> onDispose);

    void dispose() const;
    bool isDisposed() const;

    // Hands the disposable to a bag, which disposes it when it goes away.
    void disposed(DisposeBag& bag) const;

private:
    struct State {
        std::mutex mutex;
        std::function<void()> onDispose;
        std::atomic<bool> disposed { false };
    };
    std::shared_ptr<State> state_;
};

namespace detail {

void logUnhandledError(const Error& error);

template <class T> class ObserverBase {
public:
    virtual ~ObserverBase() = default;
    virtual void onNext(const T& value) = 0;
    virtual void onError(const Error& error) = 0;
    virtual void onCompleted() = 0;
    // The source goes away without a terminal event: nothing more will come.
    virtual void release() { }
};

template <class T> class FunctionObserver final : public ObserverBase<T> {
public:
    FunctionObserver(std::function<void(const T&)> next, std::function<void(const Error&)> error,
        std::function<void()> completed)
        : next_(std::move(next))
        , error_(std::move(error))
        , completed_(std::move(completed))
    {
    }
    void onNext(const T& value) override
    {
        if (next_)
            next_(value);
    }
    void onError(const Error& error) override
    {
        if (error_)
            error_(error);
        else
            logUnhandledError(error);
    }
    void onCompleted() override
    {
        if (completed_)
            completed_();
    }

private:
    std::function<void(const T&)> next_;
    std::function<void(const Error&)> error_;
    std::function<void()> completed_;
};

// A slot for one disposable at a time: setting a new one disposes the old
// one; once the slot is disposed, whatever is set is disposed at once.
class SerialDisposable {
public:
    void set(Disposable disposable);
    void dispose();
    bool isDisposed() const;

private:
    mutable std::mutex mutex_;
    bool disposed_ = false;
    Disposable current_;
};

// A keyed set of disposables disposed together.
class CompositeDisposable {
public:
    // Returns the key for remove(); disposes at once when already disposed.
    std::uint64_t add(Disposable disposable);
    // Disposes and forgets one entry.
    void remove(std::uint64_t key);
    void dispose();

private:
    std::mutex mutex_;
    bool disposed_ = false;
    std::uint64_t nextKey_ = 0;
    std::map<std::uint64_t, Disposable> items_;
};

} // namespace detail

// Receives the events of a stream. A default-constructed observer ignores
// everything; a missing error handler logs the error at debug level.
template <class T> class Observer {
public:
    using NextFn = std::function<void(const T&)>;
    using ErrorFn = std::function<void(const Error&)>;
    using CompletedFn = std::function<void()>;

    Observer() = default;
    Observer(NextFn onNext, ErrorFn onError = {}, CompletedFn onCompleted = {})
        : impl_(std::make_shared<detail::FunctionObserver<T>>(
            std::move(onNext), std::move(onError), std::move(onCompleted)))
    {
    }
    explicit Observer(std::shared_ptr<detail::ObserverBase<T>> impl)
        : impl_(std::move(impl))
    {
    }

    void onNext(const T& value) const
    {
        if (impl_)
            impl_->onNext(value);
    }
    void onError(const Error& error) const
    {
        if (impl_)
            impl_->onError(error);
    }
    void onCompleted() const
    {
        if (impl_)
            impl_->onCompleted();
    }
    // Tells the observer that its source is gone (no event is sent).
    void release() const
    {
        if (impl_)
            impl_->release();
    }
    void on(const Event<T>& event) const
    {
        if (const T* value = event.element())
            onNext(*value);
        else if (const Error* error = event.failure())
            onError(*error);
        else
            onCompleted();
    }

private:
    std::shared_ptr<detail::ObserverBase<T>> impl_;
};

} // namespace rx
