#pragma once

namespace toolkit {

// Teaches Qt's accessibility what the toolkit's composite views hold: a
// segmented control has one child per segment (name, selected state, press),
// table rows and collection items are rows and list items named after
// their label or the texts they show; and gives multi-line text views the
// keyboard focus ring (showFocusRingsOnTextViews). Safe to call more than
// once.
void installToolkitAccessibility();

} // namespace toolkit
