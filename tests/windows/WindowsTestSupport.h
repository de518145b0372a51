/*
 * Builds the surroundings for window tests: fake books, a small Library tab and a Harness with a
 * signed-in user, a main window and a window manager. The Harness constructor prepares everything
 * up to the sign-in, and startManager then installs the library factory and creates the manager,
 * which publish, model and tabTitles all need. Books travel from the books vector through publish
 * into the library view model, and come back from model() as view models ready for openBook.
 * TestLibraryCoordinator listens to the same view model and holds the manager weakly.
 */
#pragma once

#include "account/model/UserViewModel.h"
#include "engine/ServiceCatalogueFixture.h"
#include "engine/service/LocalBookService.h"
#include "engine/session/KRSession.h"
#include "engine/session/KRSessionConfig.h"
#include "platform/Alert.h"
#include "platform/UserDefaults.h"
#include "platform/Window.h"
#include "platform/menu/Responder.h"
#include "rx/TestScheduler.h"
#include "shell/config/JSONAppConfiguration.h"
#include "support/NoPreviousUsers.h"
#include "support/TestEnvironment.h"
#include "windows/MainMenuCommands.h"
#include "windows/MainViewController.h"
#include "windows/WindowManager.h"
#include "windows/WindowMenu.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMenuBar>
#include <QUuid>

#include <functional>
#include <ostream>

// Readable failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace windowstest {

// Virtual time for the main clock (and so for the main scheduler's delays)
// while it lives.
struct VirtualTime {
    rx::TestScheduler clock;
    // clock is a member, so it is complete before this body runs and is destroyed after the
    // destructor body. The installed pointer is therefore valid for as long as it is set.
    VirtualTime() { platform::MainClock::install(&clock); }
    ~VirtualTime() { platform::MainClock::install(nullptr); }
    // A copy's destructor would uninstall the clock while the first object still lives.
    VirtualTime(const VirtualTime&) = delete;
    VirtualTime& operator=(const VirtualTime&) = delete;
};

using testsupport::waitUntil;

// A book of the tests: always with metadata, on the device unless told.
class FakeBook : public BookProtocol {
public:
    // In the initializer list onDevice(onDevice) sets the member from the parameter of the same
    // name.
    FakeBook(QString id, QString title, bool onDevice = true)
        : id_(std::move(id))
        , title_(std::move(title))
        , onDevice(onDevice)
    {
    }
    QString identifier() const override { return id_; }
    bool isSideLoaded() const override { return sideLoaded; }
    bool isOnDevice() const override { return onDevice; }
    bool hasPageLabels() const override { return false; }
    bool hasFigures() const override { return false; }
    int contentKind() const override { return 1; }
    // Built anew from id_ and title_ at each call, so a changed title shows at the next one. It
    // always has a value.
    std::optional<KRBookMetadata> metadata() const override
    {
        KRBookInfo info;
        info.identifier = id_;
        info.title = title_;
        return KRBookMetadata(info);
    }
    QString version() const override { return version_; }
    rx::Observable<std::pair<float, bool>> download(bool) override
    {
        // Completes without a value: a subscriber sees no progress, only the end.
        return rx::empty<std::pair<float, bool>>();
    }
    void deleteFromDevice() override { }
    rx::Observable<KRBookVersionRecord> versionCheck(bool) override
    {
        // Completes without a record, so no version is ever reported to the caller.
        return rx::empty<KRBookVersionRecord>();
    }
    QString getPageLabel(const KRBookLocation&) const override { return {}; }
    QString getChapterTitle(const KRBookLocation&) const override { return {}; }

    // The fields are public and read at each call. A test can change them after a publish, but
    // must publish again to send out a new list.
    QString id_;
    QString title_;
    bool onDevice = true;
    bool sideLoaded = false;
    QString version_ = "1";
};

// The Library tab's content of these tests; it reports each layout.
class TestLibraryContainer final : public platform::ViewController {
public:
    // May be left empty; viewDidLayout checks it before the call.
    std::function<void()> didLayout;

protected:
    void viewDidLayout() override
    {
        if (didLayout)
            didLayout();
    }
};

// The Library tab of these tests: the titles of the library's books, and
// the commands it was asked to run. Its first layout restores the window
// frame and, a second later, reopens the last run's books, as the library's
// coordinator does.
class TestLibraryCoordinator : public windows::LibraryCoordinatorProtocol {
public:
    explicit TestLibraryCoordinator(windows::LibraryCoordinatorContext context)
        : context_(std::move(context))
    {
    }
    // container_ is a QPointer and turns null if Qt has already deleted the container, so this
    // deletes it at most once. The container's callback holds a raw pointer to this coordinator
    // and must not outlive it.
    ~TestLibraryCoordinator() override { delete container_.data(); }

