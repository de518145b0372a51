#pragma once

#include "platform/NotificationCenter.h"

#include "rx/Rx.h"

#include <QString>

#include <any>

// A notification centre as the application's view models hold it.
class NotificationCenterProtocol {
public:
    virtual ~NotificationCenterProtocol() = default;
    // Posts on the centre it is called on.
    virtual void post(const QString& name, std::any object = {}) = 0;
    // Notifications of that name from any sender, posted on the default
    // centre (whatever centre it is called on). Never completes.
    virtual rx::Observable<platform::Notification> observe(const QString& name) = 0;
};

class NotificationCenterAdapter : public NotificationCenterProtocol {
public:
    explicit NotificationCenterAdapter(
        platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter());

    void post(const QString& name, std::any object = {}) override;
    rx::Observable<platform::Notification> observe(const QString& name) override;

private:
    platform::NotificationCenter* center_;
};
