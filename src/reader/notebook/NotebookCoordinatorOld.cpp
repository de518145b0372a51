/*
 * Shows one book's notebook in a side panel whose table is a single flat list, with chapter
 * headings and highlights as rows of equal rank. bindNotebook() subscribes to the view model and
 * to the panel's search field; what arrives is debounced, flattened by buildRows() and stored as
 * either the contents or the search rows. The table then pulls counts, heights and cells from the
 * coordinator, and these calls must agree on which row stands where. User actions seldom redraw
 * directly: they change a relay, and the subscriptions rebuild the rows. Bindings belong to one
 * model and are remade when applyPageFilter() swaps it.
 */
#include "reader/notebook/NotebookCoordinatorOld.h"

#include "toolkit/palette/ColorRole.h"

#include "platform/Localization.h"
#include "platform/assets/AssetCatalog.h"
#include "reader/notebook/NotebookOptionsCoordinator.h"
#include "reader/notebook/NotebookTableRows.h"
#include "reader/panels/ChapterHeaderCellView.h"
#include "reader/panels/NullScreenCellView.h"
#include "reader/panels/PanelTableView.h"
#include "reader/panels/PanelViewController.h"
#include "reader/panels/Storyboards.h"
#include "shell/config/AppConfiguration.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/images/ImageHelpers.h"
#include "toolkit/palette/FontPalette.h"
#include "toolkit/views/ButtonTaps.h"

#include <QApplication>
#include <QLocale>
#include <QPushButton>

#include <algorithm>

