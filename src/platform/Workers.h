#pragma once

// Starting work on a thread pool so that everything the work carries is
// handed over under a lock of ours: the work waits in our queue and the pool
// is given only a small runner that takes it from there. The pool's own
// hand-over goes through Qt's locks, which a thread checker of our code
// cannot see; ours it can.

#include <QObject>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

class QThreadPool;

namespace platform {

// Runs work on the pool (the global one by default), in the order started;
// work started ahead goes before every piece still waiting.
enum class WorkOrder { InTurn, Ahead };
void startWorker(
    std::function<void()> work, QThreadPool* pool = nullptr, WorkOrder order = WorkOrder::InTurn);

// Work handed to the thread an object lives in, on the same terms: the work
// waits in a queue under a lock of ours, and Qt is only asked, by name, to
// drain it on that thread (a functor given to Qt would carry the work through
// Qt's locks). Make the inbox a child of the object it serves, so that it
// moves to the object's thread with it. Work still waiting when the inbox goes
// is dropped.
class Inbox : public QObject {
    Q_OBJECT
public:
    explicit Inbox(QObject* parent = nullptr);

    // From any thread; runs on the inbox's thread, in the order posted.
    void post(std::function<void()> work);
    // From another thread than the inbox's: runs the work there and returns
    // once it has run.
    void postAndWait(std::function<void()> work);

private:
    Q_INVOKABLE void drain();

    std::mutex mutex_;
    std::deque<std::function<void()>> waiting_;
    bool armed_ = false;
};

} // namespace platform
