/*
 * Joins the window manager, the library's views and the assignment screens in one object that
 * implements an interface for each side over shared state. applyBookList stores the current list,
 * its size and its first book, and the show methods choose from these which view the container
 * displays. Instances come only from make, because the callbacks depend on weak_from_this(). The
 * view models and configuration are fixed at construction and held strongly, while the window
 * manager and app coordinator are held weakly.
 */
#pragma once

#include "assignments/AllAssignmentsViewController.h"
#include "library/info/ViewPanelViewController.h"
#include "library/model/LibraryCoordinatorProtocol.h"
#include "library/model/LibraryViewModel_V2.h"
#include "library/model/LibraryWebViewModel.h"
#include "library/views/DownloadCompleteViewController.h"
#include "library/views/LibraryContainerViewController.h"
#include "library/views/LibraryViewController.h"
#include "library/views/LibraryWebViewController.h"
#include "library/views/LoadingViewController.h"
#include "library/views/NullLibraryViewController.h"

#include "account/model/UserViewModel.h"
#include "platform/NotificationCenter.h"
#include "popups/AlertPresentable.h"
#include "popups/Toast.h"
#include "rx/Rx.h"
#include "shell/config/AppConfiguration.h"
#include "toolkit/text/SearchFields.h"
#include "windows/LibraryCoordinatorProtocol.h"
#include "windows/MainViewController.h"
#include "windows/TabScreens.h"

#include <QPointer>
#include <QUrl>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class KRLink;

namespace highlighters {
// A forward declaration is enough, since only shared_ptrs to it appear here and a shared_ptr takes
// its deleter where the object is made.
class ManageHighlightsCoordinator;
}

