#pragma once

namespace highlighters {

// Registers the highlighter screens in the "Reader" storyboard (once).
void registerStoryboardScenes();

} // namespace highlighters
