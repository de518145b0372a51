/*
 * Makes and wires the notebook, flashcards and figures panels of a book tab from one set of
 * arguments. The getters that keep their result test a member, build it on the first call and hand
 * out the same object afterwards. The page ranges are asked for anew through a callback, since
 * they can change while the panels live: pushPageFilter carries them to panels already made, while
 * the figures panel reads them when made and the notebook when opened. The callbacks built here
 * capture copies or weak pointers instead of the factory, so calling one never reaches back into
 * it.
 */
#include "reader/core/ReaderPanelFactory.h"

#include "log/Log.h"
#include "platform/ProcessInfo.h"
#include "reader/figures/FigureContextMenuCoordinator.h"
#include "reader/figures/FigureViewerViewController.h"
#include "reader/figures/FiguresCoordinator.h"
#include "reader/flashcards/FlashcardsCoordinator.h"
#include "reader/notebook/NotebookCoordinatorOld.h"
#include "reader/panels/PanelViewController.h"
#include "reader/panels/PanelViewController2.h"
#include "shell/adapters/BookProtocol.h"
#include "shell/adapters/SessionProtocol.h"
#include "shell/adapters/StudyProtocols.h"
#include "shell/adapters/UserDataStoreProtocol.h"
#include "windows/LibraryModels.h"
#include "windows/WindowManager.h"

