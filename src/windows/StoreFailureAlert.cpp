/*
 * Turns a failed write in the data store into a message for the user. The constructor subscribes
 * to the store-failure notification on the default centre; each one that arrives is logged and
 * handed to the Present callback with a title and a sentence built by text(). The subscription is
 * kept in a member of the alert object.
 */
#include "windows/StoreFailureAlert.h"

#include "engine/session/EngineNotifications.h"
#include "log/Log.h"
#include "platform/Localization.h"

#include <any>

namespace windows {

namespace {

QString thing(const QString& what)
{
    static const std::pair<const char*, const char*> phrases[] = {
        { "settings", "Your settings" },
        { "recent searches", "Your recent searches" },
        { "highlights", "Your highlights and notes" },
        { "bookmarks", "Your bookmarks" },
        { "reading position", "The place where you are reading" },
        { "print history", "Your print history" },
        { "flashcards", "Your flashcards" },
    };
    // Unknown keys fall through to the general phrase below, so a new kind of data still gives a
    // readable sentence.
    for (const auto& [key, phrase] : phrases)
        if (what == QLatin1String(key))
            return platform::localized(QString::fromLatin1(phrase));
    return platform::localized(QStringLiteral("Your changes"));
}

} // namespace

StoreFailureAlert::StoreFailureAlert(Present present)
{
    auto& center = platform::NotificationCenter::defaultCenter();
    observation_ = platform::NotificationObservation(center,
        center.addObserver(StoreWriteFailedNotification,
            [present = std::move(present)](const platform::Notification& notification) {
                // The pointer form of any_cast gives null for another type instead of throwing, so
                // a notification with a different payload is ignored.
                const auto* failure = std::any_cast<StoreWriteFailure>(&notification.object);
                if (!failure || !present)
                    return;
                LOG_WARN("telling the user that {} could not be saved", failure->what.toStdString());
                present(platform::localized(QStringLiteral("Could Not Save")),
                    text(failure->what, failure->reason));
            }));
}

QString StoreFailureAlert::text(const QString& what, const QString& reason)
{
    // Before translation, "bookmarks" with the reason "disk full" begins: Your bookmarks could not
    // be saved (disk full).
    return platform::localizedFormat(
        QStringLiteral("%@ could not be saved (%@). Free some space on the disk "
                       "that holds the application's data; what was saved before "
                       "is kept."),
        thing(what), reason);
}

} // namespace windows
