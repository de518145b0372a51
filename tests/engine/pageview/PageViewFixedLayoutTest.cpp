/*
 * Drives the page view over generated PDFs and a pre-paginated EPUB, then renders ranges of pages
 * for printing. Checks of location, scale and labels are paired with counts of dark pixels, so
 * that a page which is reported correctly but drawn blank still fails. PDF opening and
 * PrintImages::render work on pool threads and answer through the main loop, so a test must let
 * the workers finish and then run the loop before it reads a result.
 */
#include "PageViewFixture.h"

#include "engine/pageview/PrintImages.h"

#include <QThreadPool>

using namespace pageviewtest;

namespace {

// Looks at every second pixel in both directions, about a quarter of the image, so the thresholds
// in the tests count samples: a 500 × 700 picture has 250 × 350 of them. A grey value of 60 or
// more does not count as dark.
int darkPixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            if (qGray(image.pixel(x, y)) < 60)
                ++n;
    return n;
}

} // namespace

TEST(PageViewFixedLayout, APdfIsToldByItsContentAndShowsItsPages)
{
    auto book = pdfBook(QStringLiteral("pv-pdf"), 5);
    EXPECT_EQ(book->getContentKind(), KRBook::kContentKindFixedLayout);
    OpenPageView pv(book, QSize(900, 700));
    EXPECT_TRUE(pv.view->canZoom());
    EXPECT_FALSE(pv.view->canSetTextSize());
    EXPECT_EQ(pv.view->contentControls(), nullptr);
    EXPECT_TRUE(pv.view->isFittingHeight()) << "a new book opens fitted to its height";
    ASSERT_TRUE(pv.view->currentLocation());
    EXPECT_EQ(*pv.view->currentLocation(), KRBookLocation(0, 0));
    testsupport::saveScreenshot(pv.canvas(), QStringLiteral("pageview-pdf-first"));
    EXPECT_GT(darkPixels(pv.grab()), 50) << "the page's text";

    std::vector<KRBookLocation> navigated;
    // Subscribed after the view has opened, so the count of two below covers just the two nextPage
    // calls.
    auto sub = pv.view->didNavigate().subscribe([&](const KRBookLocation& l) { navigated.push_back(l); });
    pv.view->nextPage();
    pv.view->nextPage();
    EXPECT_EQ(*pv.view->currentLocation(), KRBookLocation(2, 0));
    EXPECT_EQ(navigated.size(), 2u);
    pv.view->previousPage();
    EXPECT_EQ(pv.view->currentLocation()->spineIndex(), 1);
    // Five pages have spine indexes 0 to 4, so this is the last one and nothing may follow it.
    pv.view->navigate(KRBookLocation(4, 0));
    EXPECT_FALSE(pv.view->hasNextPage());
    // The callback writes to navigated by reference, and that vector is destroyed before pv, so
    // the subscription ends here.
    sub.dispose();
}

TEST(PageViewFixedLayout, ZoomClampsAndFitsAndFacingPages)
{
    OpenPageView pv(pdfBook(QStringLiteral("pv-pdf-zoom"), 4), QSize(1000, 700));
    // The scale is held between 0.5 and 3.0: 9.0 becomes 3.0 and 0.1 becomes 0.5. Setting it by
    // hand also leaves the fitted state.
    pv.view->setScale(9.0);
    EXPECT_DOUBLE_EQ(pv.view->scale(), 3.0);
    EXPECT_FALSE(pv.view->isFittingHeight());
    pv.view->setScale(0.1);
    EXPECT_DOUBLE_EQ(pv.view->scale(), 0.5);
    pv.view->fitToWidth();
    EXPECT_TRUE(pv.view->isFittingWidth());
    // Read before fitToHeight changes the scale. A5 is about 420 × 595 points, so margins aside a
    // 1000 × 700 view allows roughly 2.4 by width but only 1.2 by height.
    const double width = pv.view->scale();
    pv.view->fitToHeight();
    EXPECT_LT(pv.view->scale(), width) << "A5 is taller than wide";
    pv.view->setPreferFacingPages(true);
    EXPECT_TRUE(pv.view->isShowingFacingPages());
    // From page 0 the step leads to index 2, as pages 0 and 1 make up the first spread.
    pv.view->nextPage();
    EXPECT_EQ(pv.view->currentLocation()->spineIndex(), 2) << "a spread at a time";
    testsupport::saveScreenshot(pv.canvas(), QStringLiteral("pageview-pdf-facing"));
}

