/*
 * Turns streams and notifications into what the Library tab shows. make builds the coordinator and
 * binds the book list and the user's flags; start then creates the container and loading views,
 * subscribes to selections, errors and refresh runs, and activates the view model last.
 * applyBookList and refreshState share bookListRead_, which decides when the loading view gives
 * way to the books. The other views are made on first use, and the stored callbacks refer to the
 * coordinator weakly, so an event that arrives after its end does nothing. shutDown and the
 * destructor both end the subscriptions.
 */
#include "library/coordinator/LibraryCoordinator.h"
#include "assignments/BookAndAssignmentViewController.h"
#include "platform/Storyboard.h"
#include "reader/highlighters/ManageHighlightsCoordinator.h"
#include "reader/highlighters/model/ManageHighlightersHandle.h"

#include "library/model/BookNotifications.h"
#include "library/views/DownloadCompleteViewController.h"
#include "library/views/LibraryContainerViewController.h"
#include "library/views/LibraryViewController.h"
#include "library/views/LibraryWebViewController.h"
#include "library/views/LoadingViewController.h"
#include "library/views/NullLibraryViewController.h"
#include "library/views/Storyboards.h"

#include "engine/net/ReactiveReachability.h"
#include "log/Log.h"
#include "platform/Localization.h"
#include "platform/MainClock.h"
#include "popups/Toast.h"
#include "windows/WindowManager.h"

#include <QPushButton>

#include <algorithm>

