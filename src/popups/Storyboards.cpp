#include "popups/Storyboards.h"

#include "log/Log.h"
#include "popups/ButtonRows.h"
#include "popups/Choosers.h"
#include "popups/Headers.h"
#include "popups/InfoPopups.h"
#include "popups/Menus.h"
#include "popups/PopupPanelViewController.h"
#include "popups/SearchHeader.h"
#include "popups/StackViewControllers.h"
#include "popups/TextRows.h"
#include "popups/TitlebarViewController.h"
#include "popups/Toast.h"

#include "shell/fatal/PresentFatalError.h"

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
        scene<HeaderWithSearchViewController>("Panels", "HeaderWithSearchViewController");
        scene<TextOnlyViewController>("Panels", "TextOnlyViewController");
        scene<NullScreenViewController>("Panels", "NullScreenViewController");
        scene<OneButtonViewController>("Panels", "OneButtonViewController");
        scene<SingleButtonViewController>("Panels", "SingleButtonViewController");
        scene<StateButtonViewController>("Panels", "StateButtonViewController");
        scene<OptionsViewController>("Panels", "OptionsViewController");
        scene<SimpleButtonViewController>("Reader", "SimpleButtonViewController");
        scene<SimpleMenuViewController>("Reader", "SimpleMenuViewController");
        scene<PopupMenuViewController>("Reader", "PopupMenuViewController");
        scene<SimpleChooserViewController>("Reader", "SimpleChooserViewController");
        // The toast, the hint bubble and the round wrapper are made by their
        // users from the storyboards the users' own scenes live in.
        scene<PopupToastViewController>("Library", "PopupToastViewController");
        scene<PopupToastViewController>("Reader", "PopupToastViewController");
        scene<InfoViewController>("Reader", "InfoViewController");
        scene<RoundWrapperViewController>("Reader", "RoundWrapperViewController");
    });
}

void fatalError(const QString& title, const QString& message)
{
    shell::presentFatalError(title, message);
}

} // namespace popups
