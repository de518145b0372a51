/*
 * Drives a coordinator through start, sign-in, terms, library, file opening and sign-out, while
 * the harness supplies the storage, alerts, book catalogue, window and menus around it. The usual
 * path is make(), start() and a sign-in helper, after which a test reads the coordinator's own
 * fields. Screens and alerts can arrive through the event loop, so many checks wait with waitUntil
 * before they compare. A second make() on one harness plays another run over the same storage.
 * Settings, alert presenter, command runner and updater belong to the whole process, so a test
 * that depends on one of them prepares it first.
 */
#include "app/coordinator/AppCoordinator.h"
#include "AppTestSupport.h"
#include "app/delegate/AppDelegate.h"
#include "app/menu/MainMenu.h"

#include "RealToolFaults.h"
#include "account/AuthViewController.h"
#include "app/screens/AboutViewController.h"
#include "app/screens/Screens.h"
#include "engine/ServiceCatalogueFixture.h"
#include "engine/service/LocalBookService.h"
#include "engine/session/KRSession.h"
#include "engine/session/KRSessionConfig.h"
#include "engine/session/SessionFiles.h"
#include "platform/Alert.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"
#include "support/TestEnvironment.h"
#include "update/Updater.h"
#include "windows/MainViewController.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenuBar>
#include <QUuid>

#include <gtest/gtest.h>

using app::AppCoordinator;
using apptest::CoordinatorHarness;
using testsupport::waitUntil;

// Walks a first run in order. Each stage is an ASSERT because the lines after it use objects that
// exist only once the stage is reached, such as the window manager.
TEST(AppCoordinator, SignedOutShowsSignInThenTermsThenTheLibrary)
{
    CoordinatorHarness h;
    h.make();
    h.coordinator->start();
    ASSERT_TRUE(
        waitUntil([&] { return h.coordinator->screenShowing == AppCoordinator::ScreenShowing::SignIn; }));
    // The cast gives nullptr for a missing child as well as for one of another type, so this
    // checks more than the screen flag.
    EXPECT_NE(dynamic_cast<account::AuthCoordinator*>(h.coordinator->child.get()), nullptr);
    // No address is known yet: "Sign Out: " and " ..." meet with nothing between them, which
    // leaves two blanks.
    EXPECT_EQ(h.delegate.signOutUser->text(), "Sign Out:  ...");
    testsupport::saveScreenshot(h.parent.view(), "coordinator-sign-in");

    ASSERT_TRUE(h.signIn());
    ASSERT_TRUE(
        waitUntil([&] { return h.coordinator->screenShowing == AppCoordinator::ScreenShowing::TOS; }));
    // Signing in must not build the library by itself; that waits for the terms.
    EXPECT_EQ(h.coordinator->windowManager, nullptr);

    // The accepted value goes in before the action runs, so that the action finds it already true.
    h.coordinator->userViewModel->_hasAcceptedTOS.accept(true);
    h.coordinator->userViewModel->acceptTOSAction().execute();
    ASSERT_TRUE(
        waitUntil([&] { return h.coordinator->screenShowing == AppCoordinator::ScreenShowing::Library; }));
    ASSERT_NE(h.coordinator->windowManager, nullptr);
    EXPECT_EQ(h.delegate.signOutUser->text(), "Sign Out: " + servicetest::kEmail + " ...");
    // The titles may come in after the window manager exists, so this waits instead of comparing
    // at once.
    EXPECT_TRUE(waitUntil([&] { return h.coordinator->windowManager->libraryTitles().contains("Atoms"); }));

    // Repeated values while the library shows make no second window manager.
    const auto manager = h.coordinator->windowManager;
    h.coordinator->userViewModel->_hasAcceptedTOS.accept(true);
    // Lets queued handlers run, so that a second manager would exist by the time the pointers are
    // compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(h.coordinator->windowManager, manager);
}

