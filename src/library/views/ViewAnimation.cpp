#include "library/views/ViewAnimation.h"

#include "platform/MainClock.h"

#include <algorithm>
#include <memory>

namespace library {

void MainClockAnimator::run(
    QObject* owner, double seconds, std::function<void(double)> step, std::function<void()> done)
{
    const int generation = ++generation_;
    running_ = true;
    const double start = platform::MainClock::current().now();
    const QPointer<QObject> guard(owner);
    auto tick = std::make_shared<std::function<void()>>();
    *tick = [this, guard, generation, start, seconds, step, done, tick] {
        if (!guard || generation != generation_) {
            *tick = nullptr;
            return;
        }
        const double elapsed = platform::MainClock::current().now() - start;
        const double fraction = seconds <= 0 ? 1.0 : std::clamp(elapsed / seconds, 0.0, 1.0);
        if (step)
            step(fraction);
        if (fraction < 1.0) {
            platform::mainAfter(1.0 / 60.0, *tick);
            return;
        }
        running_ = false;
        auto finish = done;
        *tick = nullptr;
        if (finish)
            finish();
    };
    platform::mainAfter(1.0 / 60.0, *tick);
}

} // namespace library
