/*
 * Ties two view controller classes to the "Panels" storyboard, each under the storyboardIdentifier
 * that the class itself declares, so a renamed identifier needs no change here.
 */
#include "reader/notebook/Storyboards.h"

#include "platform/Storyboard.h"
#include "reader/notebook/HeaderForNotebookViewController.h"
#include "reader/notebook/NotebookNullScreenViewController.h"

namespace notebook {

void registerStoryboardScenes()
{
    platform::Storyboard::registerOnce<HeaderForNotebookViewController>(
        "Panels", HeaderForNotebookViewController::storyboardIdentifier);
    platform::Storyboard::registerOnce<NotebookNullScreenViewController>(
        "Panels", NotebookNullScreenViewController::storyboardIdentifier);
}

} // namespace notebook
