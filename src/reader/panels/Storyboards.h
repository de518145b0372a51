#pragma once

namespace panels {

// Registers the side-panel screens with the storyboard registry under their
// class names: "PanelViewController" in "Reader", "PanelViewController2" and
// "PanelPaneViewController" in "Panels", "GoToPageViewController" in
// "Reader". Safe to call more than once.
void registerStoryboardScenes();

} // namespace panels
