#include "PageViewFixture.h"

#include "engine/pageview/ChapterDocument.h"
#include "engine/pageview/ChapterPreparer.h"

#include <QThread>
#include <QTimer>

#include <atomic>
#include <future>

using namespace pageviewtest;

namespace {

// A book whose second chapter is the flood: its first one is the title
// page, so the flood is the chapter the reader opens at when the reading
// position says so.
epubgen::BookSpec floodedBook(const QString& body)
{
    epubgen::BookSpec spec = epubgen::sampleBook();
    spec.rawBodies[spec.chapters[0].id] = body;
    return spec;
}

QString nestedBody(int depth)
{
    QString body;
    body.reserve(depth * 11 + 64);
    for (int i = 0; i < depth; ++i)
        body += QStringLiteral("<div>");
    body += QStringLiteral("<p>Deep inside the flood.</p>");
    for (int i = 0; i < depth; ++i)
        body += QStringLiteral("</div>");
    return body;
}

QString siblingBody(int count)
{
    QString body;
    body.reserve(count * 16 + 64);
    body += QStringLiteral("<p>Deep inside the flood.</p>");
    for (int i = 0; i < count; ++i)
        body += QStringLiteral("<div>w</div>");
    return body;
}

int darkPixels(const QImage& image)
{
    int dark = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            if (qGray(image.pixel(x, y)) < 100)
                ++dark;
    return dark;
}

// Holds the flooded chapter's layouts away from the main thread until
// released, and tells on which threads it was laid out.
struct HeldChapters {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> onWorkers { 0 };
    std::atomic<int> onMain { 0 };
    std::atomic<bool> holding { false };

    HeldChapters()
    {
        engine::setChapterBuildHookForTesting([this](int spineIndex) {
            if (spineIndex != 0)
                return;
            if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
                ++onMain;
                return;
            }
            ++onWorkers;
            holding = true;
            released.wait();
        });
    }
    ~HeldChapters()
    {
        letGo();
        drainWorkers();
        engine::setChapterBuildHookForTesting(nullptr);
    }
    void letGo()
    {
        if (!std::exchange(let_, true))
            release.set_value();
    }

private:
    bool let_ = false;
};

} // namespace

// A chapter of a hundred thousand elements (nested past the tree's depth
// bound, or side by side) is laid out on a worker as the book opens: the
// main loop's timer keeps ticking while its layout is held back, the page
// view shows nothing and takes no key meanwhile, and then the page shows
// the chapter's text.
TEST(PageViewFloodedChapter, AFloodedChapterIsLaidOutOffTheMainThreadWhileTheLoopTurns)
{
    const struct {
        const char* name;
        QString body;
    } floods[] = {
        { "nested", nestedBody(100000) },
        { "siblings", siblingBody(100000) },
    };
    for (const auto& flood : floods) {
        SCOPED_TRACE(flood.name);
        const QString path = writeBook(floodedBook(flood.body), QStringLiteral("flood-%1").arg(flood.name));
        KRBookInfo info;
        info.identifier = QStringLiteral("flood-%1").arg(flood.name);
        info.title = QStringLiteral("A flooded chapter");
        info.filePath = path;
        auto book = std::make_shared<KRBook>(info);

        HeldChapters held;
        int ticks = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
        timer.start(0);

        auto view = std::make_unique<ViewerBookViewController>(book);
        std::optional<BookOpenError> failure;
        int navigations = 0;
        rx::DisposeBag bag;
        bag.add(view->didFailToOpen().subscribe([&](const BookOpenError& e) { failure = e; }));
        bag.add(view->didNavigate().subscribe([&](const KRBookLocation&) { ++navigations; }));
        view->view()->resize(600, 800);
        view->view()->show();

        // The package is read, then the chapter's layout is held: the loop
        // turns all the while.
        int ticksWhileHeld = 0;
        while (!failure && navigations == 0 && ticksWhileHeld < 50) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            if (held.holding)
                ticksWhileHeld = ticks;
        }
        ASSERT_FALSE(failure) << failure->detail().toStdString();
        EXPECT_EQ(held.onMain, 0) << "the opened chapter was laid out on the main thread";
        EXPECT_GE(ticksWhileHeld, 50) << "the timer did not tick while the chapter was laid out";
        EXPECT_EQ(navigations, 0);
        EXPECT_FALSE(view->currentLocation()) << "nothing is shown before the chapter is laid out";
        EXPECT_FALSE(view->hasNextPage());

        held.letGo();
        while (!failure && navigations == 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_FALSE(failure) << failure->detail().toStdString();
        ASSERT_TRUE(view->currentLocation());
        EXPECT_EQ(view->currentLocation()->spineIndex(), 0);
        const QWidget* canvas = view->view()->findChild<QWidget*>(QStringLiteral("pageDocument"));
        ASSERT_TRUE(canvas);
        EXPECT_GT(darkPixels(const_cast<QWidget*>(canvas)->grab().toImage()), 50) << "the page shows text";
        EXPECT_GT(ticks, ticksWhileHeld);
        view->view()->hide();
        bag = rx::DisposeBag();
        view.reset();
    }
}
