/*
 * Drives the reader's print command from the menu or the coordinator to the printed pages. The
 * fixture opens a generated book in a ReaderCoordinator, backs its print pages with a loopback
 * server and sends the print output to a PDF named after the test. Tests call open() first, then
 * either printCommand(), which runs their checks while the modal dialog is up, or showPrintPage()
 * where a refusal is expected instead. A job counts as finished once its toast is gone, and only
 * then are the history and the PDF read back. Connectivity and the PDF path are process-wide
 * settings, so TearDown() resets both.
 */
#include "reader/core/ReaderCoreTestSupport.h"
#include "reader/core/ReaderFactory.h"

#include "engine/highlights/HighlightStore.h"
#include "engine/net/Reachability.h"
#include "engine/pageview/PrintImages.h"
#include "engine/service/LoopbackHttpServer.h"
#include "engine/service/PrintPageServer.h"
#include "engine/storage/KRAppDataStore.h"
#include "platform/printing/PrintOperation.h"
#include "popups/Popups.h"
#include "reader/printing/PercentBasedPrintViewController.h"
#include "reader/printing/PrintHistoryItemViewController.h"
#include "reader/printing/PrintToastViewController.h"
#include "support/NullUser.h"
#include "support/TestEnvironment.h"
#include "toolkit/buttons/BasicButton.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPdfDocument>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

using namespace reader;
using namespace readertest;
using reader::printing::PercentBasedPrintViewController;

