#pragma once

#include "library/views/BooksAndAssignmentsViewController.h"
#include "library/views/CardCollectionSource.h"
#include "library/views/ViewAnimation.h"

#include "rx/Rx.h"
#include "shell/config/AppConfiguration.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/buttons/DrawnButtons.h"
#include "toolkit/buttons/ProgressButtons.h"
#include "toolkit/collections/FlowLayouts.h"
#include "toolkit/collections/HomeScreenStrips.h"
#include "toolkit/views/BasicView.h"
#include "toolkit/views/ColorView.h"
#include "toolkit/views/Protocols.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>

#include <memory>

namespace assignments {

// The library's home screen: the card of the book read last (cover, title,
// author, Continue Reading or Download Book with its progress ring, the
// info, search and assignment-count buttons), the "My Books" strip and the
// "Assignments" strip of the books with assignments. Strips page with their
// scroll buttons, which show while the pointer is over the strip and only
// towards a side where more cards lie.
class BooksAndAssignmentsViewController : public library::BooksAndAssignmentsViewController,
                                          public toolkit::HomeScreenStripsProtocol,
                                          public toolkit::TrackingProtocol,
                                          public toolkit::FocusMeProtocol,
                                          public toolkit::MouseClickProtocol {
    Q_OBJECT
public:
    static constexpr int coverWidth = 300;
    static constexpr int coverHeight = 330;
    static constexpr int hoverCoverWidth = 320;
    static constexpr int hoverCoverHeight = 350;
    static constexpr double hoverSeconds = 0.3;
    static constexpr int recentBoxHeight = 420;
    static constexpr int stripBoxHeight = 454;

    BooksAndAssignmentsViewController();
    ~BooksAndAssignmentsViewController() override;

    // The library view's set-up: the books and the user's assignments.
    void setUp(std::shared_ptr<library::LibraryViewModel_V2> library) override;
    void setAssignments(const library::AssignmentList& assignments) override;
    // Focuses the book's card or Continue Reading where it shows already;
    // nothing scrolls.
    void focusBook(const std::shared_ptr<library::BookViewModel>& book) override;
    void focusContinueReadingButton() override;
    // The recent book's box and the strip boxes are headings; the card's
    // views, the headers and the paging buttons are registered by kind.
    void updateRotorItems() override;
    void removeRotorItems() override;
    void setHideFromAccessibility(bool hide) override;
    // The library view's cards: those of the My Books strip (the recent
    // book has the card above them, no book card).
    library::CardCollectionView* booksStrip() const override { return myLibraryCollectionView; }
    library::BookCardWrapperViewItem* recentBookCard() const override { return nullptr; }

    // Which book the card shows and what it shows of it.
    void showRecentBook(const std::shared_ptr<library::BookViewModel>& book);
    void observeDownloadState(const std::shared_ptr<library::BookViewModel>& book);
    void downloadButtonAction();
    void showDownloadOverlay();
    void hideDownloadOverlay();
    void updateAssignmentsStrip();
    void updateMyBooksHeader(int bookCount);

    // HomeScreenStripsProtocol
    void scrollToCollectionView(QWidget* collectionView) override;
    // Moves the focus from a button about to hide to another one of the
    // recent book's card, the page kept where it is.
    void handFocus(QWidget* leaving, QWidget* to);
    void updateMyLibraryScrollButtons() override;
    void updateAssignmentsScrollButtons() override;
    // TrackingProtocol, FocusMeProtocol, MouseClickProtocol
    void onMouseEntered(QWidget* view) override;
    void onMouseExited(QWidget* view, bool atRightWindowEdge) override;
    void focusMe(QWidget* sender, const toolkit::Context& context, bool focused) override;
    void onSingleClick(QWidget* sender, const toolkit::Context& context) override;

    // The screen's parts.
    QPointer<QScrollArea> scrollView;
    QPointer<QWidget> innerView;
    QPointer<toolkit::ColorView> boxAroundRecentBook;
    QPointer<QLabel> recentBookBackgroundImage;
    QPointer<QWidget> recentBookCoverView;
    QPointer<toolkit::BasicButton> recentBookCoverImage;
    QPointer<QLabel> recentBookTitle;
    QPointer<QLabel> recentBookAuthor;
    QPointer<toolkit::BasicButton> recentBookInfoButton;
    QPointer<toolkit::BasicButton> recentBookSearchButton;
    QPointer<toolkit::BasicButton> recentBookAssignmentsButton;
    QPointer<toolkit::BasicButton> continueReadingButton;
    QPointer<toolkit::DownloadProgressButton> downloadButton;
    QPointer<toolkit::ColorView> shadedCover;
    QPointer<toolkit::BasicView> myLibraryView;
    QPointer<toolkit::ButtonWithImageSpace> myLibraryHeaderButton;
    QPointer<library::CardCollectionView> myLibraryCollectionView;
    QPointer<toolkit::BasicButton> myLibraryScrollLeftButton;
    QPointer<toolkit::BasicButton> myLibraryScrollRightButton;
    QPointer<toolkit::BasicView> assignmentsView;
    QPointer<QLabel> assignmentsHeaderLabel;
    QPointer<toolkit::ButtonWithImageSpace> assignmentsHeaderButton;
    QPointer<library::CardCollectionView> assignmentsCollectionView;
    QPointer<toolkit::BasicButton> assignmentsScrollLeftButton;
    QPointer<toolkit::BasicButton> assignmentsScrollRightButton;
    QPointer<toolkit::PagedItemsFlowLayout> myLibraryFlowLayout;
    QPointer<toolkit::PagedItemsFlowLayout> assignmentsFlowLayout;

    // State.
    std::shared_ptr<library::BookViewModel> mostRecentlyReadBook;
    library::AssignmentList assignments;
    int booksWithAssignmentsCount = 0;
    int recentUnarchivedAssignmentsCount = 0;
    bool myLibraryMouseInView = false;
    bool assignmentsMouseInView = false;
    bool myLibraryShouldScrollLeftBeVisible = false;
    bool myLibraryShouldScrollRightBeVisible = false;
    bool assignmentsShouldScrollLeftBeVisible = false;
    bool assignmentsShouldScrollRightBeVisible = false;
    QImage bookCoverImage;
    QImage bookCoverBlurImage;
    std::shared_ptr<library::AllBooksDataSource> allBooksDataSource
        = std::make_shared<library::AllBooksDataSource>();
    std::shared_ptr<library::AssignmentsDataSource> assignmentsDataSource
        = std::make_shared<library::AssignmentsDataSource>();
    QColor color7A;
    QColor color8C;

    QSize coverSize() const { return recentBookCoverImage ? recentBookCoverImage->size() : QSize(); }

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear() override;
    void viewWillDisappear() override;

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void layOut();
    // Shows at least in part in the screen (and, on a card, in its strip).
    bool inSight(QWidget* widget) const;
    // booksChanged: a list arrived since the last call (else only the
    // assignments did).
    void apply(bool booksChanged);
    void applyCoverImageData(const std::optional<QByteArray>& data);
    void applyDownloadState(library::DownloadState state);
    void setDownloadProgress(float fraction);
    void styleMainButton(const QString& title);
    void setCoverToolTip(const QString& format);
    void setUpStrip(
        library::CardCollectionView* strip, QPointer<toolkit::PagedItemsFlowLayout>& layout, bool myLibrary);
    void updateScrollButtons(bool myLibrary);
    void refreshScrollButtons(bool myLibrary);
    void page(bool myLibrary, bool forward);
    void animateCover(int width, int height);
    QString recentTitle() const;

    std::optional<library::BookViewModelList> books_;
    library::AssignmentList allAssignments_;
    rx::DisposeBag booksBag_;
    rx::DisposeBag bookCoverDisposeBag_;
    rx::DisposeBag downloadStateDisposeBag_;
    std::optional<library::DownloadState> lastState_;
    library::MainClockAnimator coverAnimator_;
};

} // namespace assignments
