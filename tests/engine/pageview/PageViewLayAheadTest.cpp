#include "PageViewFixture.h"

#include "platform/Workers.h"

#include <QElapsedTimer>
#include <QThreadPool>

#include <functional>
#include <future>

using namespace pageviewtest;

namespace {

int shownSpine(const OpenPageView& pv)
{
    return pv.view->currentLocation() ? pv.view->currentLocation()->spineIndex() : -1;
}

// The pages after the shown one that are laid out, ready to show, counted
// over the chapters that follow until one is not.
int readyPagesAhead(const OpenPageView& pv)
{
    const auto at = pv.view->currentLocation();
    const int spines = pv.book->openContent()->spineCount();
    const auto starts = pv.view->pageStarts(at->spineIndex());
    int pages = 0;
    if (starts) {
        const auto it = std::upper_bound(starts->begin(), starts->end(), at->offset());
        pages = static_cast<int>(starts->end() - it);
    }
    for (int s = at->spineIndex() + 1; s < spines && pv.view->isChapterLaidOut(s); ++s)
        pages += static_cast<int>(pv.view->pageStarts(s)->size());
    return pages;
}

} // namespace

TEST(PageViewLayAhead, OnePageChaptersAreLaidOutSeveralAheadSoQuickTurnsFindThemReady)
{
    OpenPageView pv(writeBook(epubgen::shortChaptersBook(40, true), QStringLiteral("pv-one-page-chapters")),
        QSize(700, 900));
    drainWorkers(); // the reader looks at the first page a moment
    ASSERT_EQ(pv.view->pageStarts(0)->size(), 1u) << "a one-page chapter";
    EXPECT_GE(readyPagesAhead(pv), 8);
    // Eight turns in a row, with no pause for the workers: each reaches a
    // chapter laid out already.
    for (int turn = 1; turn <= 8; ++turn) {
        EXPECT_TRUE(pv.view->isChapterLaidOut(turn)) << "turn " << turn;
        pv.view->nextPage();
        ASSERT_EQ(shownSpine(pv), turn);
    }
    // Read on steadily, a pause at each page: the cushion stays.
    for (int turn = 9; turn < 30; ++turn) {
        drainWorkers();
        EXPECT_GE(readyPagesAhead(pv), 8) << "at chapter " << turn - 1;
        pv.view->nextPage();
    }
    // Far from the start, the chapters behind are let go but a few.
    int kept = 0;
    for (int s = 0; s < shownSpine(pv); ++s)
        kept += pv.view->isChapterLaidOut(s) ? 1 : 0;
    EXPECT_LE(kept, 4);
    EXPECT_GE(kept, 1) << "the previous chapter, for a turn back";
}

TEST(PageViewLayAhead, ChaptersOfManyPagesNeedOnlyTheNextAhead)
{
    OpenPageView pv(
        writeBook(epubgen::textbook(6, 180000), QStringLiteral("pv-long-chapters")), QSize(700, 900));
    drainWorkers();
    ASSERT_GE(pv.view->pageStarts(0)->size(), 9u) << "chapters longer than the cushion";
    EXPECT_TRUE(pv.view->isChapterLaidOut(1));
    EXPECT_FALSE(pv.view->isChapterLaidOut(2)) << "no more than the reader can reach soon";
}

TEST(PageViewLayAhead, EveryLayoutChangeIsReportedOnceAfterThePageShowsInIt)
{
    OpenPageView pv(
        writeBook(epubgen::textbook(4, 40000), QStringLiteral("pv-layout-events")), QSize(900, 700));
    auto& view = *pv.view;
    std::vector<KRLayoutChangedEvent> events;
    std::vector<bool> nextAtEvent;
    auto sub = view.didChangeLayout().subscribe([&](const KRLayoutChangedEvent& e) {
        events.push_back(e);
        nextAtEvent.push_back(view.hasNextPage());
    });
    using Cause = KRLayoutChangedEvent::Cause;
    const struct {
        const char* what;
        std::function<void()> change;
        Cause cause;
    } changes[] = {
        { "text size", [&] { view.setTextSize(8); }, Cause::TextSize },
        { "font", [&] { view.contentControls()->setFont(1); }, Cause::Font },
        { "line height", [&] { view.contentControls()->setLineHeight(2.0f); }, Cause::Display },
        { "margin", [&] { view.contentControls()->setPageMargin(5.0f); }, Cause::Display },
        { "mode", [&] { view.contentControls()->setMode(2); }, Cause::Display },
        { "facing pages", [&] { view.setPreferFacingPages(true); }, Cause::Display },
        { "continuous scrolling", [&] { view.setContinuousScroll(true); }, Cause::Display },
        { "back to pages", [&] { view.setContinuousScroll(false); }, Cause::Display },
        { "window size", [&] { view.view()->resize(700, 900); }, Cause::Resize },
        { "the same text size", [&] { view.setTextSize(8); }, Cause::TextSize },
    };
    for (const auto& c : changes) {
        events.clear();
        nextAtEvent.clear();
        c.change();
        settle();
        if (std::string(c.what) == "the same text size") {
            EXPECT_TRUE(events.empty()) << "nothing changed";
            continue;
        }
        ASSERT_EQ(events.size(), 1u) << c.what;
        EXPECT_EQ(events[0].cause, c.cause) << c.what;
        EXPECT_EQ(events[0].location, *view.currentLocation()) << c.what;
        EXPECT_EQ(nextAtEvent[0], view.hasNextPage()) << c.what << ": the pages are known when it arrives";
    }
    sub.dispose();
}

TEST(PageViewLayAhead, TheNextChapterIsLaidOutAheadOfTheWorkWaitingForTheWorkers)
{
    OpenPageView pv(
        writeBook(epubgen::shortChaptersBook(40, true), QStringLiteral("pv-ahead-of-work")), QSize(700, 900));
    drainWorkers();
    ASSERT_TRUE(pv.view->arePageTablesComplete());

    // Every worker busy, and more of the application's work waiting for
    // them, as while a book's index is built.
    std::promise<void> busy;
    std::promise<void> waiting;
    const std::shared_future<void> busyEnds = busy.get_future().share();
    const std::shared_future<void> waitingEnds = waiting.get_future().share();
    const int workers = QThreadPool::globalInstance()->maxThreadCount();
    for (int i = 0; i < workers; ++i)
        platform::startWorker([busyEnds] { busyEnds.wait(); });
    for (int i = 0; i < 2 * workers; ++i)
        platform::startWorker([waitingEnds] { waitingEnds.wait(); });

    pv.view->navigate(KRBookLocation(20, 0));
    ASSERT_EQ(shownSpine(pv), 20);
    ASSERT_FALSE(pv.view->isChapterLaidOut(21));
    busy.set_value();
    // The first worker free lays the next chapter out; the work that was
    // waiting before it comes after.
    QElapsedTimer bound;
    bound.start();
    while (!pv.view->isChapterLaidOut(21) && bound.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(pv.view->isChapterLaidOut(21)) << "the next chapter waited behind the other work";
    waiting.set_value();
    drainWorkers();
    pv.view->nextPage();
    EXPECT_EQ(shownSpine(pv), 21);
}