// Plays two runs on one harness. The second compares the screen right after start() without
// waiting, so a kept sign-in with accepted terms has to reach the library within that call.
TEST(AppCoordinator, AStillSignedInUserWithTermsAcceptedGoesStraightToTheLibrary)
{
    CoordinatorHarness h;
    h.make();
    h.coordinator->start();
    ASSERT_TRUE(h.signInToTheLibrary());
    // Ends the first run as an orderly quit does: the coordinator is told first and destroyed
    // afterwards. The harness stays, and with it the storage that the next make() reads.
    h.coordinator->appWillTerminate();
    h.coordinator.reset();

    h.make();
    h.coordinator->start();
    EXPECT_EQ(h.coordinator->screenShowing, AppCoordinator::ScreenShowing::Library);
}

TEST(AppCoordinator, WrongPasswordStaysOnSignIn)
{
    CoordinatorHarness h;
    h.make();
    h.coordinator->start();
    // signIn() is expected to return true even for a refused password, so its result tells that
    // the attempt was carried through, not that the user is signed in.
    ASSERT_TRUE(h.signIn("wrong"));
    // A screen change still in the queue gets its chance here; without this turn the comparison
    // could pass too early.
    QCoreApplication::processEvents();
    EXPECT_EQ(h.coordinator->screenShowing, AppCoordinator::ScreenShowing::SignIn);
}

// The titles are filled in by make(); start() is not needed for them.
TEST(AppCoordinator, MenuTitlesCarryTheBrandName)
{
    CoordinatorHarness h;
    h.make();
    const QString brand = h.coordinator->appConfig->brand;
    EXPECT_EQ(h.delegate.aboutProduct->text(), "About " + brand);
    EXPECT_EQ(h.delegate.hideProduct->text(), "Hide " + brand);
    EXPECT_EQ(h.delegate.quitProduct->text(), "Quit " + brand);
    EXPECT_EQ(h.delegate.productHelp->text(), brand + " Help");
    // The text after the last dot is left open, so the check does not depend on the build.
    EXPECT_TRUE(h.delegate.mainVersion->text().startsWith("Version 8.2.0."));
    ASSERT_NE(h.coordinator->recentlyOpenedSubMenu, nullptr);
    const auto items = h.coordinator->recentlyOpenedSubMenu->actions();
    // The size is asserted before the entries are indexed. With no book opened the submenu holds
    // just its fixed tail: a separator and two commands.
    ASSERT_EQ(items.size(), 3);
    EXPECT_TRUE(items[0]->isSeparator());
    EXPECT_EQ(items[1]->text(), "Open All");
    EXPECT_EQ(items[2]->text(), "Clear Menu");
    // Compares pointers: the menu bar must show the very submenu that the coordinator keeps, or
    // entries added to it later would not appear.
    EXPECT_EQ(h.delegate.openRecent->menu(), h.coordinator->recentlyOpenedSubMenu);
}

TEST(AppCoordinator, WindowTitleMarksTheDevelopmentServer)
{
    // The setting is written before the harness and coordinator of each pass are made, so that
    // they start out with it. "0" gives the bare brand as title, "1" adds the server note.
    for (const char* server : { "0", "1" }) {
        platform::UserDefaults::standard().setString("KRLoginServer", server);
        CoordinatorHarness h;
        h.make();
        h.coordinator->start();
        const QString brand = h.coordinator->appConfig->brand;
        EXPECT_EQ(h.window.title(), QString(server) == "1" ? brand + " - Development Server" : brand)
            << server;
    }
    // The settings outlive this test, so the key is taken out again for the tests that follow.
    platform::UserDefaults::standard().removeObject("KRLoginServer");
}

