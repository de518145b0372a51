#pragma once

namespace app {

// Registers the About window ("Library" storyboard) and the developer options
// screen ("Auth" storyboard) under their class names.
void registerScreens();

} // namespace app
