/*
 * Registers four highlighter view controllers under the "Reader" storyboard, each by its own
 * identifier, and does nothing on later calls.
 */
#include "reader/highlighters/Storyboards.h"

#include "platform/Storyboard.h"
#include "reader/highlighters/AddHighlighterViewController.h"
#include "reader/highlighters/ManageHighlightersViewController.h"
#include "reader/highlighters/RemoveHighlighterViewController.h"

#include <mutex>

namespace highlighters {

void registerStoryboardScenes()
{
    static std::once_flag once;
    // Concurrent first callers wait here until all four are registered. If a registration throws,
    // the flag stays unset and the next call runs the whole list again.
    std::call_once(once, [] {
        using platform::Storyboard;
        Storyboard::registerOnce<ManageHighlightersViewController>(
            "Reader", ManageHighlightersViewController::storyboardIdentifier);
        Storyboard::registerOnce<ManageHighlighterItemViewController>(
            "Reader", ManageHighlighterItemViewController::storyboardIdentifier);
        Storyboard::registerOnce<AddHighlighterViewController>(
            "Reader", AddHighlighterViewController::storyboardIdentifier);
        Storyboard::registerOnce<RemoveHighlighterViewController>(
            "Reader", RemoveHighlighterViewController::storyboardIdentifier);
    });
}

} // namespace highlighters
