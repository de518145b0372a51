/*
 * Sets up the long-lived services of the application, then switches the parent window between
 * screens as the user's state changes. make() constructs the object and runs initialise(), which
 * loads the configuration, opens the session and wires the menu commands. start() then embeds the
 * launch screen and subscribes to the signed-in and terms-accepted flags, which choose between
 * sign-in, terms and library. screenShowing remembers the current choice, so a repeated state does
 * not rebuild a screen. windowManagerDelegate, filled by showLibrary(), is what lets open() import
 * books.
 */
#include "app/coordinator/AppCoordinator.h"

#include "engine/books/KRBook.h"
#include "engine/library/KRLibrary.h"
#include "library/coordinator/LibraryCoordinator.h"

#include "account/AuthCoordinator.h"
#include "account/AuthViewController.h"
#include "account/LaunchViewController.h"
#include "account/TOSViewController.h"
#include "app/delegate/AppDelegate.h"
#include "app/screens/AboutViewController.h"
#include "app/screens/DeveloperOptionsViewController.h"
#include "engine/books/EpubBook.h"
#include "engine/session/KRSession.h"
#include "engine/session/KRSessionConfig.h"
#include "engine/session/KRUser.h"
#include "log/Log.h"
#include "platform/Bundle.h"
#include "platform/Localization.h"
#include "platform/MainClock.h"
#include "platform/Storyboard.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"
#include "platform/assets/AssetCatalog.h"
#include "reader/core/ReaderFactory.h"
#include "shell/analytics/AnalyticsBackEnds.h"
#include "shell/fatal/PresentFatalError.h"
#include "windows/MainViewController.h"

#include <QMenuBar>
#include <QPixmap>

#include <iostream>

