#include "rx/detail/SerialGate.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

using rx::detail::SerialGate;

namespace {

// What ran, with the thread it ran on. Only the thread inside the gate
// writes it.
struct Runs {
    std::vector<std::pair<int, std::thread::id>> entries;

    std::vector<int> order() const
    {
        std::vector<int> values;
        for (const auto& entry : entries)
            values.push_back(entry.first);
        return values;
    }
};

// Queues calls first..last from another thread while this thread is inside
// the gate (they run once this thread's call returns); each may run extra
// work after recording itself.
void queueFromAnotherThread(
    SerialGate& gate, Runs& runs, int first, int last, const std::function<void(int)>& after = {})
{
    std::thread other([&] {
        for (int i = first; i <= last; ++i)
            gate.run([&runs, after, i] {
                runs.entries.emplace_back(i, std::this_thread::get_id());
                if (after)
                    after(i);
            });
    });
    other.join();
}

} // namespace

TEST(RxSerialGate, CallsQueuedByOtherThreadsRunInOrderOnTheThreadInside)
{
    // More calls than the gate keeps before dropping the ones it has run,
    // and more queued while it is draining.
    SerialGate gate;
    Runs runs;
    gate.run([&] {
        runs.entries.emplace_back(-1, std::this_thread::get_id());
        queueFromAnotherThread(gate, runs, 0, 99, [&](int i) {
            if (i == 70)
                queueFromAnotherThread(gate, runs, 100, 199);
        });
    });

    std::vector<int> expected { -1 };
    for (int i = 0; i < 200; ++i)
        expected.push_back(i);
    EXPECT_EQ(runs.order(), expected);
    for (const auto& entry : runs.entries)
        EXPECT_EQ(entry.second, std::this_thread::get_id()) << entry.first;

    // The gate is free again: a later call runs at once on its own thread.
    gate.run([&] { runs.entries.emplace_back(200, std::this_thread::get_id()); });
    EXPECT_EQ(runs.entries.back().first, 200);
}

TEST(RxSerialGate, ACallFromInsideRunsAtOnceAndAThrowingCallFreesTheGate)
{
    SerialGate gate;
    std::vector<int> order;
    gate.run([&] {
        order.push_back(1);
        gate.run([&] { order.push_back(2); });
        order.push_back(3);
    });
    EXPECT_EQ(order, (std::vector<int> { 1, 2, 3 }));

    EXPECT_THROW(gate.run([] { throw std::runtime_error("boom"); }), std::runtime_error);
    gate.run([&] { order.push_back(4); });
    EXPECT_EQ(order, (std::vector<int> { 1, 2, 3, 4 }));
}
