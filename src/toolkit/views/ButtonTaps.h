#pragma once

#include "rx/Rx.h"

class QAbstractButton;

namespace toolkit {

// The taps of a button (each click, by mouse or keyboard) as a stream; it
// ends nothing when the button goes away, it simply stops firing.
rx::ControlEvent<rx::Unit> taps(QAbstractButton* button);

} // namespace toolkit
