#include "PageViewFixture.h"

#include "engine/pageview/PdfPages.h"
#include "platform/MainClock.h"
#include "rx/TestScheduler.h"
#include "support/HostilePdf.h"

#include <future>

using namespace pageviewtest;

namespace {

std::shared_ptr<KRBook> bookAt(const QString& name, const QByteArray& bytes)
{
    KRBookInfo info;
    info.identifier = name;
    info.title = QStringLiteral("A hostile document");
    info.filePath = testsupport::writeScratchFile(name + QStringLiteral(".pdf"), bytes);
    return std::make_shared<KRBook>(info);
}

// A PDF page view shown in a widget, with what it reported of its opening.
struct OpeningPdf {
    std::unique_ptr<ViewerBookViewController> view;
    std::optional<BookOpenError> failure;
    int navigations = 0;
    rx::DisposeBag bag;

    explicit OpeningPdf(std::shared_ptr<KRBook> book)
    {
        view = std::make_unique<ViewerBookViewController>(std::move(book));
        bag.add(view->didFailToOpen().subscribe([this](const BookOpenError& error) { failure = error; }));
        bag.add(view->didNavigate().subscribe([this](const KRBookLocation&) { ++navigations; }));
        view->view()->resize(600, 800);
        view->view()->show();
    }
    ~OpeningPdf()
    {
        bag = rx::DisposeBag();
        view->view()->hide();
    }
};

} // namespace

// Each file is refused by the page view's worker: the constructor returns at
// once, the main loop keeps turning while the file is read, and the refusal
// comes as a corrupted book; Qt PDF never sees a file that would hold it.
TEST(PageViewHostilePdf, EachHostileFileIsRefusedWhileTheMainLoopTurns)
{
    const QByteArray sound = testsupport::pdfWithPages(4);
    const struct {
        const char* name;
        QByteArray bytes;
    } files[] = {
        { "self-listing",
            testsupport::pdfOf(
                { "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [2 0 R] /Count 1 >>" }) },
        { "count-lies", testsupport::pdfWithPages(2, 150000) },
        { "two-hundred-thousand-pages", testsupport::pdfWithPages(200000) },
        { "truncated", sound.left(sound.size() * 2 / 3) },
    };
    for (const auto& file : files) {
        OpeningPdf pdf(bookAt(QString::fromUtf8(file.name), file.bytes));
        EXPECT_FALSE(pdf.view->currentLocation()) << file.name << ": nothing is shown before the answer";
        // The loop turns: a call posted now runs before the answer is awaited.
        int turns = 0;
        platform::mainAsync([&turns] { ++turns; });
        while (!pdf.failure) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            platform::mainAsync([&turns] { ++turns; });
        }
        EXPECT_GT(turns, 0) << file.name;
        EXPECT_EQ(pdf.failure->errorCase(), BookOpenError::Case::ContentCorrupted) << file.name;
        EXPECT_TRUE(pdf.failure->detail().contains(QStringLiteral("refused"))) << file.name;
        EXPECT_EQ(pdf.navigations, 0) << file.name;
        EXPECT_FALSE(pdf.view->currentLocation()) << file.name;
        // The page view still answers what the reader asks of it.
        pdf.view->nextPage();
        pdf.view->navigate(KRBookLocation(1, 0));
        pdf.view->view()->repaint();
        drainWorkers();
    }
}

// A sound PDF opens on the worker; a location asked for meanwhile is where
// the first page shows.
TEST(PageViewHostilePdf, ASoundPdfShowsTheLocationAskedForWhileItOpened)
{
    OpeningPdf pdf(bookAt(QStringLiteral("sound-async"), testsupport::pdfWithPages(6)));
    pdf.view->navigate(KRBookLocation(3, 0));
    drainWorkers();
    ASSERT_FALSE(pdf.failure);
    ASSERT_TRUE(pdf.view->currentLocation());
    EXPECT_EQ(pdf.view->currentLocation()->spineIndex(), 3);
    EXPECT_EQ(pdf.navigations, 1);
    pdf.view->nextPage();
    EXPECT_EQ(pdf.view->currentLocation()->spineIndex(), 4);
}

// An opening that takes longer than the bound (its worker held back here, as
// a worker stuck inside Qt PDF would be) is refused when the bound has passed
// on the main clock; the worker's late answer is dropped, also after the page
// view has gone.
TEST(PageViewHostilePdf, AnOpeningPastTheBoundIsRefusedAndItsWorkerAbandoned)
{
    rx::TestScheduler clock;
    platform::MainClock::install(&clock);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> held { 0 };
    engine::PdfPages::setOpeningHookForTesting([released, &held](const QString& path) {
        if (path.contains(QStringLiteral("held-back"))) {
            ++held;
            released.wait();
        }
    });
    {
        OpeningPdf pdf(bookAt(QStringLiteral("held-back"), testsupport::pdfWithPages(3)));
        clock.advanceBy(1);
        EXPECT_FALSE(pdf.failure) << "not before the bound";
        clock.advanceBy(static_cast<rx::Tick>(ViewerBookViewController::kPdfOpeningSeconds * 1000));
        ASSERT_TRUE(pdf.failure);
        EXPECT_EQ(pdf.failure->errorCase(), BookOpenError::Case::ContentCorrupted);
        EXPECT_TRUE(pdf.failure->detail().contains(QStringLiteral("too long")));
        // A second book opening behind the stuck worker is not held up by it.
        OpeningPdf other(bookAt(QStringLiteral("beside"), testsupport::pdfWithPages(2)));
        while (!other.view->currentLocation() && !other.failure) {
            QCoreApplication::processEvents();
            clock.advanceBy(1);
        }
        EXPECT_FALSE(other.failure);
        release.set_value();
        QThreadPool::globalInstance()->waitForDone();
        clock.advanceBy(1);
        EXPECT_FALSE(pdf.view->currentLocation()) << "the late answer is dropped";
    }
    EXPECT_EQ(held.load(), 1);
    engine::PdfPages::setOpeningHookForTesting(nullptr);
    platform::MainClock::install(nullptr);
}
