/*
 * Enters four panel controllers in the storyboard registry, each under a storyboard name and a
 * scene name.
 */
#include "reader/panels/Storyboards.h"

#include "platform/Storyboard.h"
#include "reader/panels/GoToPageViewController.h"
#include "reader/panels/PanelPaneViewController.h"
#include "reader/panels/PanelViewController.h"
#include "reader/panels/PanelViewController2.h"

#include <mutex>

namespace panels {

void registerStoryboardScenes()
{
    // Later calls return without registering again, also from other threads; one that arrives
    // during the first waits for it to end.
    static std::once_flag once;
    std::call_once(once, [] {
        platform::Storyboard::registerOnce<PanelViewController>("Reader", "PanelViewController");
        platform::Storyboard::registerOnce<GoToPageViewController>("Reader", "GoToPageViewController");
        platform::Storyboard::registerOnce<PanelViewController2>("Panels", "PanelViewController2");
        platform::Storyboard::registerOnce<PanelPaneViewController>("Panels", "PanelPaneViewController");
    });
}

} // namespace panels
