#pragma once

#include <QAbstractButton>
#include <QString>
#include <QWidget>

#include <vector>

namespace options {

// Two-state buttons of the popups: on is the checked state.
void setOn(QAbstractButton* button, bool on);
bool isOn(const QAbstractButton* button);

// The accessibility texts of one row of toggles: each button reads "<name>,
// selected" or "<name>, not selected" (tool tip, label and help), and the
// row's box reads "<caption>, <the last selected button's text>" or
// "<caption>, nothing selected".
void updateRowAccessibility(
    QWidget* box, const QString& caption, const std::vector<std::pair<QAbstractButton*, QString>>& buttons);

} // namespace options
