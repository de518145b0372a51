#pragma once

#include "engine/net/Reachability.h"

#include "rx/Rx.h"

// Connection state as streams. Each stream emits the current state at once,
// then every change; none completes.
class ReactiveReachability {
public:
    static ReactiveReachability& shared();

    rx::Observable<bool> reachability() const;
    Reachability::Connection connection() const { return Reachability::shared().connection(); }
    rx::Observable<bool> isCellular() const;

    ReactiveReachability();

private:
    rx::BehaviorRelay<Reachability::Connection> connection_;
};