namespace notebook {

using reader::HighlightItem;
using reader::HighlightListSection;
using reader::NotebookSearchFilterEnum;

namespace {

// An alignment left out stays unset in the attributes instead of being forced to left.
toolkit::AttributedString styled(const QString& text, const QFont& font, toolkit::ColorRole color,
    std::optional<Qt::Alignment> alignment = std::nullopt)
{
    toolkit::AttributedString s { text, {} };
    s.attributes.font = font;
    s.attributes.foregroundRole = color;
    s.attributes.alignment = alignment;
    return s;
}

// The panel's text colours by role: they follow the reading theme.
constexpr toolkit::ColorRole textDark = toolkit::ColorRole::Text;
constexpr toolkit::ColorRole textGrey = toolkit::ColorRole::PanelText;
constexpr toolkit::ColorRole textLight = toolkit::ColorRole::SecondaryText;

} // namespace

// The note and colour are read through the member highlight, because item has already been moved
// from. Members initialise in declaration order, so highlight must stay declared before noteText
// and color. Both are copies taken now, which lets operator== notice a later change in the
// collection.
NotebookHightlight::NotebookHightlight(HighlightItem item, bool last)
    : highlight(std::move(item))
    , lastItemInChapter(last)
    , noteText(reader::collectionOf(highlight).getNoteText(reader::tokenOf(highlight)))
    , color(reader::collectionOf(highlight).getHexColor(reader::tokenOf(highlight)))
{
}

// The count is that of the whole chapter, so a collapsed heading still tells how many items it
// hides.
InterleavedNotebookRow InterleavedNotebookRow::chapterHeadingRow(
    const QString& title, bool expanded, int count)
{
    InterleavedNotebookRow row;
    row.kind = Kind::chapterHeadingRow;
    row.title = title;
    row.expanded = expanded;
    row.count = count;
    return row;
}

InterleavedNotebookRow InterleavedNotebookRow::subItemRow(std::shared_ptr<NotebookHightlight> highlight)
{
    InterleavedNotebookRow row;
    row.kind = Kind::subItemRow;
    row.highlightAndFlags = std::move(highlight);
    return row;
}

// Compares by value, since buildRows() makes new NotebookHightlight objects on each pass and their
// pointers would never match. The same token with an edited note or a new colour counts as
// different, which makes showNotebookList() reload. A subItemRow must hold a highlight, as it is
// dereferenced unchecked.
bool operator==(const InterleavedNotebookRow& a, const InterleavedNotebookRow& b)
{
    if (a.kind != b.kind)
        return false;
    if (a.kind == InterleavedNotebookRow::Kind::chapterHeadingRow)
        return a.title == b.title && a.expanded == b.expanded && a.count == b.count;
    const auto& x = *a.highlightAndFlags;
    const auto& y = *b.highlightAndFlags;
    return x.highlight.tokenId == y.highlight.tokenId && x.inEditMode == y.inEditMode
        && x.lastItemInChapter == y.lastItemInChapter && x.noteText == y.noteText && x.color == y.color;
}

// The panel has no parent and is deleted by the destructor. It must exist before bindNotebook(),
// which returns without subscribing when panel_ is null.
NotebookCoordinatorOld::NotebookCoordinatorOld(NotebookCoordinator::Arguments arguments, QObject* parent)
    : QObject(parent)
    , args_(std::move(arguments))
    , model_(args_.notebookViewModel)
{
    panels::registerStoryboardScenes();
    panel_ = new panels::PanelViewController();
    panel_->appConfig = args_.appConfig;
    panel_->applyBranding();
    panel_->view();
    panel_->hideHeaderControls();
    // Cells are later requested by these same identifiers in makeSegmentedRow() and
    // makeHighlightRow(); a mismatch would leave those rows without a view.
    panel_->tableView->registerRowView(QString::fromLatin1(SegmentedControlCellView::identifier),
        [] { return new SegmentedControlCellView; });
    panel_->tableView->registerRowView(
        QString::fromLatin1(NotebookResultCellView::identifier), [] { return new NotebookResultCellView; });
    panels::PanelViewController::Configuration configuration;
    configuration.title
        = styled(platform::localized(QStringLiteral("notebook_title")), toolkit::systemFont(23), textGrey);
    configuration.showSearch = false;
    configuration.showBarUnderTitle = true;
    configuration.delegate = toolkit::WeakRef<panels::PanelDataProtocol>(this);
    configuration.showBarUnderSearch = true;
    configuration.bottomBorder = true;
    panel_->configure(configuration);
    panel_->spinnerActive = false;
    bindNotebook();
    bindCancelSearch();
}

// Subscriptions go first, so that none of them can call into the coordinator while the options and
// the panel are being torn down. Both pointers are QPointers, so an object already destroyed
// elsewhere reads as null and the delete does nothing.
NotebookCoordinatorOld::~NotebookCoordinatorOld()
{
    notebookDisposeBag_.reset();
    disposeBag_ = rx::DisposeBag();
    delete options_.data();
    delete panel_.data();
}

panels::PanelViewController* NotebookCoordinatorOld::panelViewController() const
{
    return panel_;
}

// Built on first use, and again if the earlier one has been destroyed. applyPageFilter() therefore
// only retargets an existing one, while a new one starts with the current model_.
NotebookOptionsCoordinator* NotebookCoordinatorOld::notebookOptionsCoordinator()
{
    if (!options_)
        options_ = new NotebookOptionsCoordinator(model_);
    return options_;
}

// Ranges without a maker of fresh models fall back to the book's shared notebook, just as an empty
// filter does.
void NotebookCoordinatorOld::applyPageFilter()
{
    if (!pageFilter.empty() && args_.makeNotebookViewModel) {
        // The fresh model is bound before it is given its ranges, so the subscriptions are in
        // place when the limited lists start to arrive. The shared model is never narrowed,
        // because that would limit every other user of it.
        model_ = args_.makeNotebookViewModel();
        bindNotebook();
        if (model_)
            model_->observeRanges(pageFilter);
    } else {
        model_ = args_.notebookViewModel;
        bindNotebook();
    }
    // The options act on the notebook shown.
    if (options_)
        options_->setNotebookViewModel(model_);
}

// Replacing the bag drops every subscription to the former model, even when there is no new model
// and the method stops right after. Skipping this would let two models write to the same rows.
void NotebookCoordinatorOld::bindNotebook()
{
    notebookDisposeBag_ = std::make_unique<rx::DisposeBag>();
    if (!model_ || !panel_)
        return;
    auto& bag = *notebookDisposeBag_;
    const QPointer<NotebookCoordinatorOld> weak(this);
    const auto model = model_;
    const std::weak_ptr<reader::NotebookViewModel2> weakModel = model;
    model->bindSearch(panel_->_searchQueryInput.asObservable(), panel_->_searchQueryQueries.asObservable());

    // Any of the seven inputs reruns the current search. With the query "whale" showing, a switch
    // from highlights to notes changes _searchFilter, and startSearch("whale") runs again with the
    // new filter. A missing query is treated like an empty one: it ends a running search and
    // otherwise does nothing.
    bag.add(rx::combineLatest(_searchFilter.asObservable(), model->createdBy(), model->collectionType(),
        model->_allChaptersOn.asObservable(), model->_allHighlightersOn.asObservable(), model->sortBy(),
        panel_->_searchQueryQueries.asObservable())
                .subscribe([weak](const auto& values) {
                    if (!weak)
                        return;
                    const auto& query = std::get<6>(values);
                    if (query && !query->isEmpty())
                        weak->startSearch(*query);
                    else if (weak->searching())
                        // An empty query shows the notebook again, as a cancel does.
                        weak->endSearch();
                }));

    // The new list is handed over before showRecentSearches(), and the table reloads only if the
    // panel then says the recent searches are showing, so contents or results on screen are left
    // alone.
    bag.add(model->recentNotebookSearches().subscribe([weak](const QStringList& list) {
        if (!weak || !weak->panel_)
            return;
        weak->panel_->recentSearchItems = list;
        weak->panel_->showRecentSearches();
        if (weak->panel_->recentSearchShowing)
            weak->panel_->reloadData(true);
    }));

    const auto scheduler = rx::MainScheduler::instance();
    // Feeds the search rows. skip(1) discards the first list the model hands over, so this stays
    // silent until another one arrives. The debounce merges a burst, such as new results together
    // with reset chapters, into one rebuild. The expanded chapters are an input only to trigger
    // that rebuild; buildRows() reads them from the relay itself.
    bag.add(
        rx::combineLatest(model->createdBy(), model->collectionType(), model->_allChaptersOn.asObservable(),
            model->_allHighlightersOn.asObservable(), _searchExpandedChapters.asObservable(),
            _viewingSearchResults.asObservable(), model->sectionedSearchResults().skip(1))
            .debounce(debounceSeconds, scheduler)
            .subscribe([weak](const auto& values) {
                // Element 5 is _viewingSearchResults. Both debounced subscriptions wake when it
                // changes, but this one acts only on true and the next only on false, so a single
                // list is built for each mode.
                if (!weak || !std::get<5>(values))
                    return;
                // The flags are set before the list is shown, because unfiltered() reads them when
                // the table chooses its empty screen. For the creator and the type, 0 means no
                // restriction.
                weak->viewingAllCreators = std::get<0>(values) == 0;
                weak->viewingAllTypes = std::get<1>(values) == 0;
                weak->viewingAllChapters = std::get<2>(values);
                weak->viewingAllHighlighters = std::get<3>(values);
                weak->showSearchResults(std::get<6>(values));
            }));
    // The counterpart for the contents. It has no skip(1), so the model's first list is drawn. It
    // also runs after a search ends, which picks up highlights changed in the meantime.
    bag.add(
        rx::combineLatest(model->createdBy(), model->collectionType(), model->_allChaptersOn.asObservable(),
            model->_allHighlightersOn.asObservable(), _expandedChapters.asObservable(),
            _viewingSearchResults.asObservable(), model->filteredSectionedHighlights())
            .debounce(debounceSeconds, scheduler)
            .subscribe([weak](const auto& values) {
                if (!weak || std::get<5>(values))
                    return;
                weak->viewingAllCreators = std::get<0>(values) == 0;
                weak->viewingAllTypes = std::get<1>(values) == 0;
                weak->viewingAllChapters = std::get<2>(values);
                weak->viewingAllHighlighters = std::get<3>(values);
                weak->showNotebookList(std::get<6>(values));
            }));
}

// Kept in disposeBag_ rather than the notebook's bag: the cancel signal comes from the panel, so
// it must survive a change of model and needs binding only once.
void NotebookCoordinatorOld::bindCancelSearch()
{
    const QPointer<NotebookCoordinatorOld> weak(this);
    disposeBag_.add(panel_->_cancelSelected.asObservable().subscribe([weak](bool cancelled) {
        if (weak && cancelled)
            weak->endSearch();
    }));
}

// Each search forgets which result chapters were open and lets the next build open its first one.
// As filter and sort changes also come through here, they reset the open chapters too. The
// expanded chapters of the contents are untouched.
void NotebookCoordinatorOld::startSearch(const QString& query)
{
    searchExpandFirstChapter = true;
    _searchExpandedChapters.accept(QStringList());
    if (!_viewingSearchResults.value())
        _viewingSearchResults.accept(true);
    if (model_)
        model_->search(query, _searchFilter.value());
}

// Both row lists are kept, so the contents return at once without waiting for the debounced
// rebuild.
void NotebookCoordinatorOld::endSearch()
{
    if (model_)
        model_->inSearchMode = false;
    if (_viewingSearchResults.value())
        _viewingSearchResults.accept(false);
    // Puts back the count of the contents, which the search had replaced. It is unset if no
    // contents have been built yet, and then the action row stays as it is.
    if (headerText)
        setActionRow(*headerText);
    panel_->recentSearchShowing = false;
    panel_->reloadData(false);
}

// Decides between the two empty screens. Only these four filters count; the sort order, the search
// filter and an assignment's ranges do not.
bool NotebookCoordinatorOld::unfiltered() const
{
    return viewingAllTypes && viewingAllCreators && viewingAllChapters && viewingAllHighlighters;
}

// Unset means nothing has been built yet, while an empty vector means a build found nothing. The
// table methods treat both as empty, so callers must check the optional before reading it.
const std::optional<std::vector<InterleavedNotebookRow>>& NotebookCoordinatorOld::rows() const
{
    return searching() ? searchHighlightItems : highlightItems;
}

// Unlike the contents, results reload the table every time, even when the rows are the same as
// before.
void NotebookCoordinatorOld::showSearchResults(const std::vector<HighlightListSection>& sections)
{
    if (!_viewingSearchResults.value())
        _viewingSearchResults.accept(true);
    auto [count, built] = buildRows(sections, true);
    searchHeaderText = count;
    searchHighlightItems = std::move(built);
    setActionRow(count);
    panel_->recentSearchShowing = false;
    panel_->reloadData(false);
}

// The count line is refreshed on each call and remembered for endSearch(), but the table is
// reloaded only when what it shows would change.
void NotebookCoordinatorOld::showNotebookList(const std::vector<HighlightListSection>& sections)
{
    auto [count, built] = buildRows(sections, false);
    headerText = count;
    setActionRow(count);
    // The unset test comes first and guards the dereference after it; the first build always
    // counts as different.
    const bool differ = !highlightItems || *highlightItems != built;
    // An empty list that became filtered (or unfiltered) changes its empty
    // screen too.
    const bool emptyScreenChanged = built.empty() && shownUnfiltered_ != unfiltered();
    // Collapsing a chapter changes its heading's expanded flag and removes its items, so the rows
    // differ and the table reloads. An unfiltered empty list always reloads. shownUnfiltered_
    // changes only along with a reload, so it keeps describing the empty screen actually drawn.
    if (_viewingSearchResults.value() || (unfiltered() && built.empty()) || differ || emptyScreenChanged) {
        shownUnfiltered_ = unfiltered();
        highlightItems = std::move(built);
        panel_->recentSearchShowing = false;
        panel_->reloadData(false);
        panel_->spinnerActive = false;
    }
}

void NotebookCoordinatorOld::setActionRow(const QString& count)
{
    panels::PanelViewController::ActionRow row;
    row.text = styled(count, toolkit::systemFont(13), textDark);
    row.toolTip = count;
    // The images and tooltips must stay paired with action1Selected() and action2Selected(), which
    // open the highlighters and the options.
    row.action1Image = platform::AssetCatalog::image(QStringLiteral("settings"));
    row.action1ToolTip = platform::localized(QStringLiteral("Manage Highlighters"));
    row.action2Image = toolkit::tintedImage(
        platform::AssetCatalog::image(QStringLiteral("filter")), QColor(QStringLiteral("#757575")));
    row.action2ToolTip = platform::localized(QStringLiteral("Notebook Options"));
    row.showSearch = true;
    panel_->setActionRow(row);
}

// Flattens the sections and words the count line. For results with chapter A of two items and B of
// one, where only A is open, the total is 3 and the rows are heading A, two items and heading B:
// four rows, with B's item counted but not listed. It also has a side effect, as it may open the
// first chapter through the relay.
std::pair<QString, std::vector<InterleavedNotebookRow>> NotebookCoordinatorOld::buildRows(
    const std::vector<HighlightListSection>& sections, bool isSearch)
{
    const bool notes = _searchFilter.value() == NotebookSearchFilterEnum::notes;
    std::vector<InterleavedNotebookRow> out;
    int total = 0;
    for (const auto& section : sections)
        total += static_cast<int>(section.items.size());
    QString key;
    // Only a search has a singular form, used for exactly one hit; zero takes the plural. The
    // contents use one key for every number.
    if (!isSearch)
        key = QStringLiteral("%d Highlights & Notes");
    else if (sections.empty() || total != 1)
        key = notes ? QStringLiteral("NumberOfSearchResultsInNotes")
                    : QStringLiteral("NumberOfSearchResultsInHighlights");
    else
        key = notes ? QStringLiteral("NumberOfSearchResultInNotes")
                    : QStringLiteral("NumberOfSearchResultInHighlights");
    const QString count = platform::localizedFormat(key, QString::number(sections.empty() ? 0 : total));
    // With this sort value every titled chapter of the contents is open whatever the relay holds,
    // so toggling one changes the relay but not the rows. Search results ignore it.
    const bool recentActivity = model_ && model_->_sortBy.value() == 2;
    for (const auto& section : sections) {
        const QString& title = section.header;
        // A reference, so that clearing it below clears the member and the first chapter opens
        // only once.
        bool& first = isSearch ? searchExpandFirstChapter : expandFirstChapter;
        const auto& relay = isSearch ? _searchExpandedChapters : _expandedChapters;
        if (first) {
            // The flag must be cleared, because accept() feeds the same combination in
            // bindNotebook() that leads here and so schedules another build. That build finds the
            // flag down and leaves the chapters alone, which ends the cycle.
            first = false;
            relay.accept(QStringList { title });
        }
        // A section without a title gets no heading, and since there is nothing to collapse, its
        // items are always listed.
        if (!title.isEmpty()) {
            const bool expanded = isSearch ? relay.value().contains(title)
                                           : (recentActivity || relay.value().contains(title));
            out.push_back(InterleavedNotebookRow::chapterHeadingRow(
                title, expanded, static_cast<int>(section.items.size())));
            if (!expanded)
                continue;
        }
        // The last item is flagged so that makeHighlightRow() can draw its bottom line at full
        // width; of three items that is i = 2.
        for (std::size_t i = 0; i < section.items.size(); ++i)
            out.push_back(InterleavedNotebookRow::subItemRow(
                std::make_shared<NotebookHightlight>(section.items[i], i + 1 == section.items.size())));
    }
    return { count, std::move(out) };
}

// Chapters are known by title alone, so two with the same title open and close together. Nothing
// is redrawn here: accept() triggers the debounced rebuild, which adds or drops the items.
void NotebookCoordinatorOld::toggleChapter(const QString& title)
{
    const auto& relay = searching() ? _searchExpandedChapters : _expandedChapters;
    QStringList list = relay.value();
    if (const auto at = list.indexOf(title); at >= 0)
        list.removeAt(at);
    else
        list.push_back(title);
    relay.accept(list);
}

// The anchor may be null, as it is when the empty screen's button asks. If the reader has gone,
// nothing happens.
void NotebookCoordinatorOld::manageHighlighters(QWidget* anchor)
{
    if (auto reader = args_.reader.lock())
        reader->notebookManageHighlighters(anchor);
}

void NotebookCoordinatorOld::showNotebookOptions(QWidget* anchor)
{
    // The options coordinator may date from an earlier model, so it is pointed at the current one
    // each time. An anchor that is not a QPushButton reaches it as null.
    notebookOptionsCoordinator()->setNotebookViewModel(model_);
    notebookOptionsCoordinator()->showNotebookOptions(qobject_cast<QPushButton*>(anchor));
}

// --- The table ---

int NotebookCoordinatorOld::numberOfRows(const std::any&)
{
    // Searching adds the highlights/notes switch as row 0. Four built rows make four table rows in
    // the contents and five in a search. This layout must match heightOfRow(), viewForRow() and
    // itemSelected().
    const auto& shown = rows();
    if (shown && !shown->empty())
        return static_cast<int>(shown->size()) + (searching() ? 1 : 0);
    if (!searching() && unfiltered())
        return 1;
    // With nothing to list, a search has the switch and the empty screen, and the contents have
    // the empty screen alone.
    return searching() ? 2 : 1;
}

double NotebookCoordinatorOld::heightOfRow(const std::any&, int row, panels::PanelTableView*, QSizeF size)
{
    // The branches follow the same order as in viewForRow(); changing one without the other would
    // give a row the height of a different cell.
    const auto& shown = rows();
    const bool empty = !shown || shown->empty();
    // The empty screen fills the table's height but never shrinks below the minimum.
    if (empty && !searching() && unfiltered())
        return std::max(size.height(), nullRowMinimumHeight);
    if (row == 0 && searching())
        return segmentRowHeight;
    if (!empty) {
        // Skips the switch: table row 3 of a search is built row 2, while in the contents row 3 is
        // built row 3.
        const int position = searching() ? row - 1 : row;
        if (position < 0 || position >= static_cast<int>(shown->size()))
            return fallbackRowHeight;
        const auto& entry = (*shown)[static_cast<std::size_t>(position)];
        if (entry.kind == InterleavedNotebookRow::Kind::chapterHeadingRow)
            return chapterRowHeight;
        const auto& item = entry.highlightAndFlags->highlight;
        const auto& collection = reader::collectionOf(item);
        const auto token = reader::tokenOf(item);
        const bool subscribed = collection.isSubscribed(token);
        // The note on a subscribed highlight is measured with its publisher's name and a space in
        // front, so that the name takes part in the wrapping. The user's own note is measured
        // alone.
        std::optional<QString> note;
        if (item.hasNote())
            note = subscribed
                ? collection.publishedBy(token) + QLatin1Char(' ') + collection.getNoteText(token)
                : collection.getNoteText(token);
        const double h = NotebookResultCellView::rowHeight(collection.getSelectionText(token), note,
            entry.highlightAndFlags->inEditMode, !subscribed, size.width());
        // A measurement of zero or less would make the row vanish, so the fallback height takes
        // its place.
        return h > 0 ? h : fallbackRowHeight;
    }
    return std::max(size.height(), nullRowMinimumHeight);
}

toolkit::PanelCellView* NotebookCoordinatorOld::viewForRow(
    const std::any&, int row, panels::PanelTableView* table)
{
    const auto& shown = rows();
    const bool empty = !shown || shown->empty();
    if (empty && !searching() && unfiltered())
        return row == 0 ? makeNullRow(table, false) : nullptr;
    // Tested before the empty case, so the switch stays reachable when a search finds nothing and
    // the user can still turn to the other kind.
    if (row == 0 && searching())
        return makeSegmentedRow(table);
    if (!empty) {
        const int position = searching() ? row - 1 : row;
        if (position < 0 || position >= static_cast<int>(shown->size()))
            return nullptr;
        const auto& entry = (*shown)[static_cast<std::size_t>(position)];
        if (entry.kind == InterleavedNotebookRow::Kind::chapterHeadingRow)
            return makeChapterRow(table, entry.title, entry.expanded, entry.count);
        // Passes the table row, not the position in the list, because the cell's edit handler
        // reports heights and selection in table rows.
        return makeHighlightRow(table, row, entry.highlightAndFlags);
    }
    // Reached by an empty search or by contents that the filters have emptied, hence the wording
    // about search terms and filters.
    return makeNullRow(table, true);
}

void NotebookCoordinatorOld::itemSelected(const std::any&, int row)
{
    // Only highlight rows lead anywhere. In a search the switch gives position -1 and is dropped
    // by the range check, and headings are ignored because their own button toggles them.
    const auto& shown = rows();
    if (!shown)
        return;
    const int position = searching() ? row - 1 : row;
    if (position < 0 || position >= static_cast<int>(shown->size()))
        return;
    const auto& entry = (*shown)[static_cast<std::size_t>(position)];
    if (entry.kind != InterleavedNotebookRow::Kind::subItemRow)
        return;
    const auto reader = args_.reader.lock();
    if (!reader)
        return;
    const auto& item = entry.highlightAndFlags->highlight;
    reader->notebookGoTo(reader::collectionOf(item).getBookLocation(reader::tokenOf(item)));
}

void NotebookCoordinatorOld::action1Selected(const std::any&, QAbstractButton* button)
{
    manageHighlighters(button);
}

void NotebookCoordinatorOld::action2Selected(const std::any&, QAbstractButton* button)
{
    showNotebookOptions(button);
}

toolkit::PanelCellView* NotebookCoordinatorOld::makeSegmentedRow(panels::PanelTableView* table)
{
    auto* cell = qobject_cast<SegmentedControlCellView*>(
        table->makeViewWithIdentifier(QString::fromLatin1(SegmentedControlCellView::identifier)));
    if (!cell)
        return nullptr;
    cell->setup(QStringLiteral("Highlights"), QStringLiteral("Notes"),
        _searchFilter.value() == NotebookSearchFilterEnum::highlights, std::nullopt, 146, 0, args_.appConfig,
        false);
    const QPointer<NotebookCoordinatorOld> weak(this);
    // An unset value means no choice has been made and is ignored. A choice only changes
    // _searchFilter, and the binding in bindNotebook() then repeats the search.
    cell->disposeBag->add(
        cell->_firstChosen.asObservable().subscribe([weak](const std::optional<bool>& first) {
            if (!weak || !first)
                return;
            weak->_searchFilter.accept(
                *first ? NotebookSearchFilterEnum::highlights : NotebookSearchFilterEnum::notes);
        }));
    return cell;
}

toolkit::PanelCellView* NotebookCoordinatorOld::makeChapterRow(
    panels::PanelTableView* table, const QString& title, bool expanded, int count)
{
    auto* cell = qobject_cast<panels::ChapterHeaderCellView*>(
        table->makeViewWithIdentifier(QString::fromLatin1(panels::ChapterHeaderCellView::identifier)));
    if (!cell)
        return nullptr;
    panels::ChapterHeaderCellView::Values values;
    values.mainText = styled(title, toolkit::systemFont(16, toolkit::SystemFontWeight::Bold), textDark);
    values.trailingText = styled(QStringLiteral("(%1)").arg(count), toolkit::systemFont(16), textLight);
    // Without a configuration the chevron takes a fixed blue instead of the theme's colour.
    const QColor theme
        = args_.appConfig ? args_.appConfig->themeColorA(6) : QColor(QStringLiteral("#007fad"));
    values.trailingImage
        = toolkit::tintedImage(platform::AssetCatalog::image(expanded ? QStringLiteral("chevron_up_small")
                                                                      : QStringLiteral("chevron_down_small")),
            theme);
    values.trailingImageToolTip = expanded
        ? platform::localizedFormat(QStringLiteral("Chapter %@, %d items, Expanded, click to collapse"),
            title, QString::number(count))
        : platform::localizedFormat(QStringLiteral("Chapter %@, %d items, Collapsed, click to expand"), title,
            QString::number(count));
    values.mainTextIndent = 8;
    values.bottomLineIndent = 0;
    values.hasBottomLine = false;
    values.appConfig = args_.appConfig;
    cell->configure(values);
    // The title is captured by value, since a rebuild may destroy the row entry while the cell
    // still exists.
    const QPointer<NotebookCoordinatorOld> weak(this);
    if (cell->trailingButton)
        cell->disposeBag->add(toolkit::taps(cell->trailingButton).subscribe([weak, title](rx::Unit) {
            if (weak)
                weak->toggleChapter(title);
        }));
    return cell;
}

// The filtered flag changes only the wording; both variants offer the button to the highlighters.
toolkit::PanelCellView* NotebookCoordinatorOld::makeNullRow(panels::PanelTableView* table, bool filtered)
{
    auto* cell = qobject_cast<panels::NullScreenCellView*>(
        table->makeViewWithIdentifier(QString::fromLatin1(panels::NullScreenCellView::identifier)));
    if (!cell)
        return nullptr;
    const QString title = platform::localized(
        filtered ? QStringLiteral("Nothing here!") : QStringLiteral("Nothing here yet!"));
    const QString instructions = platform::localized(filtered
            ? QStringLiteral("Try a different search term or check your filters.")
            : QStringLiteral(
                "Add highlights and notes to your book to get the most out of your reading experience!"));
    cell->configure(args_.appConfig ? std::optional<QImage>(args_.appConfig->noteImage) : std::nullopt, title,
        styled(title, toolkit::systemFont(20, toolkit::SystemFontWeight::Bold), textDark, Qt::AlignHCenter),
        styled(instructions, toolkit::systemFont(16), textDark, Qt::AlignHCenter), std::nullopt,
        platform::localized(QStringLiteral("Manage Highlighters")), args_.appConfig);
    const QPointer<NotebookCoordinatorOld> weak(this);
    if (cell->nullActionButton)
        cell->disposeBag->add(toolkit::taps(cell->nullActionButton).subscribe([weak](rx::Unit) {
            // There is no header button to attach to here, so no anchor is passed.
            if (weak)
                weak->manageHighlighters(nullptr);
        }));
    return cell;
}

toolkit::PanelCellView* NotebookCoordinatorOld::makeHighlightRow(
    panels::PanelTableView* table, int row, const std::shared_ptr<NotebookHightlight>& entry)
{
    auto* cell = qobject_cast<NotebookResultCellView*>(
        table->makeViewWithIdentifier(QString::fromLatin1(NotebookResultCellView::identifier)));
    if (!cell)
        return nullptr;
    const auto& item = entry->highlight;
    const auto& collection = reader::collectionOf(item);
    const auto token = reader::tokenOf(item);
    const bool subscribed = collection.isSubscribed(token);
    NotebookResultCellView::Content content;
    // The month name is always English, whatever the system's language. The time is made local
    // before the date is taken, so an edit shortly before midnight shows the user's day and not
    // the stored one.
    content.date = QLocale(QLocale::English)
                       .toString(collection.getModifiedDate(token).toLocalTime().date(),
                           QStringLiteral("MMM d, yyyy"));
    content.passage = collection.getSelectionText(token);
    // A subscribed highlight is underlined in the dark shade and names its publisher in the plain
    // one. The user's own gets a filled background instead, and of the two only that kind has an
    // editable note.
    if (subscribed) {
        content.underlineColor = QColor(collection.getDarkHexColor(token));
        content.publisher = collection.publishedBy(token);
        content.publisherColor = QColor(collection.getHexColor(token));
    } else {
        content.passageBackground = QColor(collection.getHexColor(token));
    }
    if (item.hasNote())
        content.note = collection.getNoteText(token);
    content.noteEditable = !subscribed;
    content.bottomLineIndent = entry->lastItemInChapter ? 0 : 15;
    cell->configure(content, args_.appConfig, item, args_.reader);
    // The cell's subscription must not keep the entry alive: a rebuild replaces the entries, and a
    // late event from an old cell then finds nothing to change.
    const QPointer<NotebookCoordinatorOld> weak(this);
    const std::weak_ptr<NotebookHightlight> weakEntry = entry;
    // skip(1) drops the first value, so merely making the cell neither resizes nor selects the
    // row. The mode is stored in the entry before noteHeightChanged(), because heightOfRow() reads
    // it from there to measure the row.
    cell->disposeBag->add(cell->inEditMode.asObservable().distinctUntilChanged().skip(1).subscribe(
        [weak, weakEntry, row](bool editing) {
            if (auto e = weakEntry.lock())
                e->inEditMode = editing;
            if (weak && weak->panel_) {
                weak->panel_->noteHeightChanged(row);
                weak->panel_->tableView->selectRow(row);
            }
        }));
    // Only the user's own notes can be written back. The handler captures nothing: collection and
    // token come from the emitted item, so the note goes to the highlight it was typed for.
    if (!subscribed) {
        cell->disposeBag->add(cell->noteTextOutput.asObservable().subscribe(
            [](const NotebookResultCellView::NoteOutput& value) {
                // Both the text and the item must be present; a value lacking either one is not an
                // edit to store.
                if (!value.first || !value.second)
                    return;
                const auto& c = reader::collectionOf(*value.second);
                const auto t = reader::tokenOf(*value.second);
                // Only a changed note is written.
                if (c.getNoteText(t) != *value.first)
                    c.setNoteText(t, *value.first);
            }));
    }
    return cell;
}

} // namespace notebook
