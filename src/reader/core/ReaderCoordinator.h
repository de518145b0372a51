#pragma once

#include "assignments/BookAndAssignmentViewController.h"
#include "engine/pageview/BookOpenError.h"
#include "engine/pageview/KRBookReaderProtocol.h"
#include "platform/MainClock.h"
#include "popups/AlertPresentable.h"
#include "reader/core/BookContainerViewController.h"
#include "reader/core/model/ReaderCoordinatorProtocol.h"
#include "reader/core/model/ReaderViewModel.h"
#include "reader/highlighters/HighlightMenuCoordinator.h"
#include "reader/navigation/BookTabContentsViewController.h"
#include "reader/navigation/CitationViewController.h"
#include "reader/navigation/ReaderSidePanels.h"
#include "reader/notebook/model/NotebookViewModel2.h"
#include "reader/panels/options/ViewOptionsMaker.h"
#include "reader/printing/PrintJobDelegate.h"
#include "rx/Rx.h"
#include "shell/adapters/SessionProtocol.h"
#include "shell/config/AppConfiguration.h"
#include "windows/LibraryModels.h"
#include "windows/TabScreens.h"

#include <QPointer>
#include <QStringList>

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
class NotebookReaderDelegate;
} // namespace notebook

namespace flashcards {
class FlashcardsCoordinator;
}

namespace reader {

// The reader's hold on the shared book view model: the book, and its page
// labels and contents loaded once.
class BookViewModelReaderModel : public ReaderBookModel {
public:
    explicit BookViewModelReaderModel(std::shared_ptr<windows::BookViewModel> bookViewModel);

    std::shared_ptr<BookProtocol> book() const override;
    bool hasPageLabels() const override { return hasPageLabels_; }
    rx::Observable<std::optional<KRPageLabelCollection>> pageLabels() override;
    rx::Observable<TableOfContentsItemList> flattenedTableOfContents() override;

    const std::shared_ptr<windows::BookViewModel> bookViewModel;

private:
    bool hasPageLabels_ = false;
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
                          public reader::printing::PrintJobDelegate,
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
    };

    static inline const QString openPanelKey = QStringLiteral("OpenPanelKey");
    static inline const QString bookFitWidthKey = QStringLiteral("BookFitWidthKey");
    static inline const QString bookFitHeightKey = QStringLiteral("BookFitHeightKey");
    static inline const QString bookScaleKey = QStringLiteral("BookScaleKey");
    static inline const QString lastCheckKey = QStringLiteral("LastCheckForUpdatedBookKey");
    static constexpr double updateCheckInterval = 172800.0;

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
    const std::shared_ptr<windows::BookViewModel>& bookViewModel() const { return args_.bookViewModel; }
    const std::shared_ptr<ReaderBookModel>& readerBookModel() const { return bookModel_; }

    // Puts the page view into the book container.
    void embedReaderView(KRBookReaderProtocol& page);
    void embedReaderView() override { embedReaderView(*bookVC_); }
    void start();

    // windows::ReaderCoordinatorProtocol
    platform::ViewController* bookTabContentsViewController() override;
    platform::ViewController* flashcardReviewViewController() override;
    void navigate(std::shared_ptr<KRLink> link, std::optional<KRBookLocation> location,
        std::optional<QString> searchQuery, std::optional<windows::PanelType> panel) override;
    void openAssignment(std::shared_ptr<windows::AssignmentViewModel> assignment,
        std::optional<windows::AssignmentReadingViewModel> reading, std::optional<int> readingIndex) override;
    void configureFlashcardReview(std::shared_ptr<windows::FlashcardDeckViewModel> deck) override;
    windows::ReaderMenuState menuState() const override;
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
    void restorePageView() override;
    void readerViewWillDisappear() override;
    void showContinueToFullBook(const KRBookLocation& location) override;
    void positionHighlightMenu() override { }
    void dismissHighlightMenu() override { }

    // KRBookReaderDelegate
    std::optional<QImage> placeholderImage() override;
    QColor placeholderBackgroundColor() override;

