/*
 * Runs the table of contents panel: a stack of panes in which an entry with children opens a
 * further level and an entry without them navigates the page. The top pane takes turns showing the
 * entries, recent searches, search results, an empty-result screen or a load failure. Searches
 * leave through two relays bound to the contents model, and the answers come back through
 * subscriptions. Page movements are remembered, and the row for the current place is marked anew
 * whenever the visible list changes. Callbacks reach the coordinator through weak pointers, so
 * make() must finish the setup after a shared_ptr owns it.
 */
#include "reader/navigation/TOCCoordinator.h"

#include "engine/pageview/KRBookReaderProtocol.h"
#include "platform/Localization.h"
#include "platform/MainClock.h"
#include "platform/assets/AssetCatalog.h"
#include "popups/ButtonRows.h"
#include "popups/Headers.h"
#include "popups/SearchHeader.h"
#include "popups/StackViewControllers.h"
#include "popups/Storyboards.h"
#include "popups/TextRows.h"
#include "reader/navigation/NavigationStyle.h"
#include "reader/navigation/model/ContentsMark.h"
#include "reader/panels/PanelPaneViewController.h"
#include "reader/panels/PanelViewController2.h"
#include "reader/panels/Storyboards.h"
#include "shell/adapters/BookProtocol.h"
#include "shell/config/AppConfiguration.h"
#include "toolkit/images/ImageHelpers.h"
#include "toolkit/palette/FontPalette.h"
#include "toolkit/views/ColorView.h"
#include "toolkit/views/Layer.h"

#include <QApplication>

