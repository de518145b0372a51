/*
 * Drives the notebook panel: it builds the panel, its header and its content screens lazily,
 * listens to the notebook view model and supplies the rows for the lists. Header actions write to
 * the search relays; subscriptions made in bindNotebookViewModel combine those with the model's
 * filters and sort order, start searches and bring back sections. Debounced updates then choose
 * between a list and an empty screen, and the tables call back into rowView to turn each list item
 * into a cell. Whether contents or results may draw depends on _viewingSearchResults, which a
 * search raises and a cancel lowers. A change of view model has to be followed by a new binding,
 * since the subscriptions belong to the model that was current when they were made.
 */
#include "reader/notebook/NotebookCoordinator.h"

#include "engine/storage/SqliteDatabase.h"

#include "log/Log.h"
#include "platform/Localization.h"
#include "platform/MainClock.h"
#include "platform/assets/AssetCatalog.h"
#include "platform/input/UserInput.h"
#include "popups/TextRows.h"
#include "reader/notebook/NotebookCells.h"
#include "reader/notebook/NotebookOptionsCoordinator.h"
#include "reader/notebook/NotebookViews.h"
#include "reader/panels/PanelPaneViewController.h"
#include "reader/panels/PanelViewController2.h"
#include "shell/config/AppConfiguration.h"
#include "toolkit/palette/FontPalette.h"
#include "toolkit/views/ReusePool.h"

#include <QApplication>
#include <QLocale>
#include <QVariant>