namespace library {

// Coordinates the Library tab: which view shows, the book notifications,
// incoming book links, the open, download, cancel, remove and update
// questions, the info panel and the library's commands. One per Library tab;
// the window manager owns it.
class LibraryCoordinator : public windows::LibraryCoordinatorProtocol,
                           public LibraryCoordinatorProtocol,
                           public toolkit::LibraryCoordinatorProtocol,
                           public popups::AlertPresentableProtocol,
                           public assignments::AssignmentOpeningProtocol,
                           public std::enable_shared_from_this<LibraryCoordinator> {
public:
    // The only way to get an instance. It comes back bound to the user's flags and the book list,
    // but the container does not exist until start.
    static std::shared_ptr<LibraryCoordinator> make(const windows::LibraryCoordinatorContext& context);
    // Makes the window manager build Library tabs with this coordinator.
    static void install();
    ~LibraryCoordinator() override;

    // windows::LibraryCoordinatorProtocol
    void start() override;
    platform::ViewController* libraryContainerViewController() const override;
    // Ends subscriptions, notification handlers and running update checks. The views stay until
    // the destructor.
    void shutDown() override;
    void showShop() override;
    void showMyAccount() override;
    void showHelp() override;
    void signOut() override;
    void updateLibrary() override;
    void showManageHighlighters() override;
    void focusLibrarySearch() override;
    void copyURL(const std::shared_ptr<BookViewModel>& book) override;
    void removeDownload(const std::shared_ptr<BookViewModel>& book) override;
    void downloadOrOpenBook(const std::shared_ptr<BookViewModel>& book, bool askFirst) override;
    bool validateLibraryMenuItem(QAction* item) override;
    std::shared_ptr<BookViewModel> selectedBook() const override { return selectedBookViewModel; }
    // The last value the sign-in stream delivered; false until the first one comes.
    bool isSignedIn() const override { return signedIn; }
    QStringList bookTitles() const override;

    // library::LibraryCoordinatorProtocol
    bool confirmCancelDownload(const std::shared_ptr<BookViewModel>& book) override;
    void showInfoPanel(const std::shared_ptr<BookViewModel>& book, const QString& segment,
        std::shared_ptr<BookContentSearchResultsViewModel> contentResults, const QString& query,
        QWidget* sender) override;
    void closeInfoPanel() override;
    void showLibraryTab() override;
    void showLibraryViewController() override;
    // Does nothing without a network connection; the same holds for showExplore.
    void showClasses() override;
    void showExplore() override;
    void showAllAssignments() override;
    bool hasClasses() const override { return hasClasses_; }
    bool hasExplore() const override { return hasExplore_; }
    bool notifyIfOffline(const QString& title) override;
    void libraryViewDidLayout() override;
    void loadingViewDidLayout() override;
    void setAssignmentArchived(bool archived, const QString& uuid) override;
    void openAssignmentWithIdentifier(const QString& uuid) override;
    // assignments::AssignmentOpeningProtocol
    void openAssignment(const std::shared_ptr<assignments::AssignmentViewModel>& assignment,
        std::optional<assignments::AssignmentReadingViewModel> reading,
        std::optional<int> readingIndex) override;
    // Null until showAllAssignments has made the view.
    assignments::AllAssignmentsViewController* allAssignmentsViewController() const
    {
        return allAssignments_;
    }
    bool isInfoPanelShowing() const override { return infoPanelShowing; }
    // The optional is never empty here. It carries the relay's stream, which gives the current
    // value on subscription, false at first.
    std::optional<rx::Observable<bool>> infoPanelShown() const override
    {
        return _infoPanelShown.asObservable();
    }
    void openBookOnDevice(const std::shared_ptr<BookViewModel>& book) override;
    // Null when the last applied list has no book with this identifier.
    std::shared_ptr<BookViewModel> findBookViewModel(const QString& identifier) const override;

    // The rest of the Library tab's operations.
    void applyBookList(const std::optional<BookViewModelList>& books);
    // A null book stands for an empty library; otherwise this is the library's single book.
    void showNullLibraryViewController(const std::shared_ptr<BookViewModel>& book);
    void openBook(const std::shared_ptr<BookViewModel>& book, windows::PanelType panel);
    void checkForBookUpdate(const std::shared_ptr<BookViewModel>& book, bool showErrors) override;
    void undoArchive(const QString& uuid);
    rx::Observable<bool> askToDownloadLinkedBook();
    void copyCitationToClipboard(const QString& citation) override;
    void openBookAtPanel(const std::shared_ptr<BookViewModel>& book, ReaderPanel panel) override;
    void openBookAtSearchHit(const std::shared_ptr<BookViewModel>& book,
        const std::optional<KRBookLocation>& location, const QString& query) override;

    // Views and state, for the views and tests.
    LibraryContainerViewController* container() const { return container_; }
    // Like the other view accessors, this is null while the view has not been made or after it has
    // been destroyed.
    LoadingViewController* loadingViewController() const { return loading_; }
    LibraryViewController* libraryViewController() const { return libraryView_; }
    NullLibraryViewController* nullLibraryViewController() const { return nullLibrary_; }
    LibraryWebViewController* classesViewController() const { return classes_; }
    LibraryWebViewController* exploreViewController() const { return explore_; }
    ViewPanelViewController* viewPanelViewController() const { return panel_; }
    DownloadCompleteViewController* downloadCompletedVC();
    popups::PopupToastViewController* popupToastVC();
    // A toast that closes by itself, for what a notification tells.
    void tellInTheWindow(const QString& text);
    // The one highlighter management, made on first use.
    std::shared_ptr<highlighters::ManageHighlightsCoordinator> manageHighlightsCoordinator();

    // Null when the context brought no user view model, so each use tests it first.
    const std::shared_ptr<account::UserViewModel> userViewModel;
    const std::shared_ptr<LibraryViewModel_V2> libraryViewModel;
    // Never null: the constructor makes a default one if the context has none.
    const std::shared_ptr<shell::AppConfiguration> appConfig;
    // Weak because the window manager owns the coordinator; a shared_ptr back would keep both
    // alive for good. Lock it for each use and expect null.
    const std::weak_ptr<windows::WindowManager> windowManagerDelegate;
    const std::weak_ptr<shell::AppCoordinatorProtocol> appCoordDelegate;
    QPointer<windows::MainViewController> mainViewController;

    std::optional<KRNetworkLocations> locations;
    // Whether the account's book list has been applied since the views were
    // made (an empty one counts once the library's first refresh has ended).
    bool bookListRead_ = false;
    // Whether the library's first refresh has ended (or there is no engine
    // library behind the view model).
    bool libraryIsCurrent() const;
    // This list, numberOfBooks and firstBook are set together in applyBookList and must stay in
    // step: hideOverlay and showLibraryTab read the count and first book, not the list. With no
    // books they are empty, 0 and null.
    BookViewModelList unfilteredBooklist;
    int numberOfBooks = 0;
    std::shared_ptr<BookViewModel> firstBook;
    bool signedIn = false;
    std::shared_ptr<StorageEntityProtocol> userStorageEntity;
    std::shared_ptr<StorageEntityProtocol> libraryCoordinatorEntity;
    std::shared_ptr<BookViewModel> selectedBookViewModel;
    bool infoPanelShowing = false;
    rx::BehaviorRelay<bool> _infoPanelShown { false };
    bool firstLayout = true;
    QPointer<QWidget> panelLaunchButton;
    // Holds the subscriptions of make and start alike; replacing it ends both sets.
    rx::DisposeBag disposeBag;
    // The update check in flight of each book.
    std::map<QString, rx::DisposeBag> bookUpdateDisposeBags;
    std::shared_ptr<highlighters::ManageHighlightsCoordinator> manageHighlightsCoordinator_;

private:
    explicit LibraryCoordinator(const windows::LibraryCoordinatorContext& context);
    void bindUserViewModel();
    void observeBookNotifications();
    void bookSelected(const std::shared_ptr<BookViewModel>& book, const std::shared_ptr<KRLink>& link);
    void libraryError(const ErrorMessage& message);
    // Called with true when a refresh starts and false when it ends; the outcome is read one turn
    // after the end.
    void refreshState(bool executing);
    void downloadRequested(const std::shared_ptr<BookProtocol>& book);
    void downloadFailed(const std::shared_ptr<BookViewModel>& book);
    // With updated set, a waiting assignment is not opened and only the popup can follow.
    void downloadFinished(const std::shared_ptr<BookViewModel>& book, bool updated);
    void updateFailed(const std::shared_ptr<BookViewModel>& book);
    void hideOverlay();
    // Fills field only when it is null and there is a connection, so callers must copy the pointer
    // back into their QPointer afterwards.
    void showWebPage(LibraryWebViewController*& field, LibraryWebViewModel::Kind kind);
    void openInBrowser(const QUrl& url);
    static QUrl fallbackPage(
        const QString& hostKey, const QString& defaultHost, const QString& path, const QString& query);
    // One assignment of a book, as the empty-library screen counts them.
    struct AssignmentRow {
        QString uuid;
        QString title;
        bool archived = false;
    };
    std::vector<AssignmentRow> assignmentsOf(const QString& bookIdentifier) const;
    // An assignment asked for while its book was still in the cloud: opened
    // in its tab once the book's download completes, dropped when it fails
    // or is cancelled. Kept by book identifier.
    struct AssignmentAwaitingBook {
        // Weak, so a waiting assignment does not keep a book alive that the library has let go.
        std::weak_ptr<BookViewModel> book;
        QString uuid;
        std::optional<int> readingIndex;
    };
    // A map holds one entry per key, so at most one assignment waits for each book. downloadFailed
    // erases the entry before it asks about another try.
    std::map<QString, AssignmentAwaitingBook> assignmentsAwaitingBooks_;
    void openAssignmentOnceDownloaded(const std::shared_ptr<BookViewModel>& book,
        const std::shared_ptr<assignments::AssignmentViewModel>& assignment, std::optional<int> readingIndex);
    // True tells downloadFinished that the assignment has been taken care of, and the completion
    // popup is skipped.
    bool openAssignmentAwaiting(const std::shared_ptr<BookViewModel>& book);
    void downloadCancelled(const std::shared_ptr<BookProtocol>& book);

    // These views are widgets that a parent may destroy. A QPointer then reads null, so the show
    // methods can make the view again and the destructor does not delete it twice.
    QPointer<LibraryContainerViewController> container_;
    QPointer<LoadingViewController> loading_;
    QPointer<LibraryViewController> libraryView_;
    QPointer<NullLibraryViewController> nullLibrary_;
    QPointer<LibraryWebViewController> classes_;
    QPointer<LibraryWebViewController> explore_;
    QPointer<ViewPanelViewController> panel_;
    QPointer<assignments::AllAssignmentsViewController> allAssignments_;
    // Owned here alone and freed with the coordinator, after the destructor's body has run.
    std::unique_ptr<DownloadCompleteViewController> downloadCompleted_;
    std::unique_ptr<popups::PopupToastViewController> toast_;
    bool hasClasses_ = false;
    bool hasExplore_ = false;
    // Set when an error alert was shown, while refreshFailed_ is set when the update action itself
    // reports a failure. Either one silences the completion notice, and both are cleared when a
    // run starts and once its outcome is read.
    bool refreshErrorShown_ = false;
    bool refreshFailed_ = false;
    // One entry for each observed book notification. Clearing the vector ends the observing, so it
    // is emptied first in both shutDown and the destructor.
    std::vector<platform::NotificationObservation> observations_;
};

} // namespace library