namespace {

// Names both the highlight store's user and the storage child given to the reader, so a second
// open() in one test works on the same data.
const QString userId = QStringLiteral("print-reader");

// Supplies the name and address that the first test looks for in the text of the printed page.
class DemoUser : public testsupport::NullUser {
public:
    QString emailAddress() const override { return QStringLiteral("demo@example.org"); }
    QString getFirstName() const override { return QStringLiteral("Demo"); }
    QString getLastName() const override { return QStringLiteral("Reader"); }
};

// Only currentUser() carries data here. The storage root is null because open() hands the reader
// its storage through the arguments instead.
class DemoSession : public SessionProtocol {
public:
    std::shared_ptr<UserProtocol> currentUser() const override { return std::make_shared<DemoUser>(); }
    rx::Observable<std::optional<KRNetworkLocations>> getLocations() const override
    {
        return rx::empty<std::optional<KRNetworkLocations>>();
    }
    std::shared_ptr<StorageEntityProtocol> appStorageRoot() const override { return nullptr; }
    void applicationStartup() override { }
    void applicationWillResignActive() override { }
    void applicationShutdown() override { }
    std::shared_ptr<KRLink> createLink(const QString&) const override { return nullptr; }
};

// The reader of a generated book over the engine's page view, its print
// pages served by the embedded service's loopback server.
class ReaderPrintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        shell::AnalyticsLogger::setShared(std::make_shared<shell::AnalyticsLogger>());
        engine::PrintImages::installAsPrintPageRenderer();
        // Keeps the result independent of the machine's own network; the offline test overrides it
        // again after opening its book.
        Reachability::shared().setOverride(Reachability::Connection::wifi);
        ASSERT_TRUE(server.listen());
        // The page server is given the address of `server`. That member is declared earlier, so it
        // is destroyed after the fixture's own handle on the page server.
        pages = engine::PrintPageServer::create(&server);
        // The test's name goes into both file names, so tests of this fixture do not share a
        // database or a PDF.
        const QString name
            = QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name());
        dbPath = QDir(testsupport::scratchDir()).filePath(QStringLiteral("reader-print-%1.sqlite").arg(name));
        // SQLite can keep a write-ahead log and its shared-memory index beside the database, so
        // those two go with the main file; a log left behind must not meet a new database.
        for (const char* suffix : { "", "-wal", "-shm" })
            QFile::remove(dbPath + QLatin1String(suffix));
        app = KRAppDataStore::open(dbPath);
        store = engine::HighlightStore::create(app->database(), userId);
        pdf = QDir(testsupport::scratchDir()).filePath(QStringLiteral("reader-print-%1.pdf").arg(name));
        // A PDF from an earlier run would otherwise let pdfPages() count pages this test never
        // printed.
        QFile::remove(pdf);
        platform::PrintOperation::setPdfOutputForTesting(pdf);
    }
    void TearDown() override
    {
        // The reader and its window go while the store and database still exist, and the fixture
        // drops its store before closing the database beneath it.
        coordinator.reset();
        window.reset();
        platform::PrintOperation::setPdfOutputForTesting(QString());
        Reachability::shared().setOverride(std::nullopt);
        store.reset();
        app->close();
    }

    // Returns null when no coordinator could be made, which the callers' ASSERT_TRUE catches. To
    // open twice in one test, reset the coordinator and window first, as the history test does.
    std::shared_ptr<ReaderCoordinator> open(bool withPageLabels)
    {
        auto book = openBook(withPageLabels, withPageLabels ? "9780000000051" : "9780000000068");
        // The cast is unchecked, so openBook() has to return a KRBookAdapter. The store and page
        // server are attached before the view model and coordinator are built on the book.
        auto& real = *static_cast<KRBookAdapter&>(*book).book();
        real.setUserData(store);
        real.setPrintPages(pages);
        bookViewModel = library::BookViewModel::make(
            book, nullptr, nullptr, nullptr, nullptr, rx::just(library::HighlighterList {}));
        ReaderCoordinator::Arguments args;
        args.bookViewModel = bookViewModel;
        args.userIdentifier = userId;
        args.appStorageRoot = storage.root;
        args.userStorageEntity = storage.root->getOrCreateChild(userId);
        args.appConfig = std::make_shared<shell::AppConfiguration>();
        args.session = std::make_shared<DemoSession>();
        args.makePageView = makeEnginePageView;
        coordinator = ReaderCoordinator::make(args);
        if (!coordinator)
            return nullptr;
        coordinator->embedReaderView();
        coordinator->restorePageView();
        // Qt reports a widget as visible only when its ancestors are shown too, so the reader
        // needs a real, shown window for the visibility checks.
        window = std::make_unique<QWidget>();
        window->resize(900, 700);
        auto* layout = new QVBoxLayout(window.get());
        layout->addWidget(coordinator->bookTabContentsViewController()->view());
        window->show();
        // The reader loads the page labels on a worker.
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return !withPageLabels || !coordinator->pageLabels().isEmpty(); }, 10000));
        // A timeout in the wait above is recorded as a failure but does not stop here, because a
        // fatal assertion cannot be used in a function that returns a value. Without page labels
        // the wait ends at once.
        return coordinator;
    }
    // Runs the print command; `inside` runs while the modal dialog is up,
    // then the dialog is closed with Escape.
    void printCommand(std::function<void(PercentBasedPrintViewController&)> inside)
    {
        bool ran = false;
        // Queued before the command, because performMenuAction() blocks in the dialog's own event
        // loop and the timer fires there. The lambda captures locals by reference, so it must run
        // before this method returns.
        QTimer::singleShot(0, [&] {
            ran = true;
            auto* popup = coordinator->currentPopup();
            ASSERT_TRUE(popup && popup->window() && popup->window()->isVisible());
            EXPECT_EQ(popup->title(), QStringLiteral("Print"));
            // A failed ASSERT within `inside` leaves only that callback, so Escape is still sent
            // and the dialog does not keep the test waiting.
            inside(*coordinator->percentPrintPageVC());
            QTest::keyClick(popup->window(), Qt::Key_Escape);
        });
        coordinator->performMenuAction(QStringLiteral("printBookWithSender:"), nullptr);
        EXPECT_TRUE(ran);
    }
    // Replaces the text with key events, as a user would; QLineEdit::setText() would not emit
    // textEdited.
    static void type(QLineEdit* field, const QString& text)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }
    // Returns -1 for a PDF that is absent or unreadable, so a job that wrote nothing cannot pass
    // for a page count.
    int pdfPages() const
    {
        QPdfDocument document;
        return document.load(pdf) == QPdfDocument::Error::None ? document.pageCount() : -1;
    }

    Storage storage;
    engine::LoopbackHttpServer server;
    std::shared_ptr<engine::PrintPageServer> pages;
    QString dbPath;
    QString pdf;
    std::shared_ptr<KRAppDataStore> app;
    std::shared_ptr<engine::HighlightStore> store;
    std::shared_ptr<windows::BookViewModel> bookViewModel;
    std::shared_ptr<ReaderCoordinator> coordinator;
    std::unique_ptr<QWidget> window;
};

} // namespace

