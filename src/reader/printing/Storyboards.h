#pragma once

namespace reader::printing {

// Registers "PrintToastViewController" in the "Reader" storyboard. Safe to
// call more than once.
void registerStoryboardScenes();

} // namespace reader::printing
