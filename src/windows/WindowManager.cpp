/*
 * Runs the tabs of one signed-in session, with the library first and then books, assignments and
 * flashcard reviews, and keeps the window's frame across starts. The tabs vector and
 * selectedTabNumber are the shared state: the open, close and select methods change them, and
 * updateTabs then redraws the bar and the Windows menu from them. startSession must come first,
 * because it makes the content view, the library tab and the subscriptions. From then on new book
 * or assignment lists close stale tabs, and a newly listed import opens its own tab. onSignOut and
 * onCloseApp take all this down again.
 */
#include "windows/WindowManager.h"

#include "engine/books/EpubBook.h"
#include "engine/books/KRBook.h"
#include "engine/library/KRLibrary.h"
#include "engine/net/Reachability.h"
#include "log/Log.h"
#include "platform/Localization.h"
#include "platform/Screen.h"
#include "platform/UserDefaults.h"
#include "platform/Window.h"
#include "platform/assets/AssetCatalog.h"
#include "platform/menu/Responder.h"
#include "popups/WindowPlacement.h"
#include "toolkit/accessibility/ViewFocus.h"
#include "toolkit/images/ImageHelpers.h"
#include "windows/BookMatching.h"
#include "windows/MainViewController.h"
#include "windows/TabButtons.h"
#include "windows/TabContentViewController.h"
#include "windows/TransitionViewController.h"
#include "windows/WindowMenu.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStackedWidget>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace windows {
namespace {

using platform::localized;

// Book files being imported are copied under this prefix first.
const QString importPrefix = QStringLiteral(".import-");

// An import that a crash or a kill interrupted left its temporary copy (as
// did imports of earlier versions, ".<name>.<id>.part"); no import runs yet.
void removeUnfinishedImports(const QString& folder)
{
    // QDir reads an empty path as the current directory, so without this test files there could be
    // deleted.
    if (folder.isEmpty())
        return;
    const QDir dir(folder);
    // Names that begin with a dot are hidden on Unix, so the listing needs QDir::Hidden. The
    // pattern fits both name forms: .import-1a2b.part and .novel.epub.1a2b.part.
    for (const QString& name : dir.entryList({ QStringLiteral(".*.part") }, QDir::Files | QDir::Hidden)) {
        if (QFile::remove(dir.filePath(name)))
            LOG_INFO("removed the unfinished import {}", name);
    }
}

// Returns the flag the last run left and raises it for this one. The read must come before the
// write, or the answer would be true every time. The constructor keeps the answer in appDirtyExit,
// where runReopenStep finds it.
bool readDirtyExit()
{
    auto& defaults = platform::UserDefaults::standard();
    const bool dirty = defaults.boolForKey("AppDirtyExit");
    LOG_VERBOSE("appDirtyExit {}", dirty ? "true" : "false");
    defaults.setBool("AppDirtyExit", true);
    return dirty;
}

// Names a book for the log. A null book gives kind 0 and empty texts. The three values are filled
// in by one arg call, so a title that itself contains %1 is not expanded again.
QString bookDetails(const std::shared_ptr<BookViewModel>& book)
{
    const int kind = book && book->book ? book->book->contentKind() : 0;
    return QString("%1 %2 '%3'")
        .arg(kind == 1 ? "EPUB" : "PDF", book ? book->identifier() : QString(),
            book ? book->title() : QString());
}

// A name the catalog lacks gives a null image rather than an error, so a tab can still be made
// without its icon.
QImage tabIcon(const QString& name, const QColor& tint)
{
    if (!platform::AssetCatalog::hasImage(name))
        return {};
    return toolkit::tintedImage(platform::AssetCatalog::image(name), tint);
}

// The screen a saved frame comes back on: the one it was saved on while the
// frame still meets it, else the screen it overlaps most, else (a frame off
// every screen) the main screen.
int frameScreenIndex(const platform::Rect& frame, std::int64_t savedIndex,
    const std::vector<platform::Screen>& screens, int mainIndex)
{
    // The shared area of the frame and a screen. If they share a strip 40 wide and 50 high the
    // result is 2000; screens that merely touch, or lie apart, give 0 because one of the sides is
    // not positive.
    const auto overlap = [&frame](const platform::Rect& screen) {
        const double w = std::min(frame.maxX(), screen.maxX()) - std::max(frame.minX(), screen.minX());
        const double h = std::min(frame.maxY(), screen.maxY()) - std::max(frame.minY(), screen.minY());
        return w > 0 && h > 0 ? w * h : 0.0;
    };
    // The saved index may name a screen that has since been unplugged: index 2 with two screens
    // left fails the range test and the search below decides. The range test must come before the
    // index is used.
    if (savedIndex >= 0 && savedIndex < static_cast<std::int64_t>(screens.size())
        && overlap(screens[savedIndex].frame()) > 0)
        return static_cast<int>(savedIndex);
    // The strict comparison keeps the lower index when two screens overlap equally, and leaves the
    // main screen when none overlaps at all.
    int best = mainIndex;
    double bestOverlap = 0;
    for (std::size_t i = 0; i < screens.size(); ++i)
        if (const double area = overlap(screens[i].frame()); area > bestOverlap) {
            best = static_cast<int>(i);
            bestOverlap = area;
        }
    return best;
}

// An incomplete pair equals nothing, not even another incomplete one, so distinctUntilChanged lets
// it through; saveWindowFrame is where such a pair is dropped.
bool sameFrame(const WindowManager::ScreenAndFrame& a, const WindowManager::ScreenAndFrame& b)
{
    return a.first && a.second && b.first && b.second && *a.first == *b.first && *a.second == *b.second;
}

// Finds the tab items by their selector, so the menu's other items stay. actions() returns a list
// by value, which lets the loop remove from the menu as it goes. Deletion waits for the event
// loop, so an item whose own trigger led here outlives that call.
void removeWindowsMenuTabItems()
{
    if (QMenu* menu = WindowMenu::windowsMenu())
        for (QAction* item : menu->actions())
            if (platform::selectorOf(item) == "selectTabMenuItem:") {
                menu->removeAction(item);
                item->deleteLater();
            }
}

bool isEpubFile(const QString& path)
{
    return engine::EpubBook::isEpub(path);
}

// A file name that names a file directly inside a folder.
bool isPlainFileName(const QString& name)
{
    // The name is joined to the import folder later, so anything that could lead out of it is
    // refused: "../a.epub" fails on its slash, and the backslash is refused on all platforms
    // alike.
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') && !name.contains('\\')
        && !name.contains(QChar(0));
}

} // namespace

// The members are initialised in the order the class declares them, not the order written here.
// assignmentListViewModel reads the parameter userViewModel, which is empty once userViewModel_
// has been moved from it, so it has to be declared earlier. The body uses the members for the same
// reason.
WindowManager::WindowManager(TransitionViewController* parentController,
    std::shared_ptr<SessionProtocol> session, std::shared_ptr<account::UserViewModel> userViewModel,
    std::shared_ptr<shell::AppConfiguration> appConfig,
    std::weak_ptr<shell::AppCoordinatorProtocol> appCoordDelegate)
    : assignmentListViewModel(
        userViewModel ? userViewModel->assignmentListViewModel() : AssignmentListViewModel::make(nullptr))
    , appDirtyExit(readDirtyExit())
    , parentController_(parentController)
    , session_(std::move(session))
    , userViewModel_(std::move(userViewModel))
    , appConfig_(std::move(appConfig))
    , appCoordDelegate_(std::move(appCoordDelegate))
{
    // Read once, here: the main controller must have put itself on the parent before this manager
    // is made. If it is null, the steps that concern the main window are skipped.
    mainViewController_ = parentController_ ? parentController_->mainViewController.data() : nullptr;
    color10C_ = QColor("#007fad");
    userStorageEntity = userViewModel_ ? userViewModel_->userStorageEntity() : nullptr;
    // Without the user's storage both histories stay unset, and their users below test for that.
    // The open history drives the reopening at the next start; the recent one just records what
    // was opened.
    if (userStorageEntity) {
        bookOpenHistory.emplace(
            userStorageEntity->getOrCreateChild(bookOpenHistoryEntityName), bookOpenHistoryEntityName);
        bookRecentHistory.emplace(
            userStorageEntity->getOrCreateChild(bookRecentHistoryEntityName), bookRecentHistoryEntityName);
    }
    // Without a user an empty view model stands in, so the code below can use libraryViewModel
    // without testing it for null.
    libraryViewModel = userViewModel_
        ? userViewModel_->libraryViewModel_V2()
        : library::LibraryViewModel_V2::make(nullptr, nullptr, nullptr, nullptr);
    // The default way to make a reader; it can be replaced from outside. A null result means the
    // book cannot be read now, which makeReader answers by closing the book's tabs.
    readerFactory
        = [](const std::shared_ptr<BookViewModel>& book) -> std::shared_ptr<ReaderCoordinatorProtocol> {
        if (!book || !book->isOnDevice())
            return nullptr;
        return std::make_shared<ReaderCoordinator>(book);
    };
}

