#pragma once

#include "platform/MainClock.h"
#include "shell/adapters/StorageEntityProtocol.h"

#include <QString>

#include <functional>
#include <memory>

namespace reader {

// The routine check of one open book for a newer version: when the book
// opens and every two days while its tab shows, when two days have passed
// since the last check of the book; and the user's own request, at once. The
// check itself is the library's.
class ReaderUpdateCheck : public std::enable_shared_from_this<ReaderUpdateCheck> {
public:
    static inline const QString lastCheckKey = QStringLiteral("LastCheckForUpdatedBookKey");
    static constexpr double interval = 172800.0;
    // Asks the library; showErrors for the user's own request.
    using Check = std::function<void(bool showErrors)>;

    // bookIdentifier names the book in the stored check times.
    ReaderUpdateCheck(
        Check check, std::shared_ptr<StorageEntityProtocol> userStorageEntity, QString bookIdentifier);
    ~ReaderUpdateCheck();

    // ifDue: a routine check, made only when the interval has passed.
    // Either way the timer starts again.
    void check(bool ifDue);
    void restartTimer();
    void stopTimer();
    bool timerArmed() const { return timer_ != 0; }

private:
    Check check_;
    std::shared_ptr<StorageEntityProtocol> userStorageEntity_;
    QString bookIdentifier_;
    platform::MainClock::TimerId timer_ = 0;
};

} // namespace reader
