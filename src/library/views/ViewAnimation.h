#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

namespace library {

// Runs a step on the main clock about sixty times a second for a duration,
// with the fraction done (0 to 1, the last call 1), then the completion.
// A new run of the same animator, or its stop, ends the running one.
class MainClockAnimator {
public:
    void run(
        QObject* owner, double seconds, std::function<void(double)> step, std::function<void()> done = {});
    void stop() { ++generation_; }
    bool isRunning() const { return running_; }

private:
    int generation_ = 0;
    bool running_ = false;
};

} // namespace library
