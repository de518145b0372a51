/*
 * Assembles a working application around the library coordinator so that tests can observe it from
 * outside. Construction prepares the folders, opens a session on them and signs in; start() then
 * builds the window manager, whose factory call creates the coordinator and stores it here. With a
 * scripted library, publish() supplies the books after start(). The remaining helpers turn
 * notifications, alerts and tabs into lists of titles to compare. Teardown releases the interface
 * before it shuts the session down.
 */
#pragma once

#include "library/LibraryTestSupport.h"

#include "library/coordinator/LibraryCoordinator.h"

#include "account/model/UserViewModel.h"
#include "engine/ServiceCatalogueFixture.h"
#include "engine/service/LocalBookService.h"
#include "engine/session/KRSession.h"
#include "engine/session/KRSessionConfig.h"
#include "platform/Alert.h"
#include "platform/UserNotificationCenter.h"
#include "platform/Window.h"
#include "shell/config/JSONAppConfiguration.h"
#include "support/NoPreviousUsers.h"
#include "support/TestEnvironment.h"
#include "windows/MainViewController.h"
#include "windows/WindowManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QUuid>

namespace librarytest {

// A signed-in user of a test catalogue in a main window whose window manager
// builds the Library tab with the real coordinator. With `scripted` the
// library's list is the test's scripted books; else the engine's.
struct CoordinatorHarness {
    servicetest::CatalogueFixture catalogue;
    // A fresh UUID gives each harness its own store, so nothing saved by one test shows up in
    // another.
    QString storageRoot
        = QDir(testsupport::scratchDir()).filePath("library-" + QUuid::createUuid().toString(QUuid::Id128));
    platform::Window window;
    windows::MainViewController* main = new windows::MainViewController;
    platform::ScriptedAlertPresenter alerts;
    std::shared_ptr<shell::JSONAppConfiguration> config = shell::JSONAppConfiguration::load("brand");
    std::shared_ptr<SessionProtocol> session;
    std::shared_ptr<engine::LocalBookService> service;
    testsupport::NoPreviousUsers previousUsers;
    std::shared_ptr<account::UserViewModel> user;
    std::shared_ptr<windows::WindowManager> manager;
    std::shared_ptr<library::LibraryCoordinator> coordinator;

    // prepareStorage runs on the data folder before the session opens its
    // store there.
    explicit CoordinatorHarness(std::function<void(servicetest::CatalogueFixture&)> prepare = {},
        std::function<void(const QString& storageRoot)> prepareStorage = {})
    {
        // Runs before the configuration and the service are given the catalogue folder, so both
        // start from what the test put there.
        if (prepare)
            prepare(catalogue);
        if (prepareStorage)
            prepareStorage(storageRoot);
        window.setContentViewController(main);
        main->mainWindow = &window;
        window.setDelegate(main);
        main->mainViewController = main;
        window.resize(1200, 800);
        auto sessionConfig = std::make_shared<KRSessionConfig>(config);
        sessionConfig->setStorageRoot(storageRoot);
        sessionConfig->setCatalogueFolder(catalogue.folder());
        // The session configuration and the service must name the same catalogue folder, and the
        // session receives this very service object, which tests can reach through the field.
        service = std::make_shared<engine::LocalBookService>(catalogue.folder());
        session = std::make_shared<KRSessionAdapter>(KRSession::createSession(
            std::make_shared<AppUpgradeDelegate>(*sessionConfig), sessionConfig, service));
        session->applicationStartup();
        user = account::UserViewModel::make(session, previousUsers);
        // Set on failure as well as on completion, so either outcome ends the wait below.
        bool ended = false;
        user->user->signIn(servicetest::kUserName, servicetest::kPassword)
            .subscribe(
                nullptr, [&](const rx::Error&) { ended = true; }, [&] { ended = true; });
        QElapsedTimer timer;
        timer.start();
        // Signing in finishes through the event loop, so events have to be processed here. After 8
        // seconds of real time the wait gives up and construction carries on.
        while (!ended && timer.elapsed() < 8000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // The notification centre is shared by the whole process. Clearing it here makes
        // notificationTitles() start from an empty list for this harness.
        platform::UserNotificationCenter::defaultCenter().removeAllDeliveredNotifications();
    }

    ~CoordinatorHarness()
    {
        // The manager and the coordinator are let go while the session is still running, and only
        // then is it shut down. The factory is static and captures this harness, so it must be
        // cleared before the harness is gone.
        manager.reset();
        coordinator.reset();
        windows::WindowManager::libraryCoordinatorFactory = nullptr;
        session->applicationShutdown();
    }

    // Shows the library. With `scripted` the list is published by the test.
    void start(bool scripted)
    {
        // Replaced before the window manager is created, so that the tab built by startSession()
        // finds the scripted library and not the engine's.
        if (scripted)
            user->_libraryViewModel_V2
                = library::LibraryViewModel_V2::make(nullptr, nullptr, nullptr, nullptr);
        // Has to be in place before startSession(). Besides returning the coordinator, the factory
        // keeps it in the harness, where it stays null until the manager has asked for one.
        windows::WindowManager::libraryCoordinatorFactory
            = [this](const windows::LibraryCoordinatorContext& c) {
                  coordinator = library::LibraryCoordinator::make(c);
                  return coordinator;
              };
        manager = std::make_shared<windows::WindowManager>(
            main, session, user, config, std::weak_ptr<shell::AppCoordinatorProtocol>());
        manager->startSession();
        window.show();
        // Runs the events already queued by showing the window, so a test sees a settled interface
        // when start() returns.
        QCoreApplication::processEvents();
    }

    std::shared_ptr<library::LibraryViewModel_V2> library() const { return user->libraryViewModel_V2(); }

    // Meant for use after start(true), when the library is the replaced one. Events are processed
    // before returning, so queued reactions to the new list have had a chance to run.
    void publish(const std::vector<std::shared_ptr<ScriptedBook>>& books)
    {
        library()->publish({ books.begin(), books.end() });
        QCoreApplication::processEvents();
    }

    std::shared_ptr<library::BookViewModel> model(const QString& id) const
    {
        // An id that is not in the map gives a null pointer, so a test can also check that a book
        // is absent.
        return library()->_bookMap.value(id);
    }

    QStringList notificationTitles() const
    {
        QStringList titles;
        for (const auto& n : platform::UserNotificationCenter::defaultCenter().deliveredNotifications())
            titles << n.title;
        return titles;
    }

    // Lists the message text of each alert the scripted presenter has shown, in the order it keeps
    // them.
    QStringList alertTitles() const
    {
        QStringList titles;
        for (const auto& shown : alerts.shown())
            titles << shown.alert.messageText;
        return titles;
    }

    // Valid only after start(), since the manager does not exist before that.
    QStringList tabTitles() const
    {
        QStringList titles;
        for (const auto& tab : manager->tabs)
            titles << tab.title;
        return titles;
    }
};

} // namespace librarytest
