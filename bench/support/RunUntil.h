#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThreadPool>

#include <functional>

namespace bench {

// Lets the workers and the main loop run until the condition holds; false
// when it does not within the limit.
inline bool runUntil(const std::function<bool()>& condition, int limitMs = 30000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > limitMs)
            return false;
        QThreadPool::globalInstance()->waitForDone(1);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

} // namespace bench
