#pragma once

class QWidget;

namespace library {

// Whether the library may make its window the active one to give a view
// the keyboard focus: only while no window of the program has the keys and
// no other window of the program shows (the download-complete popup would
// lose its key status and close). Otherwise the view takes the focus of its
// own window, which it has once that window is active again.
bool mayActivateWindow(const QWidget* window);

} // namespace library
