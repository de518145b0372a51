#include "library/views/ViewAnimation.h"

#include "platform/MainClock.h"

#include <algorithm>
#include <memory>

namespace library {

namespace {

// One frame of a run. Each frame schedules a copy of itself, so nothing refers
// to itself and a run the clock never finishes (its owner gone, the clock
// stopped) frees what it holds.
struct AnimatorFrame {
    QPointer<QObject> guard;
    int generation;
    double start;
    double seconds;
    std::function<void(double)> step;
    std::function<void()> done;
    std::function<bool(int)> current;
    std::function<void()> finished;

    void operator()() const
    {
        if (!guard || !current(generation))
            return;
        const double elapsed = platform::MainClock::current().now() - start;
        const double fraction = seconds <= 0 ? 1.0 : std::clamp(elapsed / seconds, 0.0, 1.0);
        if (step)
            step(fraction);
        if (fraction < 1.0) {
            platform::mainAfter(1.0 / 60.0, *this);
            return;
        }
        finished();
        if (done)
            done();
    }
};

} // namespace

void MainClockAnimator::run(
    QObject* owner, double seconds, std::function<void(double)> step, std::function<void()> done)
{
    const int generation = ++generation_;
    running_ = true;
    AnimatorFrame frame { QPointer<QObject>(owner), generation, platform::MainClock::current().now(), seconds,
        std::move(step), std::move(done), [this](int g) { return g == generation_; },
        [this] { running_ = false; } };
    platform::mainAfter(1.0 / 60.0, std::move(frame));
}

} // namespace library