namespace library {

using platform::localized;

std::shared_ptr<LibraryCoordinator> LibraryCoordinator::make(
    const windows::LibraryCoordinatorContext& context)
{
    // The library's screens that the assignment screens replace.
    assignments::registerStoryboardScenes();
    // The constructor is private, so std::make_shared could not call it; plain new inside a member
    // can.
    std::shared_ptr<LibraryCoordinator> coordinator(new LibraryCoordinator(context));
    // Binding waits until a shared_ptr owns the object: inside the constructor weak_from_this() is
    // still empty, and each subscription would hold a reference that never locks.
    coordinator->bindUserViewModel();
    return coordinator;
}

void LibraryCoordinator::install()
{
    assignments::registerStoryboardScenes();
    registerStoryboardScenes();
    // The factory is static and captures nothing, so it outlives any single coordinator. It has to
    // be set before the window manager builds a Library tab through it.
    windows::WindowManager::libraryCoordinatorFactory = [](const windows::LibraryCoordinatorContext& context)
        -> std::shared_ptr<windows::LibraryCoordinatorProtocol> { return make(context); };
}

// Parts missing from the context are replaced here: without a user view model the library gets one
// made from four nulls, and without a configuration it gets a default one, so appConfig is never
// null and is used unchecked below. The user view model itself may stay null.
LibraryCoordinator::LibraryCoordinator(const windows::LibraryCoordinatorContext& context)
    : userViewModel(context.userViewModel)
    , libraryViewModel(context.userViewModel ? context.userViewModel->libraryViewModel_V2()
                                             : LibraryViewModel_V2::make(nullptr, nullptr, nullptr, nullptr))
    , appConfig(context.appConfig ? context.appConfig : std::make_shared<shell::AppConfiguration>())
    , windowManagerDelegate(context.windowManager)
    , appCoordDelegate(context.appCoordDelegate)
    , mainViewController(context.mainViewController)
{
    // Without a user view model both storage entities stay null, so code that writes marks has to
    // test for that, as downloadRequested does.
    userStorageEntity = userViewModel ? userViewModel->userStorageEntity() : nullptr;
    if (userStorageEntity) {
        // setBool takes the value first and the key second. This runs for each coordinator made
        // with storage, so the mark starts at false again each time.
        userStorageEntity->setBool(false, QStringLiteral("UserHasSeenTTSOnboarding"));
        libraryCoordinatorEntity
            = userStorageEntity->getOrCreateChild(QStringLiteral("LibraryCoordinatorEntity"));
    }
    if (mainViewController)
        mainViewController->shopNowEnabled = appConfig->shopNowEnabled;
}

LibraryCoordinator::~LibraryCoordinator()
{
    // Observers and subscriptions go before the views, so no handler is still registered while the
    // views are deleted. Weak references to this object have already stopped locking at this
    // point.
    observations_.clear();
    disposeBag = rx::DisposeBag();
    // A QPointer reads null once its widget is gone and deleting null does nothing, so a view that
    // a parent widget already destroyed is not deleted twice. The container goes last, after the
    // views shown in it.
    delete panel_.data();
    delete libraryView_.data();
    delete nullLibrary_.data();
    delete classes_.data();
    delete explore_.data();
    delete loading_.data();
    delete container_.data();
}

void LibraryCoordinator::bindUserViewModel()
{
    const std::weak_ptr<LibraryCoordinator> weak = weak_from_this();
    if (userViewModel) {
        // An error in this stream ends as an empty value, which clears locations instead of
        // leaving the last one standing. showWebPage reads the field only when it makes a page.
        userViewModel->locations()
            .catchErrorJustReturn(std::nullopt)
            .observeOn(rx::MainScheduler::instance())
            .subscribe(rx::weakly(weak,
                [](LibraryCoordinator& self, const std::optional<KRNetworkLocations>& value) {
                    self.locations = value;
                }))
            .disposed(disposeBag);
        // signedIn follows the stream's events and answers isSignedIn(). libraryError and
        // refreshState ask the user view model itself, so their answer does not depend on this
        // event having been delivered.
        userViewModel->_signedIn.asObservable()
            .observeOn(rx::MainScheduler::instance())
            .subscribe(rx::weakly(weak, [](LibraryCoordinator& self, bool value) { self.signedIn = value; }))
            .disposed(disposeBag);
        // Builds the subscriber for either flag: true stores into hasClasses_, false into
        // hasExplore_. A value not yet known counts as false, so the flag stays off until a real
        // true arrives.
        auto flag = [weak](bool classes) {
            return rx::weakly(weak, [classes](LibraryCoordinator& self, const std::optional<bool>& value) {
                (classes ? self.hasClasses_ : self.hasExplore_) = value.value_or(false);
                // Before the first list the loading screen stays; the list
                // sets the tabs up with the flags of that moment.
                if (self.container_ && self.bookListRead_)
                    self.container_->setupTabButtons(self.unfilteredBooklist.empty());
            });
        };
        userViewModel->hasExplore().subscribe(flag(false)).disposed(disposeBag);
        userViewModel->_hasClasses.asObservable()
            .observeOn(rx::MainScheduler::instance())
            .subscribe(flag(true))
            .disposed(disposeBag);
    }
    // Bound even without a user view model. An empty optional passes through as "not read yet",
    // while an error becomes a real, empty list. Repeats of the same list are dropped, so
    // applyBookList does not run again after a refresh that changed nothing; refreshState covers
    // that case.
    libraryViewModel->_books.asObservable()
        .catchErrorJustReturn(BookViewModelList {})
        .distinctUntilChanged(sameBooks)
        .observeOn(rx::MainScheduler::instance())
        .subscribe(rx::weakly(weak,
            [](LibraryCoordinator& self, const std::optional<BookViewModelList>& books) {
                self.applyBookList(books);
            }))
        .disposed(disposeBag);
}

void LibraryCoordinator::start()
{
    // shared_from_this() throws unless a shared_ptr already owns the object, so start needs a
    // coordinator that came from make.
    if (mainViewController)
        mainViewController->delegate = shared_from_this();
    const std::weak_ptr<LibraryCoordinator> weak = weak_from_this();
    // The highlight popover's gear and the notebook reach management here.
    highlighters::ManageHighlightersHandle::install({
        [weak] {
            // A coordinator that is gone answers no, just as a signed-out one does.
            const auto self = weak.lock();
            return self && self->signedIn;
        },
        [weak](QWidget* from) {
            if (const auto self = weak.lock())
                self->manageHighlightsCoordinator()->showManageHighlighters(from);
        },
    });
    container_ = new LibraryContainerViewController;
    container_->setTitle(localized("Library"));
    container_->delegate = weak;
    container_->rotors = toolkit::RotorRegistrar(mainViewController.data());
    container_->view();
    container_->setAppConfig(appConfig);
    loading_ = new LoadingViewController;
    loading_->delegate = weak;
    loading_->view();
    loading_->setAppConfig(appConfig);
    loading_->andThenButton()->hide();
    container_->embed(loading_);
    // The tabs are set up when the first list arrives (an empty library
    // opens on a web page, which would hide the loading screen).
    bookListRead_ = false;

    libraryViewModel->bookSelected()
        .observeOn(rx::MainScheduler::instance())
        .subscribe(rx::weakly(weak,
            [](LibraryCoordinator& self, const LibraryViewModel_V2::BookSelection& selection) {
                self.bookSelected(selection.first, selection.second);
            }))
        .disposed(disposeBag);
    refreshErrorShown_ = false;
    libraryViewModel->_errors.asObservable()
        .observeOn(rx::MainScheduler::instance())
        .subscribe(rx::weakly(
            weak, [](LibraryCoordinator& self, const ErrorMessage& message) { self.libraryError(message); }))
        .disposed(disposeBag);
    // The failure is only noted here; refreshState reads the flag when the run is over. An error
    // without an underlying one does not count as a failed refresh.
    libraryViewModel->updateAction()
        .errors()
        .subscribe(rx::weakly(weak,
            [](LibraryCoordinator& self, const rx::ActionError& error) {
                if (error.underlying())
                    self.refreshFailed_ = true;
            }))
        .disposed(disposeBag);
    // The first value is dropped because it is the state at subscription, not a change: a false
    // there would pass for the end of a refresh and announce an updated list.
    libraryViewModel->updateAction()
        .executing()
        .skip(1)
        .observeOn(rx::MainScheduler::instance())
        .subscribe(
            rx::weakly(weak, [](LibraryCoordinator& self, bool executing) { self.refreshState(executing); }))
        .disposed(disposeBag);
    observeBookNotifications();
    // Without a coordinator there is nobody to ask, and the answer is false, the same as a No.
    libraryViewModel->processLinks([weak]() -> rx::Observable<bool> {
        auto self = weak.lock();
        return self ? self->askToDownloadLinkedBook() : rx::just(false);
    });
    // Last, so that whatever activation sets off finds the views and subscriptions above in place.
    libraryViewModel->setActive(true);
}

void LibraryCoordinator::shutDown()
{
    observations_.clear();
    // Replacing the bag drops the old one together with its subscriptions. That includes the book
    // list and flags bound by make, which start does not bind again, so a coordinator is not
    // restarted after this.
    disposeBag = rx::DisposeBag();
    bookUpdateDisposeBags.clear();
}

platform::ViewController* LibraryCoordinator::libraryContainerViewController() const
{
    // Null until start has made the container, and again once the container has been destroyed.
    return container_;
}

QStringList LibraryCoordinator::bookTitles() const
{
    QStringList titles;
    for (const auto& book : unfilteredBooklist)
        titles << book->title();
    return titles;
}

DownloadCompleteViewController* LibraryCoordinator::downloadCompletedVC()
{
    // Made on first need and then kept. bookSelected comes through here too, so opening a book can
    // create it before any download has finished.
    if (!downloadCompleted_) {
        downloadCompleted_ = std::make_unique<DownloadCompleteViewController>();
        downloadCompleted_->delegate = weak_from_this();
        downloadCompleted_->view();
    }
    return downloadCompleted_.get();
}

popups::PopupToastViewController* LibraryCoordinator::popupToastVC()
{
    if (!toast_) {
        toast_ = std::make_unique<popups::PopupToastViewController>();
        toast_->view();
    }
    return toast_.get();
}

// --- the view rule ----------------------------------------------------------

void LibraryCoordinator::applyBookList(const std::optional<BookViewModelList>& books)
{
    // A missing list is stored as an empty one; from here on only books itself still tells "not
    // read" from "read and empty".
    unfilteredBooklist = books.value_or(BookViewModelList {});
    // No list yet (the library has not been read), or one before the first
    // refresh has ended with no book of the account in it (empty, or only
    // the books side-loaded on this device), is not the account's library:
    // the loading screen and the tabs wait for the account's list, so that a
    // signed-in start does not open its Classes or Explore page (and start
    // the web engine) nor a library of side-loaded books while its books load.
    const auto fromAccount = [](const BookViewModelList& list) {
        return std::any_of(list.begin(), list.end(),
            [](const auto& model) { return model && model->book && !model->book->isSideLoaded(); });
    };
    // Once true, this stays true. Three side-loaded books before the first refresh ends leave it
    // false, since neither test holds; one account book among them sets it at once. An empty list
    // sets it only when libraryIsCurrent() is true, and a missing list never does.
    bookListRead_ = bookListRead_ || (books.has_value() && (fromAccount(*books) || libraryIsCurrent()));
    const int count = static_cast<int>(unfilteredBooklist.size());
    LOG_DEBUG("unfilteredBooklist count: {}", count);
    // With 12 books the English message reads "Processing 12 books..."; with none, the wording
    // without a number is used. The text is set before the early return below, so it keeps up
    // while the loading view stays.
    if (loading_)
        loading_->setMessage(localized("Retrieving Library Information..."),
            count == 0 ? localized("Processing books...")
                       : localized("Processing %d books...").replace("%d", QString::number(count)));
    // Count and first book are stored before the early return: when the refresh ends with the
    // loading view still up, showLibraryTab picks its view from these two fields alone.
    numberOfBooks = count;
    firstBook = count > 0 ? unfilteredBooklist.front() : nullptr;
    // The loading screen stays until the account's list is known or the
    // first refresh has ended.
    if (!bookListRead_ && loading_ && container_ && container_->current() == loading_)
        return;
    // Reads numberOfBooks, so it has to follow the assignment above.
    hideOverlay();
    if (container_) {
        // A list that gets this far brings the first tab forward, so one arriving while Classes or
        // Explore shows returns the user to the books.
        container_->selectTabButton(container_->tabButton1());
        container_->updateTabAccessibility(1);
        if (bookListRead_)
            container_->setupTabButtons(unfilteredBooklist.empty());
    }
    // Two or more books get the library view. A single book is shown by the null-library view,
    // which receives a null firstBook when there are none.
    if (count > 1)
        showLibraryViewController();
    else
        showNullLibraryViewController(firstBook);
}

void LibraryCoordinator::hideOverlay()
{
    // The same test that picks the view to show, so only the view matching the current count has
    // its overlay cleared, and only if it has been made.
    if (numberOfBooks > 1) {
        if (libraryView_)
            libraryView_->setOverlay(QString(), QString());
    } else if (nullLibrary_) {
        nullLibrary_->setOverlay(QString(), QString());
    }
}

void LibraryCoordinator::showLibraryTab()
{
    if (container_) {
        container_->selectTabButton(container_->tabButton1());
        container_->updateTabAccessibility(1);
    }
    // Works from the last applied count and first book, without a new list. Before any list has
    // come the count is 0, and the null-library view opens with no book.
    if (numberOfBooks > 1)
        showLibraryViewController();
    else
        showNullLibraryViewController(firstBook);
}

void LibraryCoordinator::showLibraryViewController()
{
    // Setup happens once per view; later calls only bring it forward. If the view was destroyed,
    // the QPointer reads null and a new one is built and bound.
    if (!libraryView_) {
        libraryView_ = new LibraryViewController;
        libraryView_->delegate = weak_from_this();
        libraryView_->rotors = toolkit::RotorRegistrar(mainViewController.data());
        libraryView_->setAppConfig(appConfig);
        libraryView_->view();
        libraryView_->setLibraryViewModel(libraryViewModel);
        if (userViewModel)
            if (auto assignments = userViewModel->assignmentListViewModel()) {
                // Assignments are bound only while the view is being made. If the user view model
                // has no assignment list at that moment, the view goes without one.
                assignments->setActive(true);
                libraryView_->bindAssignments(assignments->_assignments.asObservable());
            }
        const std::weak_ptr<LibraryCoordinator> weak = weak_from_this();
        // The view keeps this callback, so it holds the coordinator weakly. Besides showing the
        // books it selects window tab 0, which showLibraryTab does not do by itself.
        libraryView_->showLibraryTab = [weak] {
            if (auto self = weak.lock()) {
                self->showLibraryTab();
                if (auto manager = self->windowManagerDelegate.lock())
                    manager->selectTab(0);
            }
        };
    }
    if (container_)
        container_->transition(libraryView_);
}

void LibraryCoordinator::showNullLibraryViewController(const std::shared_ptr<BookViewModel>& book)
{
    // Remembered because nullLibrary_ is set by the time the last lines run. A new view is
    // configured before it is brought forward; an existing one is brought forward first and then
    // configured.
    const bool made = !nullLibrary_;
    if (made) {
        nullLibrary_ = new NullLibraryViewController;
        nullLibrary_->delegate = weak_from_this();
        nullLibrary_->view();
        nullLibrary_->setAppConfig(appConfig);
        nullLibrary_->debugButton()->hide();
    } else if (container_) {
        container_->transition(nullLibrary_);
    }
    // Zeroed first, so that a call without a book does not keep the previous book's number. With
    // three assignments, one of them archived, the loop gives 2. The count is in place before
    // configure runs.
    nullLibrary_->bookUnarchivedAssignmentsCount = 0;
    if (book) {
        int count = 0;
        for (const auto& row : assignmentsOf(book->identifier()))
            if (!row.archived)
                ++count;
        nullLibrary_->bookUnarchivedAssignmentsCount = count;
    }
    nullLibrary_->configure(book);
    if (made && container_)
        container_->transition(nullLibrary_);
}

void LibraryCoordinator::showClasses()
{
    // A QPointer cannot bind to the plain pointer reference that showWebPage takes, so the value
    // goes out through a local and back. Offline, a null local comes back null and the next call
    // tries again.
    LibraryWebViewController* field = classes_;
    showWebPage(field, LibraryWebViewModel::Kind::classes);
    classes_ = field;
}

void LibraryCoordinator::showExplore()
{
    LibraryWebViewController* field = explore_;
    showWebPage(field, LibraryWebViewModel::Kind::explore);
    explore_ = field;
}

void LibraryCoordinator::showWebPage(LibraryWebViewController*& field, LibraryWebViewModel::Kind kind)
{
    // Without a connection the current view stays and no page is made, even if this page was
    // opened before.
    if (ReactiveReachability::shared().connection() == Reachability::Connection::none) {
        LOG_INFO("not on wifi");
        return;
    }
    if (!field) {
        field = new LibraryWebViewController;
        field->view();
        field->appCoordDelegate = appCoordDelegate;
        // Kind, user, locations and URL scheme are handed over once, when the page is made. A
        // later change of locations does not rebuild a page that exists.
        field->setViewModel(LibraryWebViewModel::make(
            kind, userViewModel ? userViewModel->user : nullptr, locations, appConfig->urlScheme));
    }
    if (container_)
        container_->transition(field);
}

void LibraryCoordinator::openBookOnDevice(const std::shared_ptr<BookViewModel>& book)
{
    // The null second argument is the link: the book opens without one. With the window manager
    // gone, nothing happens.
    if (auto manager = windowManagerDelegate.lock())
        manager->openBook(book, nullptr);
}

std::shared_ptr<BookViewModel> LibraryCoordinator::findBookViewModel(const QString& identifier) const
{
    // Searches the last applied list, including one still held back behind the loading view. Null
    // entries are skipped, the first match wins, and no match gives null.
    for (const auto& book : unfilteredBooklist)
        if (book && book->identifier() == identifier)
            return book;
    return nullptr;
}

void LibraryCoordinator::showAllAssignments()
{
    if (!container_)
        return;
    if (!allAssignments_) {
        // The scene is looked up by name, so it must have been registered beforehand. If the
        // lookup gives null, the current view stays and the next call looks again.
        allAssignments_ = platform::Storyboard::named(QStringLiteral("Library"))
                              .instantiateController<assignments::AllAssignmentsViewController>(
                                  QStringLiteral("AllAssignmentsViewController"));
        if (!allAssignments_)
            return;
        allAssignments_->view();
        allAssignments_->setAppConfig(appConfig);
        allAssignments_->setup(userViewModel ? userViewModel->assignmentListViewModel() : nullptr,
            libraryViewModel, weak_from_this());
    }
    container_->transition(allAssignments_);
}

// --- book notifications ----------------------------------------------------

void LibraryCoordinator::observeBookNotifications()
{
    auto& center = platform::NotificationCenter::defaultCenter();
    const std::weak_ptr<LibraryCoordinator> weak = weak_from_this();
    // This lambda captures by reference because it is used only within this method. The handler it
    // registers outlives the method, so that one copies the weak reference and the function.
    auto observe
        = [&](const QString& name, std::function<void(LibraryCoordinator&, const std::any&)> handler) {
              observations_.emplace_back(
                  center, center.addObserver(name, [weak, handler](const platform::Notification& note) {
                      if (auto self = weak.lock())
                          handler(*self, note.object);
                  }));
          };
    auto bookOf = [](const std::any& object) {
        // The pointer form of any_cast gives null for another type instead of throwing, so a note
        // with an unexpected object is ignored. The type must match exactly: a shared_ptr to
        // BookViewModel is not found as one to BookProtocol, hence the two helpers.
        const auto* book = std::any_cast<std::shared_ptr<BookProtocol>>(&object);
        return book ? *book : nullptr;
    };
    auto modelOf = [](const std::any& object) {
        const auto* model = std::any_cast<std::shared_ptr<BookViewModel>>(&object);
        return model ? *model : nullptr;
    };
    observe(BookRemovedFromDeviceNotification, [bookOf](LibraryCoordinator& self, const std::any& object) {
        if (auto book = bookOf(object))
            if (auto manager = self.windowManagerDelegate.lock())
                manager->close(*book);
    });
    observe(BookDownloadWasRequestedNotification, [bookOf](LibraryCoordinator& self, const std::any& object) {
        if (auto book = bookOf(object))
            self.downloadRequested(book);
    });
    observe(BookDownloadCanceledNotification, [bookOf](LibraryCoordinator& self, const std::any& object) {
        if (auto book = bookOf(object))
            self.downloadCancelled(book);
    });
    observe(BookDownloadFailedNotification, [modelOf](LibraryCoordinator& self, const std::any& object) {
        if (auto model = modelOf(object))
            self.downloadFailed(model);
    });
    observe(BookDownloadedNotification, [modelOf](LibraryCoordinator& self, const std::any& object) {
        if (auto model = modelOf(object))
            self.downloadFinished(model, false);
    });
    // An update ends through the same handler as a download; true keeps it from opening an
    // assignment that waits for the book.
    observe(BookUpdatedNotification, [modelOf](LibraryCoordinator& self, const std::any& object) {
        if (auto model = modelOf(object))
            self.downloadFinished(model, true);
    });
    observe(BookUpdateFailedNotification, [modelOf](LibraryCoordinator& self, const std::any& object) {
        if (auto model = modelOf(object))
            self.updateFailed(model);
    });
}

void LibraryCoordinator::bookSelected(
    const std::shared_ptr<BookViewModel>& book, const std::shared_ptr<KRLink>& link)
{
    if (!book)
        return;
    // The popup is closed only when it is open for this very model object, so one announcing a
    // different book stays.
    auto* popup = downloadCompletedVC();
    if (popup->bookViewModel == book && popup->currentPopup())
        popup->currentPopup()->close();
    // Only the window manager is captured weakly, and the coordinator not at all, so the book
    // still opens if the coordinator ends during the delay. Book and link are held strongly until
    // then.
    const std::weak_ptr<windows::WindowManager> manager = windowManagerDelegate;
    platform::mainAfter(1.2, [manager, book, link] {
        if (auto windows = manager.lock())
            windows->openBook(book, link);
    });
}

void LibraryCoordinator::libraryError(const ErrorMessage& message)
{
    // Failed downloads have their own question in downloadFailed. The comparison uses the
    // untranslated title, and returning here leaves refreshErrorShown_ alone, so such an error
    // does not silence the refresh notice.
    if (message.title == QLatin1String("Download Failed"))
        return;
    // A refresh that fails because the sign-in has ended is answered by the
    // sign-in screen, not by an alert over it.
    if (userViewModel && !userViewModel->isSignedIn()) {
        LOG_INFO("library error after sign-out not shown: {}", message.title);
        return;
    }
    presentError(container_, message.title, message.description);
    // The user has now seen an alert, so refreshState will not follow it with a completion notice.
    refreshErrorShown_ = true;
}

void LibraryCoordinator::refreshState(bool executing)
{
    if (executing) {
        // Both flags belong to one run, so an error left from before it cannot silence the notice
        // at its end.
        refreshErrorShown_ = false;
        refreshFailed_ = false;
        return;
    }
    // The failure of the run is reported after its executing state fell, so
    // the outcome is read on the next turn.
    const std::weak_ptr<LibraryCoordinator> weak = weak_from_this();
    platform::mainAsync([weak] {
        auto self = weak.lock();
        if (!self)
            return;
        // A refresh cut off by the end of the sign-in did not update the list.
        const bool signedIn = !self->userViewModel || self->userViewModel->isSignedIn();
        // The notice appears only if no alert was shown, the action reported no failure and the
        // user is still signed in. Without a user view model the sign-in test passes.
        if (!self->refreshErrorShown_ && !self->refreshFailed_ && signedIn)
            self->notification(
                localized("Library Update Complete"), localized("Your book list has been updated"));
        self->refreshErrorShown_ = false;
        self->refreshFailed_ = false;
        self->hideOverlay();
        // An empty list read before the refresh is the library's once the
        // refresh has ended, whatever its outcome (the same list is not
        // published again).
        if (!self->bookListRead_ && self->libraryIsCurrent() && self->container_) {
            self->bookListRead_ = true;
            // Comes before the loading test below, because setting up the tabs may itself change
            // which view is current.
            self->container_->setupTabButtons(self->unfilteredBooklist.empty());
        }
        // The refresh has ended, whatever its outcome: a library still
        // loading shows what it has (none, or the side-loaded books).
        if (self->loading_ && self->container_ && self->container_->current() == self->loading_) {
            self->hideOverlay();
            // Uses the stored count: with 0 books it opens the null-library view, with 5
            // side-loaded ones the library view.
            self->showLibraryTab();
        }
    });
}

bool LibraryCoordinator::libraryIsCurrent() const
{
    // With no engine library there is no refresh to wait for, so that counts as current and even
    // an empty list is accepted at once.
    return !libraryViewModel || !libraryViewModel->library || libraryViewModel->library->isValid();
}

// A new download resets the book's opened mark to false. The key ends in the identifier, so each
// book has its own: "abc" is kept under "HasUserOpenedBookKeyabc". Without storage the mark is
// skipped.
void LibraryCoordinator::downloadRequested(const std::shared_ptr<BookProtocol>& book)
{
    LOG_DEBUG("BookDownloadWasRequested {}", book->identifier());
    // A store that cannot take the mark (a full disk) says so itself; the
    // download goes on.
    if (const auto opened = userStorageEntity
            ? userStorageEntity->getOrCreateChild(QStringLiteral("OpenedBooksEntity"))
            : nullptr)
        opened->setBool(false, QStringLiteral("HasUserOpenedBookKey") + book->identifier());
}

void LibraryCoordinator::downloadFailed(const std::shared_ptr<BookViewModel>& book)
{
    LOG_DEBUG("BookDownloadFailed {}", book->identifier());
    // The failure question says why an assignment waiting for the book does
    // not open; trying again downloads the book alone.
    assignmentsAwaitingBooks_.erase(book->identifier());
    book->cancelDownload();
    if (libraryView_)
        libraryView_->removeFromDownloads(book);
    // Offline the book needs a connection first: the question says so.
    const QString details = Reachability::shared().isReachable()
        ? localized("Download failed, would you like to try again.")
        : localized("This book needs a network connection to download. Would you like to try again?");
    // askQuestion returns only with the answer, so the clean-up above is done while the question
    // is up. The title replaces %@ after translation, which lets each language place it.
    const bool again = askQuestion(localized("%@ failed to download.").replace("%@", book->title()), details,
        true, localized("Yes"), localized("Yes, try to download it again."), localized("No"),
        localized("No, don't download the book right now."));
    if (!again)
        return;
    // Held weakly, so a book that is let go during the delay is not downloaded again.
    const std::weak_ptr<BookViewModel> weak = book;
    platform::mainAfter(0.2, [weak] {
        if (auto model = weak.lock())
            model->download(false);
    });
}

void LibraryCoordinator::downloadFinished(const std::shared_ptr<BookViewModel>& book, bool updated)
{
    if (!updated)
        LOG_DEBUG("BookDownloaded {}", book->identifier());
    if (libraryView_)
        libraryView_->removeFromDownloads(book);
    // A waiting assignment opens the book by itself, so the popup is skipped. For an update the
    // first test fails, the call is not made, and a waiting assignment stays in the map.
    if (!updated && openAssignmentAwaiting(book))
        return;
    auto manager = windowManagerDelegate.lock();
    // A book already open in a tab needs no popup offering it. With no window manager to ask, the
    // popup is shown.
    if (manager && manager->indexOfBookTab(book))
        return;
    downloadCompletedVC()->showPopup(book, appConfig->libraryDefaultBookCover);
}

void LibraryCoordinator::updateFailed(const std::shared_ptr<BookViewModel>& book)
{
    // The copy on the device was kept: the book stays readable.
    book->isUpdating = false;
    if (libraryView_)
        libraryView_->removeFromDownloads(book);
    // Only a book with a copy on the device is put back to the on-device state; otherwise its
    // state is left alone.
    if (book->isOnDevice())
        book->_downloadState.accept(DownloadState::bookOnDevice);
    presentError(nullptr, localized("Check for Book Updates"),
        localized("The update of %@ could not be downloaded. The book on this device is unchanged.")
            .replace("%@", book->title()));
}

// --- links --------------------------------------------------------------------

rx::Observable<bool> LibraryCoordinator::askToDownloadLinkedBook()
{
    const std::weak_ptr<LibraryCoordinator> weak = weak_from_this();
    // The answer passes through doOnNext unchanged to whoever subscribed. A Yes also brings the
    // books forward first, while a No leaves the current view as it is.
    return booleanAlertQuery(
        localized("You've linked to a book that hasn't been saved to the device, download now?"), QString(),
        false, localized("Yes"), localized("Yes, download the book."), localized("No"),
        localized("No, don't download the book right now."))
        .doOnNext([weak](bool yes) {
            if (auto self = weak.lock(); self && yes)
                self->showLibraryTab();
        });
}

} // namespace library
