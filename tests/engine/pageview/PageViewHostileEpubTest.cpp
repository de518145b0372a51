#include "PageViewFixture.h"

#include "platform/MainClock.h"
#include "rx/TestScheduler.h"
#include "support/HostileEpub.h"

#include <atomic>
#include <future>

using namespace pageviewtest;

namespace {

// A book as the library holds it: a record with its file, whose package has
// not been read yet.
std::shared_ptr<KRBook> recordAt(const QString& name, const QByteArray& package)
{
    KRBookInfo info;
    info.identifier = name;
    info.title = QStringLiteral("A hostile package");
    info.filePath
        = testsupport::writeScratchZip(name + QStringLiteral(".epub"), testsupport::epubEntries(package));
    EXPECT_FALSE(info.filePath.isEmpty());
    return std::make_shared<KRBook>(info);
}

// An EPUB page view shown in a widget, with what it reported of its opening.
struct OpeningEpub {
    std::unique_ptr<ViewerBookViewController> view;
    std::optional<BookOpenError> failure;
    int navigations = 0;
    rx::DisposeBag bag;

    explicit OpeningEpub(std::shared_ptr<KRBook> book)
    {
        view = std::make_unique<ViewerBookViewController>(std::move(book));
        bag.add(view->didFailToOpen().subscribe([this](const BookOpenError& error) { failure = error; }));
        bag.add(view->didNavigate().subscribe([this](const KRBookLocation&) { ++navigations; }));
        view->view()->resize(600, 800);
        view->view()->show();
    }
    ~OpeningEpub()
    {
        bag = rx::DisposeBag();
        view->view()->hide();
    }
};

} // namespace

// Each package is read on the page view's worker: the constructor returns at
// once, the main loop keeps turning while the package is read, and the
// refusal comes as a corrupted book. Meanwhile the page view answers what
// the reader asks of it without a book to show.
TEST(PageViewHostileEpub, EachHostilePackageIsRefusedWhileTheMainLoopTurns)
{
    const struct {
        const char* name;
        QByteArray package;
        const char* reason;
    } packages[] = {
        { "huge-package", testsupport::hugePackage(), "too large" },
        { "entity-bomb", testsupport::entityBombPackage(), "not well-formed" },
        { "deeply-nested", testsupport::deeplyNestedPackage(), "deep" },
        { "no-spine", "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\"><metadata/></package>",
            "" },
    };
    for (const auto& hostile : packages) {
        SCOPED_TRACE(hostile.name);
        OpeningEpub epub(recordAt(QString::fromUtf8(hostile.name), hostile.package));
        EXPECT_FALSE(epub.view->currentLocation()) << "nothing is shown before the answer";
        int turns = 0;
        platform::mainAsync([&turns] { ++turns; });
        while (!epub.failure) {
            // What the reader may ask while the package is read.
            epub.view->nextPage();
            epub.view->previousChapter();
            epub.view->navigate(KRBookLocation(0, 3));
            epub.view->speechController();
            EXPECT_FALSE(epub.view->hasNextPage());
            epub.view->view()->repaint();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            platform::mainAsync([&turns] { ++turns; });
        }
        EXPECT_GT(turns, 0);
        EXPECT_EQ(epub.failure->errorCase(), BookOpenError::Case::ContentCorrupted);
        EXPECT_TRUE(epub.failure->detail().contains(QString::fromUtf8(hostile.reason)))
            << epub.failure->detail().toStdString();
        EXPECT_EQ(epub.navigations, 0);
        EXPECT_FALSE(epub.view->currentLocation());
        drainWorkers();
    }
}

// A sound package read on the worker opens the book where the reader asked
// to go meanwhile; the next open of the same book, its package read, is at
// once.
TEST(PageViewHostileEpub, ASoundPackageOpensAtTheLocationAskedForWhileItWasRead)
{
    auto spec = epubgen::sampleBook();
    const QString path = writeBook(spec, QStringLiteral("sound-async-epub"));
    KRBookInfo info;
    info.identifier = QStringLiteral("sound-async-epub");
    info.title = spec.title;
    info.filePath = path;
    auto book = std::make_shared<KRBook>(info);
    ASSERT_FALSE(book->openedContent());
    {
        OpeningEpub epub(book);
        epub.view->navigate(KRBookLocation(2, 0));
        drainWorkers();
        ASSERT_FALSE(epub.failure);
        ASSERT_TRUE(epub.view->currentLocation());
        EXPECT_EQ(epub.view->currentLocation()->spineIndex(), 2);
        EXPECT_EQ(epub.navigations, 1);
        EXPECT_TRUE(epub.view->hasNextChapter());
        epub.view->nextChapter();
        EXPECT_EQ(epub.view->currentLocation()->spineIndex(), 3);
    }
    ASSERT_TRUE(book->openedContent());
    OpeningEpub again(book);
    settle();
    EXPECT_TRUE(again.view->currentLocation()) << "a package read before opens without a worker";
}

// A package whose reading takes longer than the bound (its worker held back
// here) is refused when the bound has passed on the main clock; the late
// answer is dropped, also once the page view has gone.
TEST(PageViewHostileEpub, AReadingPastTheBoundIsRefusedAndItsLateAnswerDropped)
{
    rx::TestScheduler clock;
    platform::MainClock::install(&clock);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> held { 0 };
    engine::EpubBook::setOpeningHookForTesting([released, &held](const QString& path) {
        if (path.contains(QStringLiteral("held-back"))) {
            ++held;
            released.wait();
        }
    });
    {
        OpeningEpub epub(recordAt(QStringLiteral("held-back"), testsupport::soundPackage()));
        clock.advanceBy(1);
        EXPECT_FALSE(epub.failure) << "not before the bound";
        clock.advanceBy(static_cast<rx::Tick>(ViewerBookViewController::kEpubOpeningSeconds * 1000));
        ASSERT_TRUE(epub.failure);
        EXPECT_EQ(epub.failure->errorCase(), BookOpenError::Case::ContentCorrupted);
        EXPECT_TRUE(epub.failure->detail().contains(QStringLiteral("too long")));
        release.set_value();
        QThreadPool::globalInstance()->waitForDone();
        clock.advanceBy(1);
        settle();
        EXPECT_FALSE(epub.view->currentLocation()) << "the late answer is dropped";
    }
    EXPECT_EQ(held.load(), 1);
    engine::EpubBook::setOpeningHookForTesting(nullptr);
    platform::MainClock::install(nullptr);
}
