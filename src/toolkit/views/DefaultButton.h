#pragma once

class QAbstractButton;
class QWidget;

namespace toolkit {

// Makes a button the default button of a form: Return (or Enter) that no
// view inside the form takes presses it, while it shows and is enabled. A
// focused button still answers Return itself, and a field's own Return
// action goes first. None takes the default button away.
void setDefaultButton(QWidget* form, QAbstractButton* button);
QAbstractButton* defaultButton(const QWidget* form);

} // namespace toolkit
