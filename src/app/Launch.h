#pragma once

namespace app {

// Registers the application's view controllers with the storyboards.
void registerStoryboards();

// What the main storyboard does on launch: makes the main window with its
// content controller and shows it. Ends the program when it cannot.
void loadMainInterface();

// Starts the application: the application object, its delegate and the main
// window, then the event loop. Returns the exit status.
int launch(int argc, char** argv);

} // namespace app
