/*
 * Sets up the application's top coordinator for tests, over a catalogue folder of its own. The
 * constructor joins menu bar, window and controllers; make() then builds the coordinator and hands
 * it a factory that creates the session and keeps its book service in the harness. The sign-in
 * helpers go through the coordinator's user view model and poll for the outcome, so make() has to
 * run before them.
 */
#pragma once

// The top coordinator over a session of the test catalogue, in a main window
// of its own, as the application makes it.

#include "app/coordinator/AppCoordinator.h"
#include "app/delegate/AppDelegate.h"
#include "app/menu/MainMenu.h"

#include "account/model/UserViewModel.h"
#include "app/screens/Screens.h"
#include "engine/ServiceCatalogueFixture.h"
#include "engine/service/LocalBookService.h"
#include "engine/session/KRSession.h"
#include "engine/session/KRSessionConfig.h"
#include "platform/Alert.h"
#include "platform/Window.h"
#include "platform/Workspace.h"
#include "support/TestEnvironment.h"
#include "windows/MainViewController.h"

#include <QDir>
#include <QMenuBar>
#include <QUuid>

#include <memory>

namespace apptest {

using app::AppCoordinator;
using testsupport::waitUntil;

// Members are destroyed in reverse order, so the harness drops its hold on the coordinator before
// the delegate, controllers and window it was built over go.
struct CoordinatorHarness {
    servicetest::CatalogueFixture catalogue;
    // A fresh UUID in the name keeps one harness from finding engine data left by another.
    QString storageRoot
        = QDir(testsupport::scratchDir()).filePath("engine-" + QUuid::createUuid().toString(QUuid::Id128));
    platform::Window window;
    QMenuBar* bar = new QMenuBar(&window);
    windows::MainViewController main;
    windows::TransitionViewController parent;
    app::AppDelegate delegate;
    platform::ScriptedAlertPresenter alerts;
    std::shared_ptr<AppCoordinator> coordinator;
    // The book service of the last session made.
    std::shared_ptr<engine::LocalBookService> service;

    CoordinatorHarness()
    {
        app::buildMainMenu(bar, delegate);
        app::registerScreens();
        main.mainWindow = &window;
        parent.mainViewController = &main;
        window.setContentViewController(new platform::ViewController);
        // Nobody is asked to make the application the default EPUB reader.
        platform::Workspace::shared().setCommandRunner([](const QString&, const QStringList& args) {
            // A first argument of "query" is answered with a desktop entry name, other commands
            // with empty output.
            return platform::Workspace::CommandResult { 0,
                args.value(0) == "query" ? "com.example.readingdesk.desktop\n" : "" };
        });
    }

    // The workspace is shared by the whole process, so the command runner set above would
    // otherwise stay in place for later tests.
    ~CoordinatorHarness() { platform::Workspace::shared().resetForTesting(); }

    void make()
    {
        const QString folder = catalogue.folder();
        const QString root = storageRoot;
        // The factory writes to service through this, so it must not run after the harness is
        // gone.
        coordinator = AppCoordinator::make(&parent, nullptr,
            { &delegate,
                [this, folder, root](
                    std::shared_ptr<shell::AppConfiguration> config) -> std::shared_ptr<SessionProtocol> {
                    auto sessionConfig = std::make_shared<KRSessionConfig>(config);
                    sessionConfig->setStorageRoot(root);
                    sessionConfig->setCatalogueFolder(folder);
                    service = std::make_shared<engine::LocalBookService>(folder);
                    return std::make_shared<KRSessionAdapter>(KRSession::createSession(
                        std::make_shared<AppUpgradeDelegate>(*sessionConfig), sessionConfig, service));
                } });
    }

    // Signs in and accepts the terms once the terms screen shows.
    bool signInToTheLibrary()
    {
        // signIn() also returns true after a refused sign-in; that case fails here when the wait
        // for the terms screen runs out.
        if (!signIn()
            || !waitUntil([&] { return coordinator->screenShowing == AppCoordinator::ScreenShowing::TOS; }))
            return false;
        coordinator->userViewModel->_hasAcceptedTOS.accept(true);
        coordinator->userViewModel->acceptTOSAction().execute();
        return waitUntil(
            [&] { return coordinator->screenShowing == AppCoordinator::ScreenShowing::Library; });
    }

    // True means the attempt ended, by completion or by error; false means it was still open when
    // the wait ran out.
    bool signIn(const QString& password = servicetest::kPassword)
    {
        bool ended = false;
        coordinator->userViewModel->user->signIn(servicetest::kUserName, password)
            .subscribe(
                nullptr, [&](const rx::Error&) { ended = true; }, [&] { ended = true; });
        return waitUntil([&] { return ended; });
    }
};

} // namespace apptest