// The session's tabs and the library coordinator go first, while the content view they were shown
// in still exists. The guarded pointer is null if that view has already been deleted, and deleting
// null does nothing.
WindowManager::~WindowManager()
{
    endSession();
    delete tabContentViewController.data();
}

MainViewController* WindowManager::mainViewController() const
{
    return mainViewController_;
}

bool WindowManager::isOnDevice(const std::shared_ptr<BookViewModel>& book) const
{
    return book && book->isOnDevice();
}

// Puts the state back to that of a fresh session, builds the content view and the library tab, and
// only then subscribes to the lists. Returns null when there is no parent to show the content in.
// The manager must be owned by a shared_ptr, since shared_from_this throws otherwise.
std::shared_ptr<WindowManagerProtocol> WindowManager::startSession()
{
    LOG_VERBOSE("starting Session...");
    if (!parentController_)
        return nullptr;
    urlsToOpen.clear();
    tabs.clear();
    // While both are false no frame is stored. Nothing in this method sets saveWindowResizes, so
    // windowFrameChanged ignores resizes until it is turned on from outside.
    windowSizeRestored = false;
    saveWindowResizes = false;
    reopenedBooksFromLastSession = false;
    selectedTabNumber = 0;
    signedIn = true;

    const auto self = shared_from_this();
    if (auto* main = mainViewController()) {
        main->windowManager = self;
        main->windowManagerDelegate = self;
        main->windowManagerInternalDelegate = self;
        main->windowManagerTouchbarDelegate = self;
        main->windowDelegate = self;
    }
    auto* content = new TabContentViewController;
    tabContentViewController = content;
    content->windowManagerInternalDelegate = self;
    // There is no coordinator yet; createLibraryTabView sets this delegate as soon as it has made
    // one.
    content->libraryCoordinatorDelegate.reset();
    content->shopNowEnabled = appConfig_ && appConfig_->shopNowEnabled;
    // Asking for the view loads it, which has to happen before the tab bar in it is shown or
    // hidden.
    content->view();
    // The stored flag says hidden while the call wants shown, hence the negation. Without storage
    // the bar is shown.
    content->showTabBar(!(userStorageEntity && userStorageEntity->getBool(hideTabBarEntityName)));
    parentController_->transition(content);

    removeUnfinishedImports(appConfig_ ? appConfig_->sideLoadFolderPath() : QString());
    createLibraryTabView();
    // Replacing the bag ends the subscriptions of an earlier session, so that a second start does
    // not leave two sets of them at work.
    disposeBag_ = rx::DisposeBag();
    bindSession();
    LOG_VERBOSE("...started Session");
    return self;
}

// Ties the session to its data. The subscriptions and the alert hold the manager weakly: it owns
// them, so a strong pointer would keep it alive for good.
void WindowManager::bindSession()
{
    const std::weak_ptr<WindowManager> weak = weak_from_this();
    // A sign-in that ends by itself (a changed signing key) shows the
    // sign-in form in this window: its size is no library window's to keep.
    if (userViewModel_)
        userViewModel_->_signedIn.asObservable()
            .subscribe(rx::weakly(weak,
                [](WindowManager& self, bool signedIn) {
                    if (signedIn) {
                        // A first value of false is just a sign-in that has not happened yet. With
                        // the values false, true, false, only the last one stops the saving.
                        self.sawSignedIn_ = true;
                    } else if (self.sawSignedIn_ && self.saveWindowResizes) {
                        LOG_INFO("the sign-in ended: the window's frame is no longer kept");
                        self.saveWindowResizes = false;
                    }
                }))
            .disposed(disposeBag_);
    // Dragging a window edge reports a long run of frames. The throttle thins them out but still
    // passes the last one, so the resting frame gets stored, and distinctUntilChanged drops a
    // frame equal to the one before it.
    _windowScreenAndFrame.asObservable()
        .observeOn(rx::MainScheduler::instance())
        .throttle(frameSaveInterval, true, rx::MainScheduler::instance())
        .distinctUntilChanged(sameFrame)
        .subscribe(rx::weakly(
            weak, [](WindowManager& self, const ScreenAndFrame& value) { self.saveWindowFrame(value); }))
        .disposed(disposeBag_);

    // A failing book list is no empty library: the tabs stay as they are.
    rx::combineLatest(assignmentListViewModel->_assignments.asObservable(),
        libraryViewModel->_booksInLicense.asObservable().catchErrorComplete())
        .observeOn(rx::MainScheduler::instance())
        .subscribe(rx::weakly(weak,
            [](WindowManager& self,
                const std::tuple<AssignmentList, std::optional<BookViewModelList>>& pair) {
                // Runs again when either list changes, once both have given a value, and gets the
                // latest of both.
                self.closeStaleTabs(std::get<0>(pair), std::get<1>(pair));
            }))
        .disposed(disposeBag_);
    assignmentListViewModel->setActive(true);

    // A book imported from a file opens in its tab once the library lists it.
    importedBooks_ = std::make_unique<ImportedBooks>(libraryViewModel->library);
    libraryViewModel->_booksInLicense.asObservable()
        .catchErrorComplete()
        .observeOn(rx::MainScheduler::instance())
        .subscribe(rx::weakly(weak,
            [](WindowManager& self, const std::optional<BookViewModelList>& books) {
                // This runs for all new lists, also those that have nothing to do with an import;
                // openImportedBooks returns at once when it expects no file.
                self.openImportedBooks(books);
            }))
        .disposed(disposeBag_);

    // A write the data store could not keep is said, on the library's sheet.
    storeFailureAlert_
        = std::make_unique<StoreFailureAlert>([weak](const QString& title, const QString& text) {
              // The alert can fire when the manager or the library tab has gone: in the first case
              // nothing is shown, in the second the message has no parent view.
              if (auto self = weak.lock())
                  self->presentError(self->libraryCoordinator
                          ? self->libraryCoordinator->libraryContainerViewController()
                          : nullptr,
                      title, text);
          });
}

// A missing library counts as loaded. An empty list is then final, and reopenBooks does not wait
// for a fuller one that could never come.
bool WindowManager::libraryHasLoaded() const
{
    return !libraryViewModel->library || libraryViewModel->library->isValid();
}

// Ends the session without closing the tabs one by one; onCloseApp is the way that does. The
// delegate is reset only if it is still this manager, so that one set by a newer manager stays.
void WindowManager::endSession()
{
    if (auto* main = mainViewController(); main && main->windowDelegate.lock().get() == this)
        main->windowDelegate.reset();
    tabs.clear();
    storeFailureAlert_.reset();
    if (libraryCoordinator) {
        libraryCoordinator->shutDown();
        libraryCoordinator.reset();
    }
}

// Makes the coordinator, tells the controllers about it, starts it and puts its container in as
// tab 0. Tab 0 is the library from here on: the search for assignment and review tabs starts at 1
// because of it. If no coordinator or container comes out, an error is shown and no tab is made.
void WindowManager::createLibraryTabView()
{
    LOG_VERBOSE("creating Library tab...");
    if (libraryCoordinatorFactory)
        libraryCoordinator = libraryCoordinatorFactory(LibraryCoordinatorContext {
            mainViewController(), userViewModel_, appConfig_, weak_from_this(), appCoordDelegate_ });
    if (!libraryCoordinator) {
        presentError(nullptr, localized("Fatal Error"), localized("Can't create views"));
        return;
    }
    // Both controllers know the coordinator before start() runs, so whatever it sets off there can
    // already reach it through them.
    if (auto* main = mainViewController())
        main->libraryCoordinatorDelegate = libraryCoordinator;
    if (tabContentViewController)
        tabContentViewController->libraryCoordinatorDelegate = libraryCoordinator;
    libraryCoordinator->start();
    if (auto* main = mainViewController())
        main->delegate = libraryCoordinator;
    platform::ViewController* container = libraryCoordinator->libraryContainerViewController();
    if (!container) {
        presentError(nullptr, localized("Fatal Error"), localized("Can't create views"));
        return;
    }
    insertTabItem(0, container);
    const QString title = localized("Library");
    // The tab goes in without a button and gets it two steps later. updateTabs passes over tabs
    // that have no button, so the gap does no harm.
    tabs.insert(tabs.begin(), TabInfo { TabType {}, container, title, nullptr });
    selectedTabNumber = 0;
    tabs.front().buttonController
        = createTabButton(nullptr, nullptr, nullptr, title, false, true, tabIcon("home_icon", color10C_));
    updateTabs(true);
    LOG_VERBOSE("...created Library tab");
}

