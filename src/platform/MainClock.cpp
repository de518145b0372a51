#include "platform/MainClock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <mutex>
#include <unordered_map>

namespace platform {
namespace {

class EventLoopClock final : public MainClock {
public:
    EventLoopClock() { elapsed_.start(); }

    double now() const override
    {
        std::lock_guard lock(mutex_);
        return static_cast<double>(elapsed_.nsecsElapsed()) / 1e9;
    }

    TimerId scheduleAfter(double seconds, std::function<void()> fn) override
    {
        const TimerId id = ++nextId_;
        {
            std::lock_guard lock(mutex_);
            pending_.emplace(id, std::move(fn));
        }
        const int ms = seconds <= 0 ? 0 : static_cast<int>(seconds * 1000.0 + 0.5);
        auto* app = QCoreApplication::instance();
        if (!app)
            return id;
        auto arm = [this, id, ms, app] { QTimer::singleShot(ms, app, [this, id] { fire(id); }); };
        if (QThread::currentThread() == app->thread())
            arm();
        else
            QMetaObject::invokeMethod(app, arm, Qt::QueuedConnection);
        return id;
    }

    void cancel(TimerId id) override
    {
        std::lock_guard lock(mutex_);
        pending_.erase(id);
    }

private:
    void fire(TimerId id)
    {
        std::function<void()> fn;
        {
            std::lock_guard lock(mutex_);
            auto it = pending_.find(id);
            if (it == pending_.end())
                return;
            fn = std::move(it->second);
            pending_.erase(it);
        }
        fn();
    }

    mutable std::mutex mutex_;
    QElapsedTimer elapsed_;
    std::atomic<TimerId> nextId_ { 0 };
    std::unordered_map<TimerId, std::function<void()>> pending_;
};

EventLoopClock& eventLoopClock()
{
    static EventLoopClock clock;
    return clock;
}

std::atomic<MainClock*> installed { nullptr };

} // namespace

MainClock& MainClock::current()
{
    MainClock* clock = installed.load();
    return clock ? *clock : eventLoopClock();
}

void MainClock::install(MainClock* clock)
{
    installed.store(clock);
}

MainClock::TimerId mainAsync(std::function<void()> fn)
{
    return MainClock::current().scheduleAfter(0, std::move(fn));
}

MainClock::TimerId mainAfter(double seconds, std::function<void()> fn)
{
    return MainClock::current().scheduleAfter(seconds, std::move(fn));
}

bool isMainThread()
{
    auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace platform
