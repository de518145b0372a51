/*
 * Lists a book's figures by chapter in a side panel, with a page per chapter, search and recent
 * searches, and turns clicks into navigation or a viewer window. Lists flow from the figure list
 * model through the subscriptions made in bindFigureList to the show methods, which wrap them in
 * std::any and hand them to a stack with a context value. The stack calls back here for
 * controllers, sizes and item equality, and that context tells the callbacks which list they
 * serve. User input runs the other way: search terms, sort directions and the chosen chapter go
 * into relays, and the subscriptions redraw. Instances must come from make, because the callbacks
 * rely on weak_from_this.
 */
#include "reader/figures/FiguresCoordinator.h"

#include "engine/pageview/KRBookReaderProtocol.h"
#include "log/Log.h"
#include "platform/MainClock.h"
#include "platform/assets/AssetCatalog.h"
#include "popups/ButtonRows.h"
#include "popups/TextRows.h"
#include "reader/figures/FigureViewerViewController.h"
#include "reader/figures/FiguresStyle.h"
#include "toolkit/images/ImageHelpers.h"

#include <algorithm>
#include <iostream>

namespace figures {

namespace {

using Context = FiguresCoordinator::DataSourceContext;

// The pointer form of any_cast gives null for another type or an empty any instead of throwing, so
// callers test the result. The pointer refers into the caller's any and must not outlive it.
const Context* contextOf(const std::any& value)
{
    return std::any_cast<Context>(&value);
}

// Sums over the chapters: two chapters with 3 and 5 figures give 8, and an empty list gives 0.
std::size_t figureCount(const ChapterList& chapters)
{
    std::size_t total = 0;
    for (const auto& chapter : chapters)
        total += chapter.figures.size();
    return total;
}

// Nothing is compared here: true keeps the order the model delivered and false reverses it, so
// chapters 1, 2, 3 become 3, 2, 1. The list is taken by value, which leaves the caller's copy in
// model order.
template <class T> std::vector<T> ordered(std::vector<T> list, bool firstToLast)
{
    if (!firstToLast)
        std::reverse(list.begin(), list.end());
    return list;
}

} // namespace

popups::ScrollingStackViewController* makeScrollingStackViewController(const QString& accessibilityLabel,
    const QString& accessibilityHelp, popups::KRStack::LayoutMode layoutMode)
{
    // The caller owns the returned controller; the ones kept by the coordinator are deleted in its
    // destructor.
    auto* controller = new popups::ScrollingStackViewController;
    controller->layoutMode = layoutMode;
    // The view is asked for before krStack() and scrollView() are used, and after the layout mode
    // has been stored.
    controller->view();
    // Views only for the tiles and sections in sight: a book of a thousand
    // figures shows its first screen as fast as one of ten.
    controller->krStack()->setOnlyItemsInSight(true);
    controller->scrollView()->setAccessibleName(accessibilityLabel);
    controller->scrollView()->setAccessibleDescription(accessibilityHelp);
    controller->scrollView()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The panel is white behind the tiles too, where the grid does not reach.
    QWidget* viewport = controller->scrollView()->viewport();
    toolkit::setRoleColor(viewport, QPalette::Window, toolkit::ColorRole::Ground);
    viewport->setAutoFillBackground(true);
    return controller;
}

FiguresCoordinator::FiguresCoordinator(Arguments arguments)
    : pageFilter(arguments.pageFilter)
    , book_(std::move(arguments.book))
    , userDataStore_(std::move(arguments.userDataStore))
    , appConfig_(std::move(arguments.appConfig))
{
}

// Set-up is split from the constructor because weak_from_this and the sort coordinator's weak
// reference need an object already held by a shared_ptr. The order matters: the model must exist
// before it is bound, the panel must exist before a subscription draws into it, and the model
// becomes active last, when its listeners are in place.
std::shared_ptr<FiguresCoordinator> FiguresCoordinator::make(Arguments arguments)
{
    auto coordinator = std::make_shared<FiguresCoordinator>(std::move(arguments));
    coordinator->figuresSortOptionCoordinator_
        = std::make_shared<FiguresSortOptionCoordinator>(coordinator->appConfig_,
            toolkit::WeakRef<FiguresCoordinatorProtocol>(
                std::static_pointer_cast<FiguresCoordinatorProtocol>(coordinator)));
    coordinator->buildModel();
    coordinator->setUpPanel();
    coordinator->bindFigureList();
    coordinator->figureListViewModel_->setActive(true);
    return coordinator;
}

FiguresCoordinator::~FiguresCoordinator()
{
    // Subscriptions end first, so that no emission reaches a view while it is being deleted.
    disposeBag_ = rx::DisposeBag();
    // Contents and headers go before the panes that show them, and the panes before the panel.
    // Controllers that were never created are null, which delete accepts.
    for (auto* controller :
        std::initializer_list<platform::ViewController*> { recentSearchesStackViewController_,
            contentsStackViewController_, searchResultsStackViewController_, topHeaderViewController_,
            headerForFiguresViewController_, chapterFiguresViewController_, figurePanelPaneViewController_,
            topPanelPaneViewController_, panelViewController_ })
        delete controller;
}

void FiguresCoordinator::buildModel()
{
    figureListViewModel_ = FigureListViewModel::make(book_, userDataStore_, pageFilter);
    // Starts with no chapter chosen, so the selection subscription stores the sort direction but
    // opens no chapter page.
    figureListViewModel_->_figuresInChapterItemSelected.accept(std::nullopt);
}

// Builds a new model from the present pageFilter while the panel and its controllers stay.
// Replacing the bag drops the subscriptions to the old model before the new one is bound;
// otherwise both would draw into the same stacks. This also ends a showFigureViewer call still
// waiting for its first figure.
void FiguresCoordinator::resetFigureList()
{
    disposeBag_ = rx::DisposeBag();
    buildModel();
    bindFigureList();
    figureListViewModel_->setActive(true);
}

QImage FiguresCoordinator::sortImage() const
{
    return toolkit::tintedImage(platform::AssetCatalog::image(QStringLiteral("filter")), hex("#757575"));
}

void FiguresCoordinator::setUpPanel()
{
    if (!panelViewController_) {
        panelViewController_ = new panels::PanelViewController2;
        panelViewController_->view();
    }
    topHeaderViewController_ = new HeaderForFigureChaptersViewController;
    topHeaderViewController_->view();
    // The header is kept by the coordinator and keeps these callbacks, so they hold it weakly; a
    // strong capture would form a cycle and the destructor would never run.
    const std::weak_ptr<FiguresCoordinator> weak = weak_from_this();
    topHeaderViewController_->setup(
        loc("figures_title"), loc("Figures in book"), loc("Search figures"), QStringLiteral("..."),
        sortImage(), loc("Sort Options"),
        [weak] {
            if (auto self = weak.lock())
                self->showRecentSearches();
        },
        [weak](const QString& text) {
            if (auto self = weak.lock())
                self->performSearch(text);
        },
        [weak] {
            if (auto self = weak.lock())
                self->cancelSearch();
        },
        [weak](QPushButton* button) {
            if (auto self = weak.lock())
                self->openSortOptions(button, false);
        });
    topPanelPaneViewController_ = new panels::PanelPaneViewController;
    topPanelPaneViewController_->view();
    // The loading view stays until a list arrives through showChapters or both loads report that
    // there are no figures.
    topPanelPaneViewController_->showLoading(true);
    topPanelPaneViewController_->setHeader(topHeaderViewController_);
    topPanelPaneViewController_->setFooter(nullptr);
    panelViewController_->setRoot(topPanelPaneViewController_);
    topHeaderViewController_->focusSearchFieldLater();
    if (!contentsStackViewController_)
        contentsStackViewController_ = makeScrollingStackViewController(
            loc("figures_tag"), loc("Figures scroll area"), popups::KRStack::LayoutMode::grid);
    // Remembers the content that cancelSearch goes back to. Search results and recent searches are
    // swapped in through setTopContent, which leaves this field alone.
    topContentViewController_ = contentsStackViewController_;
    topPanelPaneViewController_->setContent(contentsStackViewController_);
    topHeaderViewController_->focusSearchFieldLater();
    // The delayed call may run after the panel is gone. The QPointer turns null when the header is
    // deleted, so the callback then does nothing.
    const QPointer<HeaderForFigureChaptersViewController> header = topHeaderViewController_;
    platform::mainAfter(3.0, [header] {
        if (header)
            header->focusSearchFieldLater();
    });
}

void FiguresCoordinator::bindFigureList()
{
    const auto model = figureListViewModel_;
    const std::weak_ptr<FiguresCoordinator> weak = weak_from_this();
    // Fires for a newly chosen chapter and also for a changed sort direction, which redraws the
    // chosen chapter in the new order. The direction is cached even without a chapter, since
    // openSortOptions shows it as the current choice.
    disposeBag_.add(rx::combineLatest(
        _sortSubchapterAtoZ.asObservable(), model->_figuresInChapterItemSelected.asObservable())
                        .subscribe(rx::weakly(weak,
                            [](FiguresCoordinator& self,
                                const std::tuple<bool, std::optional<FiguresInTOCItem>>& latest) {
                                self.cachedSortSubchapterAtoZ_ = std::get<0>(latest);
                                if (const auto& chapter = std::get<1>(latest))
                                    self.showChapterFigures(*chapter, std::get<0>(latest));
                            })));
    model->bindSearch(_searchQueryInput.asObservable(), _searchQueryQueries.asObservable());
    model->bindRecentSearches(_searchQueryQueries.asObservable());
    disposeBag_.add(model->_recentFiguresSearches.asObservable().subscribe(rx::weakly(weak,
        [](FiguresCoordinator& self, const QStringList& recents) { self.recentSearchItems_ = recents; })));
    // Joins the search results with their own sort direction, so changing the direction redraws
    // the last results without a new search.
    disposeBag_.add(rx::combineLatest(
        _sortSearchAtoZ.asObservable(), model->_flattenedFiguresByChapterSectionsSearchResults.asObservable())
                        .subscribe(rx::weakly(
                            weak, [](FiguresCoordinator& self, const std::tuple<bool, ChapterList>& latest) {
                                // combineLatest repeats the last results whenever either side
                                // emits. Without a current query those are leftovers or an initial
                                // value, and drawing them would replace the chapter list after a
                                // cancelled search.
                                const auto query = self._searchQueryQueries.value();
                                if (!query || query->isEmpty())
                                    return;
                                // Must be stored before the results are shown, because
                                // configureSearchSection reads it to order the figures inside each
                                // section. The field is shared with the chapter list and holds the
                                // direction of whichever list was drawn last.
                                self.cachedSortChapterAtoZ_ = std::get<0>(latest);
                                self.showingSearchResults_ = true;
                                self.showSearchResults(std::get<1>(latest));
                            })));
    // Both loads answer before the chapter list can be known: a book (or a
    // filter) without figures leaves the loading view showing "0 Figures".
    disposeBag_.add(rx::combineLatest(model->loadTOC.elements(), model->loadFigures.elements())
                        .subscribe(rx::weakly(weak,
                            [](FiguresCoordinator& self,
                                const std::tuple<KRTableOfContentsCollection, KRFigureCollection>&) {
                                // With chapters present, the chapter subscription below does the
                                // drawing; this one covers only the empty outcome.
                                if (!self.figureListViewModel_->_figuresByChapter.value().empty())
                                    return;
                                self.chapterItems_.clear();
                                self.chapterCountText_ = figuresCount(0);
                                // A running search keeps its own count in the header; the stored
                                // zero is put back by cancelSearch.
                                if (!self.showingSearchResults_ && self.topHeaderViewController_)
                                    self.topHeaderViewController_->setCount(*self.chapterCountText_);
                                if (auto* stack = self.contentsStackViewController_.data())
                                    stack->krStack()->setItems(
                                        {}, Context::FiguresByChapterContext, &self, self.topVisibleRect());
                                if (self.topPanelPaneViewController_)
                                    self.topPanelPaneViewController_->showLoading(false);
                            })));
    disposeBag_.add(rx::combineLatest(_sortAtoZ.asObservable(), model->_figuresByChapter.asObservable())
                        .subscribe(rx::weakly(
                            weak, [](FiguresCoordinator& self, const std::tuple<bool, ChapterList>& latest) {
                                // An empty list does not tell "not loaded yet" from "no figures",
                                // so it is ignored here and the loading view remains. The
                                // subscription to both loads settles the second case.
                                if (std::get<1>(latest).empty())
                                    return;
                                self.cachedSortChapterAtoZ_ = std::get<0>(latest);
                                self.showingSearchResults_ = false;
                                self.showChapters(std::get<1>(latest), std::get<0>(latest));
                            })));
    // This subscription lives in the model's own bag and so ends with the model, not with a reset
    // of the coordinator's bag. The weak capture matters: a strong one would make the model keep
    // itself alive.
    const std::weak_ptr<FigureListViewModel> weakModel = model;
    model->disposeBag.add(
        resultsTableView_itemSelected.asObservable().subscribe([weakModel](const std::pair<int, int>& path) {
            if (auto target = weakModel.lock())
                target->selectChapter(path.first);
        }));
}

// Gives the stacks a first visible area, starting at the top left, when items are set. It uses the
// pane's content area if there is one, then the whole panel, and an empty rectangle if neither
// exists.
QRectF FiguresCoordinator::topVisibleRect() const
{
    if (topPanelPaneViewController_ && topPanelPaneViewController_->contentView)
        return QRectF(QPointF(0, 0), QSizeF(topPanelPaneViewController_->contentView->size()));
    return panelViewController_ ? QRectF(panelViewController_->view()->rect()) : QRectF();
}

void FiguresCoordinator::showChapters(const ChapterList& chapters, bool firstToLast)
{
    chapterCountText_ = figuresCount(figureCount(chapters));
    // The count follows the list shown: search results keep their own.
    if (topHeaderViewController_ && topContentViewController_ == contentsStackViewController_)
        topHeaderViewController_->setCount(*chapterCountText_);
    if (!contentsStackViewController_ || !contentsStackViewController_->krStack())
        return;
    // Kept in display order, which is not the model's order when the list is reversed. Row numbers
    // taken from here must therefore not be passed to selectChapter; handleItemAction looks up the
    // model's index instead.
    chapterItems_ = ordered(chapters, firstToLast);
    std::vector<std::any> items(chapterItems_.begin(), chapterItems_.end());
    contentsStackViewController_->krStack()->setItems(
        items, Context::FiguresByChapterContext, this, topVisibleRect());
    contentsStackViewController_->updateVisibleRect();
    topPanelPaneViewController_->showLoading(false);
}

// Fills the second page of the panel. The pane, header and grid are made on first use and then
// refilled, so choosing another chapter or sort direction replaces their contents instead of
// adding pages.
void FiguresCoordinator::showChapterFigures(const FiguresInTOCItem& chapter, bool firstToLast)
{
    if (!figurePanelPaneViewController_) {
        figurePanelPaneViewController_ = new panels::PanelPaneViewController;
        figurePanelPaneViewController_->view();
    }
    const QString title = chapter.title();
    const std::size_t count = chapter.figures.size();
    const QString label = chapterLabel(title, count);
    const QString backHelp = loc("Back to %@").replace(QStringLiteral("%@"), loc("figures_title"));
    if (!headerForFiguresViewController_) {
        headerForFiguresViewController_ = new HeaderForFiguresViewController;
        headerForFiguresViewController_->view();
    }
    const std::weak_ptr<FiguresCoordinator> weak = weak_from_this();
    // The header is set up again on each call because title, count and labels belong to the
    // chapter. Without an app configuration a fixed colour stands in for the theme colour.
    headerForFiguresViewController_->setup(
        loc("figures_title"), backHelp, appConfig_ ? appConfig_->themeColorA(6) : hex("#007fad"), title,
        label, figuresCount(count), sortImage(), loc("Sort Options"),
        [weak] {
            if (auto self = weak.lock(); self && self->panelViewController_)
                self->panelViewController_->pop(true);
        },
        [weak](QPushButton* button) {
            if (auto self = weak.lock())
                self->openSortOptions(button, true);
        });
    figurePanelPaneViewController_->setHeader(headerForFiguresViewController_);
    figurePanelPaneViewController_->setFooter(nullptr);
    if (!chapterFiguresViewController_) {
        chapterFiguresViewController_ = new ChapterFiguresViewController(true);
        chapterFiguresViewController_->view();
    }
    figurePanelPaneViewController_->setContent(chapterFiguresViewController_);
    // The figures are passed with FiguresContext, so the grid's callbacks compare single figures
    // and give them the figure tile size. The count is shown in brackets: 12 figures give "(12)".
    chapterFiguresViewController_->configure(title, label, QStringLiteral("(%1)").arg(count),
        Context::FiguresContext, ordered(chapter.figures, firstToLast), this, loc("figures_tag"),
        loc("Figures scroll area"));
    figurePanelPaneViewController_->showLoading(false);
    // A changed sort direction comes through here while the page is already open. Pushing it again
    // would stack the same page on itself, so it is pushed only when another page is visible.
    if (panelViewController_->visiblePage() != figurePanelPaneViewController_)
        panelViewController_->push(figurePanelPaneViewController_, true);
    if (auto* top = qobject_cast<panels::PanelPaneViewController*>(panelViewController_->visiblePage()))
        top->showLoading(false);
    headerForFiguresViewController_->focusBackButtonLater();
}

// Swaps the content of the top page and leaves it untouched when the same controller is already
// there, so repeated results do not install their stack again.
void FiguresCoordinator::setTopContent(platform::ViewController* content)
{
    if (!topPanelPaneViewController_ || !content)
        return;
    if (topPanelPaneViewController_->contentVC != content)
        topPanelPaneViewController_->setContent(content);
}

// The loading view goes up before the relays change, so that results arriving during accept can
// still take it down. An empty term becomes nullopt in the query relay; performSearch("") thus
// switches loading on, clears the query, and cancelSearch brings back the chapters and switches
// loading off.
void FiguresCoordinator::performSearch(const QString& term)
{
    topPanelPaneViewController_->showLoading(true);
    _searchQueryInput.accept(term);
    _searchQueryQueries.accept(term.isEmpty() ? std::nullopt : std::optional<QString>(term));
    // The model's query binding has started the search; nothing to search
    // brings the chapters back.
    if (term.isEmpty())
        cancelSearch();
}

// The query is cleared before the page is restored, so results that arrive late meet the
// empty-query check in bindFigureList and are dropped. The sort cache returns to the chapter
// list's direction, which may differ from that of the search.
void FiguresCoordinator::cancelSearch()
{
    _searchQueryInput.accept(QString());
    _searchQueryQueries.accept(std::nullopt);
    showingSearchResults_ = false;
    cachedSortChapterAtoZ_ = _sortAtoZ.value();
    // The count text has no value until a chapter list or the empty outcome has been seen; until
    // then the header keeps what it shows.
    if (chapterCountText_ && topHeaderViewController_)
        topHeaderViewController_->setCount(*chapterCountText_);
    setTopContent(topContentViewController_);
    topPanelPaneViewController_->showLoading(false);
}

void FiguresCoordinator::showRecentSearches()
{
    // With no earlier searches the current content stays, rather than giving way to a lone
    // heading.
    if (recentSearchItems_.isEmpty())
        return;
    if (!recentSearchesStackViewController_)
        recentSearchesStackViewController_ = makeScrollingStackViewController(loc("Recent Searches"),
            loc("Figures recent searches scroll area"), popups::KRStack::LayoutMode::vertical);
    // Item types tell the rows apart: makeItemViewController builds a text row for an int and a
    // button row for a QString. The heading entry goes first, followed by the terms in the order
    // the model gave them.
    std::vector<std::any> items { std::any(RecentSearchesHeader) };
    for (const QString& term : recentSearchItems_)
        items.emplace_back(term);
    setTopContent(recentSearchesStackViewController_);
    recentSearchesStackViewController_->krStack()->setItems(
        items, Context::RecentSearchesContext, this, topVisibleRect());
    recentSearchesStackViewController_->updateVisibleRect();
    topPanelPaneViewController_->showLoading(false);
}

void FiguresCoordinator::runRecentSearch(const QString& term)
{
    topHeaderViewController_->setSearchText(term);
    performSearch(term);
}

// Sections keep the order of the model's results; the sort direction is applied to the figures
// within a section, in configureSearchSection. The header shows the number of figures found, while
// chapterCountText_ keeps the book's count for cancelSearch.
void FiguresCoordinator::showSearchResults(const ChapterList& sections)
{
    if (!searchResultsStackViewController_)
        searchResultsStackViewController_ = makeScrollingStackViewController(
            loc("Search Results"), loc("Search results scroll area"), popups::KRStack::LayoutMode::vertical);
    topHeaderViewController_->setCount(figuresCount(figureCount(sections)));
    setTopContent(searchResultsStackViewController_);
    std::vector<std::any> items(sections.begin(), sections.end());
    searchResultsStackViewController_->krStack()->setItems(
        items, Context::SearchResultsContext, this, topVisibleRect());
    searchResultsStackViewController_->updateVisibleRect();
    topPanelPaneViewController_->showLoading(false);
}

// The type held in the context decides the action: a figure moves the book page to its location, a
// chapter opens its page in the panel, and other types are ignored.
void FiguresCoordinator::handleItemAction(const std::any& context)
{
    if (const auto* figure = std::any_cast<std::shared_ptr<FigureViewModel>>(&context)) {
        // The reader is held weakly and may be gone, and a figure may have no location. Either
        // case ends with a warning and no navigation.
        const auto reader = delegate.lock();
        const auto page = reader ? reader->figuresPageView() : nullptr;
        const auto location = *figure ? (*figure)->bookLocation() : std::nullopt;
        if (!page || !location) {
            LOG_WARN("a figure without {} cannot be shown in the book", page ? "a location" : "a page view");
            return;
        }
        page->navigate(*location);
        return;
    }
    if (const auto* chapter = std::any_cast<FiguresInTOCItem>(&context)) {
        const auto chapters = figureListViewModel_->_figuresByChapter.value();
        // The tile carries a copy of the chapter and may stand in reversed order, so the index is
        // found by comparing figures with the model's list. With three chapters shown last to
        // first, a click on the top tile emits 2, not 0. If no chapter matches, nothing is
        // emitted.
        for (std::size_t i = 0; i < chapters.size(); ++i) {
            if (chapters[i].hasSameFigures(*chapter)) {
                resultsTableView_itemSelected.accept({ int(i), 0 });
                return;
            }
        }
    }
}

// Expects a figure in the context and a living reader; otherwise it returns before touching the
// page's text selection.
void FiguresCoordinator::openFigureViewer(const std::any& context)
{
    const auto* figure = std::any_cast<std::shared_ptr<FigureViewModel>>(&context);
    const auto reader = delegate.lock();
    if (!figure || !*figure || !reader)
        return;
    if (auto page = reader->figuresPageView())
        page->clearTextSelection();
    FigureViewerViewController* viewer = reader->makeFigureViewer();
    if (!viewer)
        return;
    // The theme source is given before the window is shown, so the viewer follows the book tab
    // that holds this panel and not the widget that has the focus when it opens.
    if (panelViewController_)
        viewer->drawInThemeOf(panelViewController_->view());
    viewer->showWindow();
    viewer->openFigure(*figure);
}

// Opens the viewer on the first figure of the first chapter in model order, whatever sort
// direction the panel shows. If the chapters are not loaded yet, the subscription waits for the
// first list that has a figure.
void FiguresCoordinator::showFigureViewer()
{
    const std::weak_ptr<FiguresCoordinator> weak = weak_from_this();
    // One viewer per call: the subscription ends with the first one opened.
    auto opened = std::make_shared<bool>(false);
    // The callback needs the handle of its own subscription, which does not exist until subscribe
    // returns. Both sides therefore share this holder, which is filled afterwards.
    auto subscription = std::make_shared<rx::Disposable>();
    *subscription = figureListViewModel_->_figuresByChapter.asObservable().subscribe(
        [weak, opened, subscription](const ChapterList& chapters) {
            if (*opened || chapters.empty() || chapters.front().figures.empty())
                return;
            *opened = true;
            const auto first = chapters.front().figures.front();
            // A relay with a current value can call back inside subscribe, before the holder is
            // assigned. Deferring to the main queue makes sure that dispose acts on the real
            // subscription, and opens the window outside the emission.
            platform::mainAsync([weak, first, subscription] {
                subscription->dispose();
                if (auto self = weak.lock())
                    self->openFigureViewer(first);
            });
        });
    disposeBag_.add(*subscription);
}

// Changes one relay, and the matching subscription redraws its list. The chapter page takes
// precedence over the search flag, so with both set only the chapter page's order changes.
void FiguresCoordinator::sortOptionSelected(bool firstToLast, bool searchResults, bool subChapter)
{
    if (subChapter)
        _sortSubchapterAtoZ.accept(firstToLast);
    else if (searchResults)
        _sortSearchAtoZ.accept(firstToLast);
    else
        _sortAtoZ.accept(firstToLast);
}

// Offers the direction of the page the button belongs to. The top page has one button for two
// lists, so showingSearchResults_ tells whether the choice is meant for results or chapters.
void FiguresCoordinator::openSortOptions(QPushButton* button, bool chapterPage)
{
    if (chapterPage)
        figuresSortOptionCoordinator_->showOptions(button, cachedSortSubchapterAtoZ_, false, true);
    else
        figuresSortOptionCoordinator_->showOptions(
            button, cachedSortChapterAtoZ_, showingSearchResults_, false);
}

// ---- stack data source -----------------------------------------------------------

platform::ViewController* FiguresCoordinator::makeItemViewController(
    const std::any& item, const std::any& context, bool, popups::KRStackProtocol* stack)
{
    // Without a reader no controller is made, and the stack receives null for the item.
    if (delegate.expired()) {
        std::cout << "no delegate" << std::endl;
        return nullptr;
    }
    platform::ViewController* controller = nullptr;
    const Context* kind = contextOf(context);
    // A chapter appears in two forms: as a section with its figures among search results, and as a
    // single tile elsewhere. The context decides, and fill must make the same choice, or its cast
    // fails and the new controller stays empty.
    if (std::any_cast<FiguresInTOCItem>(&item)) {
        if (kind && *kind == Context::SearchResultsContext)
            controller = new ChapterFiguresSearchViewController;
        else
            controller = new FiguresItemViewController;
    } else if (std::any_cast<std::shared_ptr<FigureViewModel>>(&item)) {
        controller = new FiguresItemViewController;
    } else if (std::any_cast<int>(&item)) {
        controller = new popups::TextOnlyViewController;
    } else if (std::any_cast<QString>(&item)) {
        controller = new popups::OneButtonViewController;
    } else {
        std::cout << "unknown item type in stack" << std::endl;
        return nullptr;
    }
    controller->view();
    fill(controller, item, context, stack);
    return controller;
}

// Refills an existing controller through the same path as a new one, so changes to how an item
// looks belong in fill.
void FiguresCoordinator::refreshItemViewController(platform::ViewController* viewController,
    const std::any& item, const std::any& context, bool, popups::KRStackProtocol* stack)
{
    fill(viewController, item, context, stack);
}

// Matches item type and context to the controller type. The qobject_casts yield null for a
// controller of another kind, which is then left as it is.
void FiguresCoordinator::fill(platform::ViewController* viewController, const std::any& item,
    const std::any& context, popups::KRStackProtocol* stack)
{
    const Context* kind = contextOf(context);
    if (const auto* chapter = std::any_cast<FiguresInTOCItem>(&item)) {
        if (kind && *kind == Context::SearchResultsContext) {
            if (auto* section = qobject_cast<ChapterFiguresSearchViewController*>(viewController))
                configureSearchSection(section, *chapter, stack);
        } else if (auto* tile = qobject_cast<FiguresItemViewController*>(viewController)) {
            configureChapterTile(tile, *chapter, stack);
        }
    } else if (const auto* figure = std::any_cast<std::shared_ptr<FigureViewModel>>(&item)) {
        if (auto* tile = qobject_cast<FiguresItemViewController*>(viewController))
            configureFigureTile(tile, *figure, stack);
    } else if (std::any_cast<int>(&item)) {
        if (auto* row = qobject_cast<popups::TextOnlyViewController*>(viewController)) {
            toolkit::AttributedString text { loc("Recent Searches"), {} };
            text.attributes.font = systemFont(13);
            text.attributes.foregroundRole = toolkit::ColorRole::PanelText;
            row->setup(text, std::nullopt, systemFont(13), true, 1);
        }
    } else if (const auto* term = std::any_cast<QString>(&item)) {
        if (auto* row = qobject_cast<popups::OneButtonViewController*>(viewController)) {
            toolkit::AttributedString text { *term, {} };
            text.attributes.font = systemFont(13);
            text.attributes.foregroundRole = toolkit::ColorRole::Text;
            const std::weak_ptr<FiguresCoordinator> weak = weak_from_this();
            // The click callback outlives this call, so it captures its own copy of the term and
            // not the pointer into the item.
            const QString value = *term;
            // The stack builds views just for items in sight, so a row can be deleted before its
            // focus callback runs; the QPointer then reads as null.
            const QPointer<platform::ViewController> rowPointer(row);
            row->setup(
                std::nullopt, std::nullopt, value, text, std::nullopt, std::nullopt, std::nullopt,
                highlightColor_, popups::OneButtonRowType::inset,
                [weak, value] {
                    if (auto self = weak.lock())
                        self->runRecentSearch(value);
                },
                [stack, rowPointer] {
                    if (stack && rowPointer)
                        stack->scrollToItemLater(rowPointer);
                },
                toolkit::Context());
        }
    } else {
        std::cout << "unknown item type in stack" << std::endl;
    }
}

void FiguresCoordinator::configureChapterTile(
    FiguresItemViewController* tile, const FiguresInTOCItem& item, popups::KRStackProtocol* stack)
{
    // A chapter without figures has no cover picture to show, and front() on an empty vector would
    // be undefined.
    if (item.figures.empty())
        return;
    const QString title = item.title();
    const QString n = QString::number(item.figures.size());
    // The cover is the chapter's first figure in model order, also when its page lists the figures
    // last to first.
    const auto first = item.figures.front();
    first->loadImageIfNeeded();
    FiguresItemViewController::Configuration c;
    c.figureViewModel = first;
    c.imageData = first->_figureImageData.asObservable();
    c.chapterTitle = title;
    c.numberOfFigures = QStringLiteral("%1 Figures").arg(n);
    // The tile's context is the whole chapter, which is how handleItemAction recognises a chapter
    // click.
    c.context = item;
    c.delegate = toolkit::WeakRef<FiguresCoordinatorProtocol>(
        std::static_pointer_cast<FiguresCoordinatorProtocol>(shared_from_this()));
    c.accessibilityLabel = title;
    c.accessibilityHelp = loc("Go to chapter '%@' with %@ Figures");
    // The placeholders are filled one at a time, since replacing all of them would put the title
    // in both. With "Cells" and 12, the first step gives "Go to chapter 'Cells' with %@ Figures"
    // and the second puts 12 in the remaining place. A translation must keep both placeholders,
    // with the title first.
    c.accessibilityHelp.replace(c.accessibilityHelp.indexOf(QStringLiteral("%@")), 2, title);
    c.accessibilityHelp.replace(c.accessibilityHelp.indexOf(QStringLiteral("%@")), 2, n);
    c.allowImageCopy = false;
    const QPointer<platform::ViewController> pointer(tile);
    c.focusMethod = [stack, pointer] {
        if (stack && pointer)
            stack->scrollToItemLater(pointer);
    };
    tile->configure(std::move(c));
}

void FiguresCoordinator::configureFigureTile(FiguresItemViewController* tile,
    const std::shared_ptr<FigureViewModel>& figure, popups::KRStackProtocol* stack)
{
    const QString title = figure->captionTitle();
    const QString body = figure->captionBody();
    // The visible text is the title, or the body when there is no title. The longer description
    // joins both: "Figure 1" and "A cell" give two lines, while a missing title adds no leading
    // line break.
    const QString display = title.isEmpty() ? body : title;
    QString description = title;
    if (!body.isEmpty())
        description += (title.isEmpty() ? QString() : QStringLiteral("\n")) + body;
    figure->loadImageIfNeeded();
    FiguresItemViewController::Configuration c;
    c.figureViewModel = figure;
    c.imageData = figure->_figureImageData.asObservable();
    c.imageDescription = display;
    c.context = figure;
    c.delegate = toolkit::WeakRef<FiguresCoordinatorProtocol>(
        std::static_pointer_cast<FiguresCoordinatorProtocol>(shared_from_this()));
    // A figure without any caption gets a label with no name in it, instead of one with empty
    // quotes.
    c.accessibilityLabel = display.isEmpty()
        ? loc("View in Book navigates to the figure in the Book")
        : loc("View in Book navigates to figure '%@' in the Book").replace(QStringLiteral("%@"), display);
    c.accessibilityHelp = description;
    c.allowImageCopy = true;
    const QPointer<platform::ViewController> pointer(tile);
    c.focusMethod = [stack, pointer] {
        if (stack && pointer)
            stack->scrollToItemLater(pointer);
    };
    tile->configure(std::move(c));
}

void FiguresCoordinator::configureSearchSection(
    ChapterFiguresSearchViewController* section, const FiguresInTOCItem& item, popups::KRStackProtocol* stack)
{
    const QString title = item.title();
    const QString label = chapterLabel(title, item.figures.size());
    const QPointer<platform::ViewController> pointer(section);
    // Set before configure, so a height change during configuration is reported too. The stack
    // needs the report to move the rows that follow.
    section->onHeightChanged = [stack, pointer] {
        if (stack && pointer)
            stack->itemDidResize(pointer);
    };
    // The section sits in a SearchResultsContext list but holds single figures, so its inner items
    // use FiguresContext, with this coordinator as their source as well.
    section->configure(title, label, QStringLiteral("(%1)").arg(item.figures.size()), Context::FiguresContext,
        ordered(item.figures, cachedSortChapterAtoZ_), this);
}

// Lets the stack match new items with old ones. Figures match by view model identity, so two
// models of one figure differ; chapters match by their figures. An unknown context or a type that
// does not fit it counts as different.
bool FiguresCoordinator::isSameItem(const std::any& context, const std::any& newItem, const std::any& oldItem)
{
    const Context* kind = contextOf(context);
    if (!kind)
        return false;
    switch (*kind) {
    case Context::FiguresContext: {
        const auto* a = std::any_cast<std::shared_ptr<FigureViewModel>>(&newItem);
        const auto* b = std::any_cast<std::shared_ptr<FigureViewModel>>(&oldItem);
        return a && b && *a == *b;
    }
    case Context::FiguresByChapterContext: {
        const auto* a = std::any_cast<FiguresInTOCItem>(&newItem);
        const auto* b = std::any_cast<FiguresInTOCItem>(&oldItem);
        return a && b && a->hasSameFigures(*b);
    }
    case Context::RecentSearchesContext: {
        const auto* a = std::any_cast<int>(&newItem);
        const auto* b = std::any_cast<int>(&oldItem);
        return a && b && *a == *b;
    }
    // Search sections never match, so each new set of results is treated as entirely new.
    // containsItem is false for them as well.
    case Context::SearchResultsContext:
        return false;
    }
    return false;
}

bool FiguresCoordinator::containsItem(
    const std::any& oldItem, const std::vector<std::any>& items, const std::any& context)
{
    // Here the list supplies the new items and oldItem is the one looked for, in the argument
    // order isSameItem expects. An empty list gives false.
    return std::any_of(
        items.begin(), items.end(), [&](const std::any& item) { return isSameItem(context, item, oldItem); });
}

// Sizes depend on the context alone, not on the item. Grid lists get a full tile size, while rows
// of the vertical lists give a height and leave the width at 0.
QSizeF FiguresCoordinator::itemSize(const std::any&, const std::any& context)
{
    const Context* kind = contextOf(context);
    if (!kind) {
        std::cout << "invalid context" << std::endl;
        return QSizeF(0, 10);
    }
    switch (*kind) {
    case Context::FiguresByChapterContext:
        return QSizeF(
            FiguresItemViewController::figureTileWidth, FiguresItemViewController::chapterTileHeight);
    case Context::FiguresContext:
        return QSizeF(
            FiguresItemViewController::figureTileWidth, FiguresItemViewController::figureTileHeight);
    case Context::SearchResultsContext:
        // This is the size given for a section up front; a later height change reaches the stack
        // through onHeightChanged.
        return QSizeF(0, 290);
    case Context::RecentSearchesContext:
        return QSizeF(0, 37);
    }
    return QSizeF(0, 10);
}

} // namespace figures
