#pragma once

namespace options {

// Registers "ContentControlsViewController" and "ReaderOptionsViewController"
// in the "Reader" storyboard. Safe to call more than once.
void registerStoryboardScenes();

} // namespace options
