/*
 * Resizes a widget in eased steps, each a delayed main-thread callback. run() schedules the first
 * frame(), which sets a height from the elapsed time and schedules the next until finish() ends
 * the chain. Late frames skip heights instead of prolonging the animation.
 */
#include "reader/core/HeightAnimation.h"

#include "platform/MainClock.h"

#include <algorithm>
#include <cmath>

namespace reader {

std::shared_ptr<HeightAnimation> HeightAnimation::run(
    QWidget* view, int to, double duration, std::function<void()> completion)
{
    std::shared_ptr<HeightAnimation> animation(
        new HeightAnimation(view, view ? view->height() : to, to, duration, std::move(completion)));
    animation->start_ = platform::MainClock::current().now();
    // The animation keeps itself alive until it ends.
    platform::mainAfter(frameInterval, [animation] { animation->frame(); });
    return animation;
}

HeightAnimation::HeightAnimation(
    QWidget* view, int from, int to, double duration, std::function<void()> completion)
    : view_(view)
    , from_(from)
    , to_(to)
    , duration_(duration)
    , completion_(std::move(completion))
{
}

void HeightAnimation::frame()
{
    // stop() leaves the scheduled callback pending; it ends here without touching the height.
    if (!running_)
        return;
    if (!view_) {
        running_ = false;
        return;
    }
    const double elapsed = platform::MainClock::current().now() - start_;
    // A duration of zero or less completes on the first frame.
    const double t = duration_ <= 0 ? 1.0 : std::clamp(elapsed / duration_, 0.0, 1.0);
    // Ease in and out, as the platform's default timing.
    const double eased = t * t * (3 - 2 * t);
    // From 50 to 5 at t = 0.25, eased is 0.15625 and the height 43.
    view_->setFixedHeight(int(std::lround(from_ + (to_ - from_) * eased)));
    if (t >= 1.0) {
        finish();
        return;
    }
    auto self = shared_from_this();
    platform::mainAfter(frameInterval, [self] { self->frame(); });
}

void HeightAnimation::finish()
{
    if (!running_)
        return;
    running_ = false;
    if (view_)
        view_->setFixedHeight(to_);
    // running_ is already false, so a completion that calls finish() again returns at once.
    if (auto completion = std::move(completion_))
        completion();
}

} // namespace reader
