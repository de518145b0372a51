#pragma once

namespace reader::printing {

// Registers the print toast, the print dialog, its history row and the
// self-contained print dialog in the "Reader" storyboard. Safe to call more
// than once.
void registerStoryboardScenes();

} // namespace reader::printing