TEST_F(ReaderPrintTest, TheDialogPrintsARangeAndTheHistoryListsIt)
{
    platform::ScriptedAlertPresenter alerts;
    ASSERT_TRUE(open(true));
    EXPECT_TRUE(coordinator->printHistory().value().empty());
    printCommand([&](PercentBasedPrintViewController& dialog) {
        EXPECT_EQ(dialog.fromTextField()->text(), coordinator->pageLabels().front());
        EXPECT_EQ(dialog.toTextField()->text(), coordinator->pageLabels().front());
        EXPECT_FALSE(dialog.isExpanded());
        EXPECT_FALSE(dialog.printHistoryButton()->isEnabled());
        type(dialog.fromTextField(), QStringLiteral("i"));
        type(dialog.toTextField(), QStringLiteral("2"));
        QTest::mouseClick(dialog.printButton(), Qt::LeftButton);
        // Checked without waiting, so the click itself has to add the toast.
        ASSERT_EQ(coordinator->printToastVCs().size(), 1u);
        auto toast = coordinator->printToastVCs().front();
        EXPECT_EQ(toast->headerText(), QStringLiteral("Print Job: Pages i - 2"));
        // The toast lies over the dialog and never takes the focus.
        if (toast->currentPopup() && toast->currentPopup()->window()) {
            EXPECT_NE(QApplication::activeWindow(), toast->currentPopup()->window());
        }
        testsupport::saveScreenshot(toast->view(), QStringLiteral("print-toast"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return coordinator->printToastVCs().empty(); }, 30000));
        // The history gains the range; what the user typed stays.
        ASSERT_EQ(dialog.printHistoryItemVCs().size(), 1u);
        EXPECT_EQ(
            dialog.printHistoryItemVCs().front()->printJobTextField()->text(), QStringLiteral("Pages i - 2"));
        EXPECT_TRUE(dialog.printHistoryButton()->isEnabled());
        EXPECT_EQ(dialog.fromTextField()->text(), QStringLiteral("i"));
        EXPECT_EQ(dialog.toTextField()->text(), QStringLiteral("2"));
        testsupport::saveScreenshot(dialog.view(), QStringLiteral("print-dialog-after-job"));
    });
    EXPECT_TRUE(alerts.shown().empty());
    const int printed = pdfPages();
    // The range includes both ends: if "i" were at index 0 and "2" at index 3, four pages would be
    // expected.
    EXPECT_EQ(printed,
        coordinator->pageLabels().indexOf(QStringLiteral("2")) - coordinator->pageLabels().indexOf("i") + 1);
    QPdfDocument document;
    ASSERT_EQ(document.load(pdf), QPdfDocument::Error::None);
    // Collapses runs of whitespace, so a line break between first and last name in the extracted
    // text does not spoil the match.
    const QString text = document.getAllText(0).text().simplified();
    EXPECT_TRUE(text.contains(QStringLiteral("Demo Reader"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("demo@example.org"))) << text.toStdString();
    {
        // The first printed page as the paper shows it.
        const QImage rendered = document.render(0, document.pagePointSize(0).toSize());
        QImage paper(rendered.size(), QImage::Format_RGB32);
        paper.fill(Qt::white);
        // The temporary painter ends with this statement, so nothing is still painting on the
        // image when it becomes a pixmap.
        QPainter(&paper).drawImage(0, 0, rendered);
        QLabel page;
        page.setPixmap(QPixmap::fromImage(paper));
        page.setFixedSize(paper.size());
        testsupport::saveScreenshot(&page, QStringLiteral("print-printed-book-page"));
    }
    ASSERT_EQ(coordinator->printHistory().value().size(), 1u);

    // After a restart the history is still there; its row prints it again.
    coordinator.reset();
    window.reset();
    // With the first PDF gone, the final page count can only come from the reprint.
    QFile::remove(pdf);
    ASSERT_TRUE(open(true));
    ASSERT_EQ(coordinator->printHistory().value().size(), 1u);
    printCommand([&](PercentBasedPrintViewController& dialog) {
        ASSERT_EQ(dialog.printHistoryItemVCs().size(), 1u);
        QTest::mouseClick(dialog.printHistoryButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.isExpanded(); }, 5000));
        QTest::mouseClick(dialog.printHistoryItemVCs().front()->printButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return coordinator->printToastVCs().empty(); }, 30000));
        // Printing the same range again adds a second entry instead of merging with the first.
        EXPECT_EQ(dialog.printHistoryItemVCs().size(), 2u);
        EXPECT_TRUE(dialog.isExpanded());
    });
    EXPECT_EQ(pdfPages(), printed);
}

