/*
 * Implements type-erased errors, one-shot disposal and the containers that own disposables. The
 * containers detach what they are about to dispose under their mutex and run the cleanup after the
 * lock is released, so a cleanup may call back into the same container without deadlocking. Copies
 * of a Disposable share one state, so it does not matter which copy, or which container holding
 * one, disposes it first.
 */
#include "rx/Core.h"
#include "rx/DisposeBag.h"

#include "log/Log.h"

namespace rx {

Error::Error(std::exception_ptr exception)
    : exception_(std::move(exception))
{
}

std::string Error::what() const
{
    try {
        std::rethrow_exception(exception_);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

void Error::rethrow() const
{
    std::rethrow_exception(exception_);
}

Disposable::Disposable()
    : state_(std::make_shared<State>())
{
}

Disposable::Disposable(std::function<void()> onDispose)
    : state_(std::make_shared<State>())
{
    state_->onDispose = std::move(onDispose);
}

void Disposable::dispose() const
{
    // The exchange lets one caller through for all copies; a later or concurrent one returns at
    // once, perhaps while the action still runs. A moved-from handle has no state and counts as
    // disposed.
    if (!state_ || state_->disposed.exchange(true))
        return;
    std::function<void()> action;
    {
        std::lock_guard lock(state_->mutex);
        // Moved out so that the captured objects are released when this call ends, even if copies
        // of the handle live on.
        action = std::move(state_->onDispose);
        state_->onDispose = nullptr;
    }
    if (action)
        action();
}

bool Disposable::isDisposed() const
{
    return !state_ || state_->disposed.load();
}

void Disposable::disposed(DisposeBag& bag) const
{
    bag.add(*this);
}

namespace detail {

void logUnhandledError(const Error& error)
{
    LOG_DEBUG("Unhandled stream error ends the subscription: {}", error.what());
}

void SerialDisposable::set(Disposable disposable)
{
    Disposable old;
    {
        std::unique_lock lock(mutex_);
        if (disposed_) {
            lock.unlock();
            disposable.dispose();
            return;
        }
        old = std::exchange(current_, std::move(disposable));
    }
    old.dispose();
}

void SerialDisposable::dispose()
{
    Disposable old;
    {
        std::lock_guard lock(mutex_);
        if (disposed_)
            return;
        disposed_ = true;
        old = std::move(current_);
    }
    old.dispose();
}

bool SerialDisposable::isDisposed() const
{
    std::lock_guard lock(mutex_);
    return disposed_;
}

std::uint64_t CompositeDisposable::add(Disposable disposable)
{
    std::unique_lock lock(mutex_);
    if (disposed_) {
        lock.unlock();
        disposable.dispose();
        return 0;
    }
    // Keys start at 1, so the 0 returned by a disposed set matches no entry in remove().
    const std::uint64_t key = ++nextKey_;
    items_.emplace(key, std::move(disposable));
    return key;
}

void CompositeDisposable::remove(std::uint64_t key)
{
    std::optional<Disposable> item;
    {
        std::lock_guard lock(mutex_);
        auto it = items_.find(key);
        if (it == items_.end())
            return;
        item = std::move(it->second);
        items_.erase(it);
    }
    item->dispose();
}

void CompositeDisposable::dispose()
{
    std::map<std::uint64_t, Disposable> items;
    {
        std::lock_guard lock(mutex_);
        if (disposed_)
            return;
        disposed_ = true;
        items.swap(items_);
    }
    // The map iterates by ascending key, so entries go in the order they were added.
    for (auto& [key, item] : items)
        item.dispose();
}

} // namespace detail

DisposeBag::DisposeBag(DisposeBag&& other) noexcept
    : items_(other.take())
{
}

DisposeBag& DisposeBag::operator=(DisposeBag&& other) noexcept
{
    if (this == &other)
        return *this;
    // Taken before this bag's mutex is locked: the two mutexes are never held together, so bags
    // moved into each other on two threads cannot deadlock.
    std::vector<Disposable> incoming = other.take();
    std::vector<Disposable> old;
    {
        std::lock_guard lock(mutex_);
        old = std::exchange(items_, std::move(incoming));
    }
    for (auto& item : old)
        item.dispose();
    return *this;
}

DisposeBag::~DisposeBag()
{
    // A disposal may add to the bag again; keep going until it stays empty.
    for (auto items = take(); !items.empty(); items = take()) {
        for (auto& item : items)
            item.dispose();
    }
}

void DisposeBag::add(Disposable disposable)
{
    std::lock_guard lock(mutex_);
    items_.push_back(std::move(disposable));
}

std::vector<Disposable> DisposeBag::take()
{
    std::lock_guard lock(mutex_);
    return std::exchange(items_, {});
}

} // namespace rx