// Puts a controller's view into the stack of tab contents. Tabs are shown by their widget, not by
// their position in that stack.
void WindowManager::insertTabItem(int index, platform::ViewController* item)
{
    if (!tabContentViewController || !item)
        return;
    // A controller may be a child already: removeTab takes its view out of the stack but leaves
    // the controller in the child list, and a book's review screen can come back in a later tab.
    if (!tabContentViewController->childControllers().contains(item))
        tabContentViewController->addChild(item);
    tabContentViewController->tabView()->insertWidget(index, item->view());
}

// Makes one button for the bar and ties it to what its tab shows. The caller stores it in the tab
// and calls updateTabs, which gives it its real place and width.
TabButtonViewController* WindowManager::createTabButton(const std::shared_ptr<BookViewModel>& book,
    const std::shared_ptr<AssignmentViewModel>& assignment,
    const std::shared_ptr<FlashcardDeckViewModel>& deck, const QString& title, bool hasClose, bool isSelected,
    const std::optional<QImage>& image)
{
    auto* button = new TabButtonViewController(tabContentViewController);
    button->hasClose = hasClose;
    // Loads the view; the close button and the other parts used next belong to it.
    button->view();
    button->closeButton()->setVisible(hasClose);
    button->setButtonTitle(title);
    if (image)
        button->setImage(*image);
    button->setSelected(isSelected);
    // The library is the one tab made without a close button, and it starts without a divider too;
    // updateTabs decides the dividers anew at each pass.
    button->setDrawDivider(hasClose);
    button->windowManagerInternalDelegate = weak_from_this();
    button->bookViewModel = book;
    button->assignment = assignment;
    button->flashcardDeckViewModel = deck;
    button->bindCloseButton();
    button->view()->move(0, 0);
    button->layout(tabSize.width, tabSize.height);
    if (tabContentViewController) {
        // Qt hides a widget when its parent changes, so it has to be shown again afterwards.
        button->view()->setParent(tabContentViewController->tabContainerBox());
        button->view()->show();
    }
    return button;
}

// Finds the assignment or review tab of a book. There is at most one of each kind per book, as
// createTabView reuses the one it finds. Index 0 is left out because it is the library.
std::optional<int> WindowManager::indexOfTab(TabKind kind, const std::shared_ptr<BookViewModel>& book) const
{
    for (std::size_t i = 1; i < tabs.size(); ++i)
        if (tabs[i].tabType.kind == kind && sameBook(tabs[i].tabType.book, book))
            return static_cast<int>(i);
    return std::nullopt;
}

// Places an assignment or review tab directly after its book's tab. New books are added at the
// end, so such tabs stay on the right of their book, and close() relies on that order.
void WindowManager::insertTabRightOfBook(int bookIndex, const TabType& type, platform::ViewController* item,
    const QString& title, const std::optional<QImage>& icon)
{
    const int index = bookIndex + 1;
    insertTabItem(index, item);
    tabs.insert(tabs.begin() + index, TabInfo { type, item, title, nullptr });
    // Keeps the same tab selected while the ones behind the new tab move up. With the book at 2
    // and tab 4 selected, the new tab becomes 3 and the selection 5.
    if (selectedTabNumber >= index)
        ++selectedTabNumber;
    tabs[index].buttonController
        = createTabButton(type.book, type.assignment, type.deck, title, true, false, icon);
}

// Gives a reader for the book, or closes the book's tabs and returns null. Callers must then stop
// at once, because any tab index they found earlier may no longer hold.
std::shared_ptr<ReaderCoordinatorProtocol> WindowManager::makeReader(
    const std::shared_ptr<BookViewModel>& book)
{
    auto reader = readerFactory ? readerFactory(book) : nullptr;
    // Asked again although the callers have asked before, because the file may have gone while the
    // reader was being made.
    if (reader && isOnDevice(book))
        return reader;
    close(book);
    LOG_VERBOSE("...book is updating  {}", bookDetails(book));
    return nullptr;
}

// Adds a book's tab at the end of the bar without selecting it; openBook does that. A book that is
// not on the device, or that has a tab already, changes nothing.
void WindowManager::createTabView(const std::shared_ptr<BookViewModel>& book)
{
    LOG_VERBOSE("creating book tab for  {}...", bookDetails(book));
    if (!isOnDevice(book) || indexOfBookTab(book)) {
        LOG_VERBOSE("...already created book tab for  {}", bookDetails(book));
        return;
    }
    if (!tabContentViewController) {
        LOG_VERBOSE("...can't get tabContentViewController for  {}", bookDetails(book));
        return;
    }
    auto reader = makeReader(book);
    if (!reader)
        return;
    // The reader builds its view and returns to its page before the view is asked for and put into
    // the tab.
    reader->embedReaderView();
    reader->restorePageView();
    platform::ViewController* item = reader->bookTabContentsViewController();
    insertTabItem(static_cast<int>(tabs.size()), item);
    const QString title = book->title();
    tabs.push_back(TabInfo {
        TabType { TabKind::Book, reader, book, nullptr, std::nullopt, nullptr }, item, title, nullptr });
    tabs.back().buttonController = createTabButton(book, nullptr, nullptr, title, true, false, std::nullopt);
    updateTabs(true);
    LOG_VERBOSE("...created book tab for  {}...", bookDetails(book));
}

// Shows an assignment next to its book, whose tab must exist already; openBook sees to that. It
// does not select the tab.
void WindowManager::createTabView(const std::shared_ptr<BookViewModel>& book,
    const std::shared_ptr<AssignmentViewModel>& assignment, std::optional<AssignmentReadingViewModel> reading,
    std::optional<int> readingIndex)
{
    const auto bookIndex = indexOfBookTab(book);
    if (!bookIndex || !assignment)
        return;
    LOG_VERBOSE("creating assignment tab for {}...", bookDetails(book));
    if (!isOnDevice(book)) {
        LOG_VERBOSE("...book not downloaded {}", bookDetails(book));
        return;
    }
    // A book has one assignment tab. A second assignment takes it over: the tab's data, the
    // reader's content and both titles of the button change, while the tab keeps its reader and
    // its place.
    if (const auto existing = indexOfTab(TabKind::Assignment, book)) {
        TabInfo& tab = tabs[*existing];
        tab.tabType.assignment = assignment;
        tab.tabType.reading = reading;
        tab.tabType.reader->openAssignment(assignment, reading, readingIndex);
        tab.title = assignment->title;
        if (tab.buttonController) {
            tab.buttonController->setTitle(assignment->title);
            // The tab shows the new assignment's title, not the one it was
            // made for.
            tab.buttonController->setButtonTitle(assignment->title);
        }
        updateTabs(true);
        LOG_VERBOSE("...re-using assignment tab for {}", bookDetails(book));
        return;
    }
    if (!tabContentViewController)
        return;
    // An assignment gets a reader of its own, apart from the book tab's, so both tabs can stand at
    // different pages. A review tab instead shares the reader of the book tab.
    auto reader = makeReader(book);
    if (!reader)
        return;
    reader->embedReaderView();
    reader->restorePageView();
    insertTabRightOfBook(*bookIndex, { TabKind::Assignment, reader, book, assignment, reading, nullptr },
        reader->bookTabContentsViewController(), assignment->title, tabIcon("assignments_new", color10C_));
    updateTabs(true);
    // For a new tab the assignment is opened last, when the reader's view already stands in the
    // bar's content.
    reader->openAssignment(assignment, reading, readingIndex);
    LOG_VERBOSE("...created assignment tab  {}", bookDetails(book));
}