namespace reader {

ReaderPanelFactory::ReaderPanelFactory(Arguments arguments)
    : args_(std::move(arguments))
{
}

// The notebook and figures panels' views sit in the tab's views: the owner
// lets the factory go before them.
ReaderPanelFactory::~ReaderPanelFactory() = default;

// Without a callback the list is empty, which stands for the whole book, so callers need no
// separate case for a tab without ranges.
std::vector<KRBookTextRange> ReaderPanelFactory::pageFilter() const
{
    return args_.pageFilter ? args_.pageFilter() : std::vector<KRBookTextRange>();
}

std::shared_ptr<NotebookViewModel2> ReaderPanelFactory::makeNotebookViewModel() const
{
    return makeNotebookViewModel(args_);
}

// Tries three sources in order: without a book the tab's own notebook is shared, with a book view
// model that one makes the notebook, and otherwise the inputs are gathered here. Static, so that a
// callback can run it on copied arguments. The bookModel must be set, as it is read before
// anything else.
std::shared_ptr<NotebookViewModel2> ReaderPanelFactory::makeNotebookViewModel(const Arguments& arguments)
{
    const auto book = arguments.bookModel->book();
    if (!book)
        return arguments.notebookViewModel;
    if (arguments.bookViewModel)
        return arguments.bookViewModel->makeNotebookViewModel();
    NotebookViewModel2::Inputs inputs;
    inputs.highlights = NotebookViewModel2::Inputs::observing(book);
    inputs.storageEntity = arguments.appStorageRoot;
    inputs.tocItems = arguments.bookModel->flattenedTableOfContents();
    if (arguments.session) {
        // The highlighters and the data store belong to a signed-in user; without a session or a
        // user both inputs keep their defaults and the notebook is still made.
        if (const auto user = arguments.session->currentUser()) {
            inputs.highlighters = user->observeHighlighters();
            if (const auto store = user->userDataStore())
                inputs.userDataStore = KRUserDataStoreAdapter::wrap(store);
        }
    }
    return NotebookViewModel2::make(std::move(inputs));
}

notebook::NotebookCoordinator::Arguments ReaderPanelFactory::notebookArguments() const
{
    notebook::NotebookCoordinator::Arguments arguments;
    arguments.notebookViewModel = args_.notebookViewModel;
    arguments.reader = args_.notebookReader;
    arguments.appConfig = args_.appConfig;
    // Captures a copy of the arguments, not this, so the callback holds the shared objects it
    // needs by itself.
    arguments.makeNotebookViewModel = [args = args_]() { return makeNotebookViewModel(args); };
    return arguments;
}

notebook::NotebookCoordinator* ReaderPanelFactory::notebookCoordinator()
{
    // Without a notebook view model nothing is made and the result is null, which callers have to
    // check.
    if (!notebookCoordinator_ && args_.notebookViewModel) {
        notebookCoordinator_ = std::make_unique<notebook::NotebookCoordinator>(notebookArguments());
        LOG_DEBUG("notebook panel made for {}", args_.description.toStdString());
    }
    return notebookCoordinator_.get();
}

notebook::NotebookCoordinatorOld* ReaderPanelFactory::notebookCoordinatorOld()
{
    if (!notebookCoordinatorOld_ && args_.notebookViewModel) {
        notebookCoordinatorOld_ = std::make_unique<notebook::NotebookCoordinatorOld>(notebookArguments());
        LOG_DEBUG("table-based notebook panel made for {}", args_.description.toStdString());
    }
    return notebookCoordinatorOld_.get();
}

// Opens the notebook for the running system: 10.12 gets the table-based panel, 10.13 and later the
// other one. Either way the result is null when the tab has no notebook view model.
platform::ViewController* ReaderPanelFactory::notebookPanel()
{
    const std::vector<KRBookTextRange> filter = pageFilter();
    // The panel is picked by the reported system each time it opens, and
    // gets the ranges (none: the whole book).
    if (!platform::ProcessInfo::operatingSystemVersion().atLeast(10, 13)) {
        auto* panel = notebookCoordinatorOld();
        if (!panel)
            return nullptr;
        // The ranges are set before they are applied, since applyPageFilter takes no argument; the
        // table-based panel gets them at every opening, even when unchanged.
        panel->pageFilter = filter;
        panel->applyPageFilter();
        return panel->panelViewController();
    }
    // Has to be read before the next call, which fills this pointer; afterwards a first opening
    // would look like a repeated one.
    const bool reopened = notebookCoordinator_ != nullptr;
    auto* panel = notebookCoordinator();
    if (!panel)
        return nullptr;
    // Skips the work only when both the old and the new list are empty. Going from two ranges to
    // none still applies, as the lists differ, and a list with ranges is applied again at each
    // opening even if it is the same.
    if (panel->pageFilter != filter || !filter.empty()) {
        panel->pageFilter = filter;
        panel->applyPageFilter();
    }
    // Opened again, the panel takes the focus where it took it the first
    // time: its search field.
    if (reopened)
        panel->focusSearchField();
    return panel->panelViewController();
}

std::shared_ptr<flashcards::FlashcardsCoordinator> ReaderPanelFactory::flashcardsCoordinator()
{
    if (flashcardsCoordinator_)
        return flashcardsCoordinator_;
    // A null service or book gives a null cast here, as does one that is not the expected adapter;
    // the coordinator is then made with null in that place, and with an empty identifier if there
    // is no book.
    const auto* adapter = dynamic_cast<const KRFlashcardsAdapter*>(args_.flashcards.get());
    const auto book = args_.bookModel ? args_.bookModel->book() : nullptr;
    const auto* krBook = dynamic_cast<const KRBookAdapter*>(book.get());
    flashcardsCoordinator_
        = flashcards::FlashcardsCoordinator::make(adapter ? adapter->krFlashcards() : nullptr,
            krBook ? krBook->krBook() : nullptr, book ? book->identifier() : QString());
    // Studying a deck opens the book's review tab; the reviewed deck's
    // removal closes it.
    flashcardsCoordinator_->openReview
        = [manager = args_.windowManager, bookViewModel = args_.bookViewModel](
              const std::shared_ptr<flashcards::FlashcardDeckViewModel>& deck) {
              // The window manager is held weakly, so a callback that outlives it does nothing.
              if (auto strong = manager.lock())
                  strong->openFlashcardReview(bookViewModel, deck);
          };
    flashcardsCoordinator_->closeReview
        = [manager = args_.windowManager, bookViewModel = args_.bookViewModel] {
              if (auto strong = manager.lock())
                  strong->closeFlashcardReview(bookViewModel);
          };
    // The figure picker opens at the chapter being read.
    flashcardsCoordinator_->readerLocation = args_.readerLocation;
    flashcardsCoordinator_->appConfig = args_.appConfig;
    // The decks load in the background: a popover shown before they arrived
    // lists them once they do.
    flashcardsCoordinator_->decksChanged
        = [weak = std::weak_ptr<flashcards::FlashcardsCoordinator>(flashcardsCoordinator_),
              changed = args_.decksChanged] {
              // The coordinator stores this callback itself, so a strong capture would form a
              // cycle and keep it alive for good. The lock fails once the coordinator is gone, and
              // nothing is reported then.
              const auto panel = weak.lock();
              if (!panel || !changed)
                  return;
              QStringList titles;
              for (const auto& deck : panel->decks())
                  titles << deck->deck.title;
              changed(titles);
          };
    return flashcardsCoordinator_;
}

std::shared_ptr<figures::FiguresCoordinator> ReaderPanelFactory::figuresCoordinator()
{
    if (figuresCoordinator_)
        return figuresCoordinator_;
    // Read only when the panel is first made; later calls return above with the ranges it already
    // has, and changes reach it through pushPageFilter.
    const std::vector<KRBookTextRange> filter = pageFilter();
    figures::FiguresCoordinator::Arguments arguments;
    arguments.book = args_.bookViewModel ? args_.bookViewModel->krBook() : nullptr;
    arguments.userDataStore = args_.bookViewModel ? args_.bookViewModel->userDataStore : nullptr;
    arguments.appConfig = args_.appConfig;
    arguments.pageFilter = filter;
    figuresCoordinator_ = figures::FiguresCoordinator::make(std::move(arguments));
    figuresCoordinator_->pageFilter = filter;
    figuresCoordinator_->delegate = args_.figuresReader;
    return figuresCoordinator_;
}

std::shared_ptr<figures::FigureContextMenuCoordinator> ReaderPanelFactory::figureMenu()
{
    if (figureMenu_)
        return figureMenu_;
    const auto book = args_.bookModel->book();
    // Whether the book is side-loaded is settled here, once, for the life of the menu; a missing
    // book counts as not side-loaded.
    figureMenu_ = figures::FigureContextMenuCoordinator::make(
        args_.appConfig, args_.figuresReader, book && book->isSideLoaded());
    return figureMenu_;
}

// Unlike the panels, a viewer is not kept: each call allocates another one and the factory holds
// no pointer to it. Later range changes therefore don't reach it through pushPageFilter.
figures::FigureViewerViewController* ReaderPanelFactory::makeFigureViewer()
{
    const std::vector<KRBookTextRange> filter = pageFilter();
    auto* viewer = new figures::FigureViewerViewController;
    // Asks for the view before populating, so that populate works on a viewer whose view has been
    // requested.
    viewer->view();
    viewer->populate(args_.bookViewModel, args_.userStorageEntity, filter, args_.figuresReader);
    return viewer;
}

// Reads the ranges once, so all panels get the same list. It tests the members instead of calling
// the getters, which would make panels nobody has opened yet.
void ReaderPanelFactory::pushPageFilter()
{
    const std::vector<KRBookTextRange> filter = pageFilter();
    if (figuresCoordinator_) {
        figuresCoordinator_->pageFilter = filter;
        // The new ranges are in place before the reset, so a list rebuilt by it can already use
        // them.
        figuresCoordinator_->resetFigureList();
    }
    if (notebookCoordinator_) {
        notebookCoordinator_->pageFilter = filter;
        notebookCoordinator_->applyPageFilter();
    }
    if (notebookCoordinatorOld_) {
        notebookCoordinatorOld_->pageFilter = filter;
        notebookCoordinatorOld_->applyPageFilter();
    }
}

} // namespace reader
