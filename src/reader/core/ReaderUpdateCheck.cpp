/*
 * Decides when a book is checked for an update and keeps a timer for the next routine check. check
 * reads the stored time of the last one, calls the callback if due or requested, and arms the
 * timer, which calls check again.
 */
#include "reader/core/ReaderUpdateCheck.h"

#include <QDateTime>

namespace reader {

ReaderUpdateCheck::ReaderUpdateCheck(
    Check check, std::shared_ptr<StorageEntityProtocol> userStorageEntity, QString bookIdentifier)
    : check_(std::move(check))
    , userStorageEntity_(std::move(userStorageEntity))
    , bookIdentifier_(std::move(bookIdentifier))
{
}

ReaderUpdateCheck::~ReaderUpdateCheck()
{
    stopTimer();
}

void ReaderUpdateCheck::check(bool ifDue)
{
    if (!check_)
        return;
    stopTimer();
    // Seconds since the epoch; with nothing stored it stays 0, so a routine check is due at once.
    // A last check 100000 seconds ago is below 172800 and is skipped.
    double lastCheck = 0;
    if (const auto checks = userStorageEntity_ ? userStorageEntity_->getOrCreateChild(lastCheckKey) : nullptr)
        lastCheck = checks->getFloat(lastCheckKey + bookIdentifier_);
    const double now = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    if (!ifDue || now - lastCheck >= interval)
        check_(!ifDue);
    restartTimer();
}

void ReaderUpdateCheck::restartTimer()
{
    stopTimer();
    // The timer holds the check weakly and ends with it.
    timer_ = platform::mainAfter(interval, [weak = weak_from_this()] {
        if (auto self = weak.lock()) {
            // This timer has already fired, so its id is cleared before check would cancel it.
            self->timer_ = 0;
            self->check(true);
        }
    });
}

void ReaderUpdateCheck::stopTimer()
{
    if (timer_ != 0)
        platform::MainClock::current().cancel(timer_);
    timer_ = 0;
}

} // namespace reader