namespace notebook {

using reader::HighlightItem;
using reader::HighlightListSection;
using reader::NotebookSearchFilterEnum;
using toolkit::NotebookListKind;

namespace {

// Counts highlights, not chapters: two sections with 3 and 0 items give 3.
std::size_t itemCount(const std::vector<HighlightListSection>& sections)
{
    std::size_t n = 0;
    for (const auto& s : sections)
        n += s.items.size();
    return n;
}

// Asks the table for a spare cell first. qobject_cast gives null both for no spare and for a view
// of another class, and either way a new cell is made. A spare still carries its previous row, so
// callers must configure the cell before returning it.
template <class Cell> Cell* takeCell(toolkit::BasicTableView* table, const QString& identifier)
{
    if (auto* spare = qobject_cast<Cell*>(table->makeView(identifier)))
        return spare;
    auto* cell = new Cell;
    // Without the identifier a later makeView call with the same name could not match this cell.
    toolkit::setReuseIdentifier(cell, identifier);
    return cell;
}

// The fixed colour stands in when there is no configuration, so callers need no check of their
// own.
QColor themeColor(const std::shared_ptr<shell::AppConfiguration>& config)
{
    return config ? config->themeColorA(6) : QColor(QStringLiteral("#007fad"));
}

} // namespace

// Binding comes before the header is set up, and a subscription may deliver at once. That works
// because the panel, pane and header accessors build what they need on first use.
NotebookCoordinator::NotebookCoordinator(Arguments arguments, QObject* parent)
    : QObject(parent)
    , args_(std::move(arguments))
    , model_(args_.notebookViewModel)
{
    bindNotebookViewModel();
    setupTopPane();
}

NotebookCoordinator::~NotebookCoordinator()
{
    // Ends the subscriptions before the panel goes, so no update reaches screens that are being
    // torn down. Either pointer below may be null if it was never built; delete then does nothing.
    notebookBag_.reset();
    delete options_.data();
    delete panel_.data();
}

panels::PanelViewController2* NotebookCoordinator::panelViewController()
{
    if (!panel_) {
        panel_ = new panels::PanelViewController2;
        panel_->view();
    }
    return panel_;
}

// Asking for the pane also builds the panel, because the pane is constructed with it. Callers can
// therefore start from either accessor.
panels::PanelPaneViewController* NotebookCoordinator::panelPaneViewController()
{
    if (!pane_) {
        pane_ = new panels::PanelPaneViewController(panelViewController());
        pane_->view();
    }
    return pane_;
}

HeaderForNotebookViewController* NotebookCoordinator::header()
{
    if (!header_) {
        header_ = new HeaderForNotebookViewController(panelViewController());
        header_->view();
    }
    return header_;
}

NotebookOptionsCoordinator* NotebookCoordinator::notebookOptionsCoordinator()
{
    // The model passed here is the one current at first use; applyPageFilter and showOptions hand
    // over a newer one later.
    if (!options_)
        options_ = new NotebookOptionsCoordinator(model_);
    return options_;
}

void NotebookCoordinator::setupTopPane()
{
    // The header keeps these callbacks, so they hold the coordinator weakly and do nothing once it
    // is gone.
    const QPointer<NotebookCoordinator> weak(this);
    HeaderForNotebookViewController::Methods methods;
    methods.searchFocused = [weak] {
        if (weak)
            weak->searchFocused();
    };
    methods.performSearch = [weak](const QString& text) {
        if (weak)
            weak->performSearch(text);
    };
    methods.searchCanceled = [weak] {
        if (weak)
            weak->searchCanceled();
    };
    methods.manageHighlighters = [weak](QPushButton* button) {
        if (weak)
            weak->manageHighlighters(button);
    };
    methods.filter = [weak](QPushButton* button) {
        if (weak)
            weak->showOptions(button);
    };
    header()->configure(platform::localized(QStringLiteral("notebook_tag")),
        platform::localized(QStringLiteral("Search Notebook")), std::move(methods));
    auto* pane = panelPaneViewController();
    // Sets the header only when the pane does not hold it already.
    if (pane->headerVC != header_)
        pane->setHeader(header_);
    pane->setFooter(nullptr);
    panelViewController()->setRoot(pane);
    header_->focusSearchField();
    // Focus is requested at once above and again through this delayed call. By then the
    // coordinator or the header may be gone, hence both checks.
    platform::focusAfterUnlessUserActs(3.0, [weak] {
        if (weak && weak->header_)
            weak->header_->focusSearchField();
    });
}

void NotebookCoordinator::focusSearchField()
{
    // Unlike header(), this does not build a header merely to focus it.
    if (header_)
        header_->focusSearchField();
}

// With a page filter and a factory, the panel moves to a view model of its own, limited to those
// ranges; otherwise it returns to the shared one from the arguments. In both cases model_ must be
// set before binding, because the binding reads it.
void NotebookCoordinator::applyPageFilter()
{
    if (!pageFilter.empty() && args_.makeNotebookViewModel) {
        model_ = args_.makeNotebookViewModel();
        bindNotebookViewModel();
        // Called after binding, so the subscriptions are in place when the ranges are applied.
        model_->observeRanges(pageFilter);
    } else {
        model_ = args_.notebookViewModel;
        bindNotebookViewModel();
    }
    // The options act on the view model the panel shows.
    if (options_)
        options_->setNotebookViewModel(model_);
}

// Connects the panel to model_ and can be called again after the model changes.
void NotebookCoordinator::bindNotebookViewModel()
{
    // Replacing the bag disposes the subscriptions to the previous model, so two models never feed
    // the panel together. With no model the new bag simply stays empty.
    notebookBag_ = std::make_unique<rx::DisposeBag>();
    if (!model_)
        return;
    auto& bag = *notebookBag_;
    const QPointer<NotebookCoordinator> weak(this);
    const auto model = model_;
    model->bindSearch(_searchQueryInput.asObservable(), _searchQueryQueries.asObservable());

    // Runs the search. combineLatest emits when any of its seven sources changes, so a new filter
    // or sort order repeats the last query without the user typing it again. For example, after a
    // search for "whale" a click on Notes changes value 0, and search("whale", notes) runs.
    bag.add(rx::combineLatest(_searchFilter.asObservable(), model->createdBy(), model->collectionType(),
        model->_allChaptersOn.asObservable(), model->_allHighlightersOn.asObservable(), model->sortBy(),
        _searchQueryQueries.asObservable())
                .subscribe(
                    [weak, modelWeak = std::weak_ptr<reader::NotebookViewModel2>(model)](const auto& values) {
                        const auto& query = std::get<6>(values);
                        auto m = modelWeak.lock();
                        // The query is empty after a cancel, so filter changes made while browsing
                        // the contents stop here. The model is held weakly so that this
                        // subscription does not keep it alive.
                        if (!weak || !m || !query || query->isEmpty())
                            return;
                        // Raised before the search starts: searchResultsUpdate discards sections
                        // while the flag is down, and the contents subscription stops drawing
                        // while it is up. The check avoids emitting an unchanged value to the two
                        // combinations below.
                        if (!weak->_viewingSearchResults.value())
                            weak->_viewingSearchResults.accept(true);
                        m->search(*query, std::get<0>(values));
                    }));

    bag.add(model->recentNotebookSearches().subscribe([weak](const QStringList& list) {
        if (weak)
            weak->showRecentSearches(list);
    }));

    const auto scheduler = rx::MainScheduler::instance();
    // Draws search results. skip(1) drops the first value of the results stream, so this
    // combination stays silent until a later one arrives. The debounce merges a burst of changes
    // into one update that carries the latest values.
    bag.add(rx::combineLatest(model->createdBy(), model->collectionType(),
        model->_allChaptersOn.asObservable(), model->_allHighlightersOn.asObservable(),
        _viewingSearchResults.asObservable(), model->sectionedSearchResults().skip(1))
                .debounce(debounceSeconds, scheduler)
                .subscribe([weak](const auto& values) {
                    if (!weak)
                        return;
                    // An index of 0 counts as unrestricted. showEmptyScreen uses these four flags
                    // to tell an empty notebook from one narrowed by filters.
                    weak->viewingAllCreators_ = std::get<0>(values) == 0;
                    weak->viewingAllTypes_ = std::get<1>(values) == 0;
                    weak->viewingAllChapters_ = std::get<2>(values);
                    weak->viewingAllHighlighters_ = std::get<3>(values);
                    weak->searchResultsUpdate(std::get<5>(values));
                }));
    // Draws the contents. _viewingSearchResults is among the sources so that the end of a search
    // emits again, with the latest highlights, even if they changed while results were showing.
    bag.add(rx::combineLatest(model->createdBy(), model->collectionType(),
        model->_allChaptersOn.asObservable(), model->_allHighlightersOn.asObservable(),
        _viewingSearchResults.asObservable(), model->filteredSectionedHighlights())
                .debounce(debounceSeconds, scheduler)
                .subscribe([weak](const auto& values) {
                    // Reads the flag's present value, since it may have changed during the
                    // debounce. Sections dropped here are not lost: combineLatest keeps them and
                    // emits them when the flag falls.
                    if (!weak || weak->_viewingSearchResults.value())
                        return;
                    weak->viewingAllCreators_ = std::get<0>(values) == 0;
                    weak->viewingAllTypes_ = std::get<1>(values) == 0;
                    weak->viewingAllChapters_ = std::get<2>(values);
                    weak->viewingAllHighlighters_ = std::get<3>(values);
                    weak->contentsUpdate(std::get<5>(values));
                }));
}

// Builds the count shown in the header. The contents use one text for any number; a search picks
// its key by the chosen segment and by singular or plural.
QString NotebookCoordinator::headerText(
    const std::vector<HighlightListSection>& sections, bool searching) const
{
    const auto n = static_cast<int>(itemCount(sections));
    if (!searching)
        return platform::localizedFormat(QStringLiteral("%d Highlights & Notes"), QString::number(n));
    const bool inHighlights = _searchFilter.value() == NotebookSearchFilterEnum::highlights;
    // One match in one chapter gives the singular key. An empty result has no sections and so
    // takes the plural, with 0.
    const bool single = !sections.empty() && n < 2;
    const QString key = inHighlights ? (single ? QStringLiteral("NumberOfSearchResultInHighlights")
                                               : QStringLiteral("NumberOfSearchResultsInHighlights"))
                                     : (single ? QStringLiteral("NumberOfSearchResultInNotes")
                                               : QStringLiteral("NumberOfSearchResultsInNotes"));
    return platform::localizedFormat(key, QString::number(n));
}

void NotebookCoordinator::setContent(platform::ViewController* controller)
{
    panelPaneViewController()->setContent(controller);
}

// The label and help text go to the table's accessible name and description, which is what
// assistive technology reads for the list.
NotebookViewController* NotebookCoordinator::makeNotebookViewController(
    const QString& label, const QString& help, const QString& name)
{
    auto* controller = new NotebookViewController(
        QStringLiteral("NotebookViewController-") + name, panelPaneViewController());
    controller->view();
    controller->tableView()->setAccessibleName(label);
    controller->tableView()->setAccessibleDescription(help);
    return controller;
}

void NotebookCoordinator::contentsUpdate(const std::vector<HighlightListSection>& sections)
{
    // Kept as well as shown, because searchFocused and searchCanceled put this count back after a
    // search has replaced it.
    contentsCount_ = headerText(sections, false);
    header()->setCount(contentsCount_);
    const int sort = model_ ? model_->_sortBy.value() : 0;
    // Sort order 2 is the flat list, where one section holds the highlights. A notebook without
    // highlights can then arrive as a single section with no items, which has to count as empty
    // too.
    const bool empty = sections.empty() || (sort == 2 && sections.size() == 1 && sections[0].items.empty());
    if (!empty) {
        // Built once and then reused; a later change of sort order alters the rows, not the
        // controller.
        if (!contents_)
            contents_ = makeNotebookViewController(platform::localized(QStringLiteral("notebook_tag")),
                platform::localized(QStringLiteral("Notebook scroll area")),
                sort == 2 ? QStringLiteral("contentsNotebookViewController-1")
                          : QStringLiteral("contentsNotebookViewController-2"));
        if (sort == 2)
            showItems(sections, contents_->tableView(), false);
        else
            showChapters(sections, contents_->tableView(), false);
        // Remembers the screen that searchCanceled returns to.
        topContent_ = contents_.data();
        setContent(contents_);
    } else {
        showEmptyScreen();
    }
    panelPaneViewController()->showLoading(false);
}

// Chooses the message. The "nothing yet" screen is right only when no filter narrows the view and
// no search is showing; with, say, one creator selected, highlights may exist outside the
// selection, so the "no matches" screen appears.
void NotebookCoordinator::showEmptyScreen()
{
    if (viewingAllTypes_ && viewingAllCreators_ && viewingAllChapters_ && viewingAllHighlighters_
        && !_viewingSearchResults.value())
        setContent(noItemsNullScreenViewController());
    else
        setContent(noMatchesInSegmentNullScreenViewController());
}

void NotebookCoordinator::searchResultsUpdate(const std::vector<HighlightListSection>& sections)
{
    // Updates arrive after a debounce, so the search may have been cancelled in the meantime.
    // Without this check late results would cover the contents.
    if (!_viewingSearchResults.value())
        return;
    header()->setCount(headerText(sections, true));
    if (!sections.empty()) {
        // Results have a controller separate from the contents, so a search leaves the contents'
        // rows untouched for the return.
        if (!results_)
            results_
                = makeNotebookViewController(platform::localized(QStringLiteral("Notebook search results")),
                    platform::localized(QStringLiteral("Notebook search results scroll area")),
                    QStringLiteral("notebookVC"));
        // Follows the same sort rule as contentsUpdate; the true argument adds the
        // Highlights/Notes row at the top.
        if (model_ && model_->_sortBy.value() == 2)
            showItems(sections, results_->tableView(), true);
        else
            showChapters(sections, results_->tableView(), true);
        setContent(results_);
    } else {
        // With no rows there is no segment row either. This screen brings its own segments, so the
        // user can still switch to the other kind.
        setContent(noMatchesInSegmentNullScreenViewController());
    }
    panelPaneViewController()->showLoading(false);
}

// Only prepares the list; searchFocused puts it on screen. Until there has been a search to list,
// recents_ stays null and focusing the field leaves the content as it is.
void NotebookCoordinator::showRecentSearches(const QStringList& searches)
{
    if (searches.isEmpty())
        return;
    if (!recents_)
        recents_ = makeNotebookViewController(platform::localized(QStringLiteral("Recent Searches")),
            platform::localized(QStringLiteral("Notebook recent searches scroll area")),
            QStringLiteral("recentSearchesNotebookViewController"));
    // Plain integers mark the special rows: rowView turns 1 into the heading and 2 into the
    // segment row. The searches follow as QString items.
    toolkit::TableItems items { 1 };
    for (const auto& text : searches)
        items.push_back(text);
    recents_->tableView()->setItems(
        items, NotebookListKind::RecentSearches, toolkit::WeakRef<toolkit::BasicTableViewDataSource>(this));
}

// Fills a table with the highlights of the first section alone. That suits its callers: the flat
// list has one section, and an open chapter passes just itself for its nested table. With no
// highlights the table is emptied, segment row included.
void NotebookCoordinator::showItems(
    const std::vector<HighlightListSection>& sections, toolkit::BasicTableView* table, bool segmentRow)
{
    toolkit::TableItems items;
    if (!sections.empty() && !sections.front().items.empty()) {
        if (segmentRow)
            items.push_back(2);
        for (const auto& item : sections.front().items)
            items.push_back(item);
    }
    table->setItems(
        items, NotebookListKind::NotebookContent, toolkit::WeakRef<toolkit::BasicTableViewDataSource>(this));
}

// Fills a table with one row per chapter. The whole section is stored as the item, so the
// chapter's cell has its highlights at hand when it opens.
void NotebookCoordinator::showChapters(
    const std::vector<HighlightListSection>& sections, toolkit::BasicTableView* table, bool segmentRow)
{
    toolkit::TableItems items;
    if (!sections.empty() && !sections.front().items.empty()) {
        if (segmentRow)
            items.push_back(2);
        for (const auto& section : sections)
            items.push_back(section);
    }
    // A merge keeps rows that only traded places where they stand, so a list
    // in another order starts afresh: its chapters, and the open chapters'
    // highlights, then show in the order chosen.
    const char* const shownOrder = "notebookShownOrder";
    const QVariant order(model_ ? model_->_sortBy.value() : 0);
    // A new table has no such property, so the first call always differs and records the order.
    // After that, going from order 0 to 1 clears the rows, while an update within order 1 goes
    // straight to the merge. Clearing has to come before setItems.
    if (table->property(shownOrder) != order) {
        table->removeAllItems();
        table->setProperty(shownOrder, order);
    }
    table->setItems(
        items, NotebookListKind::Chapter, toolkit::WeakRef<toolkit::BasicTableViewDataSource>(this));
}

popups::NullScreenViewController* NotebookCoordinator::noItemsNullScreenViewController()
{
    // Set up once, so the image, texts and configuration are those of the first showing.
    if (!noItems_) {
        noItems_ = new popups::NullScreenViewController(panelPaneViewController());
        noItems_->view();
        toolkit::AttributedString title { platform::localized(QStringLiteral("Nothing here yet!")), {} };
        title.attributes.font = toolkit::systemFont(20, toolkit::SystemFontWeight::Bold);
        title.attributes.foregroundRole = toolkit::ColorRole::Text;
        title.attributes.alignment = Qt::AlignCenter;
        toolkit::AttributedString instructions {
            platform::localized(QStringLiteral(
                "Add highlights and notes to your book to get the most out of your reading experience!")),
            {}
        };
        instructions.attributes.font = toolkit::systemFont(16);
        instructions.attributes.foregroundRole = toolkit::ColorRole::Text;
        instructions.attributes.alignment = Qt::AlignCenter;
        const QPointer<NotebookCoordinator> weak(this);
        // Passes no image when there is no configuration. The button callback sends a null button,
        // since the request does not come from the header.
        noItems_->setup(args_.appConfig ? std::optional<QImage>(args_.appConfig->noteImage) : std::nullopt,
            platform::localized(QStringLiteral("Nothing here yet!")), title, instructions, std::nullopt,
            platform::localized(QStringLiteral("Manage Highlighters")), args_.appConfig.get(), [weak] {
                if (weak)
                    weak->manageHighlighters(nullptr);
            });
    }
    return noItems_;
}

// The screen is built once but configured on every call, because the selected segment must match
// the current _searchFilter.
NotebookNullScreenViewController* NotebookCoordinator::noMatchesInSegmentNullScreenViewController()
{
    if (!noMatches_)
        noMatches_ = new NotebookNullScreenViewController(panelPaneViewController());
    const QPointer<NotebookCoordinator> weak(this);
    noMatches_->configure(
        args_.appConfig ? args_.appConfig->noteImage : QImage(),
        platform::localized(QStringLiteral("Nothing here!")),
        platform::localized(QStringLiteral("Try a different search term or check your filters.")),
        platform::localized(QStringLiteral("Manage Highlighters")),
        _searchFilter.value() == NotebookSearchFilterEnum::highlights, themeColor(args_.appConfig),
        args_.appConfig.get(),
        [weak] {
            if (weak)
                weak->manageHighlighters(nullptr);
        },
        [weak](bool first) {
            // Changing the filter is enough: the search subscription sees the new value and
            // repeats the query for the chosen kind.
            if (weak)
                weak->_searchFilter.accept(
                    first ? NotebookSearchFilterEnum::highlights : NotebookSearchFilterEnum::notes);
        });
    return noMatches_;
}

// --- Header actions ---

void NotebookCoordinator::searchFocused()
{
    if (recents_) {
        // No search shows over the recents: the count is the contents' own.
        setContent(recents_);
        header()->setCount(contentsCount_);
        panelPaneViewController()->showLoading(false);
    }
    // Clears the typed text only. The last submitted query remains in _searchQueryQueries until a
    // cancel or another search replaces it.
    _searchQueryInput.accept(QString());
}

void NotebookCoordinator::performSearch(const QString& text)
{
    if (text.isEmpty()) {
        // Nothing to search for: back to the contents, as a cancel does.
        searchCanceled();
        return;
    }
    // The loading state lasts until searchResultsUpdate or searchCanceled turns it off.
    panelPaneViewController()->showLoading(true);
    _searchQueryInput.accept(text);
    // This is the step that starts the search, through the subscription in bindNotebookViewModel,
    // so the typed text is set before it.
    _searchQueryQueries.accept(text);
}

void NotebookCoordinator::chooseRecentSearch(const QString& text)
{
    // The text was picked from a row rather than typed, so the field has to be filled in to match
    // the search.
    header()->setSearchText(text);
    performSearch(text);
}

// Returns from a search to the contents; also used when an empty text is submitted.
void NotebookCoordinator::searchCanceled()
{
    _searchQueryInput.accept(QString());
    // Withdrawing the query comes before the flag is lowered. Otherwise a filter change could
    // still find the old query and start the search again.
    _searchQueryQueries.accept(std::nullopt);
    if (model_)
        model_->inSearchMode = false;
    // Lowering the flag also makes the contents subscription emit, which redraws the contents
    // after the debounce.
    if (_viewingSearchResults.value())
        _viewingSearchResults.accept(false);
    // Forgets which result chapters were open, so that the next search starts with its first
    // chapter open and the others closed. The open chapters of the contents are kept separately
    // and are unaffected.
    expandFirstResult_ = true;
    expandedResultChapters_.clear();
    setContent(topContent_);
    header()->setCount(contentsCount_);
    panelPaneViewController()->showLoading(false);
}

void NotebookCoordinator::manageHighlighters(QPushButton* button)
{
    // The button is null when the request comes from one of the empty screens. If the reader has
    // gone, nothing happens.
    if (auto reader = args_.reader.lock())
        reader->notebookManageHighlighters(button);
}

void NotebookCoordinator::showOptions(QPushButton* button)
{
    notebookOptionsCoordinator()->setNotebookViewModel(model_);
    notebookOptionsCoordinator()->showNotebookOptions(button);
}

// --- Lists ---

QWidget* NotebookCoordinator::rowView(toolkit::BasicTableView* table, const toolkit::TableItem& item,
    const std::any& context, bool isLastRow, toolkit::BasicTableViewProtocol*, bool firstItemIsTwo)
{
    // The type stored in the item decides the cell: a highlight, an integer marker, a recent
    // search or a chapter. An exact match is needed, as any_cast does not convert, so the fill
    // methods must store these very types.
    if (const auto* highlight = std::any_cast<HighlightItem>(&item)) {
        // A highlight row works through the reader, so none is made once the reader is gone.
        if (!args_.reader.lock()) {
            LOG_DEBUG("no delegate");
            return nullptr;
        }
        return makeItemCell(table, *highlight, isLastRow);
    }
    if (const auto* number = std::any_cast<int>(&item)) {
        if (*number == 2)
            return makeSegmentedCell(table);
        if (*number == 1) {
            auto* cell = takeCell<NotebookHeaderCellView>(table, QStringLiteral("NotebookHeaderCellView"));
            cell->configure(platform::localized(QStringLiteral("Recent Searches")));
            return cell;
        }
    }
    if (const auto* text = std::any_cast<QString>(&item)) {
        auto* cell
            = takeCell<NotebookSearchResultsCellView>(table, QStringLiteral("NotebookSearchResultsCellView"));
        const QPointer<NotebookCoordinator> weak(this);
        cell->configure(*text, [weak](const QString& chosen) {
            if (weak)
                weak->chooseRecentSearch(chosen);
        });
        return cell;
    }
    // A leading 2 identifies the results list, as showChapters puts it there only for results. The
    // flag therefore tells makeChapterCell which set of open chapters applies.
    if (const auto* section = std::any_cast<HighlightListSection>(&item))
        return makeChapterCell(table, *section, firstItemIsTwo);
    (void)context;
    LOG_DEBUG("unknown item type in createView");
    return nullptr;
}

// Picks the height by the kind of list, not by the row; the last value is for lists of highlights.
double NotebookCoordinator::estimatedRowHeight(const std::any& context)
{
    const auto kind = toolkit::notebookListKind(context);
    if (kind == NotebookListKind::Chapter)
        return 32;
    if (kind == NotebookListKind::RecentSearches)
        return 37;
    return 89.27734375;
}

// Returns the estimate for every row. Highlight rows that change size report it through the resize
// callback set in makeItemCell.
double NotebookCoordinator::rowHeight(const toolkit::TableItem&, const std::any& context)
{
    return estimatedRowHeight(context);
}

QWidget* NotebookCoordinator::makeItemCell(
    toolkit::BasicTableView* table, const HighlightItem& item, bool isLast)
{
    auto* cell = takeCell<NotebookItemCellView>(table, QStringLiteral("NotebookItemCellView"));
    const auto& collection = reader::collectionOf(item);
    const auto token = reader::tokenOf(item);
    const bool subscribed = collection.isSubscribed(token);
    // Starts empty for each row, so the branch not taken below leaves its colours unset, even when
    // the cell is a reused one.
    NotebookItemCellView::Content content;
    // Converted before the date is taken, as the day can differ: 23:30 UTC on May 1, 2024 reads
    // "May 2, 2024" two hours further east. Month names are English whatever the system's locale.
    const QDateTime modified = collection.getModifiedDate(token).toLocalTime();
    content.date = QLocale(QLocale::English).toString(modified.date(), QStringLiteral("MMM d, yyyy"));
    content.passage = collection.getSelectionText(token);
    if (subscribed) {
        content.underlineColor = QColor(collection.getDarkHexColor(token));
        content.publisher = collection.publishedBy(token);
        content.publisherColor = QColor(collection.getHexColor(token));
    } else {
        content.passageBackground = QColor(collection.getHexColor(token));
    }
    // Left unset without a note, which the cell distinguishes from a note with empty text.
    if (item.hasNote())
        content.note = collection.getNoteText(token);
    content.noteEditable = !subscribed;
    content.bottomLineIndent = isLast ? 0 : 15;
    // The cell may report a new size after its table has been destroyed, so the table is held
    // weakly.
    const QPointer<toolkit::BasicTableView> owner(table);
    cell->configure(
        content, item, args_.reader,
        [owner](NotebookItemCellView* resized) {
            if (owner)
                owner->noteHeightChanged(resized);
        },
        [](const QString& note, const HighlightItem& saved) {
            // Works from the highlight the cell passes in and captures nothing, so it does not
            // depend on the coordinator or on the row this cell was first made for.
            const auto& c = reader::collectionOf(saved);
            const auto t = reader::tokenOf(saved);
            // Only a changed note is written; the cell tells a failure.
            if (c.isSubscribed(t) || note == c.getNoteText(t))
                return true;
            // Must stay a named local: it then lives until setNoteText has returned. A false
            // result goes back to the cell, which keeps the editor open with the typed text.
            const engine::SqliteDatabase::CallerTellsFailures told;
            return c.setNoteText(t, note);
        });
    return cell;
}

QWidget* NotebookCoordinator::makeChapterCell(
    toolkit::BasicTableView* table, const HighlightListSection& section, bool inResults)
{
    auto* cell = takeCell<NotebookChapterCellView>(table, QStringLiteral("NotebookChapterCellView"));
    // References, so the changes below reach the members. Contents and results remember their open
    // chapters separately.
    QSet<QString>& open = inResults ? expandedResultChapters_ : expandedChapters_;
    bool& first = inResults ? expandFirstResult_ : expandFirst_;
    // Opens the first chapter requested and no other: with chapters "One" and "Two", building
    // "One" adds it to the set and clears the flag, so "Two" starts closed. Later the set alone
    // decides, and a chapter the user closed stays closed when its row is rebuilt.
    if (first) {
        open.insert(section.header);
        first = false;
    }
    const bool expanded = open.contains(section.header);
    const QPointer<NotebookCoordinator> weak(this);
    cell->configure(
        section, expanded, table,
        [weak](NotebookChapterCellView* opened, const HighlightListSection& shown) {
            // Fills the nested list when the chapter asks for it, without a segment row, as that
            // belongs to the outer list.
            if (weak)
                weak->showItems({ shown }, opened->nestedTableView(), false);
        },
        [weak, inResults](NotebookChapterCellView* changed, bool nowExpanded) {
            if (!weak || !changed->section())
                return;
            // The set is looked up again through the weak pointer; a captured reference would
            // dangle if the cell outlived the coordinator.
            QSet<QString>& set = inResults ? weak->expandedResultChapters_ : weak->expandedChapters_;
            if (nowExpanded)
                set.insert(changed->section()->header);
            else
                set.remove(changed->section()->header);
        });
    // Fills the nested list of a chapter that is already open when its row is built.
    if (expanded)
        showItems({ section }, cell->nestedTableView(), false);
    return cell;
}

// The row shows the filter as it is now. A click writes to _searchFilter, which makes the search
// run again for the chosen segment.
QWidget* NotebookCoordinator::makeSegmentedCell(toolkit::BasicTableView* table)
{
    auto* cell = takeCell<NotebookSegmentedCellView>(table, QStringLiteral("NotebookSegmentedCellView"));
    const QPointer<NotebookCoordinator> weak(this);
    cell->configure(platform::localized(QStringLiteral("Highlights")),
        platform::localized(QStringLiteral("Notes")),
        _searchFilter.value() == NotebookSearchFilterEnum::highlights, themeColor(args_.appConfig),
        [weak](bool first) {
            if (weak)
                weak->_searchFilter.accept(
                    first ? NotebookSearchFilterEnum::highlights : NotebookSearchFilterEnum::notes);
        });
    return cell;
}

} // namespace notebook