namespace app {
namespace {

using platform::localized;

// The uniform type identifier of EPUB files on macOS; the query for the default reader and the
// change of it must use the same one.
const QString epubContentType = QStringLiteral("org.idpf.epub-container");

// Builds the session used when the environment brings no factory. engineVersion must point to a
// string: it is written without a check, and initialise() copies it into
// appConfig->tessalyVersion.
std::shared_ptr<SessionProtocol> makeEngineSession(
    std::shared_ptr<shell::AppConfiguration> config, QString* engineVersion)
{
    auto sessionConfig = std::make_shared<KRSessionConfig>(config);
    *engineVersion = sessionConfig->engineVersion();
    // The delegate is made from the same configuration object and has to exist first, because the
    // session is created with it.
    auto upgradeDelegate = std::make_shared<AppUpgradeDelegate>(*sessionConfig);
    LOG_DEBUG("Creating session ...");
    auto session = KRSession::createSessionWithDelegate(upgradeDelegate, sessionConfig);
    LOG_DEBUG("Session created");
    // Migration needs both a current user and secure storage. When either is null the step is
    // skipped and the session is returned all the same.
    if (auto user = session->currentUser(); user && sessionConfig->secureStorage()) {
        LOG_DEBUG("Migrating user...");
        sessionConfig->secureStorage()->migrate(user->getEmailAddress(), user->getAnonymousUserGuid());
        LOG_DEBUG("Migrate completed");
    } else {
        std::cout << "***** Missing user or secure storage. Didn't attempt to migrate data" << std::endl;
    }
    // The adapter gives the engine's session the type that Environment::makeSession also returns,
    // so initialise() treats both alike.
    return std::make_shared<KRSessionAdapter>(session);
}

bool isEpubFile(const QString& path)
{
    return engine::EpubBook::isEpub(path);
}

} // namespace

// Two steps are needed because initialise() calls weak_from_this(), which gives an empty pointer
// until a shared_ptr owns the object. Run from the constructor, its callbacks would never reach
// the coordinator.
std::shared_ptr<AppCoordinator> AppCoordinator::make(windows::TransitionViewController* parentController,
    std::shared_ptr<logging::RollingFileSink> fileLogger, Environment environment)
{
    // The constructor is private, so std::make_shared cannot call it and the object is allocated
    // with new.
    std::shared_ptr<AppCoordinator> coordinator(new AppCoordinator(parentController, std::move(environment)));
    coordinator->initialise(std::move(fileLogger));
    return coordinator;
}

AppCoordinator::AppCoordinator(windows::TransitionViewController* parentController, Environment environment)
    : parentController_(parentController)
    , environment_(std::move(environment))
{
}

AppCoordinator::~AppCoordinator() = default;

// Checks three things in turn: a store that failed to open, a damaged settings file and a replaced
// store. The failure is presented at once. The other two alerts are queued on the main thread,
// because initialise() is still running and has not yet made the view model or filled the menus.
void AppCoordinator::reportStoreOpening(const engine::StoreOpening& opening)
{
    using Kind = engine::StorageError::Kind;
    if (opening.outcome == engine::StoreOpening::Outcome::Failed) {
        QString message;
        // The advice differs with the cause, so each kind sets its own text. Damaged and
        // Unavailable share one that names the folder, since what failed there is creating a
        // store.
        switch (opening.kind) {
        case Kind::NewerSchema:
            message = platform::localizedFormat("The data store %@ was written by a newer version of the "
                                                "application. Open it with that version.",
                opening.filePath);
            break;
        case Kind::Passing:
            message = platform::localizedFormat("The data store %@ cannot be opened now (%@). Free some disk "
                                                "space or close other copies of the "
                                                "application, then start it again.",
                opening.filePath, opening.reason);
            break;
        case Kind::ReadOnly:
            message = platform::localizedFormat("The data store %@ can only be read (%@). Make the folder %@ "
                                                "writable, or give the application a data folder on a disk "
                                                "that can be written to, then start it again.",
                opening.filePath, opening.reason, opening.folder);
            break;
        case Kind::Damaged:
        case Kind::Unavailable:
            message = platform::localizedFormat(
                "No data store can be created in the folder %@ (%@). Check that the folder exists and can be "
                "written to.",
                opening.folder, opening.reason);
            break;
        }
        shell::presentFatalError(localized("Fatal Error"), message);
    }
    auto& defaults = platform::UserDefaults::standard();
    // An empty keptAs selects the shorter text, which names no kept copy.
    if (QString keptAs; defaults.takeDamageNotice(&keptAs)) {
        const QString text = keptAs.isEmpty()
            ? platform::localizedFormat(
                "The settings file %@ could not be read. The settings start afresh.", defaults.filePath())
            : platform::localizedFormat(
                "The settings file %@ could not be read. It was kept as %@, and the settings start afresh.",
                defaults.filePath(), keptAs);
        const std::weak_ptr<AppCoordinator> weak = weak_from_this();
        platform::mainAsync([weak, text] {
            if (auto self = weak.lock())
                self->presentError(nullptr, localized("Settings reset"), text);
        });
    }
    if (opening.outcome == engine::StoreOpening::Outcome::Replaced) {
        const QString text = platform::localizedFormat(
            "The data store %@ could not be read. It was kept as %@, and a new data store was started in its "
            "place.",
            opening.filePath, opening.keptAs);
        const std::weak_ptr<AppCoordinator> weak = weak_from_this();
        // The text is built beforehand and captured by value, since opening is a reference that
        // may be gone when the alert runs. The weak pointer covers a coordinator that is gone by
        // then.
        platform::mainAsync([weak, text] {
            if (auto self = weak.lock())
                self->presentError(nullptr, localized("Data store replaced"), text);
        });
    }
}

// The order matters: the configuration is loaded before the session that takes it, the session
// exists before the view model built on it, and the state of the store is reported before
// applicationStartup().
void AppCoordinator::initialise(std::shared_ptr<logging::RollingFileSink> fileLogger)
{
    updateWrangler = shell::UpdateWrangler::create();
    LOG_DEBUG("AppCoordinator");
    LOG_DEBUG("Parsing config...");
    appConfig = shell::JSONAppConfiguration::load("brand");
    LOG_DEBUG("config parsed.");
    shell::AnalyticsLogger::shared()->registerLogger(std::make_shared<shell::MACAnalyticsLogger>());

    // A session from the environment leaves appConfig->tessalyVersion as it was loaded; the
    // engine's own session overwrites it with the version it reports.
    if (environment_.makeSession) {
        session = environment_.makeSession(appConfig);
    } else {
        QString engineVersion;
        session = makeEngineSession(appConfig, &engineVersion);
        appConfig->tessalyVersion = engineVersion;
    }
    reportStoreOpening(session->storeOpening());
    session->applicationStartup();

    userViewModel = account::UserViewModel::make(session, account::PreviousUsers::shared());
    // The coordinator owns the view model, so the link back is weak; two strong pointers would
    // keep both alive for good.
    userViewModel->signOutDelegate = weak_from_this();

    auto& center = platform::NotificationCenter::defaultCenter();
    const std::weak_ptr<AppCoordinator> weak = weak_from_this();
    // The opener and the commands below are registered on the class, not on an instance, so they
    // can outlive this coordinator. Locking the weak pointer turns a late call into nothing.
    account::AuthViewController::setDeveloperScreenOpener([weak] {
        if (auto self = weak.lock())
            self->showDeveloperOptions();
    });
    windows::MainViewController::setApplicationCommand(
        "showAbout:", [weak](windows::MainViewController&, QObject*) {
            if (auto self = weak.lock())
                self->showAbout();
        });
    windows::MainViewController::setApplicationCommand(
        "sendFeedback:", [weak](windows::MainViewController&, QObject*) {
            if (auto self = weak.lock())
                self->feedbackCoordinator().start();
        });
    windows::MainViewController::setApplicationCommand(
        "checkForSoftwareUpdateWithSender:", [weak](windows::MainViewController&, QObject* sender) {
            if (auto self = weak.lock(); self && self->updateWrangler)
                self->updateWrangler->checkForUpdates(sender);
        });
    // Termination reaches the session through this handler, which calls appWillTerminate().
    terminateObservation_ = platform::NotificationObservation(center,
        center.addObserver(
            platform::ApplicationWillTerminateNotification, [weak](const platform::Notification&) {
                if (auto self = weak.lock())
                    self->appWillTerminate();
            }));

    // The rest only serves the delegate and its menu items. Without a delegate the early return
    // leaves the session, the view model and the commands ready for use.
    AppDelegate* delegate = environment_.appDelegate;
    if (!delegate)
        return;
    delegate->fileLogger = std::move(fileLogger);
    // From here on the delegate can pass URLs and files to open().
    delegate->delegate = weak_from_this();
    // This has to come before the brand titles below: it looks each item up by its current text,
    // so a title such as "About" with the brand name already in it would be used as a key.
    localizeMainMenu();
    const QString brand = appConfig->brand;
    if (delegate->aboutProduct)
        delegate->aboutProduct->setText(platform::localizedFormat("About %@", brand));
    if (delegate->hideProduct)
        delegate->hideProduct->setText(platform::localizedFormat("Hide %@", brand));
    if (delegate->quitProduct)
        delegate->quitProduct->setText(platform::localizedFormat("Quit %@", brand));
    if (delegate->productHelp)
        delegate->productHelp->setText(platform::localizedFormat("%@ Help", brand));
    if (delegate->showFlashcardsPanel)
        delegate->showFlashcardsPanel->setVisible(appConfig->flashcardsEnabled());
    if (delegate->mainVersion) {
        const auto& bundle = platform::Bundle::main();
        const auto version = bundle.infoString("CFBundleShortVersionString");
        const auto build = bundle.infoString("CFBundleVersion");
        delegate->mainVersion->setText(
            localized("Version") + (version ? " " + *version : " 8.2.0") + (build ? "." + *build : ".0"));
    }
    if (delegate->tessalyVersion)
        delegate->tessalyVersion->setText(
            platform::localizedFormat("Tessaly Version %@", appConfig->tessalyVersion));
    buildOpenRecentMenu();
}

// Null when the parent controller, its main view controller or the window is missing, so callers
// have to check the result.
QWidget* AppCoordinator::mainWindow() const
{
    if (!parentController_ || !parentController_->mainViewController)
        return nullptr;
    return parentController_->mainViewController->mainWindow;
}

void AppCoordinator::localizeMainMenu()
{
    // A lambda cannot name itself, so it is held in a std::function and captured by reference.
    // That is valid because it is used only while this call runs.
    std::function<void(QAction*)> localizeMenu = [&localizeMenu](QAction* item) {
        if (item->isSeparator())
            return;
        item->setText(localized(item->text()));
        if (QMenu* submenu = item->menu()) {
            submenu->setTitle(localized(submenu->title()));
            for (QAction* child : submenu->actions())
                localizeMenu(child);
        }
    };
    AppDelegate* delegate = environment_.appDelegate;
    QWidget* window = mainWindow();
    if (!delegate || !window)
        return;
    if (auto* bar = window->findChild<QMenuBar*>())
        for (QAction* item : bar->actions())
            localizeMenu(item);
}

// Gives openRecent a fresh submenu with a separator and the two fixed commands. Each command
// carries a selector name as a property and an object as its data; nothing is connected to their
// signals here.
void AppCoordinator::buildOpenRecentMenu()
{
    AppDelegate* delegate = environment_.appDelegate;
    if (!delegate || !delegate->openRecent)
        return;
    QMenu* previous = delegate->openRecent->menu();
    // The new menu takes over the parent widget of the one it replaces, or has none when there was
    // no menu before.
    auto* menu = new QMenu(QString(), previous ? previous->parentWidget() : nullptr);
    menu->addSeparator();
    QAction* openAll = menu->addAction(localized("Open All"));
    openAll->setProperty("selector", "openAll:");
    openAll->setData(QVariant::fromValue(static_cast<QObject*>(delegate->openAll.data())));
    QAction* clear = menu->addAction(localized("Clear Menu"));
    clear->setProperty("selector", "clearRecent:");
    clear->setData(QVariant::fromValue(static_cast<QObject*>(delegate->openRecent.data())));
    delegate->openRecent->setMenu(menu);
    // QAction::setMenu() does not take ownership, so the old menu has to be released by hand. This
    // happens after the action points to the new menu, and through the event loop, so a menu still
    // in use is not destroyed under its caller.
    if (previous)
        previous->deleteLater();
    recentlyOpenedSubMenu = menu;
}

// Returns at once when a child coordinator is already set. Otherwise it prepares the window and
// makes the subscriptions that drive the rest of the run; disposeBag_ holds them as long as the
// coordinator lives.
void AppCoordinator::start()
{
    if (child)
        return;
    auto* main = parentController_ ? parentController_->mainViewController.data() : nullptr;
    if (main && main->mainWindow) {
        QString title = appConfig->brand;
        if (appConfig->serviceTarget() == KRServiceTargetEnum::development)
            title += " - Development Server";
        main->mainWindow->setTitle(title);
    }
    if (main)
        main->appConfig = appConfig;

    // The cast gives null when the initial controller is missing or of another type; start-up then
    // goes on without a launch screen.
    auto* launch = dynamic_cast<account::LaunchViewController*>(
        platform::Storyboard("Launch").instantiateInitialController());
    if (launch && parentController_) {
        launch->view();
        if (platform::AssetCatalog::hasImage(appConfig->signInLogoLoader) && launch->imageView)
            launch->imageView->setPixmap(
                QPixmap::fromImage(platform::AssetCatalog::image(appConfig->signInLogoLoader)));
        parentController_->embed(launch);
    } else {
        // Reached with a launch screen only when there is no parent to embed it in, so nobody else
        // would release it. Deleting null does nothing.
        delete launch;
    }
    // No screen counts as showing yet, so the first state passes the checks on screenShowing
    // whichever screen it asks for.
    screenShowing.reset();

    const std::weak_ptr<AppCoordinator> weak = weak_from_this();
    // Nothing happens until both flags have a value; after that a change of either runs the
    // handler. Since it touches widgets, it is moved to the main thread.
    rx::combineLatest(userViewModel->_signedIn.asObservable(), userViewModel->_hasAcceptedTOS.asObservable())
        .observeOn(rx::MainScheduler::instance())
        .subscribe(rx::weakly(weak,
            [](AppCoordinator& self, const std::tuple<bool, bool>& state) {
                const auto [signedIn, accepted] = state;
                // The pair (true, true) opens the library and (true, false) reads the user record
                // before deciding. With signedIn false the second flag is ignored, and sign-in
                // appears unless it is already up.
                if (signedIn && accepted)
                    self.showLibrary();
                else if (signedIn)
                    self.waitForUserRecord();
                else if (self.screenShowing != ScreenShowing::SignIn) {
                    // A sign-in the service ended (no sign-out of the user's)
                    // ends the library's session without a crash: the next
                    // one in this run does not ask to reopen the books.
                    if (self.screenShowing == ScreenShowing::Library)
                        platform::UserDefaults::standard().setBool("AppDirtyExit", false);
                    self.showSignIn();
                }
            }))
        .disposed(disposeBag_);

    // A sign-out the engine did not carry out is reported; the signed-in
    // state has already followed the engine.
    userViewModel->signOutAction()
        .errors()
        .observeOn(rx::MainScheduler::instance())
        .subscribe(rx::weakly(weak,
            [](AppCoordinator& self, const rx::ActionError& error) {
                // A refusal because the action was not enabled is no failed sign-out, and away
                // from the library the alert is left out.
                if (error.isNotEnabled() || self.screenShowing != ScreenShowing::Library)
                    return;
                // The text comes from the view model's last error, not from the action's error;
                // when it holds none, no alert appears.
                if (const auto message = self.userViewModel->_error.value())
                    self.presentError(nullptr, message->title, message->description);
            }))
        .disposed(disposeBag_);

    // A failure is turned into an empty value, which the filter then drops, so the main controller
    // keeps the locations it had.
    userViewModel->locations()
        .observeOn(rx::MainScheduler::instance())
        .catchErrorJustReturn(std::nullopt)
        .filter([](const std::optional<KRNetworkLocations>& value) { return value.has_value(); })
        .subscribe([weak](const std::optional<KRNetworkLocations>& locations) {
            LOG_DEBUG("retrieved locations");
            auto self = weak.lock();
            if (!self)
                return;
            if (auto* main
                = self->parentController_ ? self->parentController_->mainViewController.data() : nullptr)
                main->locations = locations;
        })
        .disposed(disposeBag_);

    // The updater's feed comes from the addresses the service gave in this
    // run: those kept from the last run may name a server that is gone.
    userViewModel->answeredLocations()
        .observeOn(rx::MainScheduler::instance())
        .catchErrorJustReturn(std::nullopt)
        .subscribe(rx::weakly(weak,
            [](AppCoordinator& self, const std::optional<KRNetworkLocations>& locations) {
                if (!locations)
                    return;
                // The first address is preferred and the second used only when it is empty. If
                // both are empty, the empty feed is still passed to the updater.
                QString feed = locations->getServiceSoftwareUpgradeUrl();
                if (feed.isEmpty())
                    feed = locations->getMacSoftwareUpgradeUrl();
                // The flag is tested beside the address because updateFeedURL starts out empty:
                // without it, a first feed that is empty too would look like a repeat and setup()
                // would not be called.
                if (self.updateWrangler && self.updaterIsSetUp_ && feed == self.updateFeedURL)
                    return;
                self.updateFeedURL = feed;
                if (self.updateWrangler) {
                    self.updateWrangler->setup(feed);
                    self.updaterIsSetUp_ = true;
                }
            }))
        .disposed(disposeBag_);
}

bool AppCoordinator::showWebviewSignIn() const
{
    // A development setting can turn the web sign-in page on or off.
    auto& defaults = platform::UserDefaults::standard();
    // isBool() is asked first so that a stored false counts as a choice and overrides a brand
    // switch of true, instead of passing for a missing setting.
    if (defaults.isBool("DevelopmentShowWebviewSignIn"))
        return defaults.boolForKey("DevelopmentShowWebviewSignIn");
    return appConfig->signInShowWebview;
}

// Used when the user is signed in but the terms flag is not set: the record decides between
// library and terms. An empty record changes nothing, so the present screen stays up.
void AppCoordinator::waitForUserRecord()
{
    // Replacing the bag disposes of the previous request, so two state changes in a row do not
    // leave two answers competing for the screen.
    udDisposeBag_ = rx::DisposeBag();
    const std::weak_ptr<AppCoordinator> weak = weak_from_this();
    userViewModel->user->getUserData()
        .subscribe(rx::weakly(weak,
                       [](AppCoordinator& self, const std::optional<KRUserRecord>& record) {
                           if (!record)
                               return;
                           if (record->termsOfUseAccepted())
                               self.showLibrary();
                           else
                               self.showTOS();
                       }),
            rx::weakly(weak,
                [](AppCoordinator& self, const rx::Error& error) {
                    // Without the record nobody knows whether the terms
                    // were accepted: ask again rather than let the
                    // user in.
                    LOG_ERROR("the user record could not be read: {}", error.what());
                    self.showTOS();
                }))
        .disposed(udDisposeBag_);
}

// Has no guard of its own: start() checks screenShowing before calling it, and a direct second
// call would build another AuthCoordinator.
void AppCoordinator::showSignIn()
{
    screenShowing = ScreenShowing::SignIn;
    LOG_DEBUG("showing sign in");
    if (QWidget* window = mainWindow(); window && window->isFullScreen())
        window->showNormal();
    // The empty address removes the last user's from the menu item.
    if (AppDelegate* delegate = environment_.appDelegate; delegate && delegate->signOutUser)
        delegate->signOutUser->setText(platform::localizedFormat("Sign Out: %@ ...", QString()));
    auto coordinator = account::AuthCoordinator::make(
        parentController_, userViewModel, showWebviewSignIn(), appConfig, weak_from_this());
    // Assigning child drops this object's hold on the previous screen's coordinator before the new
    // one starts.
    child = coordinator;
    coordinator->start();
    LOG_DEBUG("done.");
}

// The guard matters because the user record may be delivered more than once; a repeat would
// replace the screen the user is reading.
void AppCoordinator::showTOS()
{
    if (screenShowing == ScreenShowing::TOS)
        return;
    screenShowing = ScreenShowing::TOS;
    LOG_DEBUG("showing TOS");
    auto coordinator = std::make_shared<account::TOSCoordinator>(parentController_, userViewModel, appConfig);
    child = coordinator;
    coordinator->start();
    LOG_DEBUG("done.");
}

// Both the state subscription and the user record lead here, so the guard keeps a second call from
// building another window manager while the library is showing.
void AppCoordinator::showLibrary()
{
    if (screenShowing == ScreenShowing::Library)
        return;
    screenShowing = ScreenShowing::Library;
    LOG_DEBUG("showing Library");
    if (AppDelegate* delegate = environment_.appDelegate; delegate && delegate->signOutUser)
        delegate->signOutUser->setText(
            platform::localizedFormat("Sign Out: %@ ...", userViewModel->user->emailAddress()));
    // A factory already set, be it by an earlier visit to the library, is left in place.
    if (!windows::WindowManager::libraryCoordinatorFactory)
        library::LibraryCoordinator::install();
    windowManager = std::make_shared<windows::WindowManager>(
        parentController_, session, userViewModel, appConfig, weak_from_this());
    // The factory takes the manager as an argument, so it can be assigned only after construction.
    // It is set before startSession() so that it is there for any reader the session opens.
    windowManager->readerFactory = reader::makeReaderFactory(windowManager, session);
    windowManagerDelegate = windowManager->startSession();
    // Asked over the library, once the terms (on a first start) are behind.
    offerDefaultEPUBReader();
    LOG_DEBUG("done.");
}

QString AppCoordinator::linkText(const QUrl& url, const QString& brandScheme)
{
    const QString text = url.toString(QUrl::FullyEncoded);
    const QString scheme = url.scheme();
    if (scheme.compare("qzk", Qt::CaseInsensitive) == 0 || brandScheme.isEmpty()
        || scheme.compare(brandScheme, Qt::CaseInsensitive) != 0)
        return text;
    return "qzk" + text.mid(scheme.size());
}

// Tries the URL as a link for the engine first, then as a local EPUB file. False means that
// nothing was handed on; the user may still get an alert about it.
bool AppCoordinator::open(const QUrl& url)
{
    if (QWidget* window = mainWindow()) {
        window->show();
        window->raise();
    }
    // File URLs have a scheme as well, so they too are offered to createLink() and go on to the
    // import only when it returns null.
    if (!url.scheme().isEmpty()) {
        if (auto link = session->createLink(linkText(url, appConfig->urlScheme))) {
            userViewModel->links.onNext(link);
            return true;
        }
    }
    if (!url.isLocalFile())
        return false;
    const std::weak_ptr<AppCoordinator> weak = weak_from_this();
    // An empty pointer means that showLibrary() has not yet started a session that could take the
    // book.
    if (!windowManagerDelegate) {
        // Queued, so that open() returns its answer without waiting for the user to close the
        // alert.
        platform::mainAsync([weak] {
            if (auto self = weak.lock())
                self->presentError(
                    nullptr, localized("Not logged in"), localized("You must be logged in to do that."));
        });
        return false;
    }
    if (!isEpubFile(url.toLocalFile())) {
        const QString name = url.fileName();
        platform::mainAsync([weak, name] {
            if (auto self = weak.lock())
                self->presentError(nullptr, localized("Not a book"),
                    platform::localizedFormat("%@ is not an EPUB book and cannot be opened.", name));
        });
        return false;
    }
    // True says that the import was requested, not that it succeeded: no result is looked at here.
    windowManagerDelegate->importSideLoadedBooks({ url });
    return true;
}

// Emits link after the user has agreed and signOut() has delivered its value. It completes without
// a value when the user cancels or the coordinator is gone, so a subscriber must not take
// completion alone for a sign-out. An error from signOut() passes through.
rx::Observable<std::shared_ptr<KRLink>> AppCoordinator::ssoSignOutAction(std::shared_ptr<KRLink> link)
{
    const std::weak_ptr<AppCoordinator> weak = weak_from_this();
    auto self = weak.lock();
    if (!self)
        return rx::empty<std::shared_ptr<KRLink>>();
    return booleanAlertQuery(localized("Sign Out"), localized("Are you sure you want to Sign Out?"), true,
        localized("Sign Out"), localized("Yes, sign out of my account"), localized("Cancel"),
        localized("Cancel and remain signed in"))
        .flatMap([weak, link](bool agreed) -> rx::Observable<std::shared_ptr<KRLink>> {
            auto self = weak.lock();
            if (!self || !agreed)
                return rx::empty<std::shared_ptr<KRLink>>();
            // Cleared before signOut() begins, so the end of the library session counts as clean
            // however long the sign-out takes.
            platform::UserDefaults::standard().setBool("AppDirtyExit", false);
            LOG_VERBOSE("ssoSignOut - cleanly");
            LOG_DEBUG("{}\n", std::string(60, '-'));
            return self->userViewModel->user->signOut().map([link](const rx::Unit&) { return link; });
        });
}

// Without a bundle identifier there is nothing to register as the handler, so the answer is true,
// which keeps offerDefaultEPUBReader() from asking. A missing handler counts as not being the
// default.
bool AppCoordinator::isDefaultEPUBReader() const
{
    const auto identifier = platform::Bundle::main().infoString("CFBundleIdentifier");
    if (!identifier || identifier->isEmpty())
        return true;
    const auto handler = platform::Workspace::shared().defaultRoleHandlerForContentType(epubContentType);
    return handler && handler->compare(*identifier, Qt::CaseInsensitive) == 0;
}

void AppCoordinator::offerDefaultEPUBReader()
{
    auto& defaults = platform::UserDefaults::standard();
    // When the application is already the default, the flag stays unset, so the question can still
    // come in a later run if another reader takes over.
    if (defaults.boolForKey("DefaultEPUBPromptShown") || isDefaultEPUBReader())
        return;
    const QString title = platform::localizedFormat("DefaultEPUBReaderTitle", appConfig->brand);
    const QString message = platform::localizedFormat("DefaultEPUBReaderMessage", appConfig->brand);
    const QString yes = localized("MakeDefaultButtonTitle");
    const QString no = localized("NoThanksButtonTitle");
    if (askQuestion(title, message, true, yes, yes, no, no)) {
        if (const auto identifier = platform::Bundle::main().infoString("CFBundleIdentifier"))
            platform::Workspace::shared().setDefaultRoleHandlerForContentType(epubContentType, *identifier);
    }
    // Stored after either answer, so the question is not repeated. A run that ends while it is
    // still open leaves it to be asked again.
    defaults.setBool("DefaultEPUBPromptShown", true);
}

// The session is told that the application is no longer active before it is shut down; this is the
// counterpart of applicationStartup() in initialise().
void AppCoordinator::appWillTerminate()
{
    LOG_DEBUG("appWillTerminate");
    session->applicationWillResignActive();
    session->applicationShutdown();
}

void AppCoordinator::showAbout()
{
    // The old popup is closed first, even if the storyboard then yields no new controller.
    if (aboutPopup_)
        aboutPopup_->close();
    auto* about
        = platform::Storyboard("Library").instantiateController<AboutViewController>("AboutViewController");
    if (!about)
        return;
    // The locations are handed over before view() is called, so they are in place when the view is
    // made.
    if (auto* main = parentController_ ? parentController_->mainViewController.data() : nullptr)
        about->locations = main->locations;
    about->view();
    about->configure(*appConfig);
    aboutVC = about;
    // A member holds the popup because a non-modal window has to outlive this call.
    aboutPopup_ = std::make_unique<popups::Popups>(
        popups::PopupStyle::nonModal, about, platform::localizedFormat("About %@", appConfig->brand));
    aboutPopup_->show();
}

void AppCoordinator::showDeveloperOptions()
{
    auto* options = platform::Storyboard("Auth").instantiateController<DeveloperOptionsViewController>(
        "DeveloperOptionsViewController");
    if (!options)
        return;
    options->view();
    options->configure(*appConfig);
    // A local is enough for the modal style: the popup goes when this call ends, unlike the About
    // window.
    popups::Popups popup(popups::PopupStyle::modalNoTitleBar, options, QString());
    popup.show();
}

// Made on first use and then kept, so later calls return the same object. Needs initialise() to
// have run, since it takes the view model and the configuration.
feedback::FeedbackCoordinator& AppCoordinator::feedbackCoordinator()
{
    if (!feedbackCoordinator_) {
        // Each book as "title (identifier)", read from the signed-in user's
        // library at the moment of asking.
        const std::weak_ptr<account::UserViewModel> users = userViewModel;
        auto bookTitles = [users]() {
            QStringList titles;
            const auto model = users.lock();
            // A missing model, user or library, or a user who is signed out, gives an empty list.
            const auto library = model && model->user ? model->user->getLibrary() : nullptr;
            if (!library || !model->user->isSignedIn())
                return titles;
            // Declared after titles and so destroyed before it: the subscription, which writes to
            // titles by reference, ends with this call. Only a list delivered during subscribe()
            // is therefore counted.
            rx::DisposeBag once;
            library->getList(nullptr, 0, 0)
                .take(1)
                .subscribe([&titles](const std::vector<std::shared_ptr<KRBook>>& books) {
                    // Null entries are skipped. A book titled Emma with the identifier 42 becomes
                    // "Emma (42)".
                    for (const auto& book : books)
                        if (book)
                            titles << book->info().title + QStringLiteral(" (") + book->getIdentifier()
                                    + QLatin1Char(')');
                })
                .disposed(once);
            return titles;
        };
        feedbackCoordinator_ = std::make_unique<feedback::FeedbackCoordinator>(
            userViewModel, appConfig, std::move(bookTitles));
    }
    return *feedbackCoordinator_;
}

} // namespace app