TEST_F(ReaderPrintTest, OfflineTheCommandSaysSoInsteadOfShowingTheDialog)
{
    platform::ScriptedAlertPresenter alerts;
    ASSERT_TRUE(open(true));
    // Set after opening, so the labels are already loaded and the refusal can only concern the
    // connection.
    Reachability::shared().setOverride(Reachability::Connection::none);
    // Called directly because no dialog is expected, and printCommand() relies on a dialog's event
    // loop.
    coordinator->showPrintPage(nullptr, QImage());
    EXPECT_FALSE(coordinator->currentPopup());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !alerts.shown().empty(); }, 5000));
    EXPECT_EQ(alerts.shown().front().alert.messageText, QStringLiteral("Print"));
    EXPECT_EQ(alerts.shown().front().alert.informativeText,
        QStringLiteral(
            "You need to be online to use the Print service. Please connect to a network and try again"));
}

TEST_F(ReaderPrintTest, ABookWithoutPageLabelsIsToldItCannotPrint)
{
    platform::ScriptedAlertPresenter alerts;
    ASSERT_TRUE(open(false));
    // The fixture is still online here, so the missing labels are what stops the command.
    coordinator->showPrintPage(nullptr, QImage());
    EXPECT_FALSE(coordinator->currentPopup());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !alerts.shown().empty(); }, 5000));
    EXPECT_EQ(alerts.shown().front().alert.messageText, QStringLiteral("Printing failed"));
    EXPECT_EQ(alerts.shown().front().alert.informativeText,
        QStringLiteral("Cannot print book, it does not have page labels"));
}

// Every opening of the dialog in one tab fills it: its fields, not only its
// spinner, whether it was closed with Escape or a range was printed from it.
TEST_F(ReaderPrintTest, TheDialogOpensReadyEveryTimeInOneTab)
{
    platform::ScriptedAlertPresenter alerts;
    ASSERT_TRUE(open(true));
    const auto ready = [](PercentBasedPrintViewController& dialog) {
        return dialog.view()->isVisible() && dialog.fromTextField()->isVisible()
            && dialog.toTextField()->isVisible() && dialog.printButton()->isVisible()
            && dialog.printButton()->isEnabled() && !dialog.workingSpinner()->isVisible();
    };
    // The first opening is closed with Escape, the second prints the prefilled range, and the
    // third shows that the dialog is still filled after a print.
    for (int opening = 1; opening <= 3; ++opening) {
        SCOPED_TRACE(opening);
        printCommand([&](PercentBasedPrintViewController& dialog) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return ready(dialog); }, 5000));
            EXPECT_EQ(dialog.fromTextField()->text(), coordinator->pageLabels().front());
            if (opening == 2) {
                QTest::mouseClick(dialog.printButton(), Qt::LeftButton);
                ASSERT_TRUE(QTest::qWaitFor([&] { return coordinator->printToastVCs().empty(); }, 30000));
            }
        });
    }
    EXPECT_TRUE(alerts.shown().empty());
}

// A printed range read back page by page: one printed page per page of the
// range, each its own text.
TEST_F(ReaderPrintTest, EachPageOfARangePrintsOnceAsItsOwnPage)
{
    platform::ScriptedAlertPresenter alerts;
    ASSERT_TRUE(open(true));
    // Index 3 is used below, so four labels are the least that will do; labels 1 to 3 inclusive
    // make the three pages expected later.
    ASSERT_GE(coordinator->pageLabels().size(), 4);
    const QString from = coordinator->pageLabels().at(1);
    const QString to = coordinator->pageLabels().at(3);
    printCommand([&](PercentBasedPrintViewController& dialog) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.fromTextField()->isVisible(); }, 5000));
        type(dialog.fromTextField(), from);
        type(dialog.toTextField(), to);
        QTest::mouseClick(dialog.printButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return coordinator->printToastVCs().empty(); }, 30000));
    });
    EXPECT_TRUE(alerts.shown().empty());
    QPdfDocument document;
    ASSERT_EQ(document.load(pdf), QPdfDocument::Error::None);
    ASSERT_EQ(document.pageCount(), 3);
    // Hides the fixture's `pages`, the print page server, for the rest of this test.
    std::vector<QImage> pages;
    for (int p = 0; p < document.pageCount(); ++p) {
        pages.push_back(document.render(p, document.pagePointSize(p).toSize()));
    }
    // Compares each pair once, here (0,1), (0,2) and (1,2), by image content; a page printed twice
    // in place of another would make a pair equal.
    for (std::size_t a = 0; a < pages.size(); ++a)
        for (std::size_t b = a + 1; b < pages.size(); ++b)
            EXPECT_NE(pages[a], pages[b]) << "pages " << a + 1 << " and " << b + 1 << " look alike";
}
