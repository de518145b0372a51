#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace reader {

// Takes a view's fixed height to a new value over a duration, in frames on
// the main-thread clock (so tests move it with virtual time), then runs its
// completion. A newer animation of the same view stops the older one where
// it stands; a view that goes away ends it without the completion.
class HeightAnimation : public std::enable_shared_from_this<HeightAnimation> {
public:
    static constexpr double frameInterval = 1.0 / 60.0;

    static std::shared_ptr<HeightAnimation> run(
        QWidget* view, int to, double duration, std::function<void()> completion);

    bool isRunning() const { return running_; }
    void stop() { running_ = false; }
    // Jumps to the end and runs the completion now.
    void finish();

private:
    HeightAnimation(QWidget* view, int from, int to, double duration, std::function<void()> completion);
    void frame();

    QPointer<QWidget> view_;
    int from_;
    int to_;
    double duration_;
    double start_ = 0;
    bool running_ = true;
    std::function<void()> completion_;
};

} // namespace reader
