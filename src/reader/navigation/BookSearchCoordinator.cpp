/*
 * Runs a book's search panel: a query from the field goes to the search model, the answer comes
 * back through a subscription, and the panel then asks this object for its rows. The rows come
 * from shown_. Table row 0 is the result count, so table row n is entry n - 1 of the interleaved
 * list, and a hit entry points into the hit list by index. The other states are drawn as a single
 * null screen item. searchTerm_ decides which answers are still wanted, and markedTerm_ holds the
 * term last sent through markTerm.
 */
#include "reader/navigation/BookSearchCoordinator.h"

#include "engine/pageview/KRBookReaderProtocol.h"
#include "platform/Localization.h"
#include "platform/assets/AssetCatalog.h"
#include "reader/navigation/NavigationStyle.h"
#include "reader/panels/ChapterHeaderCellView.h"
#include "reader/panels/PanelTableView.h"
#include "reader/panels/PanelViewController.h"
#include "reader/panels/PanelViewModel.h"
#include "reader/panels/Storyboards.h"
#include "shell/config/AppConfiguration.h"
#include "toolkit/palette/FontPalette.h"
#include "toolkit/palette/Theme.h"
#include "toolkit/tables/TableCells.h"

#include <QCoreApplication>
#include <QLabel>

namespace navigation {

using reader::SearchResultRow;

namespace {

const QColor termBackground { 0xFF, 0xFF, 0x00 };

// The snippet as rich text: the passage escaped, the terms on yellow.
QString snippetHtml(const std::vector<reader::SnippetRun>& runs)
{
    QString html;
    for (const auto& run : runs) {
        // Escaping comes before the tags are added, so "<" in a passage shows as text. The three
        // arguments below are filled in by one arg call, so a "%1" inside the passage is not taken
        // for a placeholder.
        const QString escaped = run.text.toHtmlEscaped();
        if (run.isTerm)
            // The mark is yellow in every mode: its term keeps the day's
            // dark text on it.
            html += QStringLiteral("<span style=\"background-color:%1; color:%2\">%3</span>")
                        .arg(termBackground.name(),
                            toolkit::themeColor(toolkit::ColorRole::Text, toolkit::Theme::Day).name(),
                            escaped);
        else
            html += escaped;
    }
    return html;
}

} // namespace

BookSearchCoordinator::BookSearchCoordinator(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , deps_(std::move(dependencies))
{
    panels::registerStoryboardScenes();
    panel_ = new panels::PanelViewController();
    panel_->appConfig = deps_.appConfig;
    panel_->applyBranding();
    panel_->view();
    panel_->hideHeaderControls();
    panels::PanelViewController::Configuration configuration;
    configuration.title
        = styled(platform::localized(QStringLiteral("tab_search_title")), toolkit::systemFont23(), textGrey);
    configuration.showSearch = true;
    configuration.showBarUnderTitle = true;
    configuration.showBarUnderSearch = false;
    configuration.delegate = toolkit::WeakRef<panels::PanelDataProtocol>(this);
    panel_->configure(configuration);
    // The prompt is laid out before the subscriptions are made, since recent searches may arrive
    // while subscribing and must not be covered by it.
    showSearchPrompt();
    bindSearchPanel();
}

BookSearchCoordinator::~BookSearchCoordinator()
{
    // The subscriptions go first, so that none of them calls in here while the panel is being
    // deleted.
    disposeBag_ = rx::DisposeBag();
    // The panel was created without a parent and is deleted here. If something else has deleted it
    // already, the QPointer is null and the delete does nothing.
    delete panel_.data();
}

void BookSearchCoordinator::bindSearchPanel()
{
    // With no term set, the results subscription below turns every answer away until a query has
    // come in.
    searchTerm_.reset();
    QPointer<BookSearchCoordinator> self(this);
    // skip(1) drops the first value, so only what follows it counts as a query.
    disposeBag_.add(panel_->_searchQueryQueries.asObservable().skip(1).subscribe(
        [self](const std::optional<QString>& query) {
            if (self)
                self->handleSearchQuery(query);
        }));
    disposeBag_.add(panel_->_cancelSelected.asObservable().subscribe([self](bool cancelled) {
        if (self && cancelled)
            self->cancelBookSearch();
    }));
    if (auto model = deps_.searchModel) {
        disposeBag_.add(
            model->_recentBookSearches.asObservable().subscribe([self](const QStringList& searches) {
                if (self)
                    self->showRecentSearches(searches);
            }));
        disposeBag_.add(model->_formattedSearchResults.asObservable().skip(1).subscribe(
            [self](const std::shared_ptr<const reader::BookSearchResults>& results) {
                // An answer counts only for the current term: if "whale" was followed by "ship", a
                // late answer for "whale" is dropped here.
                if (self && results && self->searchTerm_ && results->term == *self->searchTerm_)
                    self->showSearchResults(results);
            }));
    }
}

void BookSearchCoordinator::searchFor(const QString& term)
{
    // No search starts here directly: it starts once the panel reports the text as a query and
    // handleSearchQuery gets it.
    panel_->setSearchText(term);
}

void BookSearchCoordinator::handleSearchQuery(const std::optional<QString>& query)
{
    // An absent query is ignored, but an empty text is not absent and goes on.
    if (!query)
        return;
    // The term and the state are set before the model is asked, because it may answer inside
    // search(): the subscription compares the answer with searchTerm_, and the check further down
    // reads showing_.
    searchTerm_ = *query;
    showing_ = Showing::searching;
    if (deps_.searchModel) {
        deps_.searchModel->_bookSearchState.accept(reader::BookSearchState::initial);
        deps_.searchModel->search(*query, pageFilter);
    }
    // The book may have answered with its first rows already: the panel is
    // laid out once, for them. Else it says it is searching.
    if (showing_ == Showing::searching)
        showSearching();
    markTerm(*query);
}

// Clearing is sent once, but a term is sent on each call even if it is already marked: a query
// marks it when the search starts, and showSearchResults marks it again when rows arrive.
void BookSearchCoordinator::markTerm(const QString& term)
{
    // Clearing marks that are not there tells the page nothing.
    if (term.isEmpty() && markedTerm_.isEmpty())
        return;
    markedTerm_ = term;
    if (auto page = deps_.bookVC.lock())
        page->search(term);
}

// The reference points into shown_, or to a shared empty list when nothing is shown. It must not
// be kept across anything that drops or replaces the results.
const std::vector<reader::SearchResultRow>& BookSearchCoordinator::interLeavedSearchResults() const
{
    static const std::vector<reader::SearchResultRow> none;
    return shown_ ? shown_->rows : none;
}

const reader::SearchHitList& BookSearchCoordinator::hits() const
{
    static const reader::SearchHitList none;
    return shown_ ? shown_->hits : none;
}

// Lets go of this object's reference only; the results live on while anyone else holds them.
// Afterwards shown_ is null, so the row methods see empty lists.
void BookSearchCoordinator::dropShownResults()
{
    if (!shown_)
        return;
    // A search of many hits takes a while to free: the rows that replace it
    // show first.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [dropped = std::move(shown_)] { (void)dropped; }, Qt::QueuedConnection);
    shown_.reset();
}

// A failure wins over everything else. Otherwise an unfinished answer with 0 hits leaves the state
// alone, a finished one with 0 hits shows the no-results screen, an unfinished one with 12 hits
// shows them as firstRows, and a finished one with 12 as results.
void BookSearchCoordinator::showSearchResults(const std::shared_ptr<const reader::BookSearchResults>& results)
{
    dropShownResults();
    if (results->failed) {
        showFailure();
        return;
    }
    // No first rows: the panel goes on saying "Searching..." until the whole
    // search has answered.
    if (!results->complete && results->hits.empty())
        return;
    if (results->hits.empty()) {
        showNoResults();
        return;
    }
    // This has to be set before the reload at the end, as the panel's questions about rows are
    // answered from it.
    shown_ = results;
    if (searchTerm_)
        markTerm(*searchTerm_);
    showing_ = results->complete ? Showing::results : Showing::firstRows;
    // Names this object as the source of rows and takes the recent searches down, so that the
    // reload lays out the results.
    panel_->delegate = toolkit::WeakRef<panels::PanelDataProtocol>(this);
    panel_->delegateContext.reset();
    panel_->recentSearchShowing = false;
    panel_->reloadData(true);
}

void BookSearchCoordinator::showRecentSearches(const QStringList& searches)
{
    panel_->recentSearchItems = searches;
    panel_->showRecentSearches();
    // The flag is read after the call above, which may change it; the table is reloaded only if
    // the recent searches are what it shows.
    if (panel_->recentSearchShowing)
        panel_->reloadData(true);
}

void BookSearchCoordinator::cancelBookSearch()
{
    // An empty term is the request to clear the marks; markTerm drops it if nothing is marked.
    markTerm(QString());
    panel_->searchCancelVisible = false;
    panel_->setSearchCancelVisible(false, false);
    showSearchPrompt();
}

void BookSearchCoordinator::showSearchPrompt()
{
    showing_ = Showing::prompt;
    const QString prompt = platform::localized(QStringLiteral("Enter a term above to search book content!"));
    panels::PanelViewModel::NullScreen values;
    if (deps_.appConfig)
        values.leadingImage = deps_.appConfig->searchImage;
    values.leadingToolTip = prompt;
    values.mainText = styled(prompt, toolkit::systemFont16(), textDark, Qt::AlignHCenter);
    values.rowHeight = 316;
    panel_->setPanelViewItems(panels::PanelViewModels { panels::PanelViewModel::make()->nullScreen(values) });
}

// This drops the shown results, so it must not run once the first rows of a new search are in.
// handleSearchQuery tests showing_ for that reason.
void BookSearchCoordinator::showSearching()
{
    showing_ = Showing::searching;
    dropShownResults();
    panels::PanelViewModel::NullScreen values;
    values.mainText = styled(platform::localized(QStringLiteral("Searching...")), toolkit::systemFont16(),
        textDark, Qt::AlignHCenter);
    values.rowHeight = 80;
    panel_->setPanelViewItems(panels::PanelViewModels { panels::PanelViewModel::make()->nullScreen(values) });
}

void BookSearchCoordinator::showNoResults()
{
    if (!searchTerm_) {
        showSearchPrompt();
        return;
    }
    showing_ = Showing::noResults;
    // Takes back the mark that handleSearchQuery set when the search began.
    markTerm(QString());
    panels::PanelViewModel::NullScreen values;
    values.leadingImage = deps_.appConfig ? deps_.appConfig->emptyResultsImage
                                          : platform::AssetCatalog::image(QStringLiteral("missing_image"));
    values.leadingToolTip = platform::localized(QStringLiteral("Nothing here!"));
    values.leadingText = styled(platform::localized(QStringLiteral("Nothing here!")),
        toolkit::boldSystemFont20(), textDark, Qt::AlignHCenter);
    values.mainText
        = styled(platform::localized(QStringLiteral("Try a different search term or check your filters.")),
            toolkit::systemFont16(), textDark, Qt::AlignHCenter);
    values.rowHeight = 340;
    panel_->setPanelViewItems(panels::PanelViewModels { panels::PanelViewModel::make()->nullScreen(values) });
}

// searchTerm_ is kept, so a later answer for the same term is still accepted and replaces this
// screen.
void BookSearchCoordinator::showFailure()
{
    showing_ = Showing::failed;
    markTerm(QString());
    panels::PanelViewModel::NullScreen values;
    values.leadingText = styled(platform::localized(QStringLiteral("The search failed.")),
        toolkit::boldSystemFont20(), textDark, Qt::AlignHCenter);
    values.mainText = styled(platform::localized(QStringLiteral("Please try again.")),
        toolkit::systemFont16(), textDark, Qt::AlignHCenter);
    values.rowHeight = 200;
    panel_->setPanelViewItems(panels::PanelViewModels { panels::PanelViewModel::make()->nullScreen(values) });
}

int BookSearchCoordinator::numberOfRows(const std::any&)
{
    // One more than the entries, for the count row; without results the table still has that row.
    return int(interLeavedSearchResults().size()) + 1;
}

double BookSearchCoordinator::heightOfRow(const std::any&, int row, panels::PanelTableView*, QSizeF)
{
    const auto& rows = interLeavedSearchResults();
    // The count row and rows out of range get the plain height. Table row 3 reads rows[2]: 60 for
    // a hit, 40 for a heading.
    if (row <= 0 || row > int(rows.size()))
        return resultRowHeight;
    return rows[std::size_t(row - 1)].kind == SearchResultRow::Kind::searchHitRow ? hitRowHeight
                                                                                  : resultRowHeight;
}

toolkit::PanelCellView* BookSearchCoordinator::viewForRow(
    const std::any&, int row, panels::PanelTableView* tableView)
{
    if (row == 0)
        return makeResultCountRow(tableView);
    const auto& rows = interLeavedSearchResults();
    const auto& hits = this->hits();
    if (row < 0 || row > int(rows.size()))
        return nullptr;
    const auto& entry = rows[std::size_t(row - 1)];
    if (entry.kind == SearchResultRow::Kind::chapterHeadingRow) {
        // Among the first rows, the last chapter may hold more hits than
        // have been found so far.
        bool lastHeading = true;
        // The current entry is rows[row - 1], so the scan starts at the one after it. For heading
        // A, two hits, heading B, one hit: table row 1 finds B at index 3, so A is not the last
        // heading; table row 4 finds no other, so B is.
        for (std::size_t next = std::size_t(row); next < rows.size() && lastHeading; ++next)
            lastHeading = rows[next].kind != SearchResultRow::Kind::chapterHeadingRow;
        // Once the search is complete, each heading shows its count. Before that, only a heading
        // with another after it does, since the hits of its chapter are all in.
        const bool known = !shown_ || shown_->complete || !lastHeading;
        return makeChapterHeadingRow(
            tableView, entry.title, known ? std::optional<int>(entry.count) : std::nullopt);
    }
    // The index comes from the entry and refers to a separate list, so it is checked against that
    // list before use.
    if (entry.resultIndex < 0 || entry.resultIndex >= int(hits.size()))
        return nullptr;
    return makeSearchHitRow(row, tableView, *hits[std::size_t(entry.resultIndex)]);
}

void BookSearchCoordinator::itemSelected(const std::any&, int row)
{
    // The count row takes no selection; table row 1 is entry 0.
    if (row >= 1)
        selectSearchResult(row - 1);
}

// Takes an index into the interleaved list, not a table row. Headings and indexes out of range are
// ignored.
void BookSearchCoordinator::selectSearchResult(int row)
{
    const auto& rows = interLeavedSearchResults();
    const auto& hits = this->hits();
    if (row < 0 || row >= int(rows.size()))
        return;
    const auto& entry = rows[std::size_t(row)];
    if (entry.kind != SearchResultRow::Kind::searchHitRow || entry.resultIndex < 0
        || entry.resultIndex >= int(hits.size()))
        return;
    // The lock keeps the page alive through both calls below; if the book is already closed, the
    // click does nothing.
    auto page = deps_.bookVC.lock();
    if (!page)
        return;
    // A copy: the page's navigation may start another search.
    const auto hit = hits[std::size_t(entry.resultIndex)];
    // Sends the hit's own terms straight to the page, so markedTerm_ still holds what the panel
    // last marked.
    page->search(hit->searchTerms());
    page->navigate(hit->location());
}

toolkit::PanelCellView* BookSearchCoordinator::makeResultCountRow(panels::PanelTableView* tableView)
{
    auto* cell = qobject_cast<toolkit::TextOnlyCellView*>(
        tableView->makeViewWithIdentifier(QStringLiteral("TextOnlyCellView")));
    if (!cell)
        return nullptr;
    // Counts hits and not rows: three hits under two headings are five entries but "3 Results".
    const int count = int(hits().size());
    // The number of results is known once the whole search has answered.
    const QString text = shown_ && !shown_->complete ? platform::localized(QStringLiteral("Searching..."))
        : count == 1                                 ? platform::localized(QStringLiteral("1 Result"))
                     : platform::localizedFormat(QStringLiteral("%d Results"), QString::number(count));
    cell->setup(styled(text, toolkit::systemFont13(), textGrey, std::nullopt, true), std::nullopt, true,
        toolkit::WeakRef<toolkit::PanelRowActivator>(panel_.data()), resultRowHeight, 8, 8);
    return cell;
}

toolkit::PanelCellView* BookSearchCoordinator::makeChapterHeadingRow(
    panels::PanelTableView* tableView, const QString& title, std::optional<int> known)
{
    auto* cell = qobject_cast<panels::ChapterHeaderCellView*>(
        tableView->makeViewWithIdentifier(QString::fromLatin1(panels::ChapterHeaderCellView::identifier)));
    if (!cell)
        return nullptr;
    panels::ChapterHeaderCellView::Values values;
    values.mainText = styled(title, toolkit::boldSystemFont16(), textDark);
    // The 0 for an unknown count is never shown, because both texts below test known first. A
    // count of 5 gives "(5)" and "5 matches", while an unknown one leaves only the chapter title
    // in the tool tip.
    const int count = known.value_or(0);
    // A count not known yet leaves the place empty until it is.
    values.trailingText
        = styled(known ? QStringLiteral("(%1)").arg(count) : QString(), toolkit::systemFont16(), textLight);
    values.mainTextIndent = 8;
    values.trailingImageToolTip = !known ? chapterTitleForPhrase(title)
        : count == 1
        ? platform::localizedFormat(QStringLiteral("Chapter %@, 1 match"), chapterTitleForPhrase(title))
        : platform::localizedFormat(
            QStringLiteral("Chapter %@, %d matches"), chapterTitleForPhrase(title), QString::number(count));
    values.appConfig = deps_.appConfig;
    cell->configure(values);
    return cell;
}

toolkit::PanelCellView* BookSearchCoordinator::makeSearchHitRow(
    int row, panels::PanelTableView* tableView, const reader::SearchHitViewModelProtocol& hit)
{
    auto* cell = qobject_cast<toolkit::TextOnlyCellView*>(
        tableView->makeViewWithIdentifier(QStringLiteral("TextOnlyCellView")));
    if (!cell)
        return nullptr;
    const auto runs = reader::makeSearchSnippet(hit.textWithLocatedTerms(), leadingWordLimit, overallLimit);
    // The next row decides the line: indented between two hits, full width
    // before a heading and under the last row.
    const auto& rows = interLeavedSearchResults();
    // row is a table row, so rows[row] is already the entry after this hit: at row 2 the hit is
    // rows[1] and the next is rows[2]. On the last row, row equals the size, and the bound check
    // gives false.
    const bool nextIsHit
        = row < int(rows.size()) && rows[std::size_t(row)].kind == SearchResultRow::Kind::searchHitRow;
    // The cell is set up with the plain snippet; if it has a text field, the rich text below
    // replaces it with the terms marked. The last argument is 15 before another hit and 0
    // otherwise.
    cell->setup(styled(reader::snippetText(runs), toolkit::systemFont15(), textDark), std::nullopt, true,
        toolkit::WeakRef<toolkit::PanelRowActivator>(panel_.data()), hitRowHeight, 15, nextIsHit ? 15 : 0);
    if (cell->mainTextField) {
        // The row takes its own size first, so that its passage is laid out
        // once, for the room it has in the table.
        cell->resize(tableView->rowWidth(), int(hitRowHeight));
        // Lines past the row's height end in "…" on the last that fits.
        cell->setWrappedRichText(snippetHtml(runs));
        // Rich text takes the mouse for itself: the row gets the clicks.
        cell->mainTextField->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    return cell;
}

} // namespace navigation
