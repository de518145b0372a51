#pragma once

#include <QPointer>
#include <QString>

#include <vector>

namespace platform {

struct UserNotification {
    QString title;
    QString informativeText;
    QString soundName; // empty: silent
};

class UserNotificationCenterDelegate {
public:
    virtual ~UserNotificationCenterDelegate() = default;
    // Whether a notification is shown even while the application is frontmost.
    virtual bool userNotificationCenterShouldPresent(const UserNotification& notification) = 0;
};

// Shows notifications to the user through the desktop's notification service,
// and keeps a record of what was delivered so tests can read it.
class UserNotificationCenter {
public:
    static UserNotificationCenter& defaultCenter();

    void setDelegate(UserNotificationCenterDelegate* delegate) { delegate_ = delegate; }
    UserNotificationCenterDelegate* delegate() const { return delegate_; }

    void deliver(const UserNotification& notification);

    const std::vector<UserNotification>& deliveredNotifications() const { return delivered_; }
    void removeAllDeliveredNotifications() { delivered_.clear(); }

    // Tests keep notifications off the desktop.
    void setSendsToDesktop(bool sends) { sendsToDesktop_ = sends; }

private:
    UserNotificationCenterDelegate* delegate_ = nullptr;
    std::vector<UserNotification> delivered_;
    bool sendsToDesktop_ = true;
};

} // namespace platform