    void start() override
    {
        auto* container = new TestLibraryContainer;
        container->setView(new QWidget);
        container->setTitle("Library");
        // Runs at every layout; firstLayout itself sees to it that the work is done once.
        container->didLayout = [this] { firstLayout(); };
        container_ = container;
        // The container is made before this check, so libraryContainerViewController() has
        // something to return even if the manager is gone.
        auto manager = context_.windowManager.lock();
        if (!manager)
            return;
        manager->libraryViewModel->_books.asObservable()
            .catchErrorComplete()
            .subscribe([this](const std::optional<windows::BookViewModelList>& books) {
                // An unset value isn't an empty library, so the titles of the last list stay. An
                // empty list does clear them.
                if (!books)
                    return;
                titles_.clear();
                for (const auto& book : *books)
                    titles_ << book->title();
            })
            .disposed(bag_);
        // Comes after the subscription, so that lists sent because of it are already heard.
        manager->libraryViewModel->setActive(true);
    }
    platform::ViewController* libraryContainerViewController() const override { return container_; }
    // Assigning a new bag disposes of the old one and ends the subscription, whose callback uses
    // this object.
    void shutDown() override { bag_ = rx::DisposeBag(); }
    void showShop() override { calls << "showShop"; }
    void showMyAccount() override { calls << "showMyAccount"; }
    void showHelp() override { calls << "showHelp"; }
    void signOut() override { calls << "signOut"; }
    void updateLibrary() override { calls << "updateLibrary"; }
    void showManageHighlighters() override { calls << "showManageHighlighters"; }
    void focusLibrarySearch() override { calls << "focusLibrarySearch"; }
    void copyURL(const std::shared_ptr<windows::BookViewModel>&) override { calls << "copyURL"; }
    void removeDownload(const std::shared_ptr<windows::BookViewModel>&) override
    {
        calls << "removeDownload";
    }
    // Records the command, then opens the book only if it is on the device. For another book, a
    // null one or a missing manager nothing follows; no download is started.
    void downloadOrOpenBook(const std::shared_ptr<windows::BookViewModel>& book, bool) override
    {
        calls << "downloadOrOpenBook";
        if (auto manager = context_.windowManager.lock(); manager && book && book->isOnDevice())
            manager->openBook(book);
    }
    bool validateLibraryMenuItem(QAction* item) override
    {
        const QString selector = platform::selectorOf(item);
        // Only the two search commands are enabled; any other selector gives false.
        return selector == "librarySearchWithSender:" || selector == "find:";
    }
    std::shared_ptr<windows::BookViewModel> selectedBook() const override { return selected; }
    bool isSignedIn() const override { return signedIn; }
    QStringList bookTitles() const override { return titles_; }

    std::shared_ptr<windows::BookViewModel> selected;
    bool signedIn = true;
    QStringList calls;

private:
    void firstLayout()
    {
        // Layouts repeat with each resize. The flag is set before the work because restoring the
        // frame can cause another layout, which would otherwise enter here again.
        if (laidOut_)
            return;
        laidOut_ = true;
        auto manager = context_.windowManager.lock();
        if (!manager)
            return;
        // Saving is switched on only after the restore, so that the restore isn't itself recorded
        // as a resize.
        if (!manager->saveWindowResizes) {
            manager->restoreWindowFrame();
            manager->saveWindowResizes = true;
        }
        // Held weakly, so a manager that is destroyed within the second is skipped, not kept
        // alive. Under VirtualTime the second passes only when the test moves its clock.
        const std::weak_ptr<windows::WindowManager> weak = manager;
        platform::mainAfter(1.0, [weak] {
            if (auto self = weak.lock())
                self->reopenBooks(self->currentBookList());
        });
    }

    windows::LibraryCoordinatorContext context_;
    QPointer<platform::ViewController> container_;
    bool laidOut_ = false;
    QStringList titles_;
    // Declared last and so destroyed first: the subscription ends before titles_, which its
    // callback writes.
    rx::DisposeBag bag_;
};

// A signed-in user of the test catalogue in a main window with the full
// main menu, and a window manager over a book list the test controls.
struct Harness {
    servicetest::CatalogueFixture catalogue;
    // A new UUID for each Harness, so that no two share engine files in the scratch folder.
    QString storageRoot
        = QDir(testsupport::scratchDir()).filePath("engine-" + QUuid::createUuid().toString(QUuid::Id128));
    // Must stay above bar, whose initializer takes the address of this window.
    platform::Window window;
    QMenuBar* bar = new QMenuBar(&window);
    windows::MainViewController* main = new windows::MainViewController;
    platform::ScriptedAlertPresenter alerts;
    std::shared_ptr<shell::JSONAppConfiguration> config = shell::JSONAppConfiguration::load("brand");
    std::shared_ptr<SessionProtocol> session;
    testsupport::NoPreviousUsers previousUsers;
    std::shared_ptr<account::UserViewModel> user;
    // Null until startManager runs; publish, model and tabTitles use it without a check.
    std::shared_ptr<windows::WindowManager> manager;
    windows::MainMenuOutlets outlets;
    // What publish sends. Adding or erasing a book here has no effect on the manager until then.
    std::vector<std::shared_ptr<FakeBook>> books;
    std::shared_ptr<TestLibraryCoordinator> library;

