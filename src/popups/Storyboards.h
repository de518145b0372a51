#pragma once

#include "platform/Localization.h"
#include "platform/Storyboard.h"

#include <QString>

namespace popups {

// Registers the scenes of this library's controllers with the storyboard
// registry ("Library", "Panels", "Reader"); safe to call more than once.
void registerStoryboardScenes();

// Ends the program through the fatal-error alert.
[[noreturn]] void fatalError(const QString& title, const QString& message);

// A controller from a storyboard by identifier; the program stops with the
// fatal alert when the storyboard cannot make it.
template <class T> T* instantiateController(const QString& storyboard, const QString& identifier)
{
    registerStoryboardScenes();
    T* controller = platform::Storyboard::named(storyboard).instantiateController<T>(identifier);
    if (!controller)
        fatalError(platform::localized("Fatal Error"),
            platform::formatString(
                platform::localized("Couldn't instantiate view controller with identifier %@"),
                { identifier }));
    return controller;
}

} // namespace popups