TEST(PageViewFixedLayout, AnUnreadablePdfIsRefused)
{
    KRBookInfo info;
    info.identifier = QStringLiteral("pv-bad-pdf");
    info.filePath = QDir(testsupport::scratchDir()).filePath(QStringLiteral("bad.pdf"));
    {
        // The inner scope closes the file, which flushes its bytes to disk before the view opens
        // it.
        QFile file(info.filePath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4\nnot really a document");
    }
    // A PDF is read on a worker: the refusal comes on didFailToOpen.
    ViewerBookViewController view(std::make_shared<KRBook>(info));
    std::optional<BookOpenError> failure;
    // Subscribing after construction is early enough, because the worker's answer is delivered by
    // the main loop, which first runs in drainWorkers.
    auto sub = view.didFailToOpen().subscribe([&](const BookOpenError& e) { failure = e; });
    drainWorkers();
    ASSERT_TRUE(failure) << "opened";
    EXPECT_EQ(failure->errorCase(), BookOpenError::Case::ContentCorrupted);
    EXPECT_FALSE(view.currentLocation());
    sub.dispose();
}

TEST(PageViewFixedLayout, PrePaginatedDocumentsAreOneScaledPageEach)
{
    OpenPageView pv(
        writeBook(epubgen::prePaginatedBook(), QStringLiteral("pv-prepaginated")), QSize(600, 800));
    EXPECT_TRUE(pv.view->canZoom());
    EXPECT_FALSE(pv.view->canSetTextSize());
    EXPECT_EQ(pv.view->contentControls(), nullptr);
    EXPECT_EQ(pv.view->currentLocation()->spineIndex(), 0);
    // Width allows 600 / 800 = 0.75 and height 800 / 1000 = 0.8, so a fit to either side stays
    // below 1.
    const double fitted = pv.view->scale();
    EXPECT_LT(fitted, 1.0) << "an 800 × 1000 page fitted into 600 × 800";
    testsupport::saveScreenshot(pv.canvas(), QStringLiteral("pageview-prepaginated"));
    EXPECT_GT(darkPixels(pv.grab()), 20);
    pv.view->nextPage();
    EXPECT_EQ(pv.view->currentLocation()->spineIndex(), 1) << "one document, one page";
    pv.view->setScale(2.0);
    EXPECT_DOUBLE_EQ(pv.view->scale(), 2.0);
    EXPECT_FALSE(pv.view->isFittingHeight());
}

TEST(PageViewPrinting, PicturesOfThePagesBetweenTwoLabelsOnAWorker)
{
    const QString path = writeBook(epubgen::sampleBook(), QStringLiteral("pv-print"));
    auto book = KRBook::fromFile(path);
    const auto& targets = book->openContent()->pageTargets();
    // The labels at indexes 1 and 3 are used below, so at least four targets must exist. Starting
    // at the second keeps the range from simply beginning at the book's first label.
    ASSERT_GE(targets.size(), 4u);
    const QString from = targets[1].label;
    const QString to = targets[3].label;
    std::vector<QImage> images;
    bool done = false;
    auto sub = engine::PrintImages::render(book, from, to, QSize(500, 700))
                   .subscribe([&](const std::vector<QImage>& i) { images = i; }, {}, [&] { done = true; });
    // The order matters: the answer is queued for the main thread only once the worker has run, so
    // settling first could find nothing to deliver.
    QThreadPool::globalInstance()->waitForDone(); // the worker's part
    settle(); // its answer on the main thread
    ASSERT_TRUE(done);
    ASSERT_FALSE(images.empty());
    for (const QImage& image : images) {
        EXPECT_EQ(image.size(), QSize(500, 700));
        EXPECT_GT(darkPixels(image), 20);
    }
    if (qEnvironmentVariableIsSet("SCREENSHOT_DIR"))
        images.front().save(QDir(qEnvironmentVariable("SCREENSHOT_DIR"))
                                .filePath(QStringLiteral("pageview-print-first.png")));

    bool failed = false;
    auto bad = engine::PrintImages::render(book, QStringLiteral("no such page"), to, QSize(500, 700))
                   .subscribe(
                       {}, [&](const rx::Error& e) { failed = e.as<engine::PrintRangeError>() != nullptr; });
    QThreadPool::globalInstance()->waitForDone();
    settle();
    EXPECT_TRUE(failed);
    sub.dispose();
    bad.dispose();
}

TEST(PageViewPrinting, PdfPagesByTheirLabels)
{
    auto book = pdfBook(QStringLiteral("pv-print-pdf"), 6);
    const auto images
        = engine::PrintImages::renderNow(*book, QStringLiteral("2"), QStringLiteral("4"), QSize(300, 400));
    // Both ends of the range are included: labels 2 to 4 give three pictures.
    ASSERT_EQ(images.size(), 3u);
    EXPECT_GT(darkPixels(images[0]), 10);
    // renderNow works in the calling thread and throws, where render passes the error to its
    // subscriber. A range that runs backwards is an error, not an empty result.
    EXPECT_THROW(
        engine::PrintImages::renderNow(*book, QStringLiteral("5"), QStringLiteral("2"), QSize(300, 400)),
        engine::PrintRangeError);
}

TEST(PageViewFixedLayout, APdfsPageLabelsComeFromTheFile)
{
    auto book = pdfBook(QStringLiteral("pv-pdf-labels"), 5);
    // The labels are read only after indexing has finished.
    book->index().wait();
    EXPECT_TRUE(book->hasPageLabels());
    const auto labels = book->pageLabels();
    ASSERT_EQ(labels.tokens().size(), 5u);
    // Labels count from 1 and spine indexes from 0: the third token is labelled 3 and lies at
    // index 2, and index 3 has label 4.
    EXPECT_EQ(labels.getPageLabel(labels.tokens()[2]), QStringLiteral("3"));
    EXPECT_EQ(labels.getBookLocation(labels.tokens()[2]), KRBookLocation(2, 0));
    EXPECT_EQ(book->getPageLabelForLocation(KRBookLocation(3, 0)), QStringLiteral("4"));
    const auto range = book->createRange(QStringLiteral("2"), QStringLiteral("3"), 1, false);
    ASSERT_TRUE(range);
    // The range from label 2 therefore starts at index 1.
    EXPECT_EQ(range->start(), KRBookLocation(1, 0));
}
