#pragma once

#include "account/model/UserViewModel.h"
#include "library/model/LibraryViewModel_V2.h"
#include "platform/Geometry.h"
#include "popups/AlertPresentable.h"
#include "rx/Rx.h"
#include "shell/AppCoordinatorProtocol.h"
#include "shell/adapters/SessionProtocol.h"
#include "shell/config/AppConfiguration.h"
#include "windows/BookHistory.h"
#include "windows/ImportedBooks.h"
#include "windows/LibraryCoordinatorProtocol.h"
#include "windows/LibraryModels.h"
#include "windows/StoreFailureAlert.h"
#include "windows/TabScreens.h"

#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class KRBook;

namespace windows {

class TransitionViewController;
class MainViewController;
class TabContentViewController;
class TabButtonViewController;

// What the top coordinator holds of the window manager.
class WindowManagerProtocol {
public:
    virtual ~WindowManagerProtocol() = default;
    // Copies book files into the side-load folder and has the engine rescan.
    virtual void importSideLoadedBooks(const std::vector<QUrl>& urls) = 0;
};

// The signed-in part of the main window: the tab content with its tab bar,
// the tab list (Library first, then a Book tab per open book with its
// Assignment and FlashcardReview tabs right of it), the book histories, the
// window frame and the session bindings. One per showing of the library.
class WindowManager : public WindowManagerProtocol,
                      public popups::AlertPresentableProtocol,
                      public std::enable_shared_from_this<WindowManager> {
public:
    enum class TabKind { Book, Assignment, FlashcardReview, Library };

    struct TabType {
        TabKind kind = TabKind::Library;
        std::shared_ptr<ReaderCoordinatorProtocol> reader;
        std::shared_ptr<BookViewModel> book;
        std::shared_ptr<AssignmentViewModel> assignment;
        std::optional<AssignmentReadingViewModel> reading;
        std::shared_ptr<FlashcardDeckViewModel> deck;
    };

    struct TabInfo {
        TabType tabType;
        QPointer<platform::ViewController> tabViewItem;
        QString title;
        QPointer<TabButtonViewController> buttonController;
    };

    using ScreenAndFrame = std::pair<std::optional<int>, std::optional<platform::Rect>>;
    using ReaderFactory
        = std::function<std::shared_ptr<ReaderCoordinatorProtocol>(const std::shared_ptr<BookViewModel>&)>;

    static inline const QString bookRecentHistoryEntityName = QStringLiteral("BookRecentHistoryEntity");
    static inline const QString bookOpenHistoryEntityName = QStringLiteral("BookOpenHistoryEntity");
    static inline const QString hideTabBarEntityName = QStringLiteral("HideTabBarEntity");
    static constexpr double minimumSelectedTabWidth = 175;
    static constexpr double minimumDeselectedTabWidth = 75;
    static constexpr double maximumTabWidth = 221;
    static constexpr double imageOnlyWidth = 68;
    static constexpr double leftBorder = 29;
    static constexpr double rightBorder = 0;
    static constexpr double frameSaveInterval = 5.0;

    WindowManager(TransitionViewController* parentController, std::shared_ptr<SessionProtocol> session,
        std::shared_ptr<account::UserViewModel> userViewModel,
        std::shared_ptr<shell::AppConfiguration> appConfig,
        std::weak_ptr<shell::AppCoordinatorProtocol> appCoordDelegate);
    ~WindowManager() override;

    // Shows the tab content with the Library tab and binds the session;
    // none when the main window's controller is missing.
    std::shared_ptr<WindowManagerProtocol> startSession();
    void endSession();

    // Tabs.
    std::shared_ptr<ReaderCoordinatorProtocol> currentReaderCoordinator() const;
    void selectTab(int index);
    std::optional<int> indexOfBookTab(const std::shared_ptr<BookViewModel>& book) const;
    std::optional<int> indexOfTab(const QString& title) const;
    // The book's tab of that kind (not the Library tab).
    std::optional<int> indexOfTab(TabKind kind, const std::shared_ptr<BookViewModel>& book) const;
    void updateTabSize();
    void updateTabs(bool rebuildWindowsMenu);
    void rebuildWindowsMenuTabItems();
    void createLibraryTabView();
    void createTabView(const std::shared_ptr<BookViewModel>& book);
    void createTabView(const std::shared_ptr<BookViewModel>& book,
        const std::shared_ptr<AssignmentViewModel>& assignment,
        std::optional<AssignmentReadingViewModel> reading, std::optional<int> readingIndex);
    void createTabView(
        const std::shared_ptr<BookViewModel>& book, const std::shared_ptr<FlashcardDeckViewModel>& deck);
    void removeTab(int index);

    // Opening and closing.
    void openBook(const std::shared_ptr<BookViewModel>& book, std::shared_ptr<KRLink> link = nullptr,
        std::optional<KRBookLocation> location = std::nullopt,
        std::optional<QString> searchQuery = std::nullopt, std::optional<PanelType> panel = std::nullopt);
    void openBook(const std::shared_ptr<BookViewModel>& book,
        const std::shared_ptr<AssignmentViewModel>& assignment,
        std::optional<AssignmentReadingViewModel> reading, std::optional<int> readingIndex);
    void openFlashcardReview(
        const std::shared_ptr<BookViewModel>& book, const std::shared_ptr<FlashcardDeckViewModel>& deck);
    void selectAssignmentTab(const std::shared_ptr<BookViewModel>& book);
    void selectFlashcardReviewTab(const std::shared_ptr<BookViewModel>& book);
    void close(const std::shared_ptr<BookViewModel>& book);
    // Closes the tabs of the book with this identifier (an engine book whose
    // file is replaced, or a book removed from the device).
    void closeBookWithIdentifier(const QString& identifier);
    void close(const KRBook& book);
    void close(const BookProtocol& book);
    void closeAssignment(const std::shared_ptr<BookViewModel>& book);
    void closeFlashcardReview(const std::shared_ptr<BookViewModel>& book);
    void closeCurrentTab();
    void closeAllBookTabs();
    void closeStaleTabs(const AssignmentList& assignments, const std::optional<BookViewModelList>& books);
    void onSignOut();
    void onCloseApp();

    // Reopening the books of the last run (once per session). Waits for the
    // library's first list when it has not arrived yet.
    void reopenBooks(const std::optional<BookViewModelList>& books);
    std::optional<BookViewModelList> currentBookList() const;

    // Window frame.
    void windowFrameChanged();
    void restoreWindowFrame();
    void saveWindowFrame(const ScreenAndFrame& value);

    // Importing book files.
    void importSideLoadedBooks(const std::vector<QUrl>& urls) override;
    void processURLs(const std::vector<QUrl>& urls);
    void addSideLoadedBooks(const std::vector<QUrl>& urls, const QString& folder);
    // Opens the imported books the list holds now, each in its tab.
    void openImportedBooks(const std::optional<BookViewModelList>& books);

    void toggleTabBar();

    // The titles the library tab shows, in order.
    QStringList libraryTitles() const;

    const std::shared_ptr<shell::AppConfiguration>& appConfig() const { return appConfig_; }
    const std::shared_ptr<account::UserViewModel>& userViewModel() const { return userViewModel_; }
    MainViewController* mainViewController() const;

    std::vector<TabInfo> tabs;
    std::optional<BookHistory> bookRecentHistory;
    std::optional<BookHistory> bookOpenHistory;
    std::shared_ptr<StorageEntityProtocol> userStorageEntity;
    QPointer<TabContentViewController> tabContentViewController;
    // Made by the factory the application installs; without one the Library
    // tab cannot be built.
    static inline LibraryCoordinatorFactory libraryCoordinatorFactory;
    std::shared_ptr<LibraryCoordinatorProtocol> libraryCoordinator;
    // The user's library (the user view model's).
    std::shared_ptr<library::LibraryViewModel_V2> libraryViewModel;
    std::shared_ptr<AssignmentListViewModel> assignmentListViewModel;
    // Makes the reader of a book tab; none when the book cannot be opened.
    ReaderFactory readerFactory;
    platform::Size tabSize { 150, 50 };
    const bool appDirtyExit;
    std::vector<QUrl> urlsToOpen;
    bool windowSizeRestored = false;
    bool saveWindowResizes = false;
    rx::BehaviorRelay<ScreenAndFrame> _windowScreenAndFrame { ScreenAndFrame() };
    int selectedTabNumber = 0;
    bool reopenedBooksFromLastSession = false;
    bool signedIn = false;

private:
    void bindSession();
    TabButtonViewController* createTabButton(const std::shared_ptr<BookViewModel>& book,
        const std::shared_ptr<AssignmentViewModel>& assignment,
        const std::shared_ptr<FlashcardDeckViewModel>& deck, const QString& title, bool hasClose,
        bool isSelected, const std::optional<QImage>& image);
    void addWindowsMenuTabItem(const QString& title, int index, bool isSelected);
    void insertTabItem(int index, platform::ViewController* item);
    // Puts an Assignment or FlashcardReview tab, with its button, directly
    // right of its book's tab.
    void insertTabRightOfBook(int bookIndex, const TabType& type, platform::ViewController* item,
        const QString& title, const std::optional<QImage>& icon);
    // The reader of a new Book or Assignment tab; when none can be made, or
    // the book has left the device, the book is closed and there is none.
    std::shared_ptr<ReaderCoordinatorProtocol> makeReader(const std::shared_ptr<BookViewModel>& book);
    void runReopenStep(const BookViewModelList& books);
    void importError();
    bool isOnDevice(const std::shared_ptr<BookViewModel>& book) const;
    // Whether the library's list is its real content (the engine's library
    // ended its first refresh; a list pushed by hand always is).
    bool libraryHasLoaded() const;

    QPointer<TransitionViewController> parentController_;
    std::shared_ptr<SessionProtocol> session_;
    std::shared_ptr<account::UserViewModel> userViewModel_;
    std::shared_ptr<shell::AppConfiguration> appConfig_;
    std::weak_ptr<shell::AppCoordinatorProtocol> appCoordDelegate_;
    QPointer<MainViewController> mainViewController_;
    QColor color10C_;
    bool reopenWaiting_ = false;
    rx::DisposeBag disposeBag_;
    // Whether this session's user was seen signed in; the sign-in has ended
    // by itself when the user is no longer.
    bool sawSignedIn_ = false;
    bool signInEnded() const;
    std::unique_ptr<StoreFailureAlert> storeFailureAlert_;
    rx::DisposeBag reopenBag_;
    std::unique_ptr<ImportedBooks> importedBooks_;
};

} // namespace windows
