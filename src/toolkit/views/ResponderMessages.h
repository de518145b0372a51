#pragma once

class QWidget;

namespace toolkit {

// Sends a view the message it gets when it becomes (or stops being) the
// keyboard focus, without moving the focus: the view shows or hides its
// focus state (ring, delegate report) while the keys keep going to the
// sender. Containers use it for the focusable elements inside a row or item.
void sendBecomeFirstResponder(QWidget* view);
void sendResignFirstResponder(QWidget* view);

// Moves the keyboard focus to the view when it is shown in a window;
// answers whether it did.
bool makeFirstResponder(QWidget* view);

} // namespace toolkit