// Shows a flashcard deck next to its book, using the reader of the book's tab and that reader's
// single review screen. For another deck of the same book the existing tab is set up again.
void WindowManager::createTabView(
    const std::shared_ptr<BookViewModel>& book, const std::shared_ptr<FlashcardDeckViewModel>& deck)
{
    const auto bookIndex = indexOfBookTab(book);
    if (!bookIndex || !deck)
        return;
    LOG_VERBOSE("creating flashcard review tab for {}...", bookDetails(book));
    if (!isOnDevice(book)) {
        LOG_VERBOSE("...book not downloaded {}", bookDetails(book));
        return;
    }
    auto reader = tabs[*bookIndex].tabType.reader;
    if (!reader) {
        LOG_VERBOSE("...book not open? {}", bookDetails(book));
        return;
    }
    const QString title = deck->deck.title;
    // The book's one review screen is set up for the deck on both roads.
    auto configure = [&] {
        // The cast gives null if the reader's screen is of another type; then only the reader
        // itself is told about the deck.
        auto* screen = dynamic_cast<FlashcardReviewScreenProtocol*>(reader->flashcardReviewViewController());
        if (screen)
            screen->configure(reader, appConfig_, deck, userViewModel_, book);
        reader->configureFlashcardReview(deck);
    };
    if (const auto existing = indexOfTab(TabKind::FlashcardReview, book)) {
        TabInfo& tab = tabs[*existing];
        tab.tabType.deck = deck;
        configure();
        tab.title = title;
        if (tab.buttonController) {
            tab.buttonController->setTitle(title);
            // The tab shows the new deck's title, not the one it was made for.
            tab.buttonController->setButtonTitle(title);
        }
        updateTabs(true);
        LOG_VERBOSE("...re-using flashcard review tab for {}", bookDetails(book));
        return;
    }
    // The screen is set up before it is put into the stack, so the new tab does not start out with
    // an earlier deck.
    configure();
    QImage icon = tabIcon("icon_tab_flashcards", color10C_);
    if (!icon.isNull())
        icon = toolkit::resizedImage(icon, 20, 20);
    insertTabRightOfBook(*bookIndex, { TabKind::FlashcardReview, reader, book, nullptr, std::nullopt, deck },
        reader->flashcardReviewViewController(), title, icon);
    updateTabs(true);
    LOG_VERBOSE("...created flashcard review tab  {}", bookDetails(book));
}

// Takes out one tab and puts the selection, the shown content and the keyboard focus right again.
// An index out of range does nothing. It removes just this tab; taking the assignment and review
// tabs along with a book is the job of close().
void WindowManager::removeTab(int index)
{
    if (index < 0 || index >= static_cast<int>(tabs.size()))
        return;
    TabInfo& tab = tabs[index];
    // The focus in the removed tab (its page, its close cross) goes to the
    // tab shown after it, not to the window's bare content.
    const QWidget* focused = QApplication::focusWidget();
    const auto holds
        = [focused](const QWidget* w) { return w && (w == focused || w->isAncestorOf(focused)); };
    // Decided before anything is removed, as Qt moves the focus when the focused widget leaves.
    // Views that were never loaded are not asked for, since asking would build them.
    const bool hadFocus = focused
        && ((tab.tabViewItem && tab.tabViewItem->isViewLoaded() && holds(tab.tabViewItem->view()))
            || (tab.buttonController && tab.buttonController->isViewLoaded()
                && holds(tab.buttonController->view())));
    // The stack hands the widget back without deleting it, so a review screen that belongs to the
    // reader can be shown again later.
    if (tabContentViewController && tab.tabViewItem && tab.tabViewItem->isViewLoaded())
        tabContentViewController->tabView()->removeWidget(tab.tabViewItem->view());
    if (tab.buttonController) {
        // The button leaves the bar at once but is deleted from the event loop, because the call
        // may have come from its own close cross.
        tab.buttonController->view()->setParent(nullptr);
        tab.buttonController->deleteLater();
        tab.buttonController = nullptr;
    }
    // The reference tab is invalid from here on. With tab 3 selected, removing 3 or 1 gives
    // selection 2, and removing 4 leaves it at 3.
    tabs.erase(tabs.begin() + index);
    // Removing the selected tab selects the one on its left; removing a tab
    // left of the selection keeps the same tab selected.
    if (selectedTabNumber >= index)
        selectedTabNumber = std::max(0, selectedTabNumber - 1);
    // The content follows the bar: the tab stack would otherwise show the
    // widget that took the removed one's place (the right neighbour).
    if (tabContentViewController && selectedTabNumber < static_cast<int>(tabs.size()))
        if (platform::ViewController* item = tabs[selectedTabNumber].tabViewItem;
            item && item->isViewLoaded())
            tabContentViewController->tabView()->setCurrentWidget(item->view());
    // While signing out there is no point in laying out the bar again after each of the tabs that
    // go.
    if (signedIn)
        updateTabs(true);
    // Comes last, when the tab now selected is the one on show and can take the focus.
    if (hadFocus && tabContentViewController && selectedTabNumber < static_cast<int>(tabs.size()))
        if (platform::ViewController* item = tabs[selectedTabNumber].tabViewItem;
            item && item->isViewLoaded())
            toolkit::ViewFocus::giveTo(item->view());
}

// Makes a tab current in the bar, the content and the focus. It is also called with the number
// already selected, after removals, to bring the content and the focus in line with it.
void WindowManager::selectTab(int index)
{
    if (index >= 0 && index < static_cast<int>(tabs.size())) {
        selectedTabNumber = index;
        if (signedIn)
            updateTabs(true);
        const TabInfo& tab = tabs[index];
        if (tabContentViewController && tab.tabViewItem) {
            // The tab being left notes where its focus was before the switch. If the wanted tab is
            // on show already there is nothing to note.
            QWidget* shown = tabContentViewController->tabView()->currentWidget();
            if (shown && shown != tab.tabViewItem->view())
                toolkit::ViewFocus::remember(shown);
            tabContentViewController->tabView()->setCurrentWidget(tab.tabViewItem->view());
            toolkit::ViewFocus::giveTo(tab.tabViewItem->view());
        }
        return;
    }
    // A number that fits no tab falls back to the library.
    selectedTabNumber = 0;
    if (signedIn)
        updateTabs(true);
}

std::optional<int> WindowManager::indexOfBookTab(const std::shared_ptr<BookViewModel>& book) const
{
    for (std::size_t i = 0; i < tabs.size(); ++i)
        if (tabs[i].tabType.kind == TabKind::Book && sameBook(tabs[i].tabType.book, book))
            return static_cast<int>(i);
    return std::nullopt;
}

// Titles need not be unique: of two tabs with the same title the left one is found.
std::optional<int> WindowManager::indexOfTab(const QString& title) const
{
    for (std::size_t i = 0; i < tabs.size(); ++i)
        if (tabs[i].title == title)
            return static_cast<int>(i);
    return std::nullopt;
}

// Null when the library is selected, since its tab has no reader, and also when there are no tabs.
std::shared_ptr<ReaderCoordinatorProtocol> WindowManager::currentReaderCoordinator() const
{
    if (selectedTabNumber < 0 || selectedTabNumber >= static_cast<int>(tabs.size()))
        return nullptr;
    return tabs[selectedTabNumber].tabType.reader;
}

// Works out the common tab size from the room in the bar; updateTabs then widens or narrows single
// tabs. The result depends on the number of tabs and on which one is selected, so it has to be
// worked out again when either changes.
void WindowManager::updateTabSize()
{
    if (!tabContentViewController)
        return;
    QWidget* container = tabContentViewController->tabContainerBox();
    const double n = static_cast<double>(tabs.size());
    // The container may have no height before its first layout; the bar's standard height is used
    // until then.
    tabSize.height = container->height() > 0 ? container->height() : TabContentViewController::tabBarHeight;
    double width = container->width();
    // In a window narrower than its contents the container can be wider than what is visible. The
    // tabs are fitted to the window then.
    if (QWidget* window = container->window();
        window && window != container && window->width() > 0 && window->width() < width)
        width = window->width();
    const double available = width - leftBorder - rightBorder;
    // Without tabs the whole room is taken, which avoids a division by zero.
    double w = n > 0 ? available / n : available;
    if (w > maximumTabWidth) {
        w = maximumTabWidth;
    } else if (w < minimumSelectedTabWidth) {
        // The library and the selected tab keep the larger least width, and the others share what
        // remains. Suppose the room is 700, that least width 150 and there are six tabs: 700 / 6
        // is under 150, so with tab 3 selected four tabs share 700 - 300 and get 100 each. With
        // the library selected just one place is kept, and five tabs share 550, or 110 each.
        const bool reserveSelected = selectedTabNumber >= 1;
        const double m = n - (reserveSelected ? 2 : 1);
        const double rest = available - (reserveSelected ? 2 : 1) * minimumSelectedTabWidth;
        if (m > 0)
            w = rest / m;
    }
    // A narrow window overflows the bar rather than squeezing tabs to nothing.
    tabSize.width = std::max(w, minimumDeselectedTabWidth);
}

