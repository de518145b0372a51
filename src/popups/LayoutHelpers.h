#pragma once

#include <QSize>

class QWidget;

namespace popups {

// The size a view asks for: the size it was given, else its size hint.
QSize preferredViewSize(QWidget* view);

// Makes the view a subview of the container that fills it edge to edge
// (through a margin-less layout of the container).
void pinToEdges(QWidget* view, QWidget* container);

// A horizontal line 1 point high in the separator colour (#DADADA).
QWidget* makeSeparatorLine(QWidget* parent);

} // namespace popups
