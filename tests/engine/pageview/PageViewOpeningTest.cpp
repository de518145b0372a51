/*
 * Opens generated books in the page view and checks what comes up: the first page, the error case
 * of a book that cannot be opened, a malformed chapter, repeated spine entries and the loading
 * events. The tests write a book to disk with writeBook, then either use the OpenPageView fixture
 * or build ViewerBookViewController themselves when they have to subscribe before the first page
 * is shown. Order matters in the latter: subscribe first, then show or drain, since events are
 * collected only from the subscription on.
 */
#include "PageViewFixture.h"

#include "engine/EngineErrors.h"

#include <QFile>

using namespace pageviewtest;

namespace {

// Looks at every second pixel both ways, about a quarter of the image, so a count of 50 stands for
// roughly 200 dark pixels. The limit of 100 out of 255 leaves white and pale tints out.
int darkPixels(const QImage& image)
{
    int dark = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            if (qGray(image.pixel(x, y)) < 100)
                ++dark;
    return dark;
}

// The error an opening ends in: thrown at once, or told once the package
// was read on the page view's worker.
std::optional<BookOpenError::Case> openError(const std::shared_ptr<KRBook>& book)
{
    try {
        // The constructor itself may throw, which the catch below turns into the same kind of
        // result, so a caller need not know which way the error came. An opening without an error
        // returns an empty optional, which equals none of the expected cases.
        ViewerBookViewController view(book);
        std::optional<BookOpenError::Case> told;
        auto sub = view.didFailToOpen().subscribe([&](const BookOpenError& e) { told = e.errorCase(); });
        // The worker's failure is told during this call, so told must not be returned before it.
        drainWorkers();
        sub.dispose();
        return told;
    } catch (const BookOpenError& e) {
        return e.errorCase();
    }
}

} // namespace

TEST(PageViewOpening, ShowsTheFirstPageOfTheBook)
{
    const QString path = writeBook(epubgen::sampleBook(), QStringLiteral("pv-sample"));
    OpenPageView pv(path);
    ASSERT_TRUE(pv.view->currentLocation());
    EXPECT_EQ(pv.view->currentLocation()->spineIndex(), 0);
    testsupport::saveScreenshot(pv.canvas(), QStringLiteral("pageview-first-page"));
    EXPECT_GT(darkPixels(pv.grab()), 50);
    EXPECT_EQ(pv.view->view()->findChildren<QWidget*>().value(0), pv.canvas())
        << "the root's first subview is the page document";
}

TEST(PageViewOpening, EachErrorCase)
{
    const QString dir = testsupport::scratchDir();
    KRBookInfo notOnDevice;
    notOnDevice.identifier = QStringLiteral("no-copy");
    KRBookInfo missing;
    missing.identifier = QStringLiteral("missing");
    missing.filePath = dir + QStringLiteral("/gone.epub");
    // A file left at this path by an earlier run would turn the case into a different one.
    QFile::remove(missing.filePath);
    KRBookInfo unknown;
    unknown.identifier = QStringLiteral("unknown");
    unknown.filePath = dir + QStringLiteral("/notes.txt");
    {
        // The scope closes the file, so its text is on disk before the cases open it.
        QFile file(unknown.filePath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("just some words");
    }
    KRBookInfo corrupted;
    corrupted.identifier = QStringLiteral("corrupted");
    corrupted.filePath
        = writeBook(epubgen::sampleBook(), QStringLiteral("pv-broken-opf"), epubgen::Breakage::BadOpfXml);

    const struct {
        const char* name;
        KRBookInfo info;
        BookOpenError::Case expected;
    } cases[] = {
        { "not on device", notOnDevice, BookOpenError::Case::NotOnDevice },
        { "file missing", missing, BookOpenError::Case::FileMissing },
        { "unknown format", unknown, BookOpenError::Case::AppUpdateRequired },
        { "unreadable package", corrupted, BookOpenError::Case::ContentCorrupted },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(openError(std::make_shared<KRBook>(c.info)), c.expected);
    }
    EXPECT_EQ(openError(std::make_shared<KRBook>()), BookOpenError::Case::NotOnDevice) << "the empty book";
}

TEST(PageViewOpening, MalformedDocumentsStillShow)
{
    const QString path
        = writeBook(epubgen::sampleBook(), QStringLiteral("pv-malformed"), epubgen::Breakage::BadChapterXml);
    OpenPageView pv(path);
    ASSERT_TRUE(pv.view->currentLocation());
    EXPECT_GT(darkPixels(pv.grab()), 50);
}

TEST(PageViewOpening, RepeatedSpineEntriesShowTheirChapterOnce)
{
    auto spec = epubgen::sampleBook();
    // Spells the second chapter's id with a fragment, id#id-title, so the repeated entry differs
    // as text but names a chapter the spine already has.
    spec.repeatedSpineEntries = { spec.chapters.at(1).id + QStringLiteral("#") + spec.chapters.at(1).id
        + QStringLiteral("-title") };
    const QString path = writeBook(spec, QStringLiteral("pv-repeated"));
    OpenPageView pv(path);
    // Starts at 1 for the chapter already shown. The limit of 50 ends the walk if hasNextChapter
    // does not turn false.
    int chapters = 1;
    std::vector<int> seen { pv.view->currentLocation()->spineIndex() };
    while (pv.view->hasNextChapter() && chapters < 50) {
        pv.view->nextChapter();
        seen.push_back(pv.view->currentLocation()->spineIndex());
        ++chapters;
    }
    EXPECT_EQ(chapters, static_cast<int>(spec.chapters.size()));
    // std::unique finds only neighbouring duplicates, hence the sort. It returns the end when no
    // spine index came twice.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
}

TEST(PageViewOpening, LoadingEventsComeInPairsAroundTheFirstPage)
{
    const QString path = writeBook(epubgen::sampleBook(), QStringLiteral("pv-loading"));
    auto book = KRBook::fromFile(path);
    ViewerBookViewController view(book);
    std::vector<char> events;
    auto a = view.didStartLoadingPage().subscribe([&](const rx::Unit&) { events.push_back('s'); });
    auto b = view.didFinishLoadingPage().subscribe([&](const rx::Unit&) { events.push_back('f'); });
    int appearances = 0;
    auto c = view.customizeAppearance().subscribe([&](const std::shared_ptr<KRAppearance>& appearance) {
        ++appearances;
        appearance->setColor(QStringLiteral("#FFFF00"), KRAppearance::kSearchMatch);
    });
    view.view()->resize(600, 800);
    view.view()->show();
    settle();
    EXPECT_EQ(events, (std::vector<char> { 's', 'f' }));
    EXPECT_EQ(appearances, 1);
    events.clear();
    view.nextChapter();
    // There is no settle() in between: both events have fired by the time nextChapter returns.
    EXPECT_EQ(events, (std::vector<char> { 's', 'f' }));
    view.contentControls()->setMode(1);
    EXPECT_EQ(appearances, 2) << "asked again per mode";
    view.view()->hide();
}
