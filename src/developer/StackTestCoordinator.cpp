/*
 * Feeds a view-controller stack with made-up items and acts as its data source. loadDebugResults()
 * makes numbered items, hands them to a new stack with a context value, and shows that stack in
 * the top page; the stack's requests for rows then end in row(), which picks the controller type
 * from the context and the item's type. A click on a recent search goes through runRecentSearch()
 * and reloadAfterDelay() back to loadDebugResults(). Callbacks that can outlive their target hold
 * QPointers and test them before use. The pane, configuration and delegates are set from outside,
 * and most code here copes with their absence.
 */
#include "developer/StackTestCoordinator.h"

#include "developer/BenchHeaderViewController.h"
#include "developer/BenchNullScreenViewController.h"
#include "developer/ExamplePanelScreens.h"
#include "platform/Localization.h"
#include "platform/MainClock.h"
#include "platform/Storyboard.h"
#include "platform/accessibility/Accessibility.h"
#include "popups/ButtonRows.h"
#include "popups/StackViewControllers.h"
#include "popups/Storyboards.h"
#include "popups/TextRows.h"
#include "reader/core/ReaderCoordinator.h"
#include "reader/panels/PanelPaneViewController.h"
#include "reader/panels/PanelViewController2.h"
#include "reader/panels/Storyboards.h"
#include "toolkit/palette/FontPalette.h"
#include "toolkit/views/StoryboardInstantiation.h"
#include "windows/LibraryCoordinatorProtocol.h"

#include <QLabel>
#include <QScrollArea>

#include <iostream>

