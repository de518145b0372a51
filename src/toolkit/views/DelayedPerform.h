#pragma once

#include <QObject>

#include <functional>

namespace toolkit {

// Delayed calls kept per target object, on the main clock: a call runs after
// the delay unless cancelled, and never after its target is destroyed.
void performAfterDelay(QObject* target, double seconds, std::function<void()> fn);
// Cancels every delayed call still pending for the target.
void cancelPreviousPerformRequests(QObject* target);
// How many delayed calls are pending for the target.
int pendingPerformRequests(const QObject* target);

} // namespace toolkit