namespace navigation {

using reader::TableOfContentsItemList;
using reader::TableOfContentsItemViewModel;

namespace {

using ItemPtr = std::shared_ptr<TableOfContentsItemViewModel>;

QColor theme6A(const std::shared_ptr<shell::AppConfiguration>& config)
{
    return config ? config->themeColorA(6) : QColor(0x00, 0x7F, 0xAD);
}

std::optional<ItemPtr> itemOf(const toolkit::Context& context)
{
    // The pointer form of any_cast gives null for another type instead of throwing, so a row with
    // an empty context, such as a recent search, yields nullopt.
    if (const auto* item = std::any_cast<ItemPtr>(&context))
        return *item;
    return std::nullopt;
}

} // namespace

std::shared_ptr<TOCCoordinator> TOCCoordinator::make(Dependencies dependencies)
{
    // The setup steps use weak_from_this and shared_from_this, which work only once a shared_ptr
    // owns the object, so they cannot run in the constructor. The top pane is built before the
    // binding, because a root item or failure delivered on subscribing is placed into it.
    std::shared_ptr<TOCCoordinator> coordinator(new TOCCoordinator(std::move(dependencies)));
    coordinator->setupTopPane();
    coordinator->bindTableOfContents();
    coordinator->observeReaderLocation();
    return coordinator;
}

TOCCoordinator::TOCCoordinator(Dependencies dependencies)
    : deps_(std::move(dependencies))
{
    popups::registerStoryboardScenes();
    panels::registerStoryboardScenes();
    highlightColor_ = deps_.appConfig ? deps_.appConfig->themeColorA(1) : QColor(0xEA, 0xF7, 0xFC);
    recentStack_
        = popups::StackViewController::instantiate(platform::localized(QStringLiteral("Recent Searches")),
            platform::localized(QStringLiteral("Table of Contents recent searches scroll area")));
}

TOCCoordinator::~TOCCoordinator()
{
    // Subscriptions end before the controllers they listen to are deleted.
    disposeBag_ = rx::DisposeBag();
    // One at a time: deleting one may delete others it keeps.
    const QList<QPointer<QObject>> owned { panelViewController_.data(), topPane_.data(),
        topHeaderViewController_.data(), topStack_.data(), recentStack_.data(), resultsStack_.data(),
        nullScreen_.data(), failureScreen_.data() };
    // The list holds QPointers, so a controller that went with an earlier one reads as null here
    // and is not deleted twice.
    for (const auto& controller : owned)
        delete controller.data();
}

QString TOCCoordinator::entryTitle(const ItemPtr& item) const
{
    return item ? item->title() : QString();
}

// Builds the header, the first pane and the panel around them. The header's callbacks hold the
// coordinator weakly: the destructor is what deletes the header, so a strong reference stored
// there would keep that destructor from ever running.
void TOCCoordinator::setupTopPane()
{
    const std::weak_ptr<TOCCoordinator> weak = weak_from_this();
    const QString tocTitle = platform::localized(QStringLiteral("toc_title"));
    topHeaderViewController_ = new popups::HeaderWithSearchViewController();
    topHeaderViewController_->setup(
        styled(tocTitle, toolkit::systemFont23(), textGrey),
        platform::localizedFormat(QStringLiteral("%@ Panel"), tocTitle),
        platform::localized(QStringLiteral("Search table of contents")),
        [weak] {
            if (auto self = weak.lock())
                self->searchFieldFocused();
        },
        [weak](const QString& text) {
            if (auto self = weak.lock())
                self->performSearch(text);
        },
        [weak] {
            if (auto self = weak.lock())
                self->searchCanceled();
        });
    topPane_ = new panels::PanelPaneViewController();
    topPane_->setHeader(topHeaderViewController_);
    topPane_->setFooter(nullptr);
    panelViewController_ = new panels::PanelViewController2();
    panelViewController_->view();
    panelViewController_->setRoot(topPane_);
    topHeaderViewController_->focusSearchFieldLater();
    // The header asks once more a little later, when the panel has settled.
    platform::mainAfter(secondFocusDelay, [self = shared_from_this()] {
        if (self->topHeaderViewController_)
            self->topHeaderViewController_->focusSearchFieldLater();
    });
    disposeBag_.add(panelViewController_->panelPopped().subscribe([weak](int) {
        if (auto self = weak.lock())
            self->panePopped();
    }));
}

void TOCCoordinator::bindTableOfContents()
{
    auto contents = deps_.contents;
    if (!contents)
        return;
    const std::weak_ptr<TOCCoordinator> weak = weak_from_this();
    // Only the first root that is not null builds the rows through this subscription. After a
    // failed load it is still waiting, so a successful retry fills the panel by the same path.
    disposeBag_.add(contents->_rootItem.asObservable()
                        .filter([](const ItemPtr& item) { return item != nullptr; })
                        .take(1)
                        .subscribe([weak](const ItemPtr& root) {
                            if (auto self = weak.lock())
                                self->rootItemArrived(root);
                        }));
    // The model gets two streams: the text as it stands in the field, and the searches actually
    // submitted, where nullopt means that the search was cancelled.
    contents->bindSearch(_searchQueryInput.asObservable(), _searchQueryQueries.asObservable());
    disposeBag_.add(
        contents->_recentTOCSearches.asObservable().subscribe([weak](const QStringList& searches) {
            if (auto self = weak.lock())
                self->showRecentSearches(searches);
        }));
    // The value replayed on subscribing does not answer a search made in this panel, and an empty
    // one would put up the "Nothing here!" screen, so it is skipped.
    disposeBag_.add(contents->_tocSearchResults.asObservable().skip(1).subscribe(
        [weak](const TableOfContentsItemList& items) {
            if (auto self = weak.lock())
                self->showSearchResults(items);
        }));
    disposeBag_.add(
        contents->_loadFailed.asObservable().distinctUntilChanged().subscribe([weak](bool failed) {
            if (auto self = weak.lock())
                self->showLoadFailure(failed);
        }));
    // Activated last, when every subscription above is in place to receive what follows.
    contents->setActive(true);
}

// Both handlers store the place and mark its row. They differ in lastLocationNaved, true after a
// navigation and false after scrolling, which markedContentsRow takes into account. Without a page
// there is nothing to observe and no row is marked.
void TOCCoordinator::observeReaderLocation()
{
    auto page = deps_.bookVC.lock();
    if (!page)
        return;
    const std::weak_ptr<TOCCoordinator> weak = weak_from_this();
    disposeBag_.add(page->didNavigate().subscribe([weak](const KRBookLocation& location) {
        if (auto self = weak.lock()) {
            self->lastLocation = location;
            self->lastLocationNaved = true;
            self->highlightCurrentChapter();
        }
    }));
    disposeBag_.add(page->didScroll().subscribe([weak](const KRBookLocation& location) {
        if (auto self = weak.lock()) {
            self->lastLocation = location;
            self->lastLocationNaved = false;
            self->highlightCurrentChapter();
        }
    }));
}

void TOCCoordinator::panelWillShow()
{
    if (panelViewController_) {
        // Pops without animation until the top pane alone is left. A pop that returns false ends
        // the loop too, so a refusal cannot make it spin.
        while (panelViewController_->panelStack.count() > 1 && panelViewController_->pop(false)) { }
    }
    if (deps_.contents)
        deps_.contents->reloadIfFailed();
    highlightCurrentChapter();
}

void TOCCoordinator::setHasPageLabels(bool has)
{
    if (deps_.hasPageLabels == has)
        return;
    deps_.hasPageLabels = has;
    // Before the entries have arrived, storing the flag is enough, because rows made later read
    // it.
    const ItemPtr root = deps_.contents ? deps_.contents->_rootItem.value() : nullptr;
    if (!topStack_ || !root)
        return;
    if (panelViewController_) {
        // Only the top list is rebuilt below, so deeper levels, whose rows carry the old labels,
        // are left first.
        while (panelViewController_->panelStack.count() > 1 && panelViewController_->pop(false)) { }
    }
    rootItemArrived(root);
}

void TOCCoordinator::placeContent(panels::PanelPaneViewController* pane, platform::ViewController* content)
{
    if (!pane)
        return;
    pane->setContent(content);
    // Placing content ends the loading state that performSearch starts, so each answer to a search
    // clears it by coming through here.
    pane->showLoading(false);
}

void TOCCoordinator::showLoadFailure(bool failed)
{
    if (!topPane_)
        return;
    if (!failed) {
        // Recovery swaps the failure screen for the entries; a pane showing something else, such
        // as search results, is left as it is.
        if (topPane_->contentVC == failureScreen_)
            placeContent(topPane_, topStack_);
        return;
    }
    if (topStack_)
        return; // the entries came earlier; a later failure keeps them
    if (!failureScreen_) {
        failureScreen_ = new popups::NullScreenViewController();
        failureScreen_->setup(
            deps_.appConfig ? std::optional<QImage>(deps_.appConfig->emptyResultsImage) : std::nullopt,
            platform::localized(QStringLiteral("The contents could not be loaded.")),
            styled(platform::localized(QStringLiteral("The contents could not be loaded.")),
                toolkit::boldSystemFont20(), textDark, Qt::AlignHCenter),
            styled(platform::localized(QStringLiteral("Close the panel and open it again to try once more.")),
                toolkit::systemFont16(), textDark, Qt::AlignHCenter),
            std::nullopt, std::nullopt, deps_.appConfig.get(), [] {});
    }
    placeContent(topPane_, failureScreen_);
}

// Builds the top list from the root's children. It runs when the root first arrives and again when
// the page label flag changes, replacing topStack_ each time.
void TOCCoordinator::rootItemArrived(const ItemPtr& root)
{
    // The rows are made anew when the book learns whether it has page
    // labels; a reader walking them by keys stays on the same row.
    std::optional<qsizetype> focusedRow;
    // Finds the old row that is, or contains, the focused widget. isViewLoaded is asked first so
    // that looking for the focus does not load views that were never shown.
    if (const QWidget* focus = QApplication::focusWidget(); focus && topStack_) {
        const auto& old = topStack_->itemVCs();
        for (qsizetype i = 0; i < old.size(); ++i)
            if (old[i] && old[i]->isViewLoaded()
                && (old[i]->view() == focus || old[i]->view()->isAncestorOf(focus)))
                focusedRow = i;
    }
    topStack_ = popups::StackViewController::instantiate(platform::localized(QStringLiteral("toc_label")),
        platform::localized(QStringLiteral("Table of Contents scroll area")));
    addChildRows(root, topStack_);
    placeContent(topPane_, topStack_);
    highlightCurrentChapter();
    // The same index is used in the new list: focus in row 3 of the old one goes to row 3 here.
    // The bound check covers a shorter list, and the focus is set only after the stack is in its
    // pane.
    if (focusedRow && *focusedRow < topStack_->itemVCs().size())
        if (auto* row
            = qobject_cast<popups::FocusRingRowController*>(topStack_->itemVCs()[*focusedRow].data());
            row && row->theView())
            row->theView()->setFocus(Qt::OtherFocusReason);
}

// Makes the row of one entry. The item travels in the row's context, where highlightCurrentChapter
// finds it, and the parent is handed on to entryChosen for the back button's title. With page
// labels, label "12" and title "Birds" give the tip "Go to Page 12, Birds"; without them it is "Go
// to Birds".
popups::OneButtonViewController* TOCCoordinator::makeEntryRow(
    const ItemPtr& item, const ItemPtr& parent, popups::StackViewController* stack)
{
    const std::weak_ptr<TOCCoordinator> weak = weak_from_this();
    const QString title = item->title();
    std::optional<toolkit::AttributedString> leading;
    std::optional<QString> leadingTip;
    QString tip = platform::localizedFormat(QStringLiteral("Go to %@"), title);
    if (deps_.hasPageLabels) {
        const QString label = item->collection.getPageLabel(item->token);
        leading = styled(label, toolkit::systemFont13(), textGrey, Qt::AlignLeft | Qt::AlignVCenter, true);
        leadingTip = label;
        tip = platform::localizedFormat(QStringLiteral("Go to Page %@, %@"), label, title);
    }
    std::optional<QImage> chevron;
    std::optional<QString> chevronTip;
    // The chevron tells the two kinds of row apart: entryChosen opens a further level for an item
    // with children and navigates for one without.
    if (item->hasChildren()) {
        chevron = toolkit::tintedImage(
            platform::AssetCatalog::image(QStringLiteral("chevron_right_list")), theme6A(deps_.appConfig));
        chevronTip = tip;
    }
    auto* row = new popups::OneButtonViewController();
    // The callbacks are stored in the row itself and may run when the stack has gone, so both are
    // watched through QPointers.
    QPointer<popups::StackViewController> weakStack(stack);
    QPointer<popups::OneButtonViewController> weakRow(row);
    row->setup(
        leading, std::nullopt, leadingTip, styled(title, toolkit::systemFont16(), textGrey), tip, chevron,
        chevronTip, highlightColor_, popups::OneButtonRowType::inset,
        [weak, item, parent, weakRow] {
            if (auto self = weak.lock())
                self->entryChosen(item, parent, weakRow.data());
        },
        [weakStack, weakRow] {
            if (weakStack && weakRow)
                weakStack->scrollToItem(weakRow);
        },
        toolkit::Context(item));
    return row;
}

void TOCCoordinator::addChildRows(const ItemPtr& item, popups::StackViewController* stack)
{
    if (!item || !stack)
        return;
    // The item itself is passed as the parent of each child row.
    for (const auto& child : item->children())
        stack->addItem(makeEntryRow(child, item, stack));
}

// Fills a deeper level. Choosing an entry with children opens its level instead of moving the
// page, so the level begins with a "Go to" row for the entry itself; an entry with three children
// gives four rows. That first row carries the item in its context as well, so it can be marked as
// the current place.
void TOCCoordinator::fillPane(const ItemPtr& item, popups::StackViewController* stack)
{
    stack->removeAllItems();
    if (!item->hasChildren())
        return;
    const std::weak_ptr<TOCCoordinator> weak = weak_from_this();
    const QColor accent = theme6A(deps_.appConfig);
    const QString goTo = platform::localizedFormat(QStringLiteral("Go to %@"), item->title());
    auto* row = new popups::OneButtonViewController();
    QPointer<popups::StackViewController> weakStack(stack);
    QPointer<popups::OneButtonViewController> weakRow(row);
    row->setup(
        std::nullopt,
        toolkit::tintedImage(platform::AssetCatalog::image(QStringLiteral("arrow_go-to")), accent), goTo,
        styled(goTo, toolkit::boldSystemFont16(), accent), goTo, std::nullopt, std::nullopt, highlightColor_,
        popups::OneButtonRowType::inset,
        [weak, item] {
            if (auto self = weak.lock())
                self->goTo(item);
        },
        [weakStack, weakRow] {
            if (weakStack && weakRow)
                weakStack->scrollToItem(weakRow);
        },
        toolkit::Context(item));
    stack->addItem(row);
    addChildRows(item, stack);
    // Set after the rows are added, so that the "Go to" row and the children alike leave the level
    // on the left key. Rows of the top list get no such method, having no level to leave.
    for (const auto& controller : stack->itemVCs())
        if (auto* entry = qobject_cast<popups::OneButtonViewController*>(controller.data()))
            entry->setLeftMethod([weak] {
                if (auto self = weak.lock())
                    self->leaveLevelByKey();
            });
}

void TOCCoordinator::goTo(const ItemPtr& item)
{
    auto page = deps_.bookVC.lock();
    if (!page || !item)
        return;
    // An entry without a location leaves the page where it is.
    if (const auto location = item->location())
        page->navigate(*location);
}

void TOCCoordinator::entryChosen(
    const ItemPtr& item, const ItemPtr& parent, popups::OneButtonViewController* origin)
{
    if (!item->hasChildren()) {
        goTo(item);
        return;
    }
    // One origin is kept for each level opened, in order: the first is the row in the top list,
    // the next the row in the level below it. panePopped relies on this to match origins to the
    // panes still stacked.
    drillOrigins_.push_back(origin);
    const std::weak_ptr<TOCCoordinator> weak = weak_from_this();
    auto* pane = new panels::PanelPaneViewController();
    auto* header = new popups::HeaderWithBackViewController();
    // A null parent or one without a title gives an empty string, and the button then names the
    // table of contents itself.
    const QString parentTitle = entryTitle(parent);
    const QString backTitle = platform::localizedFormat(QStringLiteral("Back to %@"),
        parentTitle.isEmpty() ? platform::localized(QStringLiteral("toc_title")) : parentTitle);
    header->setup(theme6A(deps_.appConfig), styled(item->title(), toolkit::systemFont23(), textGrey),
        item->title(), backTitle, [weak] {
            if (auto self = weak.lock(); self && self->panelViewController_)
                self->panelViewController_->pop(true);
        });
    pane->setHeader(header);
    pane->setFooter(nullptr);
    auto* stack = popups::StackViewController::instantiate(platform::localized(QStringLiteral("toc_label")),
        platform::localized(QStringLiteral("Table of Contents scroll area")));
    fillPane(item, stack);
    placeContent(pane, stack);
    if (panelViewController_)
        panelViewController_->push(pane, true);
    header->focusBackButtonLater();
    // The marking works on the visible page, which after the push is the new level.
    highlightCurrentChapter();
}

void TOCCoordinator::leaveLevelByKey()
{
    // With fewer than two panes the top list is showing and there is nothing to leave.
    if (!panelViewController_ || panelViewController_->panelStack.count() < 2)
        return;
    // Set before the pop, because panePopped reads it when the pop is reported.
    returnFocusTo_ = drillOrigins_.empty() ? nullptr : drillOrigins_.back();
    // At once, not sliding: a level still on screen could take the focus
    // back from the row (its header asks for it a moment after opening).
    panelViewController_->pop(false);
}

// Runs after a pop by key, by the back button or by the loops that return to the top. It marks the
// row in the list now visible, drops the origins of closed levels and finds a place for the focus.
void TOCCoordinator::panePopped()
{
    highlightCurrentChapter();
    // Taken and cleared in one step, so that a later pop by the back button does not send the
    // focus to a row remembered from a key press.
    const QPointer<popups::OneButtonViewController> origin = std::exchange(returnFocusTo_, nullptr);
    if (!panelViewController_)
        return;
    // The top pane has no origin, hence the minus one: going from three panes to two leaves one
    // level, and the two origins shrink to one. The lower bound of zero keeps an empty stack from
    // turning -1 into a huge unsigned number.
    const auto levels = size_t(std::max<qsizetype>(panelViewController_->panelStack.count() - 1, 0));
    while (drillOrigins_.size() > levels)
        drillOrigins_.pop_back();
    // Left leaves a level by keys: the focus goes back to the row that
    // opened it, so the reader walks on from where they were.
    if (origin && origin->theView() && origin->theView()->isVisible()) {
        origin->theView()->setFocus(Qt::OtherFocusReason);
        return;
    }
    // With no row to return to, the focus goes to the header: the back button on a deeper level,
    // the search field on the top pane.
    auto* top = dynamic_cast<panels::PanelPaneViewController*>(panelViewController_->visiblePage());
    if (!top)
        return;
    if (auto* back = qobject_cast<popups::HeaderWithBackViewController*>(top->headerVC.data()))
        back->focusBackButtonLater();
    else if (auto* search = qobject_cast<popups::HeaderWithSearchViewController*>(top->headerVC.data()))
        search->focusSearchFieldLater();
}

// Marks the row of the current place in the list now on screen. It does nothing until a location
// is known, or when the visible content is not a list of entries, such as the failure screen.
void TOCCoordinator::highlightCurrentChapter()
{
    if (!lastLocation || !panelViewController_)
        return;
    auto* top = dynamic_cast<panels::PanelPaneViewController*>(panelViewController_->visiblePage());
    auto* stack = top ? qobject_cast<popups::StackViewController*>(top->contentVC.data()) : nullptr;
    if (!stack)
        return;
    // The two vectors stay in step, so the index that markedContentsRow returns for a start also
    // finds its row. Nothing is repainted while they are filled, so leaving early changes no row.
    std::vector<popups::OneButtonViewController*> rows;
    std::vector<std::optional<KRBookLocation>> starts;
    for (const auto& controller : stack->itemVCs()) {
        auto* row = qobject_cast<popups::OneButtonViewController*>(controller.data());
        const auto item = row ? itemOf(row->context()) : std::nullopt;
        if (!item)
            return; // a list that starts with a text row (search lists) is left alone
        rows.push_back(row);
        starts.push_back((*item)->location());
    }
    // Which row was marked before is not remembered, so all are reset first; otherwise the old
    // mark would stay beside the new one.
    for (auto* row : rows)
        if (row->innerView() && row->innerView()->layer())
            row->innerView()->layer()->setBackgroundColorRole(rowWhite);
    // Stays empty when the book has no page labels. With them, two places count as the same page
    // when their labels are equal: a start labelled "12" matches any place whose label is also
    // "12".
    std::function<bool(const KRBookLocation&)> samePage;
    if (deps_.hasPageLabels && deps_.book) {
        const QString here = deps_.book->getPageLabel(*lastLocation);
        samePage = [book = deps_.book, here](
                       const KRBookLocation& start) { return book->getPageLabel(start) == here; };
    }
    // No result means that no row fits the place; the list then stays without a mark.
    const auto marked = reader::markedContentsRow(starts, *lastLocation, lastLocationNaved, samePage);
    if (!marked)
        return;
    auto* row = rows[*marked];
    if (row->innerView() && row->innerView()->layer())
        row->innerView()->layer()->setBackgroundColorRole(
            toolkit::ColorRole::SelectionGround, row->highlightColor());
    row->innerView()->update();
}

popups::NullScreenViewController* TOCCoordinator::nullScreenViewController()
{
    // Made at the first empty result and reused for later ones.
    if (!nullScreen_) {
        nullScreen_ = new popups::NullScreenViewController();
        nullScreen_->setup(
            deps_.appConfig ? std::optional<QImage>(deps_.appConfig->emptyResultsImage) : std::nullopt,
            platform::localized(QStringLiteral("Nothing here!")),
            styled(platform::localized(QStringLiteral("Nothing here!")), toolkit::boldSystemFont20(),
                textDark, Qt::AlignHCenter),
            styled(platform::localized(QStringLiteral("Try a different search term or check your filters.")),
                toolkit::systemFont16(), textDark, Qt::AlignHCenter),
            std::nullopt, std::nullopt, deps_.appConfig.get(), [] {});
    }
    return nullScreen_;
}

popups::TextOnlyViewController* TOCCoordinator::makeTextRow(const QString& text)
{
    auto* row = new popups::TextOnlyViewController();
    row->setup(
        styled(text, toolkit::systemFont13(), textGrey), std::nullopt, toolkit::systemFont13(), true, 1);
    return row;
}

// Offers the recent searches when the field takes the focus. The list begins with a heading row,
// so two rows are the least that hold a search; with none, the pane keeps what it shows.
void TOCCoordinator::searchFieldFocused()
{
    if (recentStack_ && recentStack_->itemVCs().size() >= 2)
        placeContent(topPane_, recentStack_);
    _searchQueryInput.accept(QString());
}

void TOCCoordinator::performSearch(const QString& text)
{
    if (text.isEmpty()) {
        // An empty search shows the entries, as cancelling does.
        searchCanceled();
        return;
    }
    // The loading state is set before the query is sent, so that an answer arriving at once can
    // still clear it.
    if (topPane_)
        topPane_->showLoading(true);
    _searchQueryInput.accept(text);
    _searchQueryQueries.accept(text);
}

// Sends nullopt as the query, which differs from an empty text, and puts back what the pane showed
// before searching: the entries if they have come, or the failure screen if the load is still
// marked as failed.
void TOCCoordinator::searchCanceled()
{
    _searchQueryInput.accept(QString());
    _searchQueryQueries.accept(std::nullopt);
    if (topPane_) {
        if (topStack_)
            placeContent(topPane_, topStack_);
        else if (failureScreen_ && deps_.contents && deps_.contents->_loadFailed.value())
            placeContent(topPane_, failureScreen_);
        // placeContent has already ended the loading state if it was called; this covers the case
        // in which neither screen was there to place.
        topPane_->showLoading(false);
    }
    highlightCurrentChapter();
}

void TOCCoordinator::showRecentSearches(const QStringList& searches)
{
    if (!recentStack_)
        return;
    // The same stack is refilled each time, since it may be on screen when the list changes. With
    // no searches it stays wholly empty, without even the heading, which searchFieldFocused counts
    // on.
    recentStack_->removeAllItems();
    if (searches.isEmpty())
        return;
    recentStack_->addItem(makeTextRow(platform::localized(QStringLiteral("Recent Searches"))));
    const std::weak_ptr<TOCCoordinator> weak = weak_from_this();
    for (const QString& search : searches) {
        auto* row = new popups::OneButtonViewController();
        QPointer<popups::StackViewController> weakStack(recentStack_);
        QPointer<popups::OneButtonViewController> weakRow(row);
        row->setup(
            std::nullopt, std::nullopt, std::nullopt, styled(search, toolkit::systemFont13(), textDark),
            std::nullopt, std::nullopt, std::nullopt, highlightColor_, popups::OneButtonRowType::inset,
            [weak, search] {
                auto self = weak.lock();
                if (!self)
                    return;
                // The header's field gets the term too, so that it agrees with the results about
                // to be shown.
                if (self->topHeaderViewController_)
                    self->topHeaderViewController_->setSearchText(search);
                self->performSearch(search);
            },
            [weakStack, weakRow] {
                if (weakStack && weakRow)
                    weakStack->scrollToItem(weakRow);
            },
            toolkit::Context());
        recentStack_->addItem(row);
    }
}

// Shows the answer to a search as a flat list under a count. Choosing a result goes straight to
// its place, even for an entry with children, so no level is opened from here.
void TOCCoordinator::showSearchResults(const TableOfContentsItemList& items)
{
    if (!topPane_)
        return;
    if (items.empty()) {
        placeContent(topPane_, nullScreenViewController());
        return;
    }
    // The old list may still be on screen, so it is kept until the new one has taken its place.
    auto* previous = resultsStack_.data();
    resultsStack_
        = popups::StackViewController::instantiate(platform::localized(QStringLiteral("Search Results")),
            platform::localized(QStringLiteral("Table of Contents search results scroll area")));
    // One match reads "1 Result" and four read "4 Results"; zero does not get this far.
    const int n = int(items.size());
    resultsStack_->addItem(
        makeTextRow(n == 1 ? platform::localized(QStringLiteral("1 Result"))
                           : platform::localizedFormat(QStringLiteral("%d Results"), QString::number(n))));
    const std::weak_ptr<TOCCoordinator> weak = weak_from_this();
    for (const auto& item : items) {
        std::optional<toolkit::AttributedString> leading;
        if (deps_.hasPageLabels)
            leading = styled(item->collection.getPageLabel(item->token), toolkit::systemFont13(), textGrey);
        auto* row = new popups::OneButtonViewController();
        QPointer<popups::StackViewController> weakStack(resultsStack_);
        QPointer<popups::OneButtonViewController> weakRow(row);
        row->setup(
            leading, std::nullopt, std::nullopt, styled(item->title(), toolkit::systemFont16(), textGrey),
            std::nullopt, std::nullopt, std::nullopt, highlightColor_, popups::OneButtonRowType::inset,
            [weak, item] {
                if (auto self = weak.lock())
                    self->goTo(item);
            },
            [weakStack, weakRow] {
                if (weakStack && weakRow)
                    weakStack->scrollToItem(weakRow);
            },
            toolkit::Context(item));
        resultsStack_->addItem(row);
    }
    placeContent(topPane_, resultsStack_);
    // Deleted from the event loop and not at once, so that a callback or event still running in
    // one of its rows can finish.
    if (previous)
        previous->deleteLater();
}

} // namespace navigation