namespace developer {

namespace {

using Context = StackTestCoordinator::DataSourceContext;

// The pointer form of any_cast gives null on a type mismatch instead of throwing, so a foreign or
// empty context becomes nullopt.
std::optional<Context> contextOf(const std::any& context)
{
    if (const auto* value = std::any_cast<Context>(&context))
        return *value;
    return std::nullopt;
}

// Without an alignment argument the attribute stays unset, which differs from asking for left
// alignment.
toolkit::AttributedString text(const QString& string, const QString& color, const QFont& font,
    std::optional<Qt::Alignment> alignment = std::nullopt)
{
    toolkit::AttributedString out;
    out.string = string;
    out.attributes.font = font;
    out.attributes.foregroundColor = QColor(color);
    out.attributes.alignment = alignment;
    return out;
}

void consoleLine(const char* line)
{
    std::cout << line << std::endl;
}

// Makes a controller of type T from the "Panels" scenes and loads its view at once. Callers rely
// on that: they go straight on to set texts or read labels, which need the view's widgets.
// Registration comes first so that the scenes are known when the storyboard looks them up.
template <typename T> T* fromPanels()
{
    registerDeveloperScenes();
    auto* controller
        = toolkit::instantiateController<T>(platform::Storyboard::named(QStringLiteral("Panels")));
    controller->view();
    return controller;
}

} // namespace

// The scenes are registered here so that the lazy accessors below can instantiate them later. The
// panes, stacks and screens themselves are not made until something asks for them.
StackTestCoordinator::StackTestCoordinator(QObject* parent)
    : QObject(parent)
{
    popups::registerStoryboardScenes();
    panels::registerStoryboardScenes();
    registerDeveloperScenes();
    platform::Storyboard::registerOnce<BenchHeaderViewController>(
        "Panels", BenchHeaderViewController::storyboardIdentifier);
    platform::Storyboard::registerOnce<BenchNullScreenViewController>(
        "Panels", BenchNullScreenViewController::storyboardIdentifier);
}

StackTestCoordinator::~StackTestCoordinator()
{
    // Zero means that no reload is pending. The timer's callback holds a weak pointer, so
    // cancelling here drops needless work, not a dangling call.
    if (reloadTimer_ != 0)
        platform::MainClock::current().cancel(reloadTimer_);
    // These controllers are made without a parent here, so the coordinator deletes them itself. A
    // QPointer whose object is already gone yields null, and deleting null does nothing.
    for (QObject* owned : std::initializer_list<QObject*> { panelViewController_, topHeaderViewController_,
             noItemsNullScreenViewController_, noMatchesInSegmentNullScreenViewController_, resultsStack_ })
        delete owned;
}

// The QPointer turns null if the controller is destroyed elsewhere, so the next call makes a fresh
// one instead of returning a dead pointer. The other accessors work the same way.
panels::PanelViewController2* StackTestCoordinator::panelViewController()
{
    if (!panelViewController_)
        panelViewController_ = fromPanels<panels::PanelViewController2>();
    return panelViewController_;
}

BenchHeaderViewController* StackTestCoordinator::topHeaderViewController()
{
    if (!topHeaderViewController_)
        topHeaderViewController_ = fromPanels<BenchHeaderViewController>();
    return topHeaderViewController_;
}

popups::NullScreenViewController* StackTestCoordinator::noItemsNullScreenViewController()
{
    if (!noItemsNullScreenViewController_)
        noItemsNullScreenViewController_ = fromPanels<popups::NullScreenViewController>();
    return noItemsNullScreenViewController_;
}

BenchNullScreenViewController* StackTestCoordinator::noMatchesInSegmentNullScreenViewController()
{
    // Returning early keeps the one-time setup below from running again on a screen that already
    // exists.
    if (noMatchesInSegmentNullScreenViewController_)
        return noMatchesInSegmentNullScreenViewController_;
    auto* screen = fromPanels<BenchNullScreenViewController>();
    noMatchesInSegmentNullScreenViewController_ = screen;
    const QString nothing = platform::localized(QStringLiteral("Nothing here!"));
    BenchNullScreenViewController::Segments segments;
    segments.titles
        = { platform::localized(QStringLiteral("Highlights")), platform::localized(QStringLiteral("Notes")) };
    segments.width = 146;
    segments.selected = 1;
    BenchNullScreenViewController::Action action;
    action.title = platform::localized(QStringLiteral("Manage Highlighters"));
    // The configuration is read once, when the screen is made. Setting appConfig afterwards does
    // not recolour the action or change the image; without one, an invalid QColor and a null image
    // are passed.
    action.color = appConfig ? appConfig->themeColorA(6) : QColor();
    // The screen may outlive this object, so its action holds a weak pointer and does nothing once
    // the coordinator is gone.
    QPointer<StackTestCoordinator> weak(this);
    action.method = [weak] {
        if (weak)
            weak->openManageHighlighters();
    };
    screen->configure(appConfig ? appConfig->noteImage : QImage(), nothing,
        text(nothing, QStringLiteral("#1C1C1C"), toolkit::systemFont(20, toolkit::SystemFontWeight::Bold),
            Qt::AlignHCenter),
        text(platform::localized(QStringLiteral("Try a different search term or check your filters.")),
            QStringLiteral("#1C1C1C"), toolkit::systemFont(16), Qt::AlignHCenter),
        segments, action, [](int) {});
    return screen;
}

// ---- results --------------------------------------------------------------------

QString StackTestCoordinator::resultCountText(int count, bool keyed) const
{
    // Without a key the count goes into one fixed phrase. With one, the key depends on the number:
    // 0, 1 and anything else each have their own, so 10 picks "NumberOfSearchResultsInHighlights".
    if (!keyed)
        return platform::localizedFormat(QStringLiteral("%d Highlights & Notes"), QString::number(count));
    const QString key = count == 0 ? QStringLiteral("NumberOfSearchResultsInNotes")
        : count == 1               ? QStringLiteral("NumberOfSearchResultInHighlights")
                                   : QStringLiteral("NumberOfSearchResultsInHighlights");
    return platform::localizedFormat(key, QString::number(count));
}

// Does nothing without a pane. Content that is already shown is not set again, but the loading
// state is cleared either way, which ends the one reloadAfterDelay() turned on.
void StackTestCoordinator::showInTopPage(platform::ViewController* content)
{
    if (!topPanelPaneViewController)
        return;
    if (topPanelPaneViewController->contentVC != content)
        topPanelPaneViewController->setContent(content);
    topPanelPaneViewController->showLoading(false);
}

void StackTestCoordinator::loadDebugResults()
{
    std::vector<Item> items;
    // The counter carries on between loads: starting from 0, the first load makes items 0 to 9 and
    // the second 10 to 19, so new results never repeat the numbers of the last ones.
    for (int n = 0; n < 10; ++n)
        items.push_back(std::make_shared<DebugDataItem>(debugItemNumber++));

    QLabel* count = topHeaderViewController()->countLabel;
    count->setText(resultCountText(static_cast<int>(items.size()), true));
    count->setFont(toolkit::systemFont(13));
    count->setStyleSheet(QStringLiteral("color: #1C1C1C;"));

    if (items.empty()) {
        showInTopPage(noMatchesInSegmentNullScreenViewController());
        return;
    }
    // The layout mode is set before the view loads.
    auto* stack = toolkit::instantiateController<popups::ScrollingStackViewController>(
        platform::Storyboard::named(QStringLiteral("Panels")));
    stack->layoutMode = popups::KRStack::LayoutMode::vertical;
    // Loads the view now, because scrollView() and krStack() are used right below.
    stack->view();
    platform::Accessibility::setLabel(
        stack->scrollView(), platform::localized(QStringLiteral("Notebook search results")));
    platform::Accessibility::setHelp(
        stack->scrollView(), platform::localized(QStringLiteral("Notebook search results scroll area")));
    // Each std::any holds a copy of the shared pointer, so the stack's items and debugItems refer
    // to the same objects. The element type must stay exactly Item, or the any_casts in row() and
    // isSameItem() would fail.
    std::vector<std::any> stackItems(items.begin(), items.end());
    // The area handed to the stack as visible: the pane's content view if there is one, otherwise
    // the whole panel, which this call creates if needed.
    const QRectF visible = topPanelPaneViewController && topPanelPaneViewController->contentView
        ? QRectF(topPanelPaneViewController->contentView->geometry())
        : QRectF(panelViewController()->view()->geometry());
    stack->krStack()->setItems(stackItems, Context::FakeSearchResultsContext, this, visible);
    // The earlier results go with their stack.
    if (resultsStack_ && resultsStack_ != stack) {
        // The page lets go of the old stack before it is scheduled for deletion, so it is not left
        // showing a controller about to vanish.
        if (topPanelPaneViewController && topPanelPaneViewController->contentVC == resultsStack_.data())
            topPanelPaneViewController->setContent(nullptr);
        // Deletion waits for the event loop, so code still running in the old stack can return
        // first.
        resultsStack_->deleteLater();
    }
    resultsStack_ = stack;
    debugItems = std::move(items);
    showInTopPage(stack);
}

// Shows the loading state and restarts the wait, so a burst of calls gives one load. With a delay
// of 1.0, calls at 0 and 0.4 cancel the first timer and load once at 1.4.
void StackTestCoordinator::reloadAfterDelay()
{
    if (topPanelPaneViewController)
        topPanelPaneViewController->showLoading(true);
    if (reloadTimer_ != 0)
        platform::MainClock::current().cancel(reloadTimer_);
    QPointer<StackTestCoordinator> weak(this);
    reloadTimer_ = platform::mainAfter(reloadDelay, [weak] {
        if (!weak)
            return;
        // Cleared before loading, so that neither a new reload nor the destructor tries to cancel
        // a timer that has already fired.
        weak->reloadTimer_ = 0;
        weak->loadDebugResults();
    });
}

// The query reaches the header's search field and goes no further: the delayed load makes the next
// ten numbered items whatever the text is.
void StackTestCoordinator::runRecentSearch(const QString& query)
{
    topHeaderViewController()->setSearchText(query);
    reloadAfterDelay();
}

void StackTestCoordinator::openManageHighlighters()
{
    // Locking keeps the reader alive for the rest of the method; without a reader nothing happens
    // at all.
    auto reader = delegate.lock();
    if (!reader)
        return;
    // The cast lets other implementations of the protocol pass through without this step. The
    // selection is cleared before the sign-in check, so it goes even when the manager does not
    // open.
    if (auto* coordinator = dynamic_cast<reader::ReaderCoordinator*>(reader.get());
        coordinator && coordinator->bookVC())
        coordinator->bookVC()->clearTextSelection();
    if (auto library = libraryCoordinator.lock(); library && library->isSignedIn())
        library->showManageHighlighters();
}

// ---- the stack's data source -----------------------------------------------------------

platform::ViewController* StackTestCoordinator::row(platform::ViewController* existing, const std::any& item,
    const std::any& context, popups::KRStackProtocol* stack)
{
    // One path serves both making and refreshing: with no existing controller a new one is made,
    // otherwise the existing one is cast and set up again. If the cast fails, the existing
    // controller is returned untouched.
    const auto kind = contextOf(context);
    const auto* debugItem = std::any_cast<Item>(&item);
    QPointer<StackTestCoordinator> weak(this);
    const bool debugContext = kind
        && (*kind == Context::FakeFlashcardContext || *kind == Context::FakeSearchResultsContext
            || *kind == Context::FakeFigureContext);
    // A debug context with a foreign or null item skips this block and the next one, and ends at
    // the console message at the bottom.
    if (debugContext && debugItem && *debugItem) {
        if (!delegate) {
            consoleLine("no delegate");
            return nullptr;
        }
        const int number = (*debugItem)->number;
        if (*kind == Context::FakeFigureContext) {
            auto* tile = existing ? dynamic_cast<ExampleFixedSizeViewController*>(existing)
                                  : fromPanels<ExampleFixedSizeViewController>();
            if (!tile)
                return existing;
            QPointer<ExampleFixedSizeViewController> weakTile(tile);
            // The callback goes through a weak pointer because the tile can be destroyed while the
            // callback is still stored. focusMe() calls it when the tile gains focus.
            tile->configure(number, stack, [stack, weakTile] {
                if (weakTile)
                    stack->scrollToItemLater(weakTile);
            });
            return tile;
        }
        auto* expandable = existing ? dynamic_cast<ExampleExpandableViewController*>(existing)
                                    : fromPanels<ExampleExpandableViewController>();
        if (!expandable)
            return existing;
        QPointer<ExampleExpandableViewController> weakRow(expandable);
        // Without a configuration a default one stands in, since configure() takes a reference and
        // reads its theme colour.
        const shell::AppConfiguration config = appConfig ? *appConfig : shell::AppConfiguration();
        // The row is configured as collapsed each time, so a refresh also resets isExpanded on a
        // row the user had opened.
        expandable->configure(
            QString::number(number) + QStringLiteral(" debug expandable"), QStringLiteral("?"), item, config,
            false,
            platform::localizedFormat(QStringLiteral("Chapter %@, %d items, Expanded, click to collapse"),
                QStringLiteral("blah"), QStringLiteral("0")),
            platform::localizedFormat(QStringLiteral("Chapter %@, %d items, Collapsed, click to expand"),
                QStringLiteral("more"), QStringLiteral("300")),
            [weakRow](popups::KRStackProtocol* rowStack, const std::any&, bool, QRectF) {
                // Runs at the end of toggleExpanded(), after the row has its new size. rowStack is
                // the stack passed as configure()'s last argument.
                if (weakRow && rowStack)
                    rowStack->itemDidResize(weakRow);
            },
            [stack, weakRow] {
                if (weakRow)
                    stack->scrollToItemLater(weakRow);
            },
            stack);
        // Styling follows configure() and goes straight to the row's labels, which exist because
        // the view has been loaded by then.
        expandable->mainTextField->setFont(toolkit::systemFont(14));
        expandable->mainTextField->setStyleSheet(QStringLiteral("color: #1C1C1C; background: red;"));
        expandable->trailingTextField->setFont(toolkit::systemFont(16));
        expandable->trailingTextField->setStyleSheet(QStringLiteral("color: #757575;"));
        return expandable;
    }
    if (!debugContext) {
        // Taken for any context that is not one of the three debug ones, an unrecognised one
        // included. The item's type decides: the int TopHeader (-1) is the title, a QString is a
        // past search.
        if (const auto* header = std::any_cast<int>(&item); header && *header == TopHeader) {
            auto* title = existing ? dynamic_cast<popups::TextOnlyViewController*>(existing)
                                   : fromPanels<popups::TextOnlyViewController>();
            if (!title)
                return existing;
            title->setup(text(platform::localized(QStringLiteral("Recent Searches")),
                             QStringLiteral("#525252"), toolkit::systemFont(13)),
                std::nullopt, toolkit::systemFont(13), true, 1);
            return title;
        }
        if (const auto* query = std::any_cast<QString>(&item)) {
            auto* button = existing ? dynamic_cast<popups::OneButtonViewController*>(existing)
                                    : fromPanels<popups::OneButtonViewController>();
            if (!button)
                return existing;
            QPointer<popups::OneButtonViewController> weakButton(button);
            // Copied because the click callback can run long after the item reference has gone.
            const QString searched = *query;
            button->setup(
                std::nullopt, std::nullopt, std::nullopt,
                text(searched, QStringLiteral("#1C1C1C"), toolkit::systemFont(13)), std::nullopt,
                std::nullopt, std::nullopt, highlightColor, popups::OneButtonRowType::inset,
                [weak, searched] {
                    if (weak)
                        weak->runRecentSearch(searched);
                },
                [stack, weakButton] {
                    if (weakButton)
                        stack->scrollToItemLater(weakButton);
                },
                toolkit::Context());
            return button;
        }
    }
    consoleLine("unknown item type in stack");
    return nullptr;
}

platform::ViewController* StackTestCoordinator::makeItemViewController(
    const std::any& item, const std::any& context, bool, popups::KRStackProtocol* stack)
{
    return row(nullptr, item, context, stack);
}

void StackTestCoordinator::refreshItemViewController(platform::ViewController* viewController,
    const std::any& item, const std::any& context, bool, popups::KRStackProtocol* stack)
{
    // The result is dropped: row() changes the given controller in place, or leaves it alone when
    // the item does not fit.
    if (viewController)
        row(viewController, item, context, stack);
}

bool StackTestCoordinator::isSameItem(
    const std::any& context, const std::any& newItem, const std::any& oldItem)
{
    // An empty optional equals no value, so an unrecognised context is compared as debug items
    // below.
    if (contextOf(context) == Context::RecentSearchesContext) {
        const auto* a = std::any_cast<int>(&newItem);
        const auto* b = std::any_cast<int>(&oldItem);
        return a && b && *a == *b;
    }
    const auto* a = std::any_cast<Item>(&newItem);
    const auto* b = std::any_cast<Item>(&oldItem);
    // Both pointers must be non-null before their numbers are compared, so two null items do not
    // count as the same.
    return a && b && *a && *b && (*a)->number == (*b)->number;
}

bool StackTestCoordinator::containsItem(
    const std::any& oldItem, const std::vector<std::any>& items, const std::any& context)
{
    if (contextOf(context) == Context::RecentSearchesContext) {
        const auto* wanted = std::any_cast<int>(&oldItem);
        if (!wanted)
            return false;
        for (const auto& item : items)
            if (const auto* value = std::any_cast<int>(&item); value && *value == *wanted)
                return true;
        return false;
    }
    const auto* wanted = std::any_cast<Item>(&oldItem);
    if (!wanted)
        return false;
    // Compares the pointers, not the numbers, so a separately made item with an equal number is
    // not a match.
    for (const auto& item : items)
        if (const auto* value = std::any_cast<Item>(&item); value && value->get() == wanted->get())
            return true;
    return false;
}

QSizeF StackTestCoordinator::itemSize(const std::any&, const std::any& context)
{
    // An unrecognised context becomes -1, which matches no case and falls through to the message
    // and the fallback size. With no default label, a compiler can warn when a new context is left
    // out here.
    switch (contextOf(context).value_or(static_cast<Context>(-1))) {
    case Context::FakeFlashcardContext:
    case Context::FakeSearchResultsContext:
        return { 0, 32 };
    case Context::FakeFigureContext:
        // Equal to the tile size that ExampleFixedSizeViewController lays itself out for; change
        // both together.
        return { 150, 150 };
    case Context::RecentSearchesContext:
        return { 0, 37 };
    }
    consoleLine("invalid context");
    return { 0, 10 };
}

} // namespace developer
