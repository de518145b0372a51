/*
 * Fills the storyboard registry with the controllers of this library, so that a scene can be made
 * from a storyboard name and an identifier. instantiateController in the header calls
 * registerStoryboardScenes before its lookup, so no start-up code has to run first. A lookup that
 * yields null ends in fatalError, which hands over to the shell's alert. The identifiers are the
 * class names, and a caller must pass the same storyboard name and identifier as registered here.
 */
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
void registerStoryboardScenes()
{
    // call_once makes a concurrent caller wait until the whole list is registered, so no thread
    // goes on to a lookup with the list half done. If a registration throws, the flag stays unset
    // and the next call runs the list again from its start.
    static std::once_flag once;
    std::call_once(once, [] {
        platform::Storyboard::registerOnce<TitlebarViewController>("Library", "TitlebarViewController");
        platform::Storyboard::registerOnce<StackViewController>("Panels", "StackViewController");
        platform::Storyboard::registerOnce<NoScrollStackViewController>(
            "Panels", "NoScrollStackViewController");
        platform::Storyboard::registerOnce<ScrollingStackViewController>(
            "Panels", "ScrollingStackViewController");
        platform::Storyboard::registerOnce<PopupPanelViewController>("Panels", "PopupPanelViewController");
        platform::Storyboard::registerOnce<HeaderViewController>("Panels", "HeaderViewController");
        platform::Storyboard::registerOnce<PopupHeaderViewController>("Panels", "PopupHeaderViewController");
        platform::Storyboard::registerOnce<HeaderWithBackTextViewController>(
            "Panels", "HeaderWithBackTextViewController");
        platform::Storyboard::registerOnce<HeaderWithBackViewController>(
            "Panels", "HeaderWithBackViewController");
        platform::Storyboard::registerOnce<HeaderWithSearchViewController>(
            "Panels", "HeaderWithSearchViewController");
        platform::Storyboard::registerOnce<TextOnlyViewController>("Panels", "TextOnlyViewController");
        platform::Storyboard::registerOnce<NullScreenViewController>("Panels", "NullScreenViewController");
        platform::Storyboard::registerOnce<OneButtonViewController>("Panels", "OneButtonViewController");
        platform::Storyboard::registerOnce<SingleButtonViewController>(
            "Panels", "SingleButtonViewController");
        platform::Storyboard::registerOnce<StateButtonViewController>("Panels", "StateButtonViewController");
        platform::Storyboard::registerOnce<OptionsViewController>("Panels", "OptionsViewController");
        platform::Storyboard::registerOnce<SimpleButtonViewController>(
            "Reader", "SimpleButtonViewController");
        platform::Storyboard::registerOnce<SimpleMenuViewController>("Reader", "SimpleMenuViewController");
        platform::Storyboard::registerOnce<PopupMenuViewController>("Reader", "PopupMenuViewController");
        platform::Storyboard::registerOnce<SimpleChooserViewController>(
            "Reader", "SimpleChooserViewController");
        // The toast, the hint bubble and the round wrapper are made by their
        // users from the storyboards the users' own scenes live in.
        platform::Storyboard::registerOnce<PopupToastViewController>("Library", "PopupToastViewController");
        // The same class appears a second time because callers choose the storyboard by name first
        // and the identifier second.
        platform::Storyboard::registerOnce<PopupToastViewController>("Reader", "PopupToastViewController");
        platform::Storyboard::registerOnce<InfoViewController>("Reader", "InfoViewController");
        platform::Storyboard::registerOnce<RoundWrapperViewController>(
            "Reader", "RoundWrapperViewController");
    });
}

// Declared [[noreturn]] in the header, and instantiateController relies on that to hand back a
// pointer that is never null. presentFatalError must therefore not return, since coming back from
// here would be undefined behaviour.
void fatalError(const QString& title, const QString& message)
{
    shell::presentFatalError(title, message);
}

} // namespace popups
