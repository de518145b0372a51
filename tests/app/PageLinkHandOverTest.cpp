// A page's address handed to a second start of the application, through the
// real instance channel, the argument parsing, the top coordinator, the
// library and the reader, over a session of the test catalogue.
#include "app/coordinator/AppCoordinator.h"
#include "app/delegate/AppDelegate.h"
#include "app/menu/MainMenu.h"

#include "EpubGenerator.h"
#include "account/model/UserViewModel.h"
#include "app/screens/Screens.h"
#include "engine/ServiceCatalogueFixture.h"
#include "engine/service/LocalBookService.h"
#include "engine/session/KRSession.h"
#include "engine/session/KRSessionConfig.h"
#include "platform/Alert.h"
#include "platform/Application.h"
#include "platform/InstanceChannel.h"
#include "platform/Workspace.h"
#include "reader/core/ReaderCoordinator.h"
#include "support/TestEnvironment.h"
#include "windows/MainViewController.h"
#include "windows/WindowManager.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMenuBar>
#include <QUuid>

#include <gtest/gtest.h>

using app::AppCoordinator;

namespace {

using testsupport::waitUntil;

struct RunningApplication {
    servicetest::CatalogueFixture catalogue;
    QString storageRoot
        = QDir(testsupport::scratchDir()).filePath("engine-" + QUuid::createUuid().toString(QUuid::Id128));
    platform::Window window;
    QMenuBar* bar = new QMenuBar(&window);
    windows::MainViewController main;
    windows::TransitionViewController parent;
    app::AppDelegate delegate;
    platform::ScriptedAlertPresenter alerts;
    std::shared_ptr<AppCoordinator> coordinator;

    RunningApplication()
    {
        auto spec = epubgen::sampleBook();
        spec.isbn = servicetest::kBookA;
        EXPECT_TRUE(epubgen::writeEpub(spec, catalogue.path("cloud/book-a.epub")));
        app::buildMainMenu(bar, delegate);
        app::registerScreens();
        main.mainWindow = &window;
        parent.mainViewController = &main;
        window.setContentViewController(new platform::ViewController);
        platform::Workspace::shared().setCommandRunner([](const QString&, const QStringList& args) {
            return platform::Workspace::CommandResult { 0,
                args.value(0) == "query" ? "com.example.readingdesk.desktop\n" : "" };
        });
        const QString folder = catalogue.folder();
        const QString root = storageRoot;
        coordinator = AppCoordinator::make(&parent, nullptr,
            { &delegate,
                [folder, root](
                    std::shared_ptr<shell::AppConfiguration> config) -> std::shared_ptr<SessionProtocol> {
                    auto sessionConfig = std::make_shared<KRSessionConfig>(config);
                    sessionConfig->setStorageRoot(root);
                    sessionConfig->setCatalogueFolder(folder);
                    auto service = std::make_shared<engine::LocalBookService>(folder);
                    return std::make_shared<KRSessionAdapter>(KRSession::createSession(
                        std::make_shared<AppUpgradeDelegate>(*sessionConfig), sessionConfig, service));
                } });
    }
    ~RunningApplication() { platform::Workspace::shared().resetForTesting(); }

    bool signInToTheLibrary()
    {
        bool ended = false;
        coordinator->userViewModel->user->signIn(servicetest::kUserName, servicetest::kPassword)
            .subscribe(
                nullptr, [&](const rx::Error&) { ended = true; }, [&] { ended = true; });
        if (!waitUntil([&] { return ended; })
            || !waitUntil([&] { return coordinator->screenShowing == AppCoordinator::ScreenShowing::TOS; }))
            return false;
        coordinator->userViewModel->_hasAcceptedTOS.accept(true);
        coordinator->userViewModel->acceptTOSAction().execute();
        return waitUntil(
            [&] { return coordinator->screenShowing == AppCoordinator::ScreenShowing::Library; });
    }
    reader::ReaderCoordinator* reader() const
    {
        return coordinator->windowManager ? dynamic_cast<reader::ReaderCoordinator*>(
                   coordinator->windowManager->currentReaderCoordinator().get())
                                          : nullptr;
    }
};

} // namespace

TEST(PageLinkHandOver, ASecondStartWithAPageAddressShowsThatPage)
{
    RunningApplication running;
    running.coordinator->start();
    ASSERT_TRUE(running.signInToTheLibrary());

    // The first start listens as the application does and hands what it
    // receives to its delegate.
    const QString name = QDir(testsupport::scratchDir())
                             .filePath("channel-" + QUuid::createUuid().toString(QUuid::Id128).left(12));
    platform::InstanceChannel first(name);
    ASSERT_TRUE(first.listen());
    QObject::connect(&first, &platform::InstanceChannel::argumentsReceived,
        [&](const QStringList& arguments, const QString& workingDirectory) {
            running.delegate.openURLs(platform::parseOpenArguments(arguments, workingDirectory).urls);
        });
    auto handOver = [&](const QString& address) {
        platform::InstanceChannel second(name);
        return second.sendToRunningInstance({ "reading-desk", address }, QDir::currentPath(), 5000);
    };

    // The book's own link: asked, downloaded and opened.
    running.alerts.queueAnswer(platform::Alert::FirstButtonReturn);
    ASSERT_TRUE(handOver("qzk://book/" + servicetest::kBookA));
    ASSERT_TRUE(waitUntil([&] { return running.reader() != nullptr; }, 20000));
    auto* reader = running.reader();
    auto page = reader->bookVC();
    ASSERT_TRUE(waitUntil([&] { return page->currentLocation().has_value(); }));
    const auto book = reader->bookViewModel()->book;

    // The address of a later page, as Copy Link gives it.
    const auto start = *page->currentLocation();
    const KRBookLocation later(start.spineIndex() + 3, 0);
    const QString label = book->getPageLabel(later);
    ASSERT_FALSE(label.isEmpty());
    ASSERT_NE(label, book->getPageLabel(start));
    const QString address = book->getBookUrlForLocation(later);
    ASSERT_TRUE(address.startsWith("https://")) << address.toStdString();

    // The brand's book-linking schemes and hosts take the address back.
    const auto link = running.coordinator->session->createLink(address);
    ASSERT_TRUE(link && link->isBookRequest()) << address.toStdString();
    ASSERT_TRUE(handOver(address));
    EXPECT_TRUE(waitUntil([&] {
        const auto shown = running.reader() ? running.reader()->bookVC()->currentLocation() : std::nullopt;
        return shown && book->getPageLabel(*shown) == label;
    })) << "the page "
        << label.toStdString() << " shows";
}
