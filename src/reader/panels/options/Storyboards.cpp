#include "reader/panels/options/Storyboards.h"

#include "platform/Storyboard.h"
#include "reader/panels/options/ContentControlsViewController.h"
#include "reader/panels/options/ReaderOptionsViewController.h"

#include <mutex>

namespace options {

void registerStoryboardScenes()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (!platform::Storyboard::isRegistered("Reader", "ContentControlsViewController"))
            platform::Storyboard::registerController(
                "Reader", "ContentControlsViewController", [] { return new ContentControlsViewController; });
        if (!platform::Storyboard::isRegistered("Reader", "ReaderOptionsViewController"))
            platform::Storyboard::registerController(
                "Reader", "ReaderOptionsViewController", [] { return new ReaderOptionsViewController; });
    });
}

} // namespace options