TEST(AppCoordinator, OnlyTheBrandSchemeIsRewrittenAndOnlyAtTheStart)
{
    struct Case {
        const char* url;
        const char* expected;
    };
    // In the first case the scheme changes but the same scheme inside the query stays. The third
    // has the brand name in its path and is left alone. The last one matches because QUrl turns a
    // scheme into lower case when it parses the address.
    const Case cases[] = {
        { "readingdesk://open?isbn=1&back=readingdesk://x", "qzk://open?isbn=1&back=readingdesk://x" },
        { "qzk://open?isbn=1", "qzk://open?isbn=1" },
        { "https://example.org/readingdesk", "https://example.org/readingdesk" },
        { "READINGDESK://sso?token=a", "qzk://sso?token=a" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppCoordinator::linkText(QUrl(c.url), "readingdesk"), c.expected) << c.url;
}

TEST(AppCoordinator, FilesOpenedBeforeSignInAreRefusedWithAnAlert)
{
    CoordinatorHarness h;
    h.make();
    h.coordinator->start();
    // The refusal is the return value and is known at once; the alert may follow later, hence the
    // wait below.
    EXPECT_FALSE(h.coordinator->open(QUrl::fromLocalFile(h.catalogue.path("cloud/book-b.epub"))));
    ASSERT_TRUE(waitUntil([&] { return !h.alerts.shown().empty(); }));
    EXPECT_EQ(h.alerts.shown().back().alert.messageText, "Not logged in");
    EXPECT_EQ(h.alerts.shown().back().alert.informativeText, "You must be logged in to do that.");
}

TEST(AppCoordinator, AFileThatIsNoBookIsNotImported)
{
    CoordinatorHarness h;
    h.make();
    h.coordinator->start();
    ASSERT_TRUE(h.signInToTheLibrary());
    // The file really exists and can be read, so it is refused for its content or type and not for
    // being absent.
    const QString text = h.catalogue.path("notes.txt");
    servicetest::writeBytes(text, "just some notes");
    EXPECT_FALSE(h.coordinator->open(QUrl::fromLocalFile(text)));
    ASSERT_TRUE(waitUntil([&] { return !h.alerts.shown().empty(); }));
    EXPECT_EQ(h.alerts.shown().back().alert.messageText, "Not a book");
    // The refusal must leave nothing in the side-load folder, so a copy made before the check
    // would show up here.
    EXPECT_FALSE(QFile::exists(QDir(h.coordinator->appConfig->sideLoadFolderPath()).filePath("notes.txt")));
}

// A damaged store is kept beside a new one, and the user is told, naming both files.
TEST(AppCoordinator, ADamagedStoreIsReplacedAndTheUserToldOnce)
{
    CoordinatorHarness h;
    // The damaged file has to be in place before make(), which already opens the store; start() is
    // not called in this test. The 8192 bytes of 'z' lack the header that SQLite expects at the
    // start of a database.
    QDir().mkpath(h.storageRoot);
    const QString store = QDir(h.storageRoot).filePath("AppDataStore.sqlite");
    servicetest::writeBytes(store, QByteArray(8192, 'z'));
    h.make();
    ASSERT_TRUE(waitUntil([&] { return !h.alerts.shown().empty(); }));
    const auto& alert = h.alerts.shown().front().alert;
    EXPECT_EQ(alert.messageText, "Data store replaced");
    EXPECT_TRUE(alert.informativeText.contains(store)) << alert.informativeText.toStdString();
    EXPECT_TRUE(alert.informativeText.contains("AppDataStore-damaged-"))
        << alert.informativeText.toStdString();
    // A storage root shows that the session went on with the new store after the replacement.
    EXPECT_TRUE(h.coordinator->session->appStorageRoot());
}

// A settings file that cannot be read is kept, the settings start afresh,
// and the user is told once.
TEST(AppCoordinator, ADamagedSettingsFileIsToldOnce)
{
    const QString file = platform::UserDefaults::standard().filePath();
    // The text breaks off in the middle of "true", so it does not parse as JSON.
    servicetest::writeBytes(file, "{ \"AppDirtyExit\": tru");
    // Drops the settings already in memory; otherwise the damaged file would not be read.
    platform::UserDefaults::resetStandardForTesting();
    // Counts the alerts by title, because "once" needs the number and other alerts may be among
    // them.
    auto settingsResets = [](const CoordinatorHarness& h) {
        return std::count_if(h.alerts.shown().begin(), h.alerts.shown().end(),
            [](const auto& shown) { return shown.alert.messageText == "Settings reset"; });
    };
    {
        CoordinatorHarness h;
        h.make();
        ASSERT_TRUE(waitUntil([&] { return settingsResets(h) == 1; }));
        const auto it = std::find_if(h.alerts.shown().begin(), h.alerts.shown().end(),
            [](const auto& shown) { return shown.alert.messageText == "Settings reset"; });
        EXPECT_TRUE(it->alert.informativeText.contains(file + ".damaged-"))
            << it->alert.informativeText.toStdString();
        // A second coordinator of the same run does not say it again.
        h.make();
        // There is no condition to wait for when nothing should happen, so a few turns of the
        // event loop give a second alert time to appear.
        for (int turn = 0; turn < 5; ++turn)
            QCoreApplication::processEvents();
        EXPECT_EQ(settingsResets(h), 1);
    }
    // Removes the copies that were set aside, since the settings folder is not part of the
    // harness's own storage and later tests use it too.
    QDir folder = QFileInfo(file).dir();
    for (const QString& kept : folder.entryList({ QFileInfo(file).fileName() + ".damaged-*" }))
        EXPECT_TRUE(folder.remove(kept));
}

// No store can be made: the fatal alert names the folder.
TEST(AppCoordinatorDeathTest, NoStoreAtAllEndsWithTheFolderNamed)
{
    // In this style the child process starts the test program anew instead of carrying on from a
    // bare fork, which matters where the parent may have threads running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A folder takes the name of the store file, so no database can be opened at that path. The
    // expected text ends in "engine-" to show that the message names the folder.
    EXPECT_DEATH(
        {
            CoordinatorHarness h;
            QDir().mkpath(QDir(h.storageRoot).filePath("AppDataStore.sqlite"));
            h.make();
        },
        "Fatal error: No data store can be created in the folder .*engine-");
}

// The one EPUB check of the engine: real tools' books without a mimetype
// entry, or with it last, open.
TEST(AppCoordinator, BooksWithoutALeadingMimetypeAreOpened)
{
    CoordinatorHarness h;
    h.make();
    h.coordinator->start();
    ASSERT_TRUE(h.signInToTheLibrary());
    // Each kind gets a file name of its own, so the second book is not taken for the first one
    // opened again.
    for (const auto fault :
        { epubgen::RealToolFault::NoMimetype, epubgen::RealToolFault::MimetypeNotFirst }) {
        const QString path = h.catalogue.path(epubgen::realToolFaultName(fault) + ".epub");
        ASSERT_TRUE(epubgen::writeEpubWithFault(epubgen::sampleBook(), path, fault));
        EXPECT_TRUE(h.coordinator->open(QUrl::fromLocalFile(path))) << path.toStdString();
    }
    // Opening must also be silent: a warning beside a successful import would fail here.
    EXPECT_TRUE(h.alerts.shown().empty());
}

TEST(AppCoordinator, DecliningTheSignOutQuestionChangesNothing)
{
    CoordinatorHarness h;
    h.make();
    h.coordinator->start();
    ASSERT_TRUE(h.signIn());
    // Set by hand so that a change is visible: declining has to leave it true, accepting has to
    // clear it.
    platform::UserDefaults::standard().setBool("AppDirtyExit", true);
    // The answer is queued before the subscription because the question is put, and answered,
    // while subscribe() runs. The second button is the one that cancels.
    h.alerts.queueAnswer(platform::Alert::SecondButtonReturn);
    bool completed = false;
    int values = 0;
    // A declined question ends the stream without a value: completed is true and values stays 0.
    // Both are read straight away, so this has to happen inside subscribe().
    h.coordinator->ssoSignOutAction(std::make_shared<KRLink>(KRLink::Kind::signOn, "qzk://sso"))
        .subscribe([&](const std::shared_ptr<KRLink>&) { ++values; }, nullptr, [&] { completed = true; });
    EXPECT_TRUE(completed);
    EXPECT_EQ(values, 0);
    EXPECT_TRUE(platform::UserDefaults::standard().boolForKey("AppDirtyExit"));
    EXPECT_TRUE(h.coordinator->userViewModel->user->isSignedIn());
    ASSERT_EQ(h.alerts.shown().size(), 1u);
    const auto& alert = h.alerts.shown()[0].alert;
    EXPECT_EQ(alert.messageText, "Sign Out");
    EXPECT_EQ(alert.buttons.at(0).toolTip, "Yes, sign out of my account");
    EXPECT_EQ(alert.buttons.at(1).toolTip, "Cancel and remain signed in");

    // The same question again, now accepted. One value arrives, and the wait allows for a sign-out
    // that finishes after subscribe() has returned.
    h.alerts.queueAnswer(platform::Alert::FirstButtonReturn);
    values = 0;
    h.coordinator->ssoSignOutAction(std::make_shared<KRLink>(KRLink::Kind::signOn, "qzk://sso"))
        .subscribe([&](const std::shared_ptr<KRLink>&) { ++values; });
    ASSERT_TRUE(waitUntil([&] { return values == 1; }));
    EXPECT_FALSE(platform::UserDefaults::standard().boolForKey("AppDirtyExit"));
    EXPECT_FALSE(h.coordinator->userViewModel->user->isSignedIn());
}

TEST(AppCoordinator, TheDefaultReaderOfferIsMadeOnceAndNotWhenAlreadyDefault)
{
    CoordinatorHarness h;
    h.make();
    platform::UserDefaults::standard().removeObject("DefaultEPUBPromptShown");
    // With the runner that is in place so far no offer is made, and the question is not recorded
    // as asked, so that it can still be put later.
    h.coordinator->offerDefaultEPUBReader();
    EXPECT_TRUE(h.alerts.shown().empty());
    EXPECT_FALSE(platform::UserDefaults::standard().contains("DefaultEPUBPromptShown"));

    QStringList commands;
    // Stands in for the desktop's command line tool. It notes each command, reports success, and
    // names another reader when asked for the present default, which is what makes the offer due.
    platform::Workspace::shared().setCommandRunner([&](const QString& program, const QStringList& args) {
        commands << program + " " + args.join(' ');
        return platform::Workspace::CommandResult { 0,
            args.value(0) == "query" ? "other-reader.desktop\n" : "" };
    });
    h.coordinator->offerDefaultEPUBReader();
    // No answer was queued, yet the command that sets the default is expected, so the harness's
    // answer to an unqueued alert counts as acceptance.
    ASSERT_EQ(h.alerts.shown().size(), 1u);
    EXPECT_TRUE(commands.contains("xdg-mime default com.example.readingdesk.desktop application/epub+zip"));
    EXPECT_TRUE(platform::UserDefaults::standard().boolForKey("DefaultEPUBPromptShown"));
    // The recorded flag now holds the question back, so the count stays at 1 although the runner
    // still names another reader.
    h.coordinator->offerDefaultEPUBReader();
    EXPECT_EQ(h.alerts.shown().size(), 1u);
}

// On the first start the question comes once the library shows, not over
// the terms screen that the user has just answered.
TEST(AppCoordinator, TheDefaultReaderOfferComesOverTheLibraryNotTheTerms)
{
    CoordinatorHarness h;
    // Looks at the coordinator at the moment the offer is put. A check after the sign-in would
    // come too late, as the library shows by then in either case.
    struct Watching : platform::AlertPresenter {
        CoordinatorHarness* harness = nullptr;
        std::vector<bool> libraryShown;
        int runModal(const platform::Alert& alert) override
        {
            // Recognises the offer by its first button; the number of buttons is tested first, so
            // an alert with none is not indexed.
            if (alert.buttons.size() == 2 && alert.buttons[0].title == "Make Default Reader")
                libraryShown.push_back(harness->coordinator->windowManager != nullptr
                    && harness->coordinator->screenShowing == AppCoordinator::ScreenShowing::Library);
            return platform::Alert::SecondButtonReturn;
        }
        // Answers a sheet at once with its first button, so nothing waits for a user. The
        // completion may be empty.
        void beginSheet(const platform::Alert&, QWidget*, std::function<void(int)> completion) override
        {
            if (completion)
                completion(platform::Alert::FirstButtonReturn);
        }
    } watching;
    // Has to come before install(), because runModal() reaches the coordinator through this
    // pointer.
    watching.harness = &h;
    platform::AlertPresenter::install(&watching);
    // Declared after the watcher and therefore destroyed before it, also when an ASSERT leaves the
    // test early. The harness's alerts are thus back in place before the watcher is gone.
    struct Restore {
        CoordinatorHarness& h;
        ~Restore() { platform::AlertPresenter::install(&h.alerts); }
    } restore { h };
    platform::Workspace::shared().setCommandRunner([](const QString&, const QStringList& args) {
        return platform::Workspace::CommandResult { 0,
            args.value(0) == "query" ? "other-reader.desktop\n" : "" };
    });
    platform::UserDefaults::standard().removeObject("DefaultEPUBPromptShown");
    h.make();
    h.coordinator->start();
    ASSERT_TRUE(h.signInToTheLibrary());
    // One entry means one offer, and true means that the library was showing. An offer made over
    // the terms would put false in the list, and no offer would leave it empty.
    EXPECT_EQ(watching.libraryShown, std::vector<bool> { true });
}

TEST(AppCoordinator, NetworkLocationsConfigureTheUpdateFeed)
{
    CoordinatorHarness h;
    h.make();
    h.coordinator->start();
    // Signing in is enough for the addresses to arrive; the terms are not accepted in this test.
    ASSERT_TRUE(h.signIn());
    ASSERT_TRUE(waitUntil([&] { return !h.coordinator->updateFeedURL.isEmpty(); }));
    EXPECT_EQ(h.coordinator->updateFeedURL, "https://updates.example.org/appcast.xml");
    EXPECT_TRUE(h.main.locations.has_value());
}

// The addresses kept from the last run (an embedded service's old port among
// them) never reach the updater: it is set up once, with what the service
// gives in this run.
TEST(AppCoordinator, TheUpdaterTakesOnlyTheFeedTheServiceGivesInThisRun)
{
    CoordinatorHarness h;
    h.make();
    h.coordinator->start();
    ASSERT_TRUE(h.signInToTheLibrary());
    ASSERT_TRUE(waitUntil([&] { return !h.coordinator->updateFeedURL.isEmpty(); }));
    // Kept for the failure message below, where it helps to tell an old address from a wrong one.
    const QString lastRun = h.coordinator->updateFeedURL;
    h.coordinator->appWillTerminate();
    h.coordinator.reset();

    // Differs from the usual feed in its port, so that the two runs can be told apart.
    const QString thisRun = "https://updates.example.org:4711/appcast.xml";
    QFile file(h.catalogue.path("locations.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Reads the whole object and changes one entry, so the other addresses stay as the catalogue
    // has them.
    QJsonObject locations = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    locations["serviceSoftwareUpgrade"] = thisRun;
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(locations).toJson());
    file.close();

    h.make();
    h.coordinator->start();
    QStringList feeds;
    // Notes the feed whenever it differs from the one seen before. If the old address came first,
    // the list would read "old then new" and fail the comparison, even though the last value is
    // right.
    ASSERT_TRUE(waitUntil([&] {
        const QString feed = h.coordinator->updateFeedURL;
        if (!feed.isEmpty() && (feeds.isEmpty() || feeds.back() != feed))
            feeds << feed;
        return feed == thisRun && h.main.locations.has_value();
    }));
    EXPECT_EQ(feeds.join(" then ").toStdString(), thisRun.toStdString())
        << "the last run's feed was " << lastRun.toStdString();
    // Asks the updater itself as well, since the coordinator's field alone would not show what was
    // handed on.
    const auto feed = update::Updater::shared()->feedURL();
    ASSERT_TRUE(feed.has_value());
    EXPECT_EQ(feed->port(), 4711);
}

TEST(AppCoordinator, AboutShowsTheVersionsInAWindowOfItsOwn)
{
    CoordinatorHarness h;
    h.make();
    // The window can be opened without start(), so it does not depend on a sign-in.
    h.coordinator->showAbout();
    auto* about = qobject_cast<app::AboutViewController*>(h.coordinator->aboutVC.data());
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->appVersion->text().contains("8.2.0"));
    ASSERT_NE(about->view()->window(), nullptr);
    EXPECT_TRUE(about->view()->window()->isVisible());
    h.coordinator->showAbout(); // a second call replaces the first window
    // The old pointer is compared but not followed, as its controller may be gone by now.
    EXPECT_NE(h.coordinator->aboutVC.data(), about);
}

// A sign-in that the book service stops accepting while the application runs
// (it expired): the next call the service refuses ends it, the sign-in form
// comes with the reason, and the downloaded books stay on the device.
TEST(AppCoordinator, ASignInRefusedWhileRunningLeadsToTheSignInFormAndKeepsTheBooks)
{
    CoordinatorHarness h;
    h.make();
    h.coordinator->start();
    ASSERT_TRUE(h.signInToTheLibrary());
    // Built on the same storage root as the coordinator's, so both arrive at the same books
    // folder.
    const engine::SessionFiles files(h.storageRoot);
    const QString book
        = QDir(files.booksFolder(servicetest::kAnonymousId)).filePath(servicetest::kBookB + ".epub");
    // The content is no real EPUB; the file just has to be there again at the end.
    servicetest::writeBytes(book, "a whole book");
    ASSERT_TRUE(h.service);
    // Moves the service's clock to one minute past the life of a sign-in made now, so its next
    // check finds the session over.
    h.service->setClockForTesting(
        [] { return QDateTime::currentSecsSinceEpoch() + engine::LocalBookService::sessionSeconds + 60; });
    // The user refreshes the library once the refresh of the sign-in is over.
    const auto& update = h.coordinator->windowManager->libraryViewModel->updateAction();
    // The action can be disabled while an earlier refresh is running, so the test waits until it
    // is enabled before it executes it.
    bool enabled = false;
    auto watch = update.enabled().subscribe([&](bool value) { enabled = value; });
    ASSERT_TRUE(waitUntil([&] { return enabled; }));
    watch.dispose();
    update.execute();
    ASSERT_TRUE(
        waitUntil([&] { return h.coordinator->screenShowing == AppCoordinator::ScreenShowing::SignIn; }));
    EXPECT_FALSE(h.coordinator->userViewModel->user->isSignedIn());
    // Searches the whole list, because other alerts may have been shown before or after this one.
    ASSERT_TRUE(waitUntil([&] {
        for (const auto& shown : h.alerts.shown())
            if (shown.alert.messageText == "Signed Out")
                return true;
        return false;
    }));
    // All alerts are joined into one text, so a failure prints everything the user was told.
    QStringList texts;
    for (const auto& shown : h.alerts.shown())
        texts << shown.alert.messageText + ": " + shown.alert.informativeText;
    EXPECT_TRUE(texts.join("\n").contains("no longer accepts your sign-in"))
        << texts.join("\n").toStdString();
    EXPECT_TRUE(QFileInfo::exists(book)) << "the downloaded book stays";
}

// The service ends the sign-in while the library shows (no sign-out of the
// user's, no crash): the next sign-in of the same run reopens the books
// without asking whether to.
TEST(AppCoordinator, ASignInTheServiceEndedIsNoUncleanExitForTheNextSession)
{
    CoordinatorHarness h;
    h.make();
    h.coordinator->start();
    ASSERT_TRUE(h.signInToTheLibrary());
    ASSERT_TRUE(h.coordinator->windowManager);
    // The flag is true while the library is open, so a crash would leave it that way for the next
    // start to find.
    EXPECT_TRUE(platform::UserDefaults::standard().boolForKey("AppDirtyExit"));
    bool ended = false;
    // Calls the user's own signOut() and not the coordinator's action, so no question is asked. An
    // error counts as ended too, since the test is about the exit flag and not about the service's
    // reply.
    h.coordinator->userViewModel->user->signOut().subscribe(
        nullptr, [&](const rx::Error&) { ended = true; }, [&] { ended = true; });
    ASSERT_TRUE(waitUntil(
        [&] { return ended && h.coordinator->screenShowing == AppCoordinator::ScreenShowing::SignIn; }));
    // Must be cleared by now: the next library would otherwise take this session for one that
    // crashed.
    EXPECT_FALSE(platform::UserDefaults::standard().boolForKey("AppDirtyExit"));
    ASSERT_TRUE(h.signInToTheLibrary());
    // This is the window manager of the second sign-in, with its own record of how the last
    // session ended.
    EXPECT_FALSE(h.coordinator->windowManager->appDirtyExit) << "the last session ended without a crash";
    for (const auto& shown : h.alerts.shown())
        EXPECT_NE(shown.alert.messageText, "Reopen books?");
}