    Harness()
    {
        // Fills outlets first, because the Open Recent menu below is attached to one of them.
        outlets = windows::buildMainMenuCommands(bar);
        // The top coordinator's Open Recent submenu: three fixed items.
        auto* recent = new QMenu(bar);
        recent->addSeparator();
        recent->addAction("Open All")->setProperty("selector", "openAll:");
        recent->addAction("Clear Menu")->setProperty("selector", "clearRecent:");
        outlets.openRecent->setMenu(recent);
        window.setTitle("Reading Desk");
        window.setContentViewController(main);
        main->mainWindow = &window;
        window.setDelegate(main);
        main->mainViewController = main;
        window.resize(1000, 700);
        auto sessionConfig = std::make_shared<KRSessionConfig>(config);
        // The storage root and catalogue folder have to be set before createSession, which is
        // given this config.
        sessionConfig->setStorageRoot(storageRoot);
        sessionConfig->setCatalogueFolder(catalogue.folder());
        auto service = std::make_shared<engine::LocalBookService>(catalogue.folder());
        session = std::make_shared<KRSessionAdapter>(KRSession::createSession(
            std::make_shared<AppUpgradeDelegate>(*sessionConfig), sessionConfig, service));
        session->applicationStartup();
        user = account::UserViewModel::make(session, previousUsers);
        // Set on failure and on completion alike, so the wait below ends either way.
        bool ended = false;
        user->user->signIn(servicetest::kUserName, servicetest::kPassword)
            .subscribe(
                nullptr, [&](const rx::Error&) { ended = true; }, [&] { ended = true; });
        waitUntil([&] { return ended; });
    }

    ~Harness()
    {
        // The manager goes first, while the session is still running. The static factory captures
        // this Harness, so it has to be cleared before the object is gone.
        manager.reset();
        windows::WindowManager::libraryCoordinatorFactory = nullptr;
        session->applicationShutdown();
    }

    // Returns the listed object itself, so that a test can change its flags later.
    std::shared_ptr<FakeBook> addBook(const QString& id, const QString& title, bool onDevice = true)
    {
        books.push_back(std::make_shared<FakeBook>(id, title, onDevice));
        return books.back();
    }

    // Publishes the test's books as the library's list.
    void publish()
    {
        // A vector of FakeBook pointers doesn't convert to one of BookProtocol pointers, so the
        // list is copied. The books themselves are shared.
        std::vector<std::shared_ptr<BookProtocol>> list(books.begin(), books.end());
        manager->libraryViewModel->publish(list);
    }

    // Finds the view model in the manager's current list, not in books. The result is null if
    // there is no list yet or no book has the id; with duplicate ids the first one wins.
    std::shared_ptr<windows::BookViewModel> model(const QString& id) const
    {
        auto list = manager->currentBookList();
        if (list)
            for (const auto& book : *list)
                if (book->identifier() == id)
                    return book;
        return nullptr;
    }

    // A new window manager, as the next showing of the library makes one.
    // With `engineLibrary` false it follows the test's book list only.
    void startManager(
        bool engineLibrary = false, std::function<void(windows::WindowManager&)> beforeStart = {})
    {
        // Lets go of the old manager before the new one is made. The factory and the user's
        // library model are set next, as both must be in place before the new manager starts.
        manager.reset();
        windows::WindowManager::libraryCoordinatorFactory
            = [this](const windows::LibraryCoordinatorContext& c) {
                  library = std::make_shared<TestLibraryCoordinator>(c);
                  return library;
              };
        // A library model made from null arguments has no engine behind it, so lists come from
        // publish alone. With true the stored model is dropped instead.
        if (!engineLibrary)
            user->_libraryViewModel_V2
                = library::LibraryViewModel_V2::make(nullptr, nullptr, nullptr, nullptr);
        else
            user->_libraryViewModel_V2.reset();
        manager = std::make_shared<windows::WindowManager>(
            main, session, user, config, std::weak_ptr<shell::AppCoordinatorProtocol>());
        // The manager exists but its session hasn't started, so this is the place to change its
        // settings ahead of the first tab.
        if (beforeStart)
            beforeStart(*manager);
        manager->startSession();
        window.show();
        // Lets the first layout and other queued work happen, so that a test finds the window
        // ready.
        QCoreApplication::processEvents();
    }

    QStringList tabTitles() const
    {
        QStringList titles;
        for (const auto& tab : manager->tabs)
            titles << tab.title;
        return titles;
    }
};

// A deck of that title, without a flashcards service behind it.
inline std::shared_ptr<windows::FlashcardDeckViewModel> deckTitled(const QString& title)
{
    KRFlashcardDeckRecord record;
    // The title is also the id, so two decks with the same title would have the same id.
    record.uuid = title;
    record.title = title;
    return windows::FlashcardDeckViewModel::make(
        nullptr, record, rx::just(flashcards::LibraryFormFactor::phone), nullptr);
}

} // namespace windowstest
