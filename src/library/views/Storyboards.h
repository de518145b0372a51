#pragma once

namespace library {

// Registers the Library tab's screens in the "Library" storyboard under
// their class names (once per process).
void registerStoryboardScenes();

} // namespace library
