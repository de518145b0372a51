#include "reader/printing/Storyboards.h"

#include "platform/Storyboard.h"
#include "reader/printing/PrintToastViewController.h"

#include <mutex>

namespace reader::printing {

void registerStoryboardScenes()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (!platform::Storyboard::isRegistered("Reader", PrintToastViewController::storyboardIdentifier))
            platform::Storyboard::registerController("Reader", PrintToastViewController::storyboardIdentifier,
                [] { return new PrintToastViewController; });
    });
}

} // namespace reader::printing
