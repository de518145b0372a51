#include "popups/Storyboards.h"

#include "log/Log.h"
#include "popups/Headers.h"
#include "popups/PopupPanelViewController.h"
#include "popups/StackViewControllers.h"
#include "popups/TitlebarViewController.h"

#ifndef RD_POPUPS_NO_SHELL
#include "shell/fatal/PresentFatalError.h"
#endif

#include <cstdlib>
#include <mutex>

namespace popups {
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
        scene<TitlebarViewController>("Library", "TitlebarViewController");
        scene<StackViewController>("Panels", "StackViewController");
        scene<NoScrollStackViewController>("Panels", "NoScrollStackViewController");
        scene<ScrollingStackViewController>("Panels", "ScrollingStackViewController");
        scene<PopupPanelViewController>("Panels", "PopupPanelViewController");
        scene<HeaderViewController>("Panels", "HeaderViewController");
        scene<PopupHeaderViewController>("Panels", "PopupHeaderViewController");
        scene<HeaderWithBackTextViewController>("Panels", "HeaderWithBackTextViewController");
        scene<HeaderWithBackViewController>("Panels", "HeaderWithBackViewController");
    });
}

void fatalError(const QString& title, const QString& message)
{
#ifndef RD_POPUPS_NO_SHELL
    shell::presentFatalError(title, message);
#else
    LOG_ERROR("{}: {}", title, message);
    std::abort();
#endif
}

} // namespace popups
