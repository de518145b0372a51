/*
 * Gives the rx tests short names for recorded events and two ready-made errors.
 */
#pragma once

#include "rx/Rx.h"

#include <stdexcept>

namespace rxtest {

using rx::test::completed;
using rx::test::error;
using rx::test::next;

inline rx::Error boom()
{
    return std::runtime_error("boom");
}
inline rx::Error other()
{
    return std::runtime_error("other");
}

} // namespace rxtest
