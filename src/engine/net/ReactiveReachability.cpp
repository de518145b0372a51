/*
 * Turns the listener calls of Reachability into streams through one relay, which starts with the
 * connection at construction.
 */
#include "engine/net/ReactiveReachability.h"

ReactiveReachability& ReactiveReachability::shared()
{
    static ReactiveReachability* instance = new ReactiveReachability();
    return *instance;
}

ReactiveReachability::ReactiveReachability()
    : connection_(Reachability::shared().connection())
{
    // The listener holds a copy of the relay instead of this object.
    auto relay = connection_;
    Reachability::shared().addListener([relay](Reachability::Connection c) { relay.accept(c); });
}

rx::Observable<bool> ReactiveReachability::reachability() const
{
    // Going from wifi to ethernet maps to true twice, and the repeat is dropped.
    return connection_.asObservable()
        .map([](Reachability::Connection c) { return c != Reachability::Connection::none; })
        .distinctUntilChanged();
}

rx::Observable<bool> ReactiveReachability::isCellular() const
{
    return connection_.asObservable()
        .map([](Reachability::Connection c) { return c == Reachability::Connection::cellular; })
        .distinctUntilChanged();
}
