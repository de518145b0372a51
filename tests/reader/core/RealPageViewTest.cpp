#include "reader/core/ReaderCoreTestSupport.h"
#include "reader/core/ReaderFactory.h"
#include "windows/WindowsTestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace reader;
using namespace readertest;

namespace {

const QString userId = QStringLiteral("real-page-user");

// The reader over the engine's own page view.
class RealPageViewTest : public ::testing::Test {
protected:
    void SetUp() override { shell::AnalyticsLogger::setShared(std::make_shared<shell::AnalyticsLogger>()); }
    void TearDown() override
    {
        coordinator.reset();
        window.reset();
    }

    std::shared_ptr<ReaderCoordinator> open(std::shared_ptr<BookProtocol> book)
    {
        bookViewModel = library::BookViewModel::make(
            std::move(book), nullptr, nullptr, nullptr, nullptr, rx::just(library::HighlighterList {}));
        ReaderCoordinator::Arguments args;
        args.bookViewModel = bookViewModel;
        args.userIdentifier = userId;
        args.appStorageRoot = storage.root;
        args.userStorageEntity = storage.root->getOrCreateChild(userId);
        args.appConfig = std::make_shared<shell::AppConfiguration>();
        args.closeBook = [this](const std::shared_ptr<windows::BookViewModel>&) { ++closed; };
        args.makePageView = [](const std::shared_ptr<BookProtocol>& book) {
            auto* recording = dynamic_cast<RecordingBook*>(book.get());
            return makeEnginePageView(recording ? recording->real() : book);
        };
        coordinator = ReaderCoordinator::make(args);
        if (coordinator) {
            coordinator->embedReaderView();
            coordinator->restorePageView();
            window = std::make_unique<QWidget>();
            window->resize(900, 700);
            auto* layout = new QVBoxLayout(window.get());
            layout->setSizeConstraint(QLayout::SetNoConstraint);
            layout->addWidget(coordinator->bookTabContentsViewController()->view());
            window->show();
            settle();
        }
        return coordinator;
    }
    // Lets queued main-loop work run (layout, page loads), without waiting.
    static void settle()
    {
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents();
    }

    Storage storage;
    std::shared_ptr<windows::BookViewModel> bookViewModel;
    std::shared_ptr<ReaderCoordinator> coordinator;
    std::unique_ptr<QWidget> window;
    int closed = 0;
};

} // namespace

TEST_F(RealPageViewTest, ABrokenBookIsOfferedForDownloadAgain)
{
    const QString path = QDir(testsupport::scratchDir()).filePath("real-broken.epub");
    ASSERT_TRUE(epubgen::writeEpub(epubgen::sampleBook(), path, epubgen::Breakage::BadOpfXml));
    auto book = std::make_shared<RecordingBook>(KRBookAdapter::wrap(std::make_shared<KRBook>(KRBookInfo {
        QStringLiteral("broken-book"), QStringLiteral("Broken"), {}, {}, {}, {}, {}, {}, path, false })));
    platform::ScriptedAlertPresenter alerts;
    alerts.queueAnswer(platform::Alert::SecondButtonReturn);
    EXPECT_FALSE(open(book));
    ASSERT_EQ(alerts.shown().size(), 1u);
    EXPECT_EQ(alerts.shown()[0].alert.buttons.at(0).title, "Download again");
}

TEST_F(RealPageViewTest, TheBookOpensInTheContainerAndGoesToALabel)
{
    auto book = openBook(true, "9780000000044");
    ASSERT_TRUE(open(book));
    auto* container = coordinator->bookContainerVC();
    EXPECT_EQ(
        coordinator->bookVC()->viewController()->view()->parentWidget(), container->contentsView.data());
    testsupport::saveScreenshot(window.get(), "reader-book");

    const auto labels = static_cast<KRBookAdapter&>(*book).book()->pageLabels();
    const auto token = labels.tokens().at(3);
    // The reader loads the labels on a worker; wait for them to arrive.
    bool loaded = false;
    rx::DisposeBag bag;
    bag.add(coordinator->readerBookModel()->pageLabels().subscribe(
        [&](const std::optional<KRPageLabelCollection>& value) { loaded = loaded || value.has_value(); }));
    EXPECT_TRUE(windowstest::waitUntil([&] { return loaded; }));
    container->pageLabel->setText(labels.getPageLabel(token));
    QTest::keyClick(container->pageLabel, Qt::Key_Return);
    settle();
    // The screen page that holds the label's start is shown.
    const auto target = *labels.getBookLocation(token);
    const auto shown = coordinator->bookVC()->currentLocation();
    ASSERT_TRUE(shown);
    EXPECT_NE(shown->compare(target), 2);
    EXPECT_TRUE(coordinator->bookVC()->hasPreviousPage());
    EXPECT_FALSE(container->pageLabel->text().isEmpty());
}

TEST_F(RealPageViewTest, TextSizeStepsThroughTheRealRange)
{
    ASSERT_TRUE(open(openBook(true, "9780000000044")));
    auto& page = *coordinator->bookVC();
    ASSERT_TRUE(page.canSetTextSize());
    page.setTextSize(page.maxTextSize() - 1);
    coordinator->increaseTextSizeOrZoom();
    EXPECT_EQ(page.textSize(), page.maxTextSize());
    EXPECT_FALSE(coordinator->menuState().canIncreaseTextSize);
    coordinator->increaseTextSizeOrZoom();
    EXPECT_EQ(page.textSize(), page.maxTextSize());
    coordinator->decreaseTextSizeOrZoom();
    EXPECT_EQ(page.textSize(), page.maxTextSize() - 1);
    EXPECT_EQ(coordinator->readerViewModel()->savedTextSize(), page.maxTextSize() - 1);
}
