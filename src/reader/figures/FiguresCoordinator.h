/*
 * Holds the state of the figures panel and answers the stacks that show its lists. Sort orders and
 * search texts live in relays, the lists in plain members, and the pages in pointers that do not
 * own them. The views reach the coordinator through FiguresCoordinatorProtocol, the stacks through
 * the data source methods, which receive their items and contexts as std::any. The object must be
 * owned by a shared_ptr, because it inherits enable_shared_from_this.
 */
#pragma once

#ifndef Q_MOC_RUN
#include "popups/KRStack.h"
#include "popups/StackViewControllers.h"
#include "reader/figures/FiguresCoordinatorProtocol.h"
#include "reader/figures/FiguresHeaders.h"
#include "reader/figures/FiguresItemViewController.h"
#include "reader/figures/FiguresReaderDelegate.h"
#include "reader/figures/FiguresSortOptionCoordinator.h"
#include "reader/figures/model/FigureListViewModel.h"
#include "reader/panels/ContextStackDataSource.h"
#include "reader/panels/PanelPaneViewController.h"
#include "reader/panels/PanelViewController2.h"
#include "rx/Rx.h"
#include "shell/config/AppConfiguration.h"
#endif

#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

namespace figures {

// The figures side panel of one book tab: the chapters with figures, a
// chapter's page, figure search with recent searches and its results; every
// list a KRStack whose data source this coordinator is.
class FiguresCoordinator : public QObject,
                           public FiguresCoordinatorProtocol,
                           public panels::ContextStackDataSource<FiguresCoordinator>,
                           public std::enable_shared_from_this<FiguresCoordinator> {
    Q_OBJECT
public:
    // One value for each kind of list served here. The methods below take items and contexts as
    // std::any, and an any_cast succeeds only for the exact stored type, so the code that fills a
    // context and the code that reads it must agree on that type.
    enum class DataSourceContext {
        SearchResultsContext,
        FiguresContext,
        FiguresByChapterContext,
        RecentSearchesContext
    };
    static constexpr int RecentSearchesHeader = 1;

    // Taken by value, so the caller's struct may be a temporary. The three shared pointers keep
    // the book, the store and the configuration alive for as long as a copy exists.
    struct Arguments {
        std::shared_ptr<KRBook> book;
        std::shared_ptr<UserDataStoreProtocol> userDataStore;
        std::shared_ptr<shell::AppConfiguration> appConfig;
        std::vector<KRBookTextRange> pageFilter;
    };
    // Hands the coordinator out already owned by a shared_ptr. On an object that no shared_ptr
    // owns, shared_from_this throws std::bad_weak_ptr.
    static std::shared_ptr<FiguresCoordinator> make(Arguments arguments);
    ~FiguresCoordinator() override;

    std::vector<KRBookTextRange> pageFilter;
    // Weak, so the panel does not keep the reader alive; lock() gives null once the reader is
    // gone, and the result must be tested at each use.
    std::weak_ptr<FiguresReaderDelegate> delegate;
    // A BehaviorRelay gives its current value to a new subscriber at once, so a subscriber can
    // receive the starting pair { -1, -1 }, which matches no zero-based index, before a real
    // selection.
    rx::BehaviorRelay<std::pair<int, int>> resultsTableView_itemSelected { { -1, -1 } };
    // Three independent flags: changing the order of one list leaves the other two as they were.
    rx::BehaviorRelay<bool> _sortAtoZ { true };
    rx::BehaviorRelay<bool> _sortSearchAtoZ { true };
    rx::BehaviorRelay<bool> _sortSubchapterAtoZ { true };
    // The optional tells "no query", the starting value, from a query that is an empty string;
    // test has_value() before reading the text.
    rx::BehaviorRelay<std::optional<QString>> _searchQueryQueries { std::nullopt };
    rx::BehaviorRelay<std::optional<QString>> _searchQueryInput { std::nullopt };

    void resetFigureList();
    // Opens a viewer on the book's first figure, now or once the figures are
    // there; one viewer per call.
    void showFigureViewer();
    // Null once Qt has destroyed the panel, because the member is a QPointer. The same holds for
    // the page and header getters further down, so callers test the result.
    panels::PanelViewController2* panelViewController() const { return panelViewController_; }
    const std::shared_ptr<FigureListViewModel>& figureListViewModel() const { return figureListViewModel_; }

    // FiguresCoordinatorProtocol
    void openFigureViewer(const std::any& context) override;
    void handleItemAction(const std::any& context) override;
    void sortOptionSelected(bool firstToLast, bool searchResults, bool subChapter) override;

    // Search on the top page (the header's callbacks).
    void performSearch(const QString& term);
    void cancelSearch();
    void showRecentSearches();
    void runRecentSearch(const QString& term);

    // KRStackDataSource (the rest from panels::ContextStackDataSource)
    platform::ViewController* makeItemViewController(
        const std::any& item, const std::any& context, bool isLast, popups::KRStackProtocol* stack) override;
    void refreshItemViewController(platform::ViewController* viewController, const std::any& item,
        const std::any& context, bool isLast, popups::KRStackProtocol* stack) override;
    // The new item comes before the old one here, whereas containsItem takes the old item first.
    // With std::any on both sides, a call with the two swapped still compiles.
    bool isSameItem(const std::any& context, const std::any& newItem, const std::any& oldItem) override;
    bool containsItem(
        const std::any& oldItem, const std::vector<std::any>& items, const std::any& context) override;
    QSizeF itemSize(const std::any& item, const std::any& context) override;

    // What the pages show (read by tests).
    panels::PanelPaneViewController* topPanelPaneViewController() const
    {
        return topPanelPaneViewController_;
    }
    panels::PanelPaneViewController* figurePanelPaneViewController() const
    {
        return figurePanelPaneViewController_;
    }
    HeaderForFigureChaptersViewController* topHeaderViewController() const
    {
        return topHeaderViewController_;
    }
    HeaderForFiguresViewController* headerForFiguresViewController() const
    {
        return headerForFiguresViewController_;
    }
    ChapterFiguresViewController* chapterFiguresViewController() const
    {
        return chapterFiguresViewController_;
    }
    popups::ScrollingStackViewController* contentsStackViewController() const
    {
        return contentsStackViewController_;
    }
    popups::ScrollingStackViewController* recentSearchesStackViewController() const
    {
        return recentSearchesStackViewController_;
    }
    popups::ScrollingStackViewController* searchResultsStackViewController() const
    {
        return searchResultsStackViewController_;
    }
    const std::shared_ptr<FiguresSortOptionCoordinator>& figuresSortOptionCoordinator() const
    {
        return figuresSortOptionCoordinator_;
    }
    // This getter and the next return references to the coordinator's own lists: they show later
    // changes and are valid only while the coordinator lives. Copy a list to keep it.
    const ChapterList& chapterItems() const { return chapterItems_; }
    const QStringList& recentSearchItems() const { return recentSearchItems_; }
    bool showingSearchResults() const { return showingSearchResults_; }
    bool cachedSortChapterAtoZ() const { return cachedSortChapterAtoZ_; }

    explicit FiguresCoordinator(Arguments arguments);

private:
    void buildModel();
    void setUpPanel();
    void bindFigureList();
    void showChapters(const ChapterList& chapters, bool firstToLast);
    void showChapterFigures(const FiguresInTOCItem& chapter, bool firstToLast);
    void showSearchResults(const ChapterList& sections);
    void setTopContent(platform::ViewController* content);
    void openSortOptions(QPushButton* button, bool chapterPage);
    QRectF topVisibleRect() const;
    void configureChapterTile(
        FiguresItemViewController* tile, const FiguresInTOCItem& item, popups::KRStackProtocol* stack);
    void configureFigureTile(FiguresItemViewController* tile, const std::shared_ptr<FigureViewModel>& figure,
        popups::KRStackProtocol* stack);
    void configureSearchSection(ChapterFiguresSearchViewController* section, const FiguresInTOCItem& item,
        popups::KRStackProtocol* stack);
    void fill(platform::ViewController* viewController, const std::any& item, const std::any& context,
        popups::KRStackProtocol* stack);
    QImage sortImage() const;

    std::shared_ptr<KRBook> book_;
    std::shared_ptr<UserDataStoreProtocol> userDataStore_;
    std::shared_ptr<shell::AppConfiguration> appConfig_;
    std::shared_ptr<FigureListViewModel> figureListViewModel_;
    // Members are destroyed in reverse order of declaration, so this bag goes after the pointers
    // and lists below it and before the model above it. Keep that in mind when moving it.
    rx::DisposeBag disposeBag_;
    // QPointers do not own what they point to: destroying the coordinator deletes none of these
    // controllers, and each pointer turns null when its controller is deleted elsewhere.
    QPointer<panels::PanelViewController2> panelViewController_;
    QPointer<panels::PanelPaneViewController> topPanelPaneViewController_;
    QPointer<panels::PanelPaneViewController> figurePanelPaneViewController_;
    QPointer<platform::ViewController> topContentViewController_;
    QPointer<popups::ScrollingStackViewController> recentSearchesStackViewController_;
    QPointer<popups::ScrollingStackViewController> contentsStackViewController_;
    QPointer<popups::ScrollingStackViewController> searchResultsStackViewController_;
    QPointer<HeaderForFigureChaptersViewController> topHeaderViewController_;
    QPointer<HeaderForFiguresViewController> headerForFiguresViewController_;
    QPointer<ChapterFiguresViewController> chapterFiguresViewController_;
    std::shared_ptr<FiguresSortOptionCoordinator> figuresSortOptionCoordinator_;
    std::optional<QString> chapterCountText_;
    // Starts false while the sort relays above start true, so a cached flag and a relay disagree
    // until one of them is written.
    bool cachedSortChapterAtoZ_ = false;
    bool cachedSortSubchapterAtoZ_ = false;
    bool showingSearchResults_ = false;
    ChapterList chapterItems_;
    QStringList recentSearchItems_;
    // A fixed colour (red 234, green 247, blue 252), not one looked up from a theme role.
    QColor highlightColor_ { QStringLiteral("#EAF7FC") };
};

popups::ScrollingStackViewController* makeScrollingStackViewController(const QString& accessibilityLabel,
    const QString& accessibilityHelp, popups::KRStack::LayoutMode layoutMode);

} // namespace figures
