#pragma once

// A developer bench for the view-controller stack inside a side-panel page:
// it feeds the stack made-up, numbered rows (the two example rows) and
// imitates the notebook's search results, count line and empty-result
// screen. Nothing in the product creates or opens it.

// A Qt header first: the meta-object compiler reads the reactive headers
// only after one.
#include <QObject>

#include "developer/BenchHeaderViewController.h"
#include "developer/BenchNullScreenViewController.h"
#include "platform/ViewController.h"
#include "popups/KRStack.h"
#include "popups/StackViewControllers.h"
#include "popups/TextRows.h"
#include "reader/panels/ContextStackDataSource.h"
#include "reader/panels/PanelPaneViewController.h"
#include "reader/panels/PanelViewController2.h"
#include "rx/Rx.h"
#include "shell/config/AppConfiguration.h"
#include "toolkit/views/WeakRef.h"

#include <QColor>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace reader {
class ReaderCoordinatorProtocol;
}

namespace windows {
class LibraryCoordinatorProtocol;
}

namespace developer {

class StackTestCoordinator : public QObject, public panels::ContextStackDataSource<StackTestCoordinator> {
    Q_OBJECT
public:
    // Which kind of row the stack asks about.
    enum class DataSourceContext {
        FakeFlashcardContext,
        FakeFigureContext,
        FakeSearchResultsContext,
        RecentSearchesContext,
    };

    // One made-up item; the stack holds it in a shared pointer.
    class DebugDataItem {
    public:
        explicit DebugDataItem(int number)
            : number(number)
        {
        }
        const int number;
    };
    using Item = std::shared_ptr<DebugDataItem>;

    // The item that stands for the "Recent Searches" header row.
    static constexpr int TopHeader = -1;
    static constexpr double reloadDelay = 1.0;

    explicit StackTestCoordinator(QObject* parent = nullptr);
    ~StackTestCoordinator() override;

    // The reader whose panel hosts the bench; debug rows are made only
    // while it is set.
    toolkit::WeakRef<reader::ReaderCoordinatorProtocol> delegate;
    // The reader's library coordinator, which opens the highlighter manager
    // (the reader does not expose it; the bench's creator sets it).
    toolkit::WeakRef<windows::LibraryCoordinatorProtocol> libraryCoordinator;
    std::shared_ptr<shell::AppConfiguration> appConfig;
    QColor highlightColor = QColor(QStringLiteral("#E5F2F7"));
    QPointer<panels::PanelPaneViewController> topPanelPaneViewController;
    // Reserved, as in the notebook panel.
    QPointer<platform::ViewController> topContentViewController;
    QPointer<popups::ScrollingStackViewController> recentSearchesStackViewController;
    QPointer<platform::ViewController> contentsStackViewController;
    rx::BehaviorRelay<std::optional<QString>> _searchQueryQueries { std::nullopt };
    rx::BehaviorRelay<std::optional<QString>> _searchQueryInput { std::nullopt };
    std::vector<Item> debugItems;

    int debugItemNumber = 0;

    // Made on first use from the "Panels" storyboard, views loaded.
    panels::PanelViewController2* panelViewController();
    BenchHeaderViewController* topHeaderViewController();
    popups::NullScreenViewController* noItemsNullScreenViewController();
    BenchNullScreenViewController* noMatchesInSegmentNullScreenViewController();
    // The stack of the last results, if any.
    popups::ScrollingStackViewController* resultsStackViewController() const { return resultsStack_; }

    void loadDebugResults();
    void reloadAfterDelay();
    void runRecentSearch(const QString& query);
    QString resultCountText(int count, bool keyed) const;
    void openManageHighlighters();

    // popups::KRStackDataSource (the rest from panels::ContextStackDataSource)
    platform::ViewController* makeItemViewController(
        const std::any& item, const std::any& context, bool isLast, popups::KRStackProtocol* stack) override;
    void refreshItemViewController(platform::ViewController* viewController, const std::any& item,
        const std::any& context, bool isLast, popups::KRStackProtocol* stack) override;
    bool isSameItem(const std::any& context, const std::any& newItem, const std::any& oldItem) override;
    bool containsItem(
        const std::any& oldItem, const std::vector<std::any>& items, const std::any& context) override;
    QSizeF itemSize(const std::any& item, const std::any& context) override;

private:
    // Makes (controller none) or configures the row of an item; answers the
    // controller, or none when no row applies.
    platform::ViewController* row(platform::ViewController* existing, const std::any& item,
        const std::any& context, popups::KRStackProtocol* stack);
    void showInTopPage(platform::ViewController* content);

    QPointer<panels::PanelViewController2> panelViewController_;
    QPointer<BenchHeaderViewController> topHeaderViewController_;
    QPointer<popups::NullScreenViewController> noItemsNullScreenViewController_;
    QPointer<BenchNullScreenViewController> noMatchesInSegmentNullScreenViewController_;
    QPointer<popups::ScrollingStackViewController> resultsStack_;
    std::uint64_t reloadTimer_ = 0;
};

} // namespace developer
