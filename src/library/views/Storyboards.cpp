/*
 * Ties controller classes to scene names in the "Library" storyboard, all in one guarded pass, so
 * callers may ask for the registration as often as they like.
 */
#include "library/views/Storyboards.h"

#include "library/views/BooksAndAssignmentsViewController.h"
#include "library/views/CurrentDownloadsViewController.h"
#include "library/views/DownloadCompleteViewController.h"
#include "library/views/DrillDownViewController.h"
#include "library/views/LibraryContainerViewController.h"
#include "library/views/LibrarySearchResultsViewController.h"
#include "library/views/LibraryViewController.h"
#include "library/views/LibraryWebViewController.h"
#include "library/views/LoadingViewController.h"
#include "library/views/NullLibraryViewController.h"

#include "platform/Storyboard.h"

#include <mutex>

namespace library {

void registerStoryboardScenes()
{
    // The flag is shared by all callers. A second thread arriving during the first pass waits for
    // it, so a normal return means the scenes are registered. If the pass throws, the flag stays
    // unset and the next call tries again.
    static std::once_flag once;
    std::call_once(once, [] {
        using platform::Storyboard;
        // The scene name is a separate string that the compiler can't check against the type, so
        // renaming a class means changing both here.
        Storyboard::registerOnce<LibraryContainerViewController>("Library", "LibraryContainerViewController");
        Storyboard::registerOnce<LibraryViewController>("Library", "LibraryViewController");
        Storyboard::registerOnce<CurrentDownloadsViewController>("Library", "CurrentDownloadsViewController");
        Storyboard::registerOnce<DownloadCompleteViewController>("Library", "DownloadCompleteViewController");
        Storyboard::registerOnce<LoadingViewController>("Library", "LoadingViewController");
        Storyboard::registerOnce<NullLibraryViewController>("Library", "NullLibraryViewController");
        Storyboard::registerOnce<DrillDownViewController>("Library", "DrillDownViewController");
        Storyboard::registerOnce<LibraryWebViewController>("Library", "LibraryWebViewController");
        Storyboard::registerOnce<BooksAndAssignmentsViewController>(
            "Library", "BooksAndAssignmentsViewController");
        Storyboard::registerOnce<LibrarySearchResultsViewController>(
            "Library", "LibrarySearchResultsViewController");
        // This class has no header of its own in the list above; its declaration arrives through
        // one of the other view headers.
        Storyboard::registerOnce<AssignmentsDrillDownViewController>(
            "Library", "AssignmentsDrillDownViewController");
    });
}

} // namespace library
