#pragma once

class QWidget;

namespace highlighters {

// The ground and frame of a highlighter sheet (add, edit, remove) in the
// reading mode it is drawn in: white with a light grey frame by day, the
// mode's own at night. The root is found by its object name.
void drawSheetGround(QWidget* root);

} // namespace highlighters
