/*
 * Turns the reader's panel status into a controller shown in the tab container's side pane. Each
 * open status picks a controller by type, places it in the pane and then settles the keyboard
 * focus. Models and coordinators are made on first use, and a coordinator pulls in the models it
 * needs. The page filter and the page label flag are kept here, so that they reach both the panels
 * that exist and those made later.
 */
#include "reader/navigation/ReaderSidePanels.h"

#include "engine/pageview/KRBookReaderProtocol.h"
#include "library/model/BookViewModel.h"
#include "reader/core/model/ReaderViewModel.h"
#include "reader/navigation/BookSearchCoordinator.h"
#include "reader/navigation/BookTabContentsViewController.h"
#include "reader/navigation/BookmarksCoordinator.h"
#include "reader/navigation/TOCCoordinator.h"
#include "reader/navigation/model/BookSearchViewModel.h"
#include "reader/navigation/model/BookmarksViewModel.h"
#include "reader/navigation/model/TableOfContentsViewModel.h"
#include "reader/panels/PanelViewController.h"
#include "reader/panels/PanelViewController2.h"
#include "toolkit/text/SearchFields.h"
#include "toolkit/views/KeyViewLoop.h"

#include <utility>

namespace navigation {

using reader::SplitViewControllerMasterVCType;

ReaderSidePanels::ReaderSidePanels(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , deps_(std::move(dependencies))
{
    if (!deps_.readerViewModel)
        return;
    // The guard turns a status that arrives after this object was deleted into a no-op.
    QPointer<ReaderSidePanels> self(this);
    disposeBag_.add(deps_.readerViewModel->_splitVCStatus.asObservable().subscribe(
        [self](const reader::SplitViewControllerStatus& status) {
            if (self)
                self->statusChanged(status);
        }));
}

ReaderSidePanels::~ReaderSidePanels()
{
    // The status subscription ends first, so that nothing can fill the pane again. The pane then
    // lets go of its controller while the coordinators still exist; they are members, destroyed
    // after this body.
    disposeBag_ = rx::DisposeBag();
    if (deps_.container)
        deps_.container->showSidePanel(nullptr);
}

void ReaderSidePanels::setPanelMaker(SplitViewControllerMasterVCType type, PanelMaker maker)
{
    makers_[type] = std::move(maker);
}

const std::shared_ptr<reader::TableOfContentsViewModel>& ReaderSidePanels::contentsModel()
{
    if (!contentsModel_) {
        if (deps_.bookViewModel) {
            contentsModel_ = deps_.bookViewModel->tableOfContentsViewModel();
            contentsModel_->reloadIfFailed();
        } else {
            contentsModel_ = reader::TableOfContentsViewModel::make(deps_.book, deps_.userDataStore);
        }
    }
    return contentsModel_;
}

const std::shared_ptr<reader::BookSearchViewModel>& ReaderSidePanels::searchModel()
{
    if (!searchModel_ && deps_.bookViewModel) {
        // Called for its effect: the book's contents model is adopted, and a failed load tried
        // again, before the search model is taken.
        contentsModel();
        searchModel_ = deps_.bookViewModel->bookSearchViewModel();
    }
    // Reached when there is no library model, or when it gave no search model. The model made here
    // follows the flattened contents entries.
    if (!searchModel_)
        searchModel_ = reader::BookSearchViewModel::make(
            deps_.book, contentsModel()->_flattenedItems.asObservable(), deps_.userDataStore);
    return searchModel_;
}

const std::shared_ptr<BookmarksViewModel>& ReaderSidePanels::bookmarksModel()
{
    if (!bookmarksModel_) {
        bookmarksModel_ = BookmarksViewModel::make(deps_.book);
        // A filter set before this model existed is applied now; setPageFilter passes later ones
        // on itself.
        if (!pageFilter_.empty())
            bookmarksModel_->observeBookmarks(pageFilter_);
    }
    return bookmarksModel_;
}

TOCCoordinator& ReaderSidePanels::contents()
{
    if (!contents_)
        contents_ = TOCCoordinator::make(
            { contentsModel(), deps_.book, deps_.hasPageLabels, deps_.bookVC, deps_.appConfig });
    return *contents_;
}

BookSearchCoordinator& ReaderSidePanels::search()
{
    if (!search_) {
        search_ = std::make_unique<BookSearchCoordinator>(BookSearchCoordinator::Dependencies {
            searchModel(), contentsModel()->_flattenedItems.asObservable(), deps_.bookVC, deps_.appConfig });
        search_->pageFilter = pageFilter_;
    }
    return *search_;
}

BookmarksCoordinator& ReaderSidePanels::bookmarks()
{
    if (!bookmarks_) {
        bookmarks_ = std::make_unique<BookmarksCoordinator>(bookmarksModel(), deps_.hasPageLabels,
            deps_.appConfig, toolkit::WeakRef<BookmarksViewControllerProtocol>(this));
        bookmarks_->pageFilter = pageFilter_;
    }
    return *bookmarks_;
}

platform::ViewController* ReaderSidePanels::controllerFor(SplitViewControllerMasterVCType type)
{
    using T = SplitViewControllerMasterVCType;
    switch (type) {
    // A panel opened again goes back to its start and tries a failed load
    // once more; a new one has just loaded.
    case T::toc: {
        // Read before contents() is called, because that call makes the coordinator and the answer
        // would then be true for a new panel too.
        const bool existed = contents_ != nullptr;
        auto& panel = contents();
        if (existed)
            panel.panelWillShow();
        return panel.panelViewController();
    }
    case T::search:
        return search().panelViewController();
    case T::bookmarks: {
        const bool existed = bookmarks_ != nullptr;
        auto& panel = bookmarks();
        if (existed)
            panel.panelWillShow();
        return panel.panelViewController();
    }
    default:
        break;
    }
    // The three cases above return by themselves, so a maker registered for contents, search or
    // bookmarks is not consulted.
    if (const auto found = makers_.find(type); found != makers_.end() && found->second)
        return found->second();
    return nullptr;
}

void ReaderSidePanels::statusChanged(const reader::SplitViewControllerStatus& status)
{
    auto* container = deps_.container.data();
    // A closed status changes nothing in the pane here.
    if (!container || !status.isOpen())
        return;
    platform::ViewController* controller = controllerFor(status.masterVCType);
    if (!controller)
        return; // a panel nobody made here is left to whoever shows it
    container->showSidePanel(controller);
    container->setPanelWidth(container->panelWidth());
    focusShownPanel(controller);
}

void ReaderSidePanels::focusShownPanel(platform::ViewController* controller)
{
    // A panel the user opens takes the keyboard focus: its search field after
    // a Find, otherwise the view after its header's leading button. A panel
    // reopened with its book leaves the focus on the page.
    auto* panel = qobject_cast<panels::PanelViewController*>(controller);
    auto* container = deps_.container.data();
    if (!panel || !container)
        return;
    // The request is read and cleared before the early return below, so that a Find whose panel
    // could not take the focus does not pull it into the search field at some later opening.
    const bool pending = std::exchange(panel->searchFocusPending, false);
    if (container->isReopeningPanel() || !container->view()->isVisible())
        return;
    if (pending && panel->searchField && panel->searchField->isVisible())
        panel->searchField->setFocus(Qt::ShortcutFocusReason);
    else if (panel->headerLeadingButton)
        toolkit::selectKeyViewFollowing(panel->headerLeadingButton);
}

void ReaderSidePanels::searchFor(const QString& term)
{
    // The open status goes out before the search. Without a reader view model the term is still
    // searched, but no panel is opened for it.
    if (deps_.readerViewModel)
        deps_.readerViewModel->_splitVCStatus.accept(
            reader::SplitViewControllerStatus::open(SplitViewControllerMasterVCType::search));
    search().searchFor(term);
}

void ReaderSidePanels::setPageFilter(const std::vector<KRBookTextRange>& ranges)
{
    // Stored first, for coordinators and models made later; those that exist are told one by one
    // below. With no ranges the container gets false for its tab buttons, with one or more it gets
    // true.
    pageFilter_ = ranges;
    if (search_)
        search_->pageFilter = ranges;
    if (bookmarks_)
        bookmarks_->pageFilter = ranges;
    if (bookmarksModel_)
        bookmarksModel_->observeBookmarks(ranges);
    if (deps_.container)
        deps_.container->buildTabButtons(!ranges.empty());
}

void ReaderSidePanels::setHasPageLabels(bool has)
{
    // Panels made later read the flag from deps_; only those that exist need telling.
    deps_.hasPageLabels = has;
    if (contents_)
        contents_->setHasPageLabels(has);
    if (bookmarks_)
        bookmarks_->setUsingPageLabels(has);
}

void ReaderSidePanels::goToBookmark(const std::shared_ptr<BookmarkViewModel>& bookmark)
{
    // The page is held weakly. If it has gone, or the bookmark is null or has no location, the
    // call does nothing.
    auto page = deps_.bookVC.lock();
    if (!page || !bookmark || !bookmark->location)
        return;
    page->navigate(*bookmark->location);
}

} // namespace navigation
