#pragma once

#include "assignments/BookAndAssignmentViewController.h"
#include "engine/pageview/BookOpenError.h"
#include "engine/pageview/KRBookReaderProtocol.h"
#include "platform/MainClock.h"
#include "popups/AlertPresentable.h"
#include "popups/PopupsProtocols.h"
#include "reader/core/BookContainerViewController.h"
#include "reader/core/ReaderHighlightMenu.h"
#include "reader/core/ReaderPageGeometry.h"
#include "reader/core/ReaderPanelFactory.h"
#include "reader/core/ReaderPrinting.h"
#include "reader/core/ReaderTOCMenu.h"
#include "reader/core/ReaderUpdateCheck.h"
#include "reader/core/model/ReaderCoordinatorProtocol.h"
#include "reader/core/model/ReaderViewModel.h"
#include "reader/highlighters/HighlightPopoverDelegate.h"
#include "reader/highlighters/HighlightViewController.h"
#include "reader/highlighters/model/HighlighterListViewModel.h"
#include "reader/navigation/BookTabContentsViewController.h"
#include "reader/navigation/CitationViewController.h"
#include "reader/navigation/ReadAloudCoordinator.h"
#include "reader/navigation/ReaderSidePanels.h"
#include "reader/navigation/TTSViewController.h"
#include "reader/notebook/NotebookCoordinator.h"
#include "reader/notebook/model/NotebookViewModel2.h"
#include "reader/panels/GoToPageViewController.h"
#include "reader/panels/options/ViewOptionsMaker.h"
#include "rx/Rx.h"
#include "shell/adapters/SessionProtocol.h"
#include "shell/config/AppConfiguration.h"
#include "windows/LibraryModels.h"
#include "windows/TabScreens.h"

#include <QPointer>
#include <QStringList>

class QAction;
class QMenu;

#include <map>

#include <any>
#include <functional>
#include <memory>
#include <optional>

namespace windows {
class WindowManager;
}

namespace popups {
class Popups;
}

namespace reader::printing {
class PercentBasedPrintViewController;
class PrintToastViewController;
} // namespace reader::printing

namespace notebook {
class NotebookCoordinator;
class NotebookCoordinatorOld;
class NotebookReaderDelegate;
} // namespace notebook

namespace flashcards {
class FlashcardsCoordinator;
class FlashcardDeckViewModel;
} // namespace flashcards

namespace figures {
class FiguresCoordinator;
class FigureContextMenuCoordinator;
class FiguresReaderDelegate;
class FigureViewerViewController;
} // namespace figures

namespace reader {

// The reader's hold on the shared book view model: the book, and its page
// labels and contents loaded once.
class BookViewModelReaderModel : public ReaderBookModel {
public:
    explicit BookViewModelReaderModel(std::shared_ptr<windows::BookViewModel> bookViewModel);

    std::shared_ptr<BookProtocol> book() const override;
    bool hasPageLabels() const override { return hasPageLabels_.value(); }
    rx::Observable<bool> observeHasPageLabels() override { return hasPageLabels_.asObservable(); }
    bool hasPageLabelsSettled() const override { return *settled_; }
    rx::Observable<std::optional<KRPageLabelCollection>> pageLabels() override;
    rx::Observable<TableOfContentsItemList> flattenedTableOfContents() override;

