#pragma once

#include "platform/ViewController.h"
#include "reader/notebook/NotebookReaderDelegate.h"
#include "reader/notebook/NotebookViews.h"
#include "reader/notebook/model/NotebookViewModel2.h"
#include "rx/Rx.h"
#include "toolkit/tables/BasicTableView.h"

#include <QObject>
#include <QPointer>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPushButton;

namespace panels {
class PanelPaneViewController;
class PanelViewController2;
} // namespace panels

namespace popups {
class NullScreenViewController;
}

namespace shell {
class AppConfiguration;
}

namespace notebook {

class NotebookChapterCellView;
class NotebookOptionsCoordinator;

// Runs the notebook side panel of one open book: picks the view model (the
// book's, or a fresh one limited to an assignment's ranges), shows its
// contents, search results, recent searches or an empty screen, keeps the
// header's count and answers the header. It is the data source of every list
// of the panel.
class NotebookCoordinator : public QObject, public toolkit::BasicTableViewDataSource {
    Q_OBJECT
public:
    static constexpr double debounceSeconds = 0.2;

    struct Arguments {
        // The book's shared notebook, and the maker of fresh ones.
        std::shared_ptr<reader::NotebookViewModel2> notebookViewModel;
        std::function<std::shared_ptr<reader::NotebookViewModel2>()> makeNotebookViewModel;
        std::weak_ptr<NotebookReaderDelegate> reader;
        std::shared_ptr<shell::AppConfiguration> appConfig;
    };

    explicit NotebookCoordinator(Arguments arguments, QObject* parent = nullptr);
    ~NotebookCoordinator() override;

    // The assignment's ranges (empty: none), then applyPageFilter().
    std::vector<KRBookTextRange> pageFilter;
    void applyPageFilter();
    // The header's search field takes the focus a second later, unless the
    // user has moved it by then.
    void focusSearchField();

    panels::PanelViewController2* panelViewController();
    panels::PanelPaneViewController* panelPaneViewController();
    HeaderForNotebookViewController* header();
    const std::shared_ptr<reader::NotebookViewModel2>& notebookViewModel() const { return model_; }
    NotebookOptionsCoordinator* notebookOptionsCoordinator();

    NotebookViewController* contentsNotebookViewController() const { return contents_; }
    NotebookViewController* searchResultsNotebookViewController() const { return results_; }
    NotebookViewController* recentSearchesNotebookViewController() const { return recents_; }
    popups::NullScreenViewController* noItemsNullScreenViewController();
    NotebookNullScreenViewController* noMatchesInSegmentNullScreenViewController();

    const rx::BehaviorRelay<reader::NotebookSearchFilterEnum> _searchFilter {
        reader::NotebookSearchFilterEnum::highlights
    };
    const rx::BehaviorRelay<bool> _viewingSearchResults { false };
    const rx::BehaviorRelay<std::optional<QString>> _searchQueryQueries { std::nullopt };
    const rx::BehaviorRelay<std::optional<QString>> _searchQueryInput { std::nullopt };

    QString headerText(const std::vector<reader::HighlightListSection>& sections, bool searching) const;

    // Header actions.
    void searchFocused();
    void performSearch(const QString& text);
    void searchCanceled();
    void manageHighlighters(QPushButton* button);
    void showOptions(QPushButton* button);
    // A recent search chosen in the list.
    void chooseRecentSearch(const QString& text);

    // BasicTableViewDataSource
    QWidget* rowView(toolkit::BasicTableView* tableView, const toolkit::TableItem& item,
        const std::any& context, bool isLastRow, toolkit::BasicTableViewProtocol* delegate,
        bool firstItemIsTwo) override;
    double estimatedRowHeight(const std::any& context) override;
    double rowHeight(const toolkit::TableItem& item, const std::any& context) override;

private:
    void setupTopPane();
    void bindNotebookViewModel();
    void contentsUpdate(const std::vector<reader::HighlightListSection>& sections);
    void searchResultsUpdate(const std::vector<reader::HighlightListSection>& sections);
    void showRecentSearches(const QStringList& searches);
    void showItems(const std::vector<reader::HighlightListSection>& sections, toolkit::BasicTableView* table,
        bool segmentRow);
    void showChapters(const std::vector<reader::HighlightListSection>& sections,
        toolkit::BasicTableView* table, bool segmentRow);
    void setContent(platform::ViewController* controller);
    void showEmptyScreen();
    NotebookViewController* makeNotebookViewController(
        const QString& label, const QString& help, const QString& name);
    QWidget* makeItemCell(toolkit::BasicTableView* table, const reader::HighlightItem& item, bool isLast);
    QWidget* makeChapterCell(
        toolkit::BasicTableView* table, const reader::HighlightListSection& section, bool inResults);
    QWidget* makeSegmentedCell(toolkit::BasicTableView* table);

    Arguments args_;
    std::shared_ptr<reader::NotebookViewModel2> model_;
    QPointer<panels::PanelViewController2> panel_;
    QPointer<panels::PanelPaneViewController> pane_;
    QPointer<HeaderForNotebookViewController> header_;
    QPointer<NotebookViewController> contents_;
    QPointer<NotebookViewController> results_;
    QPointer<NotebookViewController> recents_;
    QPointer<platform::ViewController> topContent_;
    // The count line of the contents, shown again when no search shows.
    QString contentsCount_;
    QPointer<popups::NullScreenViewController> noItems_;
    QPointer<NotebookNullScreenViewController> noMatches_;
    QPointer<NotebookOptionsCoordinator> options_;
    bool viewingAllCreators_ = true;
    bool viewingAllTypes_ = true;
    bool viewingAllChapters_ = true;
    bool viewingAllHighlighters_ = true;
    // Open chapters by title; the first chapter row ever made opens.
    QSet<QString> expandedChapters_;
    QSet<QString> expandedResultChapters_;
    bool expandFirst_ = true;
    bool expandFirstResult_ = true;
    std::unique_ptr<rx::DisposeBag> notebookBag_;
};

} // namespace notebook
