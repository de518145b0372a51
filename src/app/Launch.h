#pragma once

namespace app {

class AppDelegate;

// Registers the application's view controllers with the storyboards and the
// toolkit's accessibility interfaces; the top coordinator the main window's
// controller makes talks to the delegate.
void registerStoryboards(AppDelegate& delegate);

// What the main storyboard does on launch: makes the main window with its
// menu and content controller and shows it. Ends the program when it cannot.
void loadMainInterface(AppDelegate& delegate);

// Starts the application: the application object, its delegate and the main
// window, then the event loop. Returns the exit status.
int launch(int argc, char** argv);

} // namespace app