    const std::shared_ptr<windows::BookViewModel> bookViewModel;

private:
    rx::BehaviorRelay<bool> hasPageLabels_ { false };
    std::shared_ptr<bool> settled_ = std::make_shared<bool>(true);
    rx::BehaviorRelay<std::optional<KRPageLabelCollection>> labels_ { std::nullopt };
    rx::BehaviorRelay<TableOfContentsItemList> contents_ { TableOfContentsItemList() };
    bool labelsRequested_ = false;
    bool contentsRequested_ = false;
    rx::DisposeBag bag_;
};

// The coordinator of one open book tab: opens the book in the page view,
// makes the reader view model and the reader's view controllers, keeps the
// per-book state and routes the reader's commands.
class ReaderCoordinator : public windows::ReaderCoordinatorProtocol,
                          public reader::ReaderCoordinatorProtocol,
                          public popups::AlertPresentableProtocol,
                          public KRBookReaderDelegate,
                          public highlighters::HighlightPopoverDelegate,
                          public popups::PopupsWillCloseProtocol,
                          public std::enable_shared_from_this<ReaderCoordinator> {
public:
    // Makes the page view of a book; throws BookOpenError (or another
    // error) when the book cannot be opened.
    using PageViewMaker
        = std::function<std::shared_ptr<KRBookReaderProtocol>(const std::shared_ptr<BookProtocol>&)>;
    // The library coordinator's update check of a book.
    using UpdateCheck = std::function<void(const std::shared_ptr<windows::BookViewModel>&, bool showErrors)>;

    struct Arguments {
        std::shared_ptr<windows::BookViewModel> bookViewModel;
        QString userIdentifier;
        std::shared_ptr<FlashcardsProtocol> flashcards;
        std::shared_ptr<StorageEntityProtocol> appStorageRoot;
        std::shared_ptr<StorageEntityProtocol> userStorageEntity;
        std::shared_ptr<shell::AppConfiguration> appConfig;
        std::shared_ptr<SessionProtocol> session;
        QPointer<platform::ViewController> fatalErrorVC;
        // Closes the book's tabs (the window manager's close).
        std::function<void(const std::shared_ptr<windows::BookViewModel>&)> closeBook;
        // Empty: no library coordinator.
        UpdateCheck checkForBookUpdate;
        PageViewMaker makePageView;
        // The user's highlighters; without them the popover offers those of
        // the book's highlight store.
        std::shared_ptr<highlighters::HighlighterListViewModel> highlighterList;
        // Hands a link into a book of the library to the library (its links
        // subject); empty: such links are not followed.
        std::function<void(const std::shared_ptr<KRLink>&)> followBookLink;
        // Closes the book's Assignment tab (the window manager's
        // closeAssignment) and shows the Library tab.
        std::function<void(const std::shared_ptr<windows::BookViewModel>&)> closeAssignment;
        std::function<void()> showLibrary;
        // The user's assignment list (made on first use), which stores the
        // progress of readings.
        std::function<std::shared_ptr<assignments::AssignmentListViewModel>()> assignmentList;
        // Opens the book's own tab at a location outside the assignment.
        std::function<void(const std::shared_ptr<windows::BookViewModel>&, const KRBookLocation&)>
            openInFullBook;
        // The window manager of the tab: opens and closes the book's review
        // tab and configures its screen.
        std::weak_ptr<windows::WindowManager> windowManager;
    };

    static inline const QString openPanelKey = QStringLiteral("OpenPanelKey");
    static inline const QString bookFitWidthKey = ReaderPageGeometry::bookFitWidthKey;
    static inline const QString bookFitHeightKey = ReaderPageGeometry::bookFitHeightKey;
    static inline const QString bookScaleKey = ReaderPageGeometry::bookScaleKey;
    static inline const QString lastCheckKey = ReaderUpdateCheck::lastCheckKey;
    static constexpr double updateCheckInterval = ReaderUpdateCheck::interval;

    // None when the book cannot be opened (after its alert or question).
    static std::shared_ptr<ReaderCoordinator> make(Arguments arguments);
    ~ReaderCoordinator() override;

    // The page view; present for the coordinator's whole life.
    const std::shared_ptr<KRBookReaderProtocol>& bookVC() const { return bookVC_; }
    BookContainerViewController* bookContainerVC() const { return container_; }
    BookTabContentsViewController* tabContents() const { return tabContents_; }
    // The contents, search and bookmark panels and the other side panels.
    navigation::ReaderSidePanels* sidePanels() const { return sidePanels_.get(); }
    navigation::CitationViewController* citationViewController() const { return citationVC_; }
    navigation::CopyURLViewController* copyURLViewController() const { return copyURLVC_; }
    // Read-aloud from a place and its settings popup.
    navigation::ReadAloudCoordinator& readAloudCoordinator();
    const std::shared_ptr<windows::BookViewModel>& bookViewModel() const { return args_.bookViewModel; }
    const std::shared_ptr<ReaderBookModel>& readerBookModel() const { return bookModel_; }

    // Puts the page view into the book container.
    void embedReaderView(KRBookReaderProtocol& page);
    void embedReaderView() override { embedReaderView(*bookVC_); }
    void start();

    // windows::ReaderCoordinatorProtocol
    platform::ViewController* bookTabContentsViewController() override;
    // The book's one flashcard review screen, made on first use.
    platform::ViewController* flashcardReviewViewController() override;
    std::shared_ptr<windows::WindowManager> windowManagerDelegate() const override
    {
        return args_.windowManager.lock();
    }
    void navigate(std::shared_ptr<KRLink> link, std::optional<KRBookLocation> location,
        std::optional<QString> searchQuery, std::optional<windows::PanelType> panel) override;
    void openAssignment(std::shared_ptr<windows::AssignmentViewModel> assignment,
        std::optional<windows::AssignmentReadingViewModel> reading, std::optional<int> readingIndex) override;
    void configureFlashcardReview(std::shared_ptr<windows::FlashcardDeckViewModel> deck) override;
    windows::ReaderMenuState menuState() const override;
    bool buildTOCMenu(QAction* item) override;
    bool fillTOCSubmenu(QAction* item) override;
    // Goes to the chapter or section of a Table of Contents menu item.
    void handleTOCMenuItem(QAction* item);
    void performMenuAction(const QString& selector, QObject* sender) override;

    // reader::ReaderCoordinatorProtocol
    std::shared_ptr<ReaderViewModel> readerViewModel() const override { return readerViewModel_; }
    void showViewOptions(QAbstractButton* button, const QImage& image) override;
    void showGoToPage() override;
    void fitWidth() override;
    void fitHeight() override;
    void setScale(double scale) override;
    void refreshReaderAppearance() override;
    void copyCitationToPasteboard(const QString& citation) override;
    void copyURLToPasteboard(const QString& url) override;
    void readAloud(const KRBookLocation& location) override;
    void goToBookmark(const KRBookLocation& location) override;
    void printPages(const QString& fromPage, const QString& toPage) override;
    void addBookmark() override;
    void showCitations(QAbstractButton* button, const QImage& image) override;
    void showCopyURL(QAbstractButton* button, const QImage& image) override;
    void showPrintPage(QAbstractButton* button, const QImage& image) override;
    void showReadAloudSettings(QAbstractButton* button, const QImage& image) override;
    void restorePageView() override;
    void readerViewWillDisappear() override;
    void showContinueToFullBook(const KRBookLocation& location) override;
    void applyAssignmentFilter(const std::shared_ptr<assignments::AssignmentViewModel>& assignment,
        std::optional<int> readingIndex) override;
    // Leaves at the next main-loop turn: the Assignment tab closes with this
    // coordinator.
    void leaveAssignment(bool returnToLibrary) override;
    platform::ViewController* fatalErrorViewController() const override { return args_.fatalErrorVC.data(); }
    // The highlight popover (also the popover's delegate calls).
    void positionHighlightMenu() override;
    void dismissHighlightMenu() override;

    // KRBookReaderDelegate
    std::optional<QImage> placeholderImage() override;
    QColor placeholderBackgroundColor() override;

    // Side panels: follows the reader view model's panel status; an opening
    // type is saved, a closing type (oem, more, none) saves none.
    void setMasterVC(SplitViewControllerMasterVCType type);
    // Printing (ReaderPrinting): the print dialog, made on first use and
    // kept for every print command of this book; the running jobs' toasts
    // in start order; the book's printed ranges (loaded at opening and after
    // every job); the texts of the book's page labels in book order.
    reader::printing::PercentBasedPrintViewController* percentPrintPageVC();
    const std::vector<QPointer<reader::printing::PrintToastViewController>>& printToastVCs();
    const rx::BehaviorRelay<std::vector<KRPrintRangeHistoryRecord>>& printHistory();
    const QStringList& pageLabels();

    // Per-book state.
    SplitViewControllerMasterVCType loadOpenedPanel() const;
    void saveOpenedPanel(SplitViewControllerMasterVCType panel);
    SplitViewControllerMasterVCType openedPanel = SplitViewControllerMasterVCType::none;

    // Navigation requests.
    void searchBook(const QString& term);
    void open(const std::shared_ptr<KRLink>& link, const std::optional<QString>& searchQuery);
    void navigate(const std::optional<KRBookLocation>& location, const std::optional<QString>& searchQuery);

    // Switches.
    void toggleFastHighlighting();
    void toggleContinuousScrolling();

    // Update checks.
    void checkForBookUpdate(bool ifDue);
    void restartUpdateTimer();
    bool updateTimerArmed() const { return updateCheck_ && updateCheck_->timerArmed(); }

    // Page geometry.
    void increaseTextSizeOrZoom();
    void decreaseTextSizeOrZoom();
    bool canIncreaseTextSize() const;
    bool canDecreaseTextSize() const;
    bool canZoomIn() const;
    bool canZoomOut() const;
    int facingPagesState() const;
    int fitWidthState() const;
    int fitHeightState() const;
    void toggleFacingPages();
    void toggleFitWidth();
    void toggleFitHeight();
    int currentContentMode() const;

    // A highlight the page view made; a note typed before it existed
    // ("NoteToAdd:" and the note) is written onto it.
    void handleHighlightCreated(const KRHighlightToken& token, const QString& userData);
    const std::shared_ptr<NotebookViewModel2>& notebookViewModel() const { return notebookViewModel_; }
    // The notebook side panel, made when first shown.
    notebook::NotebookCoordinator* notebookCoordinator();
    // The table-based notebook panel of systems before 10.13, made when first
    // shown.
    notebook::NotebookCoordinatorOld* notebookCoordinatorOld();
    // The notebook panel for the reported system, given the assignment's
    // ranges.
    platform::ViewController* notebookPanel();
    static inline const QString noteToAddPrefix = QStringLiteral("NoteToAdd:");

    // The highlight menu (ReaderHighlightMenu): shown at once for a
    // selection in a reflowable book, half a second after the last
    // selection change in other books, and at once for a click on a
    // highlight.
    static constexpr double highlightMenuDelay = ReaderHighlightMenu::delay;
    void handleSelectionChanged(const KRSelectionChangedEvent& event);
    void handleHighlightSelected(const KRHighlightSelectedEvent& event);
    void handleImageSelected(const KRImageSelectedEvent& event);
    void handleDidNavigate(const KRBookLocation& location);
    void showHighlightMenu(const std::shared_ptr<KRPopupMenuLocation>& location,
        std::optional<HighlightItem> highlight, std::optional<KRBookTextRange> range);
    // The popover's window origin (top left, screen coordinates) for a
    // selection rectangle in the location's view: below the selection, or
    // above it when the popover would leave the screen at the bottom.
    QPoint highlightMenuOrigin(const KRPopupMenuLocation& location, const QRect& rect);
    highlighters::HighlightViewController* highlightViewController();
    bool highlightMenuPending() const;
    bool isHidingForInteraction() const { return hidingForInteraction(); }

    // highlighters::HighlightPopoverDelegate
    void deleteHighlight(const KRHighlightToken& token, const KRHighlightCollection& collection) override;
    // The popover's gear: the selection goes; the library's Manage
    // Highlighters opens while a user is signed in.
    void showManageHighlighters() override;
    bool hidingForInteraction() const override;

    // The page image clicked last (for the figure menu).
    std::optional<KRBookLocation> pendingImageLocation;
    std::optional<QString> pendingImagePath;
    std::optional<QString> pendingAltText;

    // The one command popup of this reader that is open now.
    popups::Popups* currentPopup() const { return currentPopup_.get(); }
    void closeCurrentPopup();
    // popups::PopupsWillCloseProtocol: the view-options popup closed.
    void popupWillClose(platform::Window* window) override;
    // The menu's read-aloud switch: on starts reading through play/pause,
    // off only switches it off.
    void toggleReadAloud();
    // Puts the text on the pasteboard and tells the user.
    void copyToPasteboard(const QString& text, const QString& message, const QString& title);
    panels::GoToPageViewController* goToPageViewController() const { return goToPageVC_; }

    // Links clicked in the page.
    void handleOpenURL(const QUrl& url);
    // Opens a URL in the browser (replaced by tests).
    std::function<void(const QUrl&)> openInBrowser;

    // The flashcards panel of the tab, made on first use; null without a
    // flashcards service.
    std::shared_ptr<flashcards::FlashcardsCoordinator> flashcardsCoordinator();
    // The book's decks as loaded so far (none before its deck list is made).
    std::vector<std::shared_ptr<flashcards::FlashcardDeckViewModel>> decks() const;
    // Create Flashcard from the page or the highlight popover, in the deck at
    // a position of the panel's list or a new one: selects the flashcards
    // panel first.
    void createFlashcard(const QString& text, std::optional<int> deck = std::nullopt) override;

    // The figures panel of the tab, made on first use, and the menu of a
    // clicked page image.
    std::shared_ptr<figures::FiguresCoordinator> figuresCoordinator();
    std::shared_ptr<figures::FigureContextMenuCoordinator> figureMenu();
    // A new viewer populated for this book; the caller shows it.
    figures::FigureViewerViewController* makeFigureViewer();
    // Opens a viewer on the pending page image (nothing without one), or on
    // a figure.
    void showFigureViewer(bool pendingImage);
    // Hands the pending page image to the flashcards panel; none: a new deck.
    void addPendingImageToFlashcards(const std::shared_ptr<flashcards::FlashcardDeckViewModel>& deck);

    std::optional<KRBookLocation> lastLocation;
    bool readAloudOn = false;
    bool tocEnabled = true;

    // Assignment reading mode.
    std::shared_ptr<windows::AssignmentViewModel> assignment;
    // The text ranges the panels cover; empty: the whole book.
    std::vector<KRBookTextRange> pageFilter;
    std::vector<KRBookTextRange> assignmentTextRanges(const windows::AssignmentViewModel& assignment) const;
    void clearAssignmentFilter();
    // The page filter into every panel made so far.
    void pushPageFilter();
    assignments::GoToFullBookViewController* goToFullBookViewController() const { return gotoFullBookVC_; }
    assignments::BookAndAssignmentViewController* bookAndAssignmentViewController() const
    {
        return bookAndAssignmentVC_;
    }

    // The book identifier and the description that ends the reader's log
    // lines ("EPUB <id> '<title>'").
    QString bookIdentifier() const;
    QString bookDescription() const;

private:
    // Gives a screen of the book (the review tab) the book's reading mode.
    void followReadingMode(platform::ViewController* controller);
    explicit ReaderCoordinator(Arguments arguments);
    bool openBook();
    void reactToOpenError(const BookOpenError& error);
    void showBookOpenError(const QString& description);
    void askToDownloadAgain(const QString& question);
    void setUpViews();
    void bindReaderViewModel();
    void bindDeckList();
    void bindPageView();
    std::shared_ptr<StorageEntityProtocol> bookState() const;
    ReaderPageGeometry pageGeometry() const;
    QString bookTitle() const;
    void stopUpdateTimer();

    Arguments args_;
    std::shared_ptr<ReaderBookModel> bookModel_;
    std::shared_ptr<KRBookReaderProtocol> bookVC_;
    std::shared_ptr<ReaderViewModel> readerViewModel_;
    std::shared_ptr<NotebookViewModel2> notebookViewModel_;
    // The highlight popover, made on first use.
    std::shared_ptr<ReaderHighlightMenu> highlightMenu_;
    ReaderHighlightMenu& highlightMenu();
    void presentPopup(platform::ViewController* controller, const QString& title, QAbstractButton* button,
        const QImage& image, const std::optional<QColor>& untint, bool willCloseToCoordinator);
    // The colour of the options button's image while its popup is closed.
    bool readerOptionsOnAssignmentBar() const;
    std::optional<QColor> readerOptionsFixedUntint() const;
    QColor readerOptionsUntint() const;
    QPointer<panels::GoToPageViewController> goToPageVC_;
    QPointer<assignments::GoToFullBookViewController> gotoFullBookVC_;
    // The contents' top level (the Table of Contents menu) and the entries
    // the menu items stand for (their data is the position here).
    std::shared_ptr<ReaderTOCMenu> tocMenu_;
    ReaderTOCMenu& tocMenu();
    std::unique_ptr<popups::Popups> currentPopup_;
    // The notebook, flashcards and figures panels, made on first use.
    std::unique_ptr<ReaderPanelFactory> panels_;
    ReaderPanelFactory& panels();
    QPointer<BookTabContentsViewController> tabContents_;
    std::unique_ptr<navigation::ReaderSidePanels> sidePanels_;
    QPointer<assignments::BookAndAssignmentViewController> bookAndAssignmentVC_;
    QPointer<BookContainerViewController> container_;
    // The display-option popup of the book and its presenter while it shows.
    options::ViewOptionsMaker viewOptions_;
    std::unique_ptr<popups::Popups> viewOptionsPopup_;
    std::shared_ptr<ReaderPrinting> printing_;
    ReaderPrinting& printing();
    // The citation and page-link popups, made on first use, and the
    // presenter of the one showing.
    QPointer<navigation::CitationViewController> citationVC_;
    QPointer<navigation::CopyURLViewController> copyURLVC_;
    std::unique_ptr<navigation::ReadAloudCoordinator> readAloudCoordinator_;
    std::shared_ptr<ReaderUpdateCheck> updateCheck_;
    ReaderUpdateCheck& updateCheck();
    QPointer<platform::ViewController> flashcardReviewVC_;
    rx::DisposeBag bag_;
};

} // namespace reader