// Brings the buttons, the Windows menu, the touch bar's scrubber and the stored focus in line with
// tabs and selectedTabNumber. It reads that state and does not change it, so callers must finish
// their changes first.
void WindowManager::updateTabs(bool rebuildWindowsMenu)
{
    // Done before the early return, so that the menu loses its old items even when no tabs are
    // left.
    if (rebuildWindowsMenu)
        removeWindowsMenuTabItems();
    if (tabs.empty() || !tabContentViewController)
        return;
    updateTabSize();
    QWidget* container = tabContentViewController->tabContainerBox();
    const bool rightToLeft = container->layoutDirection() == Qt::RightToLeft;
    // In a right-to-left layout x marks the right edge of the next tab. With a bar 1000 wide and a
    // border of 10 it starts at 990, and a tab 150 wide is placed at 840.
    double x = rightToLeft ? container->width() - leftBorder : leftBorder;
    const int count = static_cast<int>(tabs.size());
    container->setAccessibleName(localized("Tab bar, %1 tabs").arg(count));
    // Starts as true so that the first tab gets no divider; after that a tab drawn behind the
    // selected one gets none either.
    bool previousSelected = true;
    for (int i = 0; i < count; ++i) {
        TabButtonViewController* button = tabs[i].buttonController;
        if (!button)
            continue;
        button->setDrawDivider(!previousSelected);
        const bool selected = i == selectedTabNumber;
        button->setSelected(selected);
        double width = tabSize.width;
        // These are the places updateTabSize kept free. Without this step both tabs would shrink
        // with the rest.
        if (i == 0 || selected)
            width = std::max(width, minimumSelectedTabWidth);
        // The library tab shows its icon alone; a review or an assignment
        // tab shows its title after its icon and needs a title's room.
        if (tabs[i].tabType.kind != TabKind::Book && !button->imageButton()->titleBesideImage)
            width = imageOnlyWidth;
        button->layout(width, tabSize.height);
        // Qt's y grows downwards, so the bar's bottom edge is its top here.
        button->view()->move(static_cast<int>(rightToLeft ? x - width : x), 0);
        x += rightToLeft ? -width : width;
        button->imageButton()->setAccessibleDescription(
            (selected ? localized("Tab %1 of %2, selected") : localized("Tab %1 of %2, not selected"))
                .arg(i + 1)
                .arg(count));
        if (rebuildWindowsMenu)
            addWindowsMenuTabItem(tabs[i].title, i, selected);
        previousSelected = selected;
    }
    if (auto* main = mainViewController())
        main->reloadTabScrubber();
    // Nothing is noted until the books of the last session are back. Reopening selects one tab
    // after another, and noting those would overwrite the very focus that runReopenStep still has
    // to read.
    if (reopenedBooksFromLastSession && bookOpenHistory && bookOpenHistory->bookHistoryEntity
        && selectedTabNumber < count) {
        const TabInfo& tab = tabs[selectedTabNumber];
        // For a tab that is not a book's an empty text is stored, which the next start reads as
        // the library.
        const QString focus = tab.tabType.kind == TabKind::Book && tab.tabType.book
            ? tab.tabType.book->identifier()
            : QString();
        bookOpenHistory->bookHistoryEntity->setText(focus, bookOpenHistoryEntityName + "_focusedItemISBN");
    }
}

// Renews the menu's tab items alone, without laying out the bar as updateTabs does.
void WindowManager::rebuildWindowsMenuTabItems()
{
    removeWindowsMenuTabItems();
    for (int i = 0; i < static_cast<int>(tabs.size()); ++i)
        addWindowsMenuTabItem(tabs[i].title, i, i == selectedTabNumber);
}

// Adds one tab's entry below the main window's. The item carries the tab's index as its data, so
// the entries must be made anew whenever tabs move.
void WindowManager::addWindowsMenuTabItem(const QString& title, int index, bool isSelected)
{
    QMenu* menu = WindowMenu::windowsMenu();
    const int mainIndex = WindowMenu::mainWindowItemIndex();
    // Without a menu, or without a main window entry to stand under, the tabs are not listed.
    if (!menu || mainIndex < 1)
        return;
    const auto items = menu->actions();
    auto* item = new QAction(title, menu);
    platform::setSelector(item, "selectTabMenuItem:");
    item->setData(index);
    item->setProperty("indentationLevel", isSelected ? 1 : 2);
    item->setCheckable(true);
    item->setChecked(isSelected);
    platform::MenuValidation::connect(item);
    // The entries are added in order, each behind the ones before it: with the main window's entry
    // at 3, tabs 0, 1 and 2 land at 4, 5 and 6. Past the menu's end a null neighbour makes Qt
    // append the item.
    const int position = mainIndex + index + 1;
    menu->insertAction(position < items.size() ? menu->actions()[position] : nullptr, item);
}

// Opens a book, or goes to its tab if it has one, and moves its reader to the given link, place,
// search or panel. A book that is not on the device is ignored.
void WindowManager::openBook(const std::shared_ptr<BookViewModel>& bookRef, std::shared_ptr<KRLink> link,
    std::optional<KRBookLocation> location, std::optional<QString> searchQuery,
    std::optional<PanelType> panel)
{
    LOG_DEBUG("WindowManager::openBook()");
    // The caller's pointer may be a member of a view the opening rebuilds
    // (a library card): hold the book for the whole opening.
    const std::shared_ptr<BookViewModel> book = bookRef;
    if (!isOnDevice(book))
        return;
    if (!indexOfBookTab(book))
        createTabView(book);
    // Looked up after the creation, which can fail in makeReader; then there is no tab to select,
    // though the book still counts as a recent one.
    const auto index = indexOfBookTab(book);
    if (index) {
        // The reader is sent to its place before the tab is shown, so the content is switched to a
        // reader that already knows where to go.
        tabs[*index].tabType.reader->navigate(
            std::move(link), std::move(location), std::move(searchQuery), panel);
        selectTab(*index);
    }
    if (auto* main = mainViewController())
        main->addRecentBook(book);
    if (bookRecentHistory)
        bookRecentHistory->add(book);
    // Only a book that has a tab is an open book.
    if (index && reopenedBooksFromLastSession && bookOpenHistory)
        bookOpenHistory->add(book);
}

// Opens the book first, because the assignment tab is placed next to the book's tab, and then
// selects the assignment. If no assignment tab comes about, the selection stays as it was.
void WindowManager::openBook(const std::shared_ptr<BookViewModel>& bookRef,
    const std::shared_ptr<AssignmentViewModel>& assignment, std::optional<AssignmentReadingViewModel> reading,
    std::optional<int> readingIndex)
{
    LOG_DEBUG("WindowManager::openBook()");
    // The caller's pointer may be a member of a view the opening rebuilds
    // (a library card): hold the book for the whole opening.
    const std::shared_ptr<BookViewModel> book = bookRef;
    if (!isOnDevice(book))
        return;
    if (!indexOfBookTab(book))
        createTabView(book);
    // Called also when the tab exists: the same call then changes it to the given assignment.
    createTabView(book, assignment, std::move(reading), readingIndex);
    selectAssignmentTab(book);
    if (auto* main = mainViewController())
        main->addRecentBook(book);
    if (indexOfBookTab(book) && reopenedBooksFromLastSession && bookOpenHistory)
        bookOpenHistory->add(book);
    if (bookRecentHistory)
        bookRecentHistory->add(book);
}

// The same road as for an assignment. The book's tab matters even more here, since the review
// screen comes from that tab's reader.
void WindowManager::openFlashcardReview(
    const std::shared_ptr<BookViewModel>& bookRef, const std::shared_ptr<FlashcardDeckViewModel>& deck)
{
    LOG_DEBUG("WindowManager::openFlashcardReview()");
    // The caller's pointer may be a member of a view the opening rebuilds
    // (a library card): hold the book for the whole opening.
    const std::shared_ptr<BookViewModel> book = bookRef;
    if (!isOnDevice(book))
        return;
    if (!indexOfBookTab(book))
        createTabView(book);
    createTabView(book, deck);
    selectFlashcardReviewTab(book);
    if (auto* main = mainViewController())
        main->addRecentBook(book);
    if (indexOfBookTab(book) && reopenedBooksFromLastSession && bookOpenHistory)
        bookOpenHistory->add(book);
    if (bookRecentHistory)
        bookRecentHistory->add(book);
}

void WindowManager::selectAssignmentTab(const std::shared_ptr<BookViewModel>& book)
{
    if (const auto index = indexOfTab(TabKind::Assignment, book))
        selectTab(*index);
}

void WindowManager::selectFlashcardReviewTab(const std::shared_ptr<BookViewModel>& book)
{
    if (const auto index = indexOfTab(TabKind::FlashcardReview, book))
        selectTab(*index);
}

