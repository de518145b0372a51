/*
 * Turns the notebook's sections into table rows and answers the panel's questions about them.
 * Sections go into buildRows, the rows and header text are kept in the coordinator, and the panel
 * asks for them by row index through PanelDataProtocol. The plain list and the search results have
 * parallel sets of state: rows, header text, open chapters and a first-chapter flag, with
 * _viewingSearchResults telling which mode is on. Subscriptions are held in two dispose bags, so
 * the one behind a pointer can be replaced without ending those in the other.
 */
#pragma once

#include "reader/notebook/NotebookCoordinator.h"
#include "reader/notebook/NotebookReaderDelegate.h"
#include "reader/notebook/model/NotebookViewModel2.h"
#include "reader/panels/PanelDataProtocol.h"
#include "rx/Rx.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace panels {
class PanelViewController;
}

namespace notebook {

class NotebookOptionsCoordinator;

// One highlight row of the table-based panel, with its edit state.
class NotebookHightlight {
public:
    NotebookHightlight(reader::HighlightItem highlight, bool lastItemInChapter);
    // Declared first, so it is initialised before noteText and color whatever order the
    // constructor's initialiser list uses.
    const reader::HighlightItem highlight;
    // The one member that can change after construction. Copies of a row point to the same object,
    // so a change made through one copy shows in the others.
    bool inEditMode = false;
    const bool lastItemInChapter;
    // What the row showed when it was built: a row whose note or colour
    // changed is drawn again.
    const QString noteText;
    const QString color;
};

// A row of the table-based panel: a chapter heading or a highlight.
struct InterleavedNotebookRow {
    enum class Kind { chapterHeadingRow, subItemRow };
    Kind kind = Kind::chapterHeadingRow;
    QString title;
    bool expanded = false;
    int count = 0;
    // Null unless set. chapterHeadingRow takes no highlight, so check kind before following this
    // pointer.
    std::shared_ptr<NotebookHightlight> highlightAndFlags;

    static InterleavedNotebookRow chapterHeadingRow(const QString& title, bool expanded, int count);
    static InterleavedNotebookRow subItemRow(std::shared_ptr<NotebookHightlight> highlight);
    friend bool operator==(const InterleavedNotebookRow& a, const InterleavedNotebookRow& b);
};

// The notebook side panel as one flat table: chapter headings with their
// counts, the open chapters' highlights under them, and while searching the
// Highlights / Notes switch above the results. The view model does the
// filtering, sorting, grouping and searching; this keeps the open chapters,
// builds the rows and redraws once its inputs have been quiet for 200 ms.
class NotebookCoordinatorOld : public QObject, public panels::PanelDataProtocol {
    Q_OBJECT
public:
    static constexpr double debounceSeconds = 0.2;
    static constexpr double nullRowMinimumHeight = 392;
    static constexpr double chapterRowHeight = 40;
    static constexpr double segmentRowHeight = 40;
    static constexpr double fallbackRowHeight = 100;

    explicit NotebookCoordinatorOld(NotebookCoordinator::Arguments arguments, QObject* parent = nullptr);
    ~NotebookCoordinatorOld() override;

    // A plain vector announces nothing when it is assigned; applyPageFilter is the separate call
    // to make after a change.
    std::vector<KRBookTextRange> pageFilter;
    void applyPageFilter();

    panels::PanelViewController* panelViewController() const;
    NotebookOptionsCoordinator* notebookOptionsCoordinator();
    // Returned by reference: copy the shared_ptr to keep the model alive beyond this coordinator.
    const std::shared_ptr<reader::NotebookViewModel2>& notebookViewModel() const { return model_; }

    const rx::BehaviorRelay<reader::NotebookSearchFilterEnum> _searchFilter {
        reader::NotebookSearchFilterEnum::highlights
    };
    const rx::BehaviorRelay<bool> _viewingSearchResults { false };
    // Chapters are known by title here, as in toggleChapter, so two chapters with the same title
    // cannot be told apart.
    const rx::BehaviorRelay<QStringList> _expandedChapters { QStringList() };
    const rx::BehaviorRelay<QStringList> _searchExpandedChapters { QStringList() };
    bool expandFirstChapter = true;
    bool searchExpandFirstChapter = true;
    bool viewingAllCreators = true;
    bool viewingAllTypes = true;
    bool viewingAllChapters = true;
    bool viewingAllHighlighters = true;
    // Unset and empty are different states: unset means there is no list at all, empty means a
    // list without rows.
    std::optional<std::vector<InterleavedNotebookRow>> highlightItems;
    std::optional<QString> headerText;
    std::optional<std::vector<InterleavedNotebookRow>> searchHighlightItems;
    std::optional<QString> searchHeaderText;

    // Text and rows come back together, matching the pairs headerText / highlightItems and
    // searchHeaderText / searchHighlightItems, so both halves stem from the same sections.
    std::pair<QString, std::vector<InterleavedNotebookRow>> buildRows(
        const std::vector<reader::HighlightListSection>& sections, bool isSearch);
    void toggleChapter(const QString& title);
    void manageHighlighters(QWidget* anchor);
    void showNotebookOptions(QWidget* anchor);

    // PanelDataProtocol
    int numberOfRows(const std::any& context) override;
    double heightOfRow(
        const std::any& context, int row, panels::PanelTableView* tableView, QSizeF size) override;
    toolkit::PanelCellView* viewForRow(
        const std::any& context, int row, panels::PanelTableView* tableView) override;
    void itemSelected(const std::any& context, int row) override;
    // An empty body satisfies the protocol: refresh, the two trailing buttons and escape change
    // nothing in this panel.
    void refreshSelected(const std::any&) override { }
    void action1Selected(const std::any& context, QAbstractButton* button) override;
    void action2Selected(const std::any& context, QAbstractButton* button) override;
    void trailingButton1Selected(const std::any&) override { }
    void trailingButton2Selected(const std::any&) override { }
    void escapeSelected(const std::any&) override { }

private:
    // Reads the relay's current value, so there is no second flag to keep in step with it.
    bool searching() const { return _viewingSearchResults.value(); }
    bool unfiltered() const;
    // A reference, not a copy: references to single rows taken from it end when the list behind it
    // is replaced.
    const std::optional<std::vector<InterleavedNotebookRow>>& rows() const;
    void bindNotebook();
    void bindCancelSearch();
    void startSearch(const QString& query);
    void endSearch();
    void showSearchResults(const std::vector<reader::HighlightListSection>& sections);
    void showNotebookList(const std::vector<reader::HighlightListSection>& sections);
    void setActionRow(const QString& count);
    toolkit::PanelCellView* makeSegmentedRow(panels::PanelTableView* table);
    toolkit::PanelCellView* makeChapterRow(
        panels::PanelTableView* table, const QString& title, bool expanded, int count);
    toolkit::PanelCellView* makeNullRow(panels::PanelTableView* table, bool filtered);
    toolkit::PanelCellView* makeHighlightRow(
        panels::PanelTableView* table, int row, const std::shared_ptr<NotebookHightlight>& item);

    NotebookCoordinator::Arguments args_;
    std::shared_ptr<reader::NotebookViewModel2> model_;
    QPointer<panels::PanelViewController> panel_;
    QPointer<NotebookOptionsCoordinator> options_;
    bool shownUnfiltered_ = true;
    // Members are destroyed in reverse order, so both bags go before model_ and the relays
    // declared above, and subscriptions end while what they read still exists.
    rx::DisposeBag disposeBag_;
    std::unique_ptr<rx::DisposeBag> notebookDisposeBag_;
};

} // namespace notebook
