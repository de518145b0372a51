#pragma once

// weakly(owner, fn): a handler that calls fn(owner, args...) while the owner
// exists and does nothing once it is gone ("while the view model exists").

#include <QObject>
#include <QPointer>

#include <memory>
#include <utility>

namespace rx {

template <class Owner, class F> auto weakly(std::weak_ptr<Owner> owner, F fn)
{
    return [owner = std::move(owner), fn = std::move(fn)](auto&&... args) mutable {
        if (auto strong = owner.lock())
            fn(*strong, std::forward<decltype(args)>(args)...);
    };
}

template <class Owner, class F> auto weakly(const std::shared_ptr<Owner>& owner, F fn)
{
    return weakly(std::weak_ptr<Owner>(owner), std::move(fn));
}

template <class Owner, class F>
requires std::derived_from<Owner, QObject>
auto weakly(Owner* owner, F fn)
{
    return [owner = QPointer<Owner>(owner), fn = std::move(fn)](auto&&... args) mutable {
        if (owner)
            fn(*owner, std::forward<decltype(args)>(args)...);
    };
}

template <class Owner, class F> auto weakly(const QPointer<Owner>& owner, F fn)
{
    return weakly(owner.data(), std::move(fn));
}

} // namespace rx
