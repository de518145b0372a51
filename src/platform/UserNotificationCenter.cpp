/*
 * Records a notification in one shared center, then decides whether it also goes to the desktop
 * over D-Bus. While the application is active the delegate must agree, and without a delegate
 * nothing is shown. With no session bus the text goes to the log instead.
 */
#include "platform/UserNotificationCenter.h"

#include "log/Log.h"
#include "platform/StandardPaths.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QVariantMap>

namespace platform {

UserNotificationCenter& UserNotificationCenter::defaultCenter()
{
    static UserNotificationCenter center;
    return center;
}

void UserNotificationCenter::deliver(const UserNotification& notification)
{
    // Recorded before the checks below, so a notification kept off the desktop is still listed.
    delivered_.push_back(notification);
    const bool frontmost = QGuiApplication::applicationState() == Qt::ApplicationActive;
    if (frontmost && !(delegate_ && delegate_->userNotificationCenterShouldPresent(notification)))
        return;
    if (!sendsToDesktop_ || StandardPaths::isTesting())
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        LOG_INFO("notification: {} - {}", notification.title, notification.informativeText);
        return;
    }
    QDBusMessage message = QDBusMessage::createMethodCall("org.freedesktop.Notifications",
        "/org/freedesktop/Notifications", "org.freedesktop.Notifications", "Notify");
    QVariantMap hints;
    if (!notification.soundName.isEmpty())
        hints.insert("sound-name", notification.soundName);
    // Notify takes its arguments by position and type: 0u replaces no earlier notification, -1
    // leaves the expiry to the server.
    message << QGuiApplication::applicationDisplayName() << 0u << QString() << notification.title
            << notification.informativeText << QStringList() << hints << -1;
    bus.call(message, QDBus::NoBlock);
}

} // namespace platform
