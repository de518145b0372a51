#include "reader/panels/Storyboards.h"

#include "platform/Storyboard.h"
#include "reader/panels/GoToPageViewController.h"
#include "reader/panels/PanelPaneViewController.h"
#include "reader/panels/PanelViewController.h"
#include "reader/panels/PanelViewController2.h"

#include <mutex>

namespace panels {

namespace {

template <class T> void scene(const QString& storyboard, const QString& identifier)
{
    if (!platform::Storyboard::isRegistered(storyboard, identifier))
        platform::Storyboard::registerController(storyboard, identifier, [] { return new T; });
}

} // namespace

void registerStoryboardScenes()
{
    static std::once_flag once;
    std::call_once(once, [] {
        scene<PanelViewController>("Reader", "PanelViewController");
        scene<GoToPageViewController>("Reader", "GoToPageViewController");
        scene<PanelViewController2>("Panels", "PanelViewController2");
        scene<PanelPaneViewController>("Panels", "PanelPaneViewController");
    });
}

} // namespace panels