// Closes the book's tab together with its assignment and review tabs. The selection follows in
// removeTab; callers that want the focus moved as well call selectTab afterwards.
void WindowManager::close(const std::shared_ptr<BookViewModel>& book)
{
    LOG_DEBUG("WindowManager::close()");
    // The index outlives the next two calls because the tabs they remove stand to the right of the
    // book. With the book at 2, they may take away 3 and 4, and 2 is still the book.
    if (const auto index = indexOfBookTab(book)) {
        closeAssignment(book);
        closeFlashcardReview(book);
        removeTab(*index);
    }
    if (bookOpenHistory)
        bookOpenHistory->remove(book);
}

// For callers that hold a book of another type and not the view model the tab was made with. It
// finds the view model through the open tabs, so a book without a tab changes nothing.
void WindowManager::closeBookWithIdentifier(const QString& identifier)
{
    LOG_DEBUG("WindowManager::close()");
    // A pointer of its own, since the tab that holds the book is erased further down.
    std::shared_ptr<BookViewModel> book;
    for (const TabInfo& tab : tabs)
        if (tab.tabType.kind == TabKind::Book && tab.tabType.book
            && tab.tabType.book->identifier() == identifier) {
            book = tab.tabType.book;
            break;
        }
    if (!book)
        return;
    closeAssignment(book);
    closeFlashcardReview(book);
    if (const auto index = indexOfBookTab(book))
        removeTab(*index);
    // The tab that was selected stays selected (or its left neighbour).
    selectTab(selectedTabNumber);
}

void WindowManager::close(const KRBook& book)
{
    // The identifier in the metadata comes first, and the book's own is used if there is no
    // metadata.
    const auto metadata = book.getMetadata();
    closeBookWithIdentifier(metadata ? metadata->getBookIdentifier() : book.getIdentifier());
}

void WindowManager::close(const BookProtocol& book)
{
    const auto metadata = book.metadata();
    closeBookWithIdentifier(metadata ? metadata->getBookIdentifier() : book.identifier());
}

void WindowManager::closeAssignment(const std::shared_ptr<BookViewModel>& book)
{
    LOG_DEBUG("WindowManager::closeAssignment()");
    if (const auto index = indexOfTab(TabKind::Assignment, book))
        removeTab(*index);
}

void WindowManager::closeFlashcardReview(const std::shared_ptr<BookViewModel>& book)
{
    LOG_DEBUG("WindowManager::closeFlashcardReview()");
    if (const auto index = indexOfTab(TabKind::FlashcardReview, book))
        removeTab(*index);
}

// Closes what the selected tab shows: a book takes its assignment and review tabs along, while
// those two close alone and leave the book open. The library cannot be closed.
void WindowManager::closeCurrentTab()
{
    LOG_DEBUG("WindowManager::closeCurrentTab()");
    if (selectedTabNumber < 0 || selectedTabNumber >= static_cast<int>(tabs.size()))
        return;
    // A copy, because the closing erases the tab it comes from while its book is still in use.
    const TabType type = tabs[selectedTabNumber].tabType;
    switch (type.kind) {
    case TabKind::Book:
        closeFlashcardReview(type.book);
        closeAssignment(type.book);
        close(type.book);
        break;
    case TabKind::Assignment:
        closeAssignment(type.book);
        break;
    case TabKind::FlashcardReview:
        closeFlashcardReview(type.book);
        break;
    case TabKind::Library:
        return;
    }
    // The removal moved the selection to the tab on the left; show it.
    selectTab(selectedTabNumber);
}

// Closes all tabs but the library, whatever their order.
void WindowManager::closeAllBookTabs()
{
    LOG_DEBUG("WindowManager::closeAllBookTabs()");
    // The loop runs over a copy because the calls change tabs. Closing a book removes its other
    // tabs as well; when the copy reaches those, they are no longer found and nothing happens. The
    // copy also keeps the readers alive until the end.
    const auto copy = tabs;
    for (const TabInfo& tab : copy) {
        switch (tab.tabType.kind) {
        case TabKind::Book:
            close(tab.tabType.book);
            break;
        case TabKind::Assignment:
            closeAssignment(tab.tabType.book);
            break;
        case TabKind::FlashcardReview:
            closeFlashcardReview(tab.tabType.book);
            break;
        case TabKind::Library:
            break;
        }
    }
    if (signedIn)
        selectTab(selectedTabNumber);
}

// Compares the open tabs with fresh lists and closes those whose book or assignment has gone. It
// first collects and then closes, so that the decisions are made on an unchanged row of tabs.
void WindowManager::closeStaleTabs(
    const AssignmentList& assignments, const std::optional<BookViewModelList>& books)
{
    // No list means the library is not known yet, which is no reason to close anything. With one
    // tab there is only the library.
    if (!books || tabs.size() <= 1)
        return;
    // Side-loaded books get new view models at every reload: a tab stays
    // while the list holds its book, whichever object stands for it now.
    const auto inBooks
        = [&](const std::shared_ptr<BookViewModel>& book) { return findBook(*books, book) != nullptr; };
    // Asks the object from the new list, not the tab's own, whose state may be out of date. A
    // book's tab needs the book on the device, whereas the other two kinds go by the list alone.
    const auto onDeviceNow = [&](const std::shared_ptr<BookViewModel>& book) {
        const auto current = findBook(*books, book);
        return current && isOnDevice(current);
    };
    // Assignment lists are made anew on each load: match by identifier.
    const auto inAssignments = [&](const std::shared_ptr<AssignmentViewModel>& assignment) {
        return assignment && std::any_of(assignments.begin(), assignments.end(), [&](const auto& candidate) {
            return candidate && candidate->identifier == assignment->identifier;
        });
    };
    BookViewModelList booksToClose, assignmentsToClose, reviewsToClose;
    for (const TabInfo& tab : std::vector<TabInfo>(tabs)) {
        const auto& book = tab.tabType.book;
        switch (tab.tabType.kind) {
        case TabKind::Book:
            if (!onDeviceNow(book))
                booksToClose.push_back(book);
            break;
        case TabKind::Assignment:
            // The same book may be collected several times, by its own tab and by its other tabs.
            // The later calls find no tab and do nothing.
            if (!inBooks(book)) {
                booksToClose.push_back(book);
                assignmentsToClose.push_back(book);
            }
            // The book may still be there while the assignment has been withdrawn; then just the
            // assignment's tab goes.
            if (!inAssignments(tab.tabType.assignment))
                assignmentsToClose.push_back(book);
            break;
        case TabKind::FlashcardReview:
            if (!inBooks(book)) {
                booksToClose.push_back(book);
                reviewsToClose.push_back(book);
            }
            break;
        case TabKind::Library:
            break;
        }
    }
    for (const auto& book : booksToClose)
        close(book);
    for (const auto& book : assignmentsToClose)
        closeAssignment(book);
    for (const auto& book : reviewsToClose)
        closeFlashcardReview(book);
    // One selection at the end shows the remaining tab and gives it the focus. If nothing was
    // closed, the user's focus is left alone.
    if (!booksToClose.empty() || !assignmentsToClose.empty() || !reviewsToClose.empty())
        selectTab(selectedTabNumber);
}

// Both flags must fall before the tabs do: with signedIn false the bar is not laid out for each
// removal, and with saveWindowResizes false the size of the sign-in form is not taken for the
// library's.
void WindowManager::onSignOut()
{
    LOG_DEBUG("WindowManager::onSignOut()");
    signedIn = false;
    saveWindowResizes = false;
    onCloseApp();
}

// Takes the session down in order: tabs, figure viewers, the library and finally the
// subscriptions.
void WindowManager::onCloseApp()
{
    LOG_DEBUG("WindowManager::onCloseApp()");
    // Closing moves the selection from tab to tab. With this flag down, updateTabs does not note
    // those steps as the tab the user was last on.
    reopenedBooksFromLastSession = false;
    closeAllBookTabs();
    // Figure viewers are windows and not tabs, so they are sought among all windows. Other windows
    // give null here and are left alone.
    for (platform::Window* window : platform::Window::allWindows())
        if (auto* viewer = figureViewerOf(window)) {
            if (viewer->popup)
                viewer->popup->close();
            removeFigureViewerMenuItem(window);
        }
    // Only the library's tab can be left at this point, and it must go before the coordinator that
    // owns its content is shut down.
    tabs.clear();
    storeFailureAlert_.reset();
    if (libraryCoordinator) {
        libraryCoordinator->shutDown();
        libraryCoordinator.reset();
    }
    // Ends the running subscriptions, including a reopening that still waits for a list, so that
    // no late list opens or closes tabs after this.
    disposeBag_ = rx::DisposeBag();
    reopenBag_ = rx::DisposeBag();
}

