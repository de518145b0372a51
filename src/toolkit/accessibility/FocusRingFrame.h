#pragma once

class QWidget;

namespace toolkit {

// Shows the toolkit's focus ring around a plain control (a flat push button
// of a bar, which draws no focus of its own) while it has the keyboard
// focus. The ring is a frame laid over the control's parent, just outside
// the control; it goes with the control.
void showFocusRingWhileFocused(QWidget* control);

// From now on every editable multi-line text view of the application (a
// note or card editor, which draws no focus of its own) gets that ring
// while it has the keyboard focus. Safe to call more than once.
void showFocusRingsOnTextViews();

} // namespace toolkit
