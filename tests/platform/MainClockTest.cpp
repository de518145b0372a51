/*
 * Both tests pump the Qt event loop by hand on the thread that schedules the calls. The loop is
 * what lets the calls run.
 */
#include "platform/MainClock.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

TEST(MainClock, RunsDelayedCallsInOrderOfTheirTime)
{
    std::vector<int> order;
    // Scheduled first but due 20 ms later, so order ends as 1, 2.
    platform::mainAfter(0.02, [&] { order.push_back(2); });
    platform::mainAsync([&] { order.push_back(1); });
    QElapsedTimer t;
    t.start();
    while (order.size() < 2 && t.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(order, (std::vector<int> { 1, 2 }));
}

TEST(MainClock, CancelledCallNeverRuns)
{
    bool ran = false;
    auto id = platform::mainAfter(0.0, [&] { ran = true; });
    platform::MainClock::current().cancel(id);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
}
