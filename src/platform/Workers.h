#pragma once

// Starting work on a thread pool so that everything the work carries is
// handed over under a lock of ours: the work waits in our queue and the pool
// is given only a small runner that takes it from there. The pool's own
// hand-over goes through Qt's locks, which a thread checker of our code
// cannot see; ours it can.

#include <functional>

class QThreadPool;

namespace platform {

// Runs work on the pool (the global one by default), in the order started;
// work started ahead goes before every piece still waiting.
enum class WorkOrder { InTurn, Ahead };
void startWorker(
    std::function<void()> work, QThreadPool* pool = nullptr, WorkOrder order = WorkOrder::InTurn);

} // namespace platform
