/*
 * Registers four view controllers as scenes of the "Reader" storyboard, each under its own
 * storyboardIdentifier.
 */
#include "reader/printing/Storyboards.h"

#include "platform/Storyboard.h"
#include "reader/printing/PercentBasedPrintViewController.h"
#include "reader/printing/PrintHistoryItemViewController.h"
#include "reader/printing/PrintToastViewController.h"
#include "reader/printing/PrintViewController.h"

#include <mutex>

namespace reader::printing {

void registerStoryboardScenes()
{
    static std::once_flag once;
    // Concurrent first callers wait here until the registration has finished, so each returns with
    // all four scenes registered. If the lambda throws, the flag stays unset and the next call
    // runs it again from the first scene.
    std::call_once(once, [] {
        platform::Storyboard::registerOnce<PrintToastViewController>(
            "Reader", PrintToastViewController::storyboardIdentifier);
        platform::Storyboard::registerOnce<PercentBasedPrintViewController>(
            "Reader", PercentBasedPrintViewController::storyboardIdentifier);
        platform::Storyboard::registerOnce<PrintHistoryItemViewController>(
            "Reader", PrintHistoryItemViewController::storyboardIdentifier);
        platform::Storyboard::registerOnce<PrintViewController>(
            "Reader", PrintViewController::storyboardIdentifier);
    });
}

} // namespace reader::printing
