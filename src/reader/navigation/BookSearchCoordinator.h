#pragma once

#include "reader/navigation/model/BookSearchViewModel.h"
#include "reader/panels/PanelDataProtocol.h"
#include "reader/panels/PanelViewController.h"
#include "rx/Rx.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

class BookProtocol;
class KRBookReaderProtocol;

namespace shell {
class AppConfiguration;
}

namespace navigation {

// The search side panel of one open book: a search field with the book's
// recent searches, a result count, the hits under their chapter headings with
// the terms marked, and a click on a hit goes there. While a search runs the
// panel says so; a search that finds nothing says "Nothing here!", a failed
// one that it failed.
class BookSearchCoordinator : public QObject, public panels::PanelDataProtocol {
    Q_OBJECT
public:
    static constexpr double resultRowHeight = 40;
    static constexpr double hitRowHeight = 60;
    static constexpr int leadingWordLimit = 16;
    static constexpr int overallLimit = 140;

    // What the panel shows: firstRows are the rows of the book's first hits
    // while the whole list is still being found.
    enum class Showing { prompt, searching, firstRows, results, noResults, failed };

    struct Dependencies {
        std::shared_ptr<reader::BookSearchViewModel> searchModel;
        // The chapters the hits go under: the flattened contents.
        rx::Observable<reader::TableOfContentsItemList> chapters;
        std::weak_ptr<KRBookReaderProtocol> bookVC;
        std::shared_ptr<shell::AppConfiguration> appConfig;
    };

    explicit BookSearchCoordinator(Dependencies dependencies, QObject* parent = nullptr);
    ~BookSearchCoordinator() override;

    // The ranges a search is restricted to; empty: the whole book.
    std::vector<KRBookTextRange> pageFilter;

    panels::PanelViewController* panelViewController() const { return panel_; }
    Showing showing() const { return showing_; }
    const std::optional<QString>& searchTerm() const { return searchTerm_; }
    const std::vector<reader::SearchResultRow>& interLeavedSearchResults() const;
    const reader::SearchHitList& hits() const;

    // A term from outside the panel (a link or the menu): into the field, and
    // searched.
    void searchFor(const QString& term);
    void selectSearchResult(int row);
    void cancelBookSearch();

    // PanelDataProtocol
    int numberOfRows(const std::any& context) override;
    double heightOfRow(
        const std::any& context, int row, panels::PanelTableView* tableView, QSizeF size) override;
    toolkit::PanelCellView* viewForRow(
        const std::any& context, int row, panels::PanelTableView* tableView) override;
    void itemSelected(const std::any& context, int row) override;
    void refreshSelected(const std::any&) override { }
    void action1Selected(const std::any&, QAbstractButton*) override { }
    void action2Selected(const std::any&, QAbstractButton*) override { }
    void trailingButton1Selected(const std::any&) override { }
    void trailingButton2Selected(const std::any&) override { }
    void escapeSelected(const std::any&) override { }

private:
    void bindSearchPanel();
    void handleSearchQuery(const std::optional<QString>& query);
    void showSearchResults(const std::shared_ptr<const reader::BookSearchResults>& results);
    // Lets go of the results shown; their hits are freed at the next turn of
    // the main loop, after what replaces them has shown.
    void dropShownResults();
    void showSearchPrompt();
    void showSearching();
    void showNoResults();
    void showFailure();
    void showRecentSearches(const QStringList& searches);
    void markTerm(const QString& term);
    toolkit::PanelCellView* makeResultCountRow(panels::PanelTableView* tableView);
    // count: none while it is not known yet.
    toolkit::PanelCellView* makeChapterHeadingRow(
        panels::PanelTableView* tableView, const QString& title, std::optional<int> count);
    toolkit::PanelCellView* makeSearchHitRow(
        int row, panels::PanelTableView* tableView, const reader::SearchHitViewModelProtocol& hit);

    Dependencies deps_;
    QPointer<panels::PanelViewController> panel_;
    std::optional<QString> searchTerm_;
    QString markedTerm_;
    // The results shown (hits and rows); none while no results show.
    std::shared_ptr<const reader::BookSearchResults> shown_;
    Showing showing_ = Showing::prompt;
    rx::DisposeBag disposeBag_;
};

} // namespace navigation
