/*
 * Declares a controller for browsing books by collection, which holds in one object the state
 * shared by the header, the strip of sub-collection buttons and the two book views. Owners supply
 * the configuration, view model and delegates from outside, while a private update method takes a
 * category, its books and the root collection. The mode, the selected name, the descended
 * categories and the scroll flags are plain members that accessors expose for reading. Rotor
 * registration follows the screen's appearing and disappearing.
 */
#pragma once

#include "library/model/LibraryCoordinatorProtocol.h"
#include "library/model/LibraryViewModel_V2.h"
#include "library/model/SwimLaneDataSources.h"
#include "library/views/CardCollectionSource.h"
#include "library/views/DrillDownListSource.h"
#include "library/views/LibraryListViewItem.h"
#include "library/views/ViewAnimation.h"

#include "rx/Rx.h"
#include "shell/config/AppConfiguration.h"
#include "toolkit/accessibility/RotorProtocols.h"
#include "toolkit/buttons/DrawnButtons.h"
#include "toolkit/views/AccessibilityHiddenViewController.h"
#include "toolkit/views/BasicView.h"
#include "toolkit/views/Protocols.h"

#include <QPointer>
#include <QScrollArea>

#include <memory>
#include <optional>
#include <vector>

namespace library {

class LibraryViewControllerProtocol;

// The user's books by collection: a header with the back button ("My Books
// (n)" or the collection's name and count) and the grid/list switch, a
// strip of the shown collection's sub-collections with two paging buttons,
// and the books as a grid of cards or a list of rows.
class DrillDownViewController : public toolkit::AccessibilityHiddenViewController,
                                public toolkit::TrackingProtocol {
    Q_OBJECT
public:
    // Two neighbouring buttons start 282 apart, 272 plus the gap of 10, so three buttons with two
    // gaps take 3 * 272 + 2 * 10 = 836.
    static constexpr double buttonWidth = 272;
    static constexpr double spaceBetweenButtons = 10;
    static constexpr double stripHeight = 128;
    static constexpr double stripSlideSeconds = 0.5;
    static constexpr int listViewRowHeight = 103;

    DrillDownViewController();
    ~DrillDownViewController() override;

    void setAppConfig(std::shared_ptr<shell::AppConfiguration> config);
    // Weak, so this screen does not keep the coordinator alive; lock it for each use and expect
    // null once its owner has let go.
    std::weak_ptr<LibraryCoordinatorProtocol> libraryCoordinatorDelegate;
    // Held as a plain QObject so that the pointer clears itself when the object is destroyed; any
    // other interface on it has to be reached through a cast.
    QPointer<QObject> libraryViewControllerDelegate;
    std::shared_ptr<LibraryViewModel_V2> libraryViewModel;
    AssignmentList assignments;
    // Back from the root: the owner shows its home screen and drops this one.
    std::function<void()> onLeave;

    void bindButtons();
    void bindLibraryViewModel();
    void showGridView(bool focusButton);
    void showListView();
    void focusBook(const std::shared_ptr<BookViewModel>& book) override;
    void setHideFromAccessibility(bool hide) override;

    // The strip.
    void setupCollectionButtons(const std::shared_ptr<KRCategory>& category);
    void showCollectionButtons(bool show);
    void updateScrollButtons();
    void scrollCollectionsBack();
    void scrollCollectionsForward();
    void updateScrollButtonVisibility();
    void onMouseEntered(QWidget* view) override;
    void onMouseExited(QWidget* view, bool atRightWindowEdge) override;

    // What the screen shows, for its owners and tests.
    const BookViewModelList& bookList() const { return bookList_; }
    QString headerTitle() const;
    // True from construction on, so the grid is the mode before either show method has run.
    bool inGridView() const { return inGridView_; }
    double headerHeight() const { return headerHeight_; }
    // Returns a reference into this controller: copy the vector if it must outlive the controller
    // or a later change to the path.
    const std::vector<std::shared_ptr<KRCategory>>& descendedCategories() const { return descended_; }
    // An empty optional means no collection name is held, which is different from a name that is
    // an empty string.
    std::optional<QString> selectedCollectionName() const { return selectedCollectionName_; }
    // These accessors hand out raw pointers from QPointer members: null before the widget exists
    // and again after Qt deletes it. They transfer no ownership.
    toolkit::ButtonWithImageSpace* headerLeftButton() const { return headerLeftButton_; }
    toolkit::DoubleImageButton* gridOrListButton() const { return gridOrListButton_; }
    toolkit::BasicButton* scrollLeftButton() const { return scrollLeftButton_; }
    toolkit::BasicButton* scrollRightButton() const { return scrollRightButton_; }
    QScrollArea* collectionStrip() const { return strip_; }
    int stripHeightNow() const { return stripHeightNow_; }
    std::vector<toolkit::CollectionButton*> collectionButtons() const;
    CardCollectionView* cardsCollectionView() const { return grid_; }
    std::vector<LibraryListViewItem*> listRows() const;
    QWidget* bookListView() const { return list_; }
    QScrollArea* bookListScrollView() const { return listScroll_; }
    toolkit::BasicTableView* bookListTableView() const { return listTable_; }
    // Content width, visible width and offset of the strip.
    double stripContentWidth() const { return contentWidth_; }
    // Reports the stored flag and not whether the button widget is visible at this moment, so the
    // two should not be treated as interchangeable.
    bool shouldScrollLeftBeVisible() const { return shouldScrollLeftBeVisible_; }
    bool shouldScrollRightBeVisible() const { return shouldScrollRightBeVisible_; }

    // The window's rotor lists; the screen registers its header buttons,
    // the strip with its paging buttons while it shows, and the grid or the
    // list, from appearing to disappearing.
    toolkit::RotorRegistrar rotors;
    void addRotorItems();
    void removeRotorItems();

protected:
    void loadView() override;
    void viewDidLoad() override;
    // Adding here and removing in viewWillDisappear must stay paired, or the window's rotor lists
    // would keep entries for a screen no longer shown.
    void viewWillAppear() override { addRotorItems(); }
    void viewWillDisappear() override { removeRotorItems(); }

private:
    void libraryUpdate(const std::shared_ptr<KRCategory>& category, const BookViewModelList& books,
        const std::shared_ptr<const BookCollection>& root);
    void updateBookList();
    void rebuildList();
    void layOutCollectionButtons();
    void scrollStripTo(double x);
    void showScrollBackButton(bool wanted);
    void showScrollForwardButton(bool wanted);
    void setGridImages();
    void popToBottom();
    void layOut();
    // By Qt's rule, returning true swallows the event and returning false lets the watched object
    // handle it.
    bool eventFilter(QObject* watched, QEvent* event) override;

    std::shared_ptr<shell::AppConfiguration> appConfig_;
    QColor color6A_;
    QColor color7A_;
    BookViewModelList bookList_;
    std::shared_ptr<DrillDownCardViewControllerDataSource> cardSource_;
    std::optional<QString> selectedCollectionName_;
    std::vector<std::shared_ptr<KRCategory>> descended_;
    // A behavior relay replays its current value, so a new subscriber is called at once, with null
    // until a first category is accepted. Subscribers must cope with that null.
    rx::BehaviorRelay<std::shared_ptr<KRCategory>> currentlyAppliedCategory_ { nullptr };
    // Separate bags let one group of subscriptions be renewed without dropping the others. Members
    // are destroyed in reverse order of declaration, so the bags go before the relay and the book
    // list above them.
    rx::DisposeBag disposeBag_;
    rx::DisposeBag buttonsBag_;
    rx::DisposeBag categoryDisposeBag_;
    rx::DisposeBag collectionsDisposeBag_;
    bool shouldScrollRightBeVisible_ = false;
    bool shouldScrollLeftBeVisible_ = false;
    bool mouseInView_ = false;
    bool inGridView_ = true;
    double headerHeight_ = 228;
    double contentWidth_ = 0;
    // Starts at 0, unlike the constant stripHeight of 128: this is the height at present, not the
    // full one.
    int stripHeightNow_ = 0;
    MainClockAnimator stripAnimator_;

    QPointer<toolkit::BasicView> headerView_;
    QPointer<toolkit::ButtonWithImageSpace> headerLeftButton_;
    QPointer<toolkit::DoubleImageButton> gridOrListButton_;
    QPointer<QScrollArea> strip_;
    QPointer<QWidget> collectionButtonsView_;
    QPointer<toolkit::BasicButton> scrollLeftButton_;
    QPointer<toolkit::BasicButton> scrollRightButton_;
    QPointer<CardCollectionView> grid_;
    QPointer<toolkit::BasicTableView> listTable_;
    QPointer<QScrollArea> listScroll_;
    QPointer<QWidget> list_;
    std::shared_ptr<DrillDownListDataSource> listSource_;
    // Pairs each button with its category. The button half can turn null if Qt deletes the widget,
    // while the category stays alive through its shared pointer, so check the first half before
    // using it.
    std::vector<std::pair<QPointer<toolkit::CollectionButton>, std::shared_ptr<KRCategory>>> buttons_;
};

} // namespace library
