#include "reader/printing/Storyboards.h"

#include "platform/Storyboard.h"
#include "reader/printing/PrintToastViewController.h"

#include <mutex>

namespace reader::printing {

void registerStoryboardScenes()
{
    static std::once_flag once;
    std::call_once(once, [] {
        platform::Storyboard::registerOnce<PrintToastViewController>(
            "Reader", PrintToastViewController::storyboardIdentifier);
    });
}

} // namespace reader::printing