    // Printing. The print dialog, made on first use and kept for every print
    // command of this book; the running jobs' toasts in start order; the
    // book's printed ranges (loaded at opening and after every job); the
    // texts of the book's page labels in book order; the print dialog's
    // popup while it shows.
    reader::printing::PercentBasedPrintViewController* percentPrintPageVC();
    const std::vector<QPointer<reader::printing::PrintToastViewController>>& printToastVCs() const
    {
        return printToastVCs_;
    }
    rx::BehaviorRelay<std::vector<KRPrintRangeHistoryRecord>> _printHistory {
        std::vector<KRPrintRangeHistoryRecord>()
    };
    QStringList pageLabels;
    popups::Popups* currentPopup() const { return currentPopup_.get(); }
    // reader::printing::PrintJobDelegate
    platform::ViewController* printAlertPresenter() override;
    void printJobFinished(const std::any& context) override;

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
    bool updateTimerArmed() const { return updateTimer_ != 0; }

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
    // Shows the highlight popover on a finished selection or a highlight click.
    const std::shared_ptr<highlighters::HighlightMenuCoordinator>& highlightMenu() const
    {
        return highlightMenu_;
    }
    static inline const QString noteToAddPrefix = QStringLiteral("NoteToAdd:");

    // Links clicked in the page.
    void handleOpenURL(const QUrl& url);
    // Opens a URL in the browser (replaced by tests).
    std::function<void(const QUrl&)> openInBrowser;

    // The flashcards panel of the tab, made on first use; null without a
    // flashcards service.
    std::shared_ptr<flashcards::FlashcardsCoordinator> flashcardsCoordinator();
    // Create Flashcard from the page: selects the flashcards panel first.
    void createFlashcard(const QString& text);

    std::optional<KRBookLocation> lastLocation;
    bool readAloudOn = false;
    bool tocEnabled = true;

    // The book identifier and the description that ends the reader's log
    // lines ("EPUB <id> '<title>'").
    QString bookIdentifier() const;
    QString bookDescription() const;

private:
    explicit ReaderCoordinator(Arguments arguments);
    bool openBook();
    void reactToOpenError(const BookOpenError& error);
    void showBookOpenError(const QString& description);
    void askToDownloadAgain(const QString& question);
    void setUpViews();
    void bindReaderViewModel();
    void bindPageView();
    std::shared_ptr<StorageEntityProtocol> bookState() const;
    QString bookTitle() const;
    void stopUpdateTimer();
    void loadPrintHistory();
    void bindPageLabels();
    // Shows the flashcards panel on the panel side while it is the open one.
    void updateFlashcardsPanel(const SplitViewControllerStatus& status);

    Arguments args_;
    std::shared_ptr<ReaderBookModel> bookModel_;
    std::shared_ptr<KRBookReaderProtocol> bookVC_;
    std::shared_ptr<ReaderViewModel> readerViewModel_;
    std::shared_ptr<NotebookViewModel2> notebookViewModel_;
    std::shared_ptr<notebook::NotebookReaderDelegate> notebookReader_;
    std::unique_ptr<notebook::NotebookCoordinator> notebookCoordinator_;
    std::shared_ptr<highlighters::HighlightMenuCoordinator> highlightMenu_;
    QPointer<BookTabContentsViewController> tabContents_;
    std::unique_ptr<navigation::ReaderSidePanels> sidePanels_;
    QPointer<assignments::BookAndAssignmentViewController> bookAndAssignmentVC_;
    QPointer<BookContainerViewController> container_;
    // The display-option popup of the book and its presenter while it shows.
    options::ViewOptionsMaker viewOptions_;
    std::unique_ptr<popups::Popups> viewOptionsPopup_;
    QPointer<reader::printing::PercentBasedPrintViewController> percentPrintPageVC_;
    std::vector<QPointer<reader::printing::PrintToastViewController>> printToastVCs_;
    std::unique_ptr<popups::Popups> currentPopup_;
    // The citation and page-link popups, made on first use, and the
    // presenter of the one showing.
    QPointer<navigation::CitationViewController> citationVC_;
    QPointer<navigation::CopyURLViewController> copyURLVC_;
    std::unique_ptr<popups::Popups> pagePopup_;
    platform::MainClock::TimerId updateTimer_ = 0;
    std::shared_ptr<flashcards::FlashcardsCoordinator> flashcardsCoordinator_;
    std::unique_ptr<highlighters::HighlightPopoverDelegate> popoverRequests_;
    rx::DisposeBag bag_;
};

} // namespace reader
