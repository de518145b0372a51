/*
 * Slides widgets along straight lines by queueing one frame after another on the main clock. run()
 * puts the views at their starts, each frame places them by elapsed time rather than by a frame
 * count, and finish() sets the end positions and runs the completion.
 */
#include "reader/panels/SlideAnimation.h"

#include "platform/MainClock.h"

#include <algorithm>
#include <cmath>

namespace panels {

std::shared_ptr<SlideAnimation> SlideAnimation::run(
    std::vector<Move> moves, double duration, std::function<void()> completion)
{
    std::shared_ptr<SlideAnimation> animation(
        new SlideAnimation(std::move(moves), duration, std::move(completion)));
    animation->start_ = platform::MainClock::current().now();
    for (const auto& move : animation->moves_) {
        if (move.view)
            move.view->move(move.from);
    }
    // The animation keeps itself alive until it ends.
    platform::mainAfter(frameInterval, [animation] { animation->frame(); });
    return animation;
}

SlideAnimation::SlideAnimation(std::vector<Move> moves, double duration, std::function<void()> completion)
    : moves_(std::move(moves))
    , duration_(duration)
    , completion_(std::move(completion))
{
}

void SlideAnimation::frame()
{
    if (!running_)
        return;
    const double elapsed = platform::MainClock::current().now() - start_;
    // A duration of zero or less skips the division and ends at the first frame.
    const double t = duration_ <= 0 ? 1.0 : std::clamp(elapsed / duration_, 0.0, 1.0);
    // Ease in and out, as the platform's default timing.
    const double eased = t * t * (3 - 2 * t);
    // At t = 0.25 the eased share is 0.0625 * 2.5, about 0.16 of the way.
    for (const auto& move : moves_) {
        if (move.view)
            move.view->move(move.from + (move.to - move.from) * eased);
    }
    if (t >= 1.0) {
        finish();
        return;
    }
    auto self = shared_from_this();
    platform::mainAfter(frameInterval, [self] { self->frame(); });
}

void SlideAnimation::finish()
{
    if (!running_)
        return;
    // Cleared before the completion runs, so a frame still queued or a second finish() does
    // nothing.
    running_ = false;
    for (const auto& move : moves_) {
        if (move.view)
            move.view->move(move.to);
    }
    if (auto completion = std::move(completion_))
        completion();
}

} // namespace panels
