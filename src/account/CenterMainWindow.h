#pragma once

namespace account {

// Leaves full screen, clamps the size to the main window's screen (its whole
// frame) and centres the main window on it. Nothing without a main window or
// screen.
void centerMainWindow(double width, double height);

} // namespace account
