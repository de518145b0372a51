#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace panels {

// Moves views from one origin to another over a duration, in frames on the
// main-thread clock, then runs its completion. Views that go away meanwhile
// are skipped; the completion runs even then.
class SlideAnimation : public std::enable_shared_from_this<SlideAnimation> {
public:
    static constexpr double frameInterval = 1.0 / 60.0;

    struct Move {
        QPointer<QWidget> view;
        QPoint from;
        QPoint to;
    };

    static std::shared_ptr<SlideAnimation> run(
        std::vector<Move> moves, double duration, std::function<void()> completion);

    bool isRunning() const { return running_; }
    // Jumps to the end and runs the completion now.
    void finish();

private:
    SlideAnimation(std::vector<Move> moves, double duration, std::function<void()> completion);
    void frame();

    std::vector<Move> moves_;
    double duration_;
    double start_ = 0;
    bool running_ = true;
    std::function<void()> completion_;
};

} // namespace panels
