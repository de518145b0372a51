#pragma once

#include "toolkit/palette/ColorRole.h"

#include "toolkit/views/AttributedString.h"

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QWidget>

#include <optional>

namespace toolkit {
class PanelCellView;
}

namespace panels {

// The colours the panel rows share.
namespace RowColors {
inline const QColor white { 0xFF, 0xFF, 0xFF };
inline const QColor separator { 0xDA, 0xDA, 0xDA };
inline const QColor hover { 0xEC, 0xEC, 0xEC };
inline const QColor ringOff { 0xF6, 0xF6, 0xF6 };
} // namespace RowColors

// A text label of a row: plain text, no frame, transparent.
QLabel* makeRowLabel(QWidget* parent);
// Shows the text with its attributes.
void showText(QLabel* label, const toolkit::AttributedString& text);
// A tool tip that is also the accessibility help.
void setToolTipAndHelp(QWidget* widget, const QString& text);
// The row becomes layer-backed with the colour (white when none) as its
// background and its layer's.
void paintRowBackground(toolkit::PanelCellView* row, const std::optional<QColor>& color);
// The same by role, with the screen's own day colour when it has one.
void paintRowBackground(toolkit::PanelCellView* row, toolkit::ColorRole role, const QColor& day = QColor());
// The separator under a row: one point of #DADADA.
void styleSeparator(QFrame* line);
// Places the separator at the bottom of the row from the indent.
void placeSeparator(QFrame* line, const QWidget* row, double indent);

} // namespace panels
