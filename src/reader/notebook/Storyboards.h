#pragma once

namespace notebook {

// Registers the notebook header and the empty-result screen in the
// "Panels" storyboard. Safe to call more than once.
void registerStoryboardScenes();

} // namespace notebook
