#pragma once

#include "library/model/LibraryCoordinatorProtocol.h"
#include "library/model/LibraryViewModel_V2.h"
#include "library/model/SwimLaneDataSources.h"
#include "library/views/BookCardViewItem.h"
#include "library/views/BooksAndAssignmentsViewController.h"
#include "library/views/CurrentDownloadsViewController.h"
#include "library/views/DrillDownViewController.h"
#include "library/views/LibrarySearchResultsViewController.h"
#include "library/views/LoadingViewController.h"

#include "platform/NotificationCenter.h"
#include "platform/ViewController.h"
#include "popups/Popups.h"
#include "rx/Rx.h"
#include "shell/config/AppConfiguration.h"
#include "toolkit/accessibility/RotorProtocols.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/buttons/DrawnButtons.h"
#include "toolkit/buttons/ProgressButtons.h"
#include "toolkit/text/SearchFields.h"
#include "toolkit/views/AccessibilityHiddenViewController.h"
#include "toolkit/views/BasicView.h"
#include "toolkit/views/Protocols.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace library {

// The Library tab's main view: the search strip (field, history and
// cancel buttons, the type-ahead drop-down of five rows and the show-all
// row), the "Update Library" button, the downloads banner, the overlay of a
// running full search, and a content area with one sub-screen at a time:
// the home screen, the books drill-down, the assignments drill-down or the
// search results.
class LibraryViewController : public platform::ViewController,
                              public toolkit::MouseClickProtocol,
                              public toolkit::KeyboardPressedProtocol,
                              public toolkit::TrackingProtocol {
    Q_OBJECT
public:
    static constexpr int typeAheadRows = 5;
    static constexpr double dropDownSeconds = 0.3;
    static constexpr int searchCollapseHeight = 20;

    LibraryViewController();
    ~LibraryViewController() override;

    std::weak_ptr<LibraryCoordinatorProtocol> delegate;
    // The window's rotor lists: the search field and its buttons and the
    // Update button while the view shows; handed on to the home screen and
    // the drill-down.
    toolkit::RotorRegistrar rotors;
    // Called when the search terms of a link arrive (the Library tab is
    // brought forward).
    std::function<void()> showLibraryTab;

    void setAppConfig(std::shared_ptr<shell::AppConfiguration> config);
    // Binds the library's list, search terms, errors, refresh and downloads.
    void setLibraryViewModel(std::shared_ptr<LibraryViewModel_V2> library);
    // The user's assignments, handed to the sub-screens.
    void bindAssignments(rx::Observable<AssignmentList> assignments);

    // Sub-screens.
    void setSubViewToBooksAndAssignments();
    void setSubViewToDrillDownViewController();
    void setSubViewToAssignmentsDrillDownViewController();
    void setSubViewToLibrarySearchResultsViewController(const QString& query,
        const ContentSearchResultList& contentResults, const BookViewModelList& titleResults);
    // Back to the home screen; the drill-downs are made afresh next time.
    // True focuses the home screen, false the search field.
    void returnToBooksAndAssignments(bool focusHome);
    void focusOnBook(const std::shared_ptr<BookViewModel>& book);
    void hideContentFromAccessibility();
    void restoreContentAccessibility();

    // Searches.
    void performTitleSearch();
    void performSearch();
    void cancelLibrarySearch();
    void hideTypeAheadResults();
    void setOverlay(const QString& title, const QString& details);

    // Downloads.
    void removeFromDownloads(const std::shared_ptr<BookViewModel>& book);
    CurrentDownloadsViewController* currentDownloadsVC();
    void showDownloadsPopover();

    // MouseClickProtocol, KeyboardPressedProtocol, TrackingProtocol: the
    // type-ahead rows and the overlay.
    void onSingleClick(QWidget* sender, const toolkit::Context& context) override;
    bool onSpace(QWidget* sender, const toolkit::Context& context) override;
    void onMouseEntered(QWidget* view) override;
    void onMouseExited(QWidget* view, bool atRightWindowEdge) override;

    // What the view shows, for the coordinator and tests.
    toolkit::ClosePanelSearchField* searchField() const { return searchField_; }
    toolkit::BasicButton* cancelSearchButton() const { return cancelSearchButton_; }
    toolkit::BasicButton* searchHistoryButton() const { return searchHistoryButton_; }
    toolkit::DownloadProgressButton* updateButton() const { return refreshButton_; }
    QPushButton* downloadsLabel() const { return downloadDetailsButton_; }
    QPushButton* downloadDetailsButton() const { return downloadDetailsButton_; }
    QProgressBar* downloadProgressBar() const { return downloadProgressBar_; }
    OverlayView* overlayView() const { return overlay_; }
    QLabel* searchStatusLabel() const { return status_; }
    toolkit::ButtonWithImageSpace* showAllSearchResultsButton() const { return showAll_; }
    QWidget* searchDropDown() const { return dropDown_; }
    int searchBoxHeight() const { return searchBoxHeight_; }
    // Visible type-ahead rows, their titles and the books behind them.
    int visibleTypeAheadRows() const;
    QString typeAheadTitle(int row) const;
    toolkit::BasicView* typeAheadRow(int row) const;
    toolkit::BasicButton* typeAheadButton(int row) const;
    const BookViewModelList& typeAheadBooks() const { return typeAheadBooks_; }
    const QString& titleSearchQuery() const { return titleSearchQuery_; }

    toolkit::AccessibilityHiddenViewController* currentSubViewController() const { return current_; }
    BooksAndAssignmentsViewController* booksAndAssignmentsViewController() const { return home_; }
    DrillDownViewController* drillDownViewController() const { return drillDown_; }
    AssignmentsDrillDownViewController* assignmentsDrillDownViewController() const
    {
        return assignmentsDrillDown_;
    }
    LibrarySearchResultsViewController* librarySearchResultsViewController() const { return results_; }
    bool isDrilledDown() const { return isDrilledDown_; }
    bool isLibraryEmpty() const { return isLibraryEmpty_; }
    // The book cards of the sub-screen shown now.
    std::vector<BookCardViewItem*> cards() const;
    popups::Popups* currentPopup() const { return currentPopup_.get(); }

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayout() override;
    void viewWillAppear() override;
    void viewWillDisappear() override;

private:
    void showSubViewController(toolkit::AccessibilityHiddenViewController* controller);
    void bindLibraryViewModel();
    void bindTitleSearch();
    void bindButtons();
    void observeBookNotifications();
    void bookDownloadRequested(const std::shared_ptr<BookProtocol>& book);
    void updateBanner(bool hideWhenNone);
    void showTypeAheadResults(const std::optional<BookViewModelList>& books, const QString& query);
    void showTypeAheadRow(int row, const QString& query);
    void chooseTypeAheadRow(int row);
    void searchFieldAction();
    void searchFailed();
    void setSearchBoxHeight(int height, bool animated, std::function<void()> done = {});
    void layOut();
    void stopRefresh();
    bool eventFilter(QObject* watched, QEvent* event) override;

    struct TypeAheadRow {
        QPointer<toolkit::BasicView> view;
        QPointer<toolkit::BasicButton> button;
        QPointer<QLabel> title;
        QPointer<QLabel> author;
        int height = 0;
    };

    std::shared_ptr<LibraryViewModel_V2> library_;
    std::shared_ptr<shell::AppConfiguration> appConfig_;
    QColor color6A_;
    AssignmentList assignments_;
    std::optional<BookViewModelList> books_;
    std::shared_ptr<BookViewModel> bookToFocusOnUpdate_;
    bool isLibraryEmpty_ = true;
    bool isDrilledDown_ = false;

    QPointer<toolkit::AccessibilityHiddenViewController> current_;
    QPointer<toolkit::AccessibilityHiddenViewController> searchStartedFrom_;
    QPointer<BooksAndAssignmentsViewController> home_;
    QPointer<DrillDownViewController> drillDown_;
    QPointer<AssignmentsDrillDownViewController> assignmentsDrillDown_;
    QPointer<LibrarySearchResultsViewController> results_;
    std::unique_ptr<CurrentDownloadsViewController> currentDownloads_;
    std::unique_ptr<popups::Popups> currentPopup_;

    QString titleSearchQuery_;
    rx::BehaviorRelay<std::optional<BookViewModelList>> libraryTitlesSearchResults_ { std::nullopt };
    rx::BehaviorRelay<std::optional<BookViewModelList>> libraryTitlesSearchResults2_ { std::nullopt };
    rx::BehaviorRelay<std::optional<ContentSearchResultList>> libraryContentSearchResults_ { std::nullopt };
    BookViewModelList typeAheadBooks_;
    std::array<TypeAheadRow, typeAheadRows> rows_;
    int searchBoxHeight_ = searchCollapseHeight;
    MainClockAnimator dropDownAnimator_;

    rx::DisposeBag libraryDisposeBag_;
    rx::DisposeBag uiDisposeBag_;
    rx::DisposeBag searchDisposeBag_;
    rx::DisposeBag typeAheadDisposeBag_;
    rx::DisposeBag assignmentsBag_;
    std::vector<platform::NotificationObservation> observations_;
    QPointer<QObject> typeAheadKeys_;

    QPointer<toolkit::ColorView> toolbar_;
    QPointer<toolkit::ClosePanelSearchField> searchField_;
    QPointer<toolkit::BasicButton> searchHistoryButton_;
    QPointer<toolkit::BasicButton> cancelSearchButton_;
    QPointer<toolkit::ColorView> dropDown_;
    QPointer<toolkit::ButtonWithImageSpace> showAll_;
    QPointer<QLabel> status_;
    QPointer<toolkit::ColorView> refreshView_;
    QPointer<toolkit::DownloadProgressButton> refreshButton_;
    QPointer<QPushButton> downloadDetailsButton_;
    QPointer<QProgressBar> downloadProgressBar_;
    QPointer<QWidget> additionalView_;
    QPointer<OverlayView> overlay_;
};

} // namespace library
