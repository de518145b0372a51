#pragma once

#include "platform/Geometry.h"

#include <optional>

namespace popups {

// Pulls a rectangle inside a screen's frame: no wider or higher than the
// screen, its left edge not left of the screen's, its bottom not below the
// screen's own minimum y, its right and top edges not beyond the screen's.
// Works for screens anywhere on the desktop (origins need not be zero).
platform::Rect fitRectOnScreen(const platform::Rect& rect, const platform::Rect& screenFrame);

// The same for the main screen; the rectangle unchanged without one.
platform::Rect fitRectOnMainScreen(const platform::Rect& rect);

// A rectangle of the size centred on the screen's frame (measured from the
// screen's own origin), fitted inside it.
platform::Rect centeredRectOnScreen(const platform::Size& size, const platform::Rect& screenFrame);

} // namespace popups
