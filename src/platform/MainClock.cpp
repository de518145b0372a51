#include "platform/MainClock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace platform {
namespace {

// Arms, on the main thread, the timers that other threads scheduled. It is
// called by name, so the call carries nothing of ours through Qt's event
// queue: what it arms waits in the clock, under the clock's lock. It holds
// nothing either: made by whichever thread first schedules, it is handed
// to the main thread by Qt's queue, whose ordering the thread checks do not
// see, so the main thread reads nothing of it before it takes the clock's
// lock.
class Arming : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE void armQueued();
};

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
        if (QThread::currentThread() == app->thread()) {
            arm(id, ms, app);
            return id;
        }
        Arming* arming = nullptr;
        {
            std::lock_guard lock(mutex_);
            toArm_.emplace_back(id, ms);
            if (!arming_) {
                arming_ = new Arming;
                arming_->moveToThread(app->thread());
            }
            arming = arming_;
        }
        QMetaObject::invokeMethod(arming, "armQueued", Qt::QueuedConnection);
        return id;
    }

    void cancel(TimerId id) override
    {
        std::lock_guard lock(mutex_);
        pending_.erase(id);
    }

    void armQueued()
    {
        std::vector<std::pair<TimerId, int>> due;
        {
            std::lock_guard lock(mutex_);
            due.swap(toArm_);
        }
        if (auto* app = QCoreApplication::instance())
            for (const auto& [id, ms] : due)
                arm(id, ms, app);
    }

private:
    void arm(TimerId id, int ms, QCoreApplication* app)
    {
        QTimer::singleShot(ms, app, [this, id] { fire(id); });
    }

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
    // Timers scheduled by other threads, for the main thread to arm.
    std::vector<std::pair<TimerId, int>> toArm_;
    // Never destroyed, as the clock.
    Arming* arming_ = nullptr;
};

// Never destroyed: workers may still post while the process ends, after
// the static objects have gone.
EventLoopClock& eventLoopClock()
{
    static auto* clock = new EventLoopClock;
    return *clock;
}

// The installed clock, and the lock that keeps it from being replaced while
// another thread posts to it (a plain mutex: posts are short, and a reader
// lock would let busy workers keep a replacement waiting). Both live as long
// as the process.
std::mutex& installLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}

MainClock* installed = nullptr;

void Arming::armQueued()
{
    eventLoopClock().armQueued();
}

MainClock& currentLocked()
{
    return installed ? *installed : eventLoopClock();
}

} // namespace

MainClock& MainClock::current()
{
    std::lock_guard lock(installLock());
    return currentLocked();
}

void MainClock::install(MainClock* clock)
{
    std::lock_guard lock(installLock());
    installed = clock;
}

MainClock::Posted MainClock::post(double seconds, std::function<void()> fn)
{
    std::lock_guard lock(installLock());
    MainClock& clock = currentLocked();
    return { &clock, clock.scheduleAfter(seconds, std::move(fn)) };
}

void MainClock::cancelPosted(const Posted& posted)
{
    std::lock_guard lock(installLock());
    MainClock& clock = currentLocked();
    if (&clock == posted.clock)
        clock.cancel(posted.id);
}

MainClock::TimerId mainAsync(std::function<void()> fn)
{
    return MainClock::post(0, std::move(fn)).id;
}

MainClock::TimerId mainAfter(double seconds, std::function<void()> fn)
{
    return MainClock::post(seconds, std::move(fn)).id;
}

bool isMainThread()
{
    auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace platform

#include "MainClock.moc"
