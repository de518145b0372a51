// A page's address handed to a second start of the application, through the
// real instance channel, the argument parsing, the top coordinator, the
// library and the reader, over a session of the test catalogue.
#include "AppTestSupport.h"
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

// The application over a catalogue of one book.
struct RunningApplication : apptest::CoordinatorHarness {
    RunningApplication()
    {
        auto spec = epubgen::sampleBook();
        spec.isbn = servicetest::kBookA;
        EXPECT_TRUE(epubgen::writeEpub(spec, catalogue.path("cloud/book-a.epub")));
        make();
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