// Reading the value throws if the list has failed. The error becomes an empty optional, which
// reopenBooks treats as a list that is not there yet.
std::optional<BookViewModelList> WindowManager::currentBookList() const
{
    try {
        return libraryViewModel->_booksInLicense.value();
    } catch (...) {
        return std::nullopt;
    }
}

// Brings back the books of the last session, once. If the list can be used it goes straight on to
// runReopenStep; otherwise it subscribes and calls itself again with the first usable list.
void WindowManager::reopenBooks(const std::optional<BookViewModelList>& books)
{
    // The first flag says the step is done, the second that it is already waiting. Without the
    // second, another call would subscribe again and the step would run twice.
    if (reopenedBooksFromLastSession || reopenWaiting_)
        return;
    // Before the library's first list there is nothing to compare the
    // history with: wait for it rather than forget the open books.
    if (!books || (books->empty() && !libraryHasLoaded())) {
        reopenWaiting_ = true;
        const std::weak_ptr<WindowManager> weak = weak_from_this();
        libraryViewModel->_booksInLicense.asObservable()
            .filter([weak](const std::optional<BookViewModelList>& list) {
                auto self = weak.lock();
                // An empty list is let through only when the library has loaded and is really
                // empty. That is the same test as above, so the second call does not begin to wait
                // again.
                return list && (!list->empty() || (self && self->libraryHasLoaded()));
            })
            .take(1)
            .observeOn(rx::MainScheduler::instance())
            .subscribe(rx::weakly(weak,
                           [](WindowManager& self, const std::optional<BookViewModelList>& list) {
                               // Must be lowered before the call, which would otherwise return at
                               // its first test.
                               self.reopenWaiting_ = false;
                               self.reopenBooks(list);
                           }),
                rx::weakly(weak,
                    [](WindowManager& self, const rx::Error& error) {
                        // Without a list nothing can be compared with the
                        // history: the step ends and the history stays for
                        // the next start.
                        LOG_WARN("books were not reopened: the book list failed ({})", error.what());
                        self.reopenWaiting_ = false;
                        self.reopenedBooksFromLastSession = true;
                    }))
            .disposed(reopenBag_);
        return;
    }
    runReopenStep(*books);
}

// Opens the books of the history that are on the device, asking first if the last run ended badly,
// and then selects the tab that was in front. Each way out sets reopenedBooksFromLastSession, and
// from then on new openings and the selected tab are noted in the history.
void WindowManager::runReopenStep(const BookViewModelList& books)
{
    if (books.empty()) {
        // An empty list offline is no empty library: the history stays for
        // a start that can read the account's books.
        if (bookOpenHistory && bookOpenHistory->bookHistoryEntity && Reachability::shared().isReachable())
            bookOpenHistory->bookHistoryEntity->clear();
        reopenedBooksFromLastSession = true;
        return;
    }
    // A book the user opened meanwhile (a file given at start) stays in
    // front of the books reopened.
    std::shared_ptr<BookViewModel> inFront;
    // Remembered now because each openBook below selects its own tab.
    if (selectedTabNumber > 0 && selectedTabNumber < static_cast<int>(tabs.size())
        && tabs[selectedTabNumber].tabType.kind == TabKind::Book)
        inFront = tabs[selectedTabNumber].tabType.book;
    if (!bookOpenHistory) {
        reopenedBooksFromLastSession = true;
        return;
    }
    LOG_DEBUG("have bookOpenHistory");
    // The history gets the current list before its entries are asked for.
    bookOpenHistory->books = books;
    // The question comes at most once, and not before there is a book that could be opened: if
    // none of them is on the device, the user is not asked.
    bool ask = true;
    for (const auto& book : bookOpenHistory->entries()) {
        LOG_DEBUG("book '{}' in Library: true", book->title());
        if (!isOnDevice(book))
            continue;
        if (ask && appDirtyExit && libraryCoordinator) {
            const bool yes = askQuestion(localized("Reopen books?"),
                localized("It looks like we didn't exit cleanly last time, should I try to reopen any books "
                          "that were open?"),
                true, localized("Yes"), localized("Yes, try to reopen books"), localized("No"),
                localized("No, don't reopen books"));
            // A No also forgets the list, so the same question about the same books does not come
            // back at the next start.
            if (!yes) {
                if (bookOpenHistory->bookHistoryEntity)
                    bookOpenHistory->bookHistoryEntity->clear();
                reopenedBooksFromLastSession = true;
                return;
            }
        }
        ask = false;
        // The flag is still false here, so openBook does not add the book to the history that this
        // loop is going through.
        openBook(book);
    }
    // A book the user opened meanwhile wins over the stored one. An empty text means the library
    // was in front, or that nothing was stored.
    const QString focus = inFront ? inFront->identifier()
        : bookOpenHistory->bookHistoryEntity
        ? bookOpenHistory->bookHistoryEntity->getText(bookOpenHistoryEntityName + "_focusedItemISBN")
        : QString();
    if (focus.isEmpty()) {
        selectTab(0);
    } else {
        // If the book wanted in front has no tab, for instance because its file has gone, the book
        // opened last stays selected.
        for (std::size_t i = 0; i < tabs.size(); ++i)
            if (tabs[i].tabType.kind == TabKind::Book && tabs[i].tabType.book
                && tabs[i].tabType.book->identifier() == focus) {
                selectTab(static_cast<int>(i));
                break;
            }
    }
    LOG_INFO("the books open at the last quit were reopened");
    reopenedBooksFromLastSession = true;
}

// True only after a sign-in was seen and has gone again. Before the first sign-in the value is
// false as well, but nothing has ended then.
bool WindowManager::signInEnded() const
{
    return sawSignedIn_ && userViewModel_ && !userViewModel_->_signedIn.value();
}

// Called when the window moves or changes size. The first call that counts restores the saved
// frame, and later ones pass the new frame on to be saved.
void WindowManager::windowFrameChanged()
{
    // The sign-in form that follows a sign-in ended by itself sizes this
    // window: that is no library frame to keep.
    if (!signedIn || !saveWindowResizes || signInEnded())
        return;
    // The window's starting frame must not be saved, as it would overwrite the one still to be
    // restored.
    if (!windowSizeRestored) {
        restoreWindowFrame();
        return;
    }
    auto* main = mainViewController();
    platform::Window* window = main ? main->mainWindow.data() : nullptr;
    if (!window)
        return;
    // Index 0 stands if the window's screen is unknown or no longer in the list.
    int screenIndex = 0;
    const auto screens = platform::Screen::screens();
    if (const auto screen = platform::Screen::of(window))
        for (std::size_t i = 0; i < screens.size(); ++i)
            if (screens[i] == *screen) {
                screenIndex = static_cast<int>(i);
                break;
            }
    // Only handed over here; the subscription made in bindSession thins the frames out and calls
    // saveWindowFrame.
    _windowScreenAndFrame.accept({ screenIndex, window->frame() });
}

// Gives the window its saved frame, fitted to a screen that exists now, or a default one. It runs
// once per session; if the window or the user's storage is missing it returns without counting,
// and a later call tries again.
void WindowManager::restoreWindowFrame()
{
    auto* main = mainViewController();
    platform::Window* window = main ? main->mainWindow.data() : nullptr;
    if (!signedIn || windowSizeRestored || !window || !userStorageEntity)
        return;
    // Set before the frame is touched: changing it can lead back into windowFrameChanged, which
    // would start the restoring once more.
    windowSizeRestored = true;
    // The library shows: its least size again, in place of a sign-in
    // screen's.
    main->restoreLeastSize();
    const std::int64_t savedScreen = userStorageEntity->getInt("window-pos-screen");
    const platform::Rect saved(userStorageEntity->getFloat("window-pos-minX"),
        userStorageEntity->getFloat("window-pos-minY"), userStorageEntity->getFloat("window-pos-width"),
        userStorageEntity->getFloat("window-pos-height"));
    const auto screens = platform::Screen::screens();
    const auto mainScreen = platform::Screen::main();
    if (screens.empty() || !mainScreen)
        return;
    int mainIndex = 0;
    for (std::size_t i = 0; i < screens.size(); ++i)
        if (screens[i] == *mainScreen)
            mainIndex = static_cast<int>(i);
    // As popups are placed: each screen by its own origin and size.
    int screenIndex = mainIndex;
    platform::Rect frame;
    // A width or height of 0 stands for no saved frame. The default is then nine tenths of the
    // main screen, centred: 1728 by 972 on a screen of 1920 by 1080.
    if (saved.width() != 0 && saved.height() != 0) {
        screenIndex = frameScreenIndex(saved, savedScreen, screens, mainIndex);
        frame = popups::fitRectOnScreen(saved, screens[screenIndex].frame());
    } else {
        const platform::Rect f = mainScreen->frame();
        frame = popups::centeredRectOnScreen({ 0.9 * f.width(), 0.9 * f.height() }, f);
    }
    // A screen smaller than the window's least size (a large scale factor)
    // still holds the whole window: the least size gives way.
    const platform::Rect screenFrame = screens[screenIndex].frame();
    // Lowered before the frame is set, since the least size would otherwise hold the window larger
    // than the screen. Each side is treated alone: a least size of 1000 by 700 on a screen of 960
    // by 1080 becomes 960 by 700.
    const platform::Size least = window->minSize();
    if (least.width > screenFrame.width() || least.height > screenFrame.height())
        window->setMinSize(
            { std::min(least.width, screenFrame.width()), std::min(least.height, screenFrame.height()) });
    LOG_DEBUG("the window's frame restored: {} {} {} {}", frame.minX(), frame.minY(), frame.width(),
        frame.height());
    if (frame == window->frame())
        return;
    // The frame enters the stream before the window takes it. If the window then reports the same
    // screen and frame, distinctUntilChanged drops the repeat.
    _windowScreenAndFrame.accept({ screenIndex, frame });
    window->setFrame(frame, true);
}

