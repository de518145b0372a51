/*
 * Tests the time-based operators and the schedulers, first in virtual time and then on the real Qt
 * event loop. Virtual cases feed a hot observable through an operator and compare the recorded
 * events with their times; operators take seconds while recordings count milliseconds, so 0.1 is
 * 100 ticks. Tests on the real loop occupy the main thread and must process events themselves, or
 * work queued for that thread would not run.
 */
#include "RxTestSupport.h"

#include "platform/MainClock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <numeric>

using namespace rx;
using namespace rxtest;

namespace {

struct TimedCase {
    const char* name;
    Recording<int> input;
    std::function<Observable<int>(Observable<int>, TestScheduler&)> apply;
    Recording<int> expected;
};

// Every case gets its own scheduler, so virtual time starts afresh. The expected times show that
// start subscribes at 200: a half-second timer fires at 700.
void runTimedCases(const std::vector<TimedCase>& cases)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestScheduler scheduler;
        auto xs = scheduler.createHotObservable(c.input);
        auto res = scheduler.start([&] { return c.apply(xs, scheduler); });
        EXPECT_EQ(res->events(), c.expected);
    }
}

// Waits on the real event loop until done() or two seconds have passed.
template <class F> bool processEventsUntil(F done)
{
    QElapsedTimer timer;
    timer.start();
    // done() is asked first, so a condition that already holds costs no wait. It is asked once
    // more on return, and so counts even if met during the last pass.
    while (!done() && timer.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// Installs a test scheduler as the main clock for one test.
class RxMainClock : public ::testing::Test {
protected:
    // The member scheduler is built before this body runs and destroyed after the destructor body,
    // so the clock points at a live object for as long as it is installed.
    RxMainClock() { platform::MainClock::install(&scheduler); }
    ~RxMainClock() override { platform::MainClock::install(nullptr); }
    TestScheduler scheduler;
};

} // namespace

TEST(RxTime, Throttle)
{
    // With latest, 1 opens a window until 310, where 3 replaces 2 and passes; that opens another
    // until 410, which ends with 5. By 600 no window is open, so 6 passes at once.
    const Recording<int> bursts = { next(210, 1), next(220, 2), next(250, 3), next(320, 4), next(400, 5),
        next(600, 6), completed<int>(700) };
    // Without latest, the window from 210 ends at 310 with nothing sent, 4 at 320 opens the next,
    // and 5 at 400 falls inside it.
    runTimedCases({
        { "latest: first of a burst at once, then the last of each window at its end", bursts,
            [](auto xs, auto& s) { return xs.throttle(0.1, true, s); },
            { next(210, 1), next(310, 3), next(410, 5), next(600, 6), completed<int>(700) } },
        { "without latest: values inside a window are dropped", bursts,
            [](auto xs, auto& s) { return xs.throttle(0.1, false, s); },
            { next(210, 1), next(320, 4), next(600, 6), completed<int>(700) } },
        { "completion flushes the pending latest value", { next(210, 1), next(230, 2), completed<int>(250) },
            [](auto xs, auto& s) { return xs.throttle(0.1, true, s); },
            { next(210, 1), next(250, 2), completed<int>(250) } },
        { "an error drops the pending value and passes at once",
            { next(210, 1), next(230, 2), error<int>(250, boom()) },
            [](auto xs, auto& s) { return xs.throttle(0.1, true, s); },
            { next(210, 1), error<int>(250, boom()) } },
    });
}

TEST(RxTime, Debounce)
{
    // A newer value restarts the wait: 1 would be due at 310 and 2 at 350, but 3 at 290 moves
    // delivery to 390. In the last case 950 would give 1050, and the run disposes the subscription
    // before then.
    runTimedCases({
        { "a value passes after the interval without a newer one",
            { next(210, 1), next(250, 2), next(290, 3), next(500, 4), completed<int>(800) },
            [](auto xs, auto& s) { return xs.debounce(0.1, s); },
            { next(390, 3), next(600, 4), completed<int>(800) } },
        { "completion flushes the pending value", { next(210, 1), next(250, 2), completed<int>(300) },
            [](auto xs, auto& s) { return xs.debounce(0.1, s); }, { next(300, 2), completed<int>(300) } },
        { "an error drops the pending value", { next(210, 1), error<int>(250, boom()) },
            [](auto xs, auto& s) { return xs.debounce(0.1, s); }, { error<int>(250, boom()) } },
        { "disposal cancels the pending value", { next(950, 1) },
            [](auto xs, auto& s) { return xs.debounce(0.1, s); }, {} },
    });
}

TEST(RxTime, DelayAndTimer)
{
    // In the error case 1 is due at 240 and 2 at 270, so the error at 250 overtakes 2, which is
    // dropped.
    runTimedCases({
        { "values and completion arrive the interval later",
            { next(210, 1), next(220, 2), completed<int>(230) },
            [](auto xs, auto& s) { return xs.delay(0.05, s); },
            { next(260, 1), next(270, 2), completed<int>(280) } },
        { "an error arrives at once and drops what is still delayed",
            { next(210, 1), next(240, 2), error<int>(250, boom()) },
            [](auto xs, auto& s) { return xs.delay(0.03, s); }, { next(240, 1), error<int>(250, boom()) } },
        { "timer", {}, [](auto, auto& s) { return timer(0.5, s).map([](Unit) { return 1; }); },
            { next(700, 1), completed<int>(700) } },
    });
}

TEST(RxTime, ObserveOnKeepsTheOrderOfEachSubscription)
{
    TestScheduler scheduler;
    // Two values share a tick, so nothing but the scheduling order keeps 1 before 2.
    auto xs = scheduler.createHotObservable<int>({ next(210, 1), next(210, 2), completed<int>(220) });
    auto res = scheduler.start([&] { return xs.observeOn(scheduler); });
    EXPECT_EQ(res->events(), (Recording<int> { next(210, 1), next(210, 2), completed<int>(220) }));
}

TEST_F(RxMainClock, MainSchedulerRunsOnTheInstalledVirtualClock)
{
    // Application code uses the main scheduler; the installed test scheduler
    // gives it virtual time.
    auto main = MainScheduler::instance();
    EXPECT_DOUBLE_EQ(main->now(), 0.0);
    auto xs = scheduler.createHotObservable<int>({ next(210, 1), next(250, 2), next(500, 3) });
    // 1 is replaced at 250. 2 leaves the debounce at 450 and the delay at 550; 3 leaves them at
    // 700 and 800.
    auto res = scheduler.start([&] { return xs.debounce(0.2, *main).delay(0.1, main).observeOn(main); });
    EXPECT_EQ(res->events(), (Recording<int> { next(550, 2), next(800, 3) }));
    EXPECT_DOUBLE_EQ(main->now(), 1.0);

    // platform shorthands run in virtual time too.
    bool ran = false;
    platform::mainAfter(0.25, [&] { ran = true; });
    scheduler.advanceBy(249);
    EXPECT_FALSE(ran);
    scheduler.advanceBy(1);
    EXPECT_TRUE(ran);
}

TEST(RxMainScheduler, RunsAtOnceOnTheMainThreadAndQueuesFromOthersInOrder)
{
    auto main = MainScheduler::instance();
    std::vector<int> order;
    main->schedule([&] { order.push_back(0); });
    EXPECT_EQ(order, std::vector<int> { 0 });

    // Written on a pool thread and read here, hence atomic; order needs no lock because its
    // writers run on the main thread.
    std::atomic<bool> posted { false };
    QThreadPool::globalInstance()->start([&] {
        for (int i = 1; i <= 3; ++i)
            main->schedule([&order, i] { order.push_back(i); });
        posted = true;
    });
    // A zero delay still goes through the event queue, so the disposal arrives in time and 99 must
    // not appear.
    main->scheduleRelative(0, [&order] { order.push_back(99); }).dispose();
    ASSERT_TRUE(processEventsUntil([&] { return posted.load() && order.size() == 4; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(order, (std::vector<int> { 0, 1, 2, 3 }));
}

TEST(RxMainScheduler, DebounceWorksOnTheRealEventLoop)
{
    PublishSubject<int> text;
    std::vector<int> seen;
    QElapsedTimer elapsed;
    elapsed.start();
    qint64 deliveredAfter = 0;
    auto subscription = text.asObservable().debounce(0.03, MainScheduler::instance()).subscribe([&](int v) {
        seen.push_back(v);
        deliveredAfter = elapsed.elapsed();
    });
    // No events are processed between these three calls, so the 30 ms wait starts over and the
    // last value alone is delivered.
    text.onNext(1);
    text.onNext(2);
    text.onNext(3);
    ASSERT_TRUE(processEventsUntil([&] { return !seen.empty(); }));
    EXPECT_EQ(seen, std::vector<int> { 3 });
    EXPECT_GE(deliveredAfter, 25);
    subscription.dispose();
}

TEST(RxMainScheduler, SubjectWrittenFromABackgroundThreadIsObservedOnTheMainThread)
{
    PublishSubject<int> results;
    std::vector<int> seen;
    bool allOnMain = true;
    bool completed = false;
    // observeOn moves the handlers to the main thread, which lets them write plain variables that
    // the test reads without a lock.
    auto subscription = results.asObservable()
                            .observeOn(MainScheduler::instance())
                            .subscribe(
                                [&](int v) {
                                    allOnMain = allOnMain
                                        && QThread::currentThread() == QCoreApplication::instance()->thread();
                                    seen.push_back(v);
                                },
                                {}, [&] { completed = true; });

    BackgroundScheduler background;
    background.schedule([results] {
        for (int i = 0; i < 100; ++i)
            results.onNext(i);
        results.onCompleted();
    });
    ASSERT_TRUE(processEventsUntil([&] { return completed; }));
    std::vector<int> expected(100);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(allOnMain);
}

TEST(RxMainScheduler, SubscribeOnBackgroundKeepsTheOrderOfEvents)
{
    std::atomic<bool> onPool { false };
    auto work = create<int>([&](const Observer<int>& o) {
        onPool = QThread::currentThread() != QCoreApplication::instance()->thread();
        for (int i = 0; i < 50; ++i)
            o.onNext(i);
        o.onCompleted();
    });
    std::vector<int> seen;
    bool done = false;
    // The values are made on a background thread and cross two more schedulers. Neither hop may
    // reorder them, even if the background work is spread over several threads.
    auto subscription = work.subscribeOn(BackgroundScheduler())
                            .observeOn(BackgroundScheduler())
                            .observeOn(MainScheduler::instance())
                            .subscribe([&](int v) { seen.push_back(v); }, {}, [&] { done = true; });
    ASSERT_TRUE(processEventsUntil([&] { return done; }));
    EXPECT_TRUE(onPool.load());
    std::vector<int> expected(50);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(seen, expected);
}
