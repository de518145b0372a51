/*
 * Swaps an atomic flag, then signals the matching relay.
 */
#include "rx/ReactiveViewModel.h"

namespace rx {

bool ReactiveViewModel::active() const
{
    return active_.load();
}

void ReactiveViewModel::setActive(bool active)
{
    // One atomic step, so racing identical calls publish once.
    if (active_.exchange(active) == active)
        return;
    (active ? becameActive_ : becameInactive_).accept(Unit {});
}

} // namespace rx