// The conditions are tested again because the throttle delivers late: the sign-in may have ended
// after the frame was reported, and the frame would then be that of the sign-in form.
void WindowManager::saveWindowFrame(const ScreenAndFrame& value)
{
    if (!userStorageEntity || !windowSizeRestored || !value.first || !value.second || signInEnded())
        return;
    userStorageEntity->setInt(*value.first, "window-pos-screen");
    userStorageEntity->setFloat(value.second->minX(), "window-pos-minX");
    userStorageEntity->setFloat(value.second->minY(), "window-pos-minY");
    userStorageEntity->setFloat(value.second->width(), "window-pos-width");
    userStorageEntity->setFloat(value.second->height(), "window-pos-height");
}

void WindowManager::toggleTabBar()
{
    if (!tabContentViewController)
        return;
    // The state before the change. If the bar is showing, hidden is false: showTabBar(false) hides
    // it, and true is stored as the new hidden state. isHidden looks at the widget's own flag, so
    // the answer does not depend on whether the window is on screen.
    const bool hidden = tabContentViewController->tabContainer()->isHidden();
    tabContentViewController->showTabBar(hidden);
    if (userStorageEntity)
        userStorageEntity->setBool(!hidden, hideTabBarEntityName);
}

void WindowManager::importSideLoadedBooks(const std::vector<QUrl>& urls)
{
    processURLs(urls);
}

void WindowManager::importError()
{
    presentError(libraryCoordinator ? libraryCoordinator->libraryContainerViewController() : nullptr,
        localized("Import book"), localized("Book could not be imported"));
}

// Imports files into the side-load folder, which is made if it does not exist. It needs a
// signed-in user and a library coordinator and does nothing without them; a folder that is not set
// or cannot be made is reported to the user.
void WindowManager::processURLs(const std::vector<QUrl>& urls)
{
    if (!userViewModel_ || !userViewModel_->user || !userViewModel_->user->isSignedIn()
        || !libraryCoordinator)
        return;
    const QString path = appConfig_ ? appConfig_->sideLoadFolderPath() : QString();
    const QUrl folder = QUrl::fromLocalFile(path + "/");
    if (path.isEmpty() || !folder.isLocalFile()) {
        LOG_ERROR("{} is not a fileurl", folder.toString());
        importError();
        return;
    }
    if (!QDir().mkpath(path)) {
        LOG_DEBUG("failed to createDirectory - {}", path);
        importError();
        return;
    }
    // One call per file, because addSideLoadedBooks stops at its first failure: of three files
    // with a bad second one, the first and third are still imported.
    for (const QUrl& url : urls)
        addSideLoadedBooks({ url }, path);
    urlsToOpen = urls;
}

// Copies book files into the folder and lets the library find them. The steps for one file are the
// tests on the source, the question about overwriting, the copy under a temporary name, the
// renaming and the note that its book is expected. A failure or a No ends the call for the files
// that follow.
void WindowManager::addSideLoadedBooks(const std::vector<QUrl>& urls, const QString& folder)
{
    if (!libraryCoordinator)
        return;
    QStringList names;
    for (const QUrl& url : urls)
        names << url.toString();
    LOG_DEBUG("addSideLoadedBooks {} to {}", names.join(", "), folder);
    const std::shared_ptr<KRLibrary> library = libraryViewModel->library;
    const auto rescan = [&library] {
        if (library)
            library->scanForSideLoadedBooks();
    };
    const QDir dir(folder);
    for (const QUrl& url : urls) {
        const QString source = url.toLocalFile();
        // Only the last part of the path is kept, and it serves as the name in the folder and as
        // the key by which the import is later recognised.
        const QString name = QFileInfo(source).fileName();
        if (!url.isLocalFile() || !isPlainFileName(name) || !QFileInfo(source).isFile()) {
            LOG_DEBUG("failed to install side loaded book file(s) - {} is not a file", url.toString());
            importError();
            rescan();
            return;
        }
        // Tested before the question about overwriting, so the user is not asked to give up a book
        // for a file that could not replace it.
        if (!isEpubFile(source)) {
            LOG_ERROR("{} is not an EPUB book", source);
            presentError(libraryCoordinator->libraryContainerViewController(), localized("Import book"),
                platform::localizedFormat("%@ is not an EPUB book and cannot be imported.", name));
            return;
        }
        const QString destination = dir.filePath(name);
        // A No returns before anything is written, and the file already there stays.
        if (QFileInfo::exists(destination)) {
            const bool replace = askQuestion(localized("Import book"),
                QString("File %1 already exists, do you want to overwrite it?").arg(name), true,
                localized("Yes"), localized("Yes, remove the book and load this one"), localized("No"),
                localized("No, cancel loading this book"));
            if (!replace) {
                LOG_DEBUG("choose to not delete {}", destination);
                return;
            }
            LOG_DEBUG("path exists, replacing {}", destination);
        }
        // The book's tabs close only once its file is really replaced.
        if (library)
            if (const QString identifier = library->getBookIdForPath(name); !identifier.isEmpty())
                if (auto book = library->getBook(identifier))
                    close(*book);
        // Copied under a temporary name, then renamed over the old file in
        // one step: a failed copy leaves the old book as it was. The
        // temporary name is short, so that a book whose own name is as long
        // as the file system allows can be imported too.
        const QString temporary = dir.filePath(
            importPrefix + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".part"));
        QFile copy(source);
        // Stays empty as long as all goes well, so it serves as the sign of failure for both
        // steps. The renaming is tried only after a complete copy, and its error text comes from
        // errno.
        QString reason;
        if (!copy.copy(temporary))
            reason = copy.errorString();
        else if (std::rename(
                     QFile::encodeName(temporary).constData(), QFile::encodeName(destination).constData())
            != 0)
            reason = QString::fromLocal8Bit(std::strerror(errno));
        if (!reason.isEmpty()) {
            // The copy may have stopped halfway, or be whole but not renamed; either way its
            // temporary file must not stay in the folder.
            QFile::remove(temporary);
            LOG_WARN("a book could not be imported: {} could not be copied ({})", name, reason);
            presentError(libraryCoordinator->libraryContainerViewController(), localized("Import book"),
                platform::localizedFormat("%@ could not be imported: %@", name, reason));
            rescan();
            return;
        }
        // Noted before the rescan below, so that the list the rescan brings already finds the name
        // waiting.
        if (importedBooks_)
            importedBooks_->expect(name);
    }
    rescan();
}

// Runs at each new book list and opens the expected imports that have arrived in it. If several
// arrive together, the last one ends up selected, as openBook selects each in turn. A failed or
// missing list leaves the expected names waiting.
void WindowManager::openImportedBooks(const std::optional<BookViewModelList>& books)
{
    if (!books || !importedBooks_ || importedBooks_->empty())
        return;
    for (const auto& book : importedBooks_->arrived(*books)) {
        LOG_INFO("opening the imported book {}", book->title());
        openBook(book);
    }
}

// An empty list when there is no library coordinator, as after the session has ended.
QStringList WindowManager::libraryTitles() const
{
    return libraryCoordinator ? libraryCoordinator->bookTitles() : QStringList();
}

} // namespace windows
