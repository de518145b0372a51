/*
 * Makes both option controllers available by name from the "Reader" storyboard; the call_once
 * block runs its two registrations a single time per process, even when several threads call at
 * once.
 */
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
        platform::Storyboard::registerOnce<ContentControlsViewController>(
            "Reader", "ContentControlsViewController");
        platform::Storyboard::registerOnce<ReaderOptionsViewController>(
            "Reader", "ReaderOptionsViewController");
    });
}

} // namespace options
