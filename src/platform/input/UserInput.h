#pragma once

#include "platform/MainClock.h"

#include <cstdint>
#include <functional>

namespace platform {

// A count that grows whenever the user presses a key or a mouse button (from
// the first call on). Work that moves the focus some time after it was asked
// for compares two readings, and leaves the focus where the user has since
// put it.
std::uint64_t userInputCount();

// Moves the focus (runs `focus`) on the main queue after `seconds`, unless the
// user has pressed a key or a mouse button in between.
MainClock::TimerId focusAfterUnlessUserActs(double seconds, std::function<void()> focus);

} // namespace platform
