/*
 * Posts notifications on a chosen centre and turns observation of the default centre into an Rx
 * stream whose lifetime follows the subscription.
 */
#include "shell/adapters/NotificationCenterProtocol.h"

NotificationCenterAdapter::NotificationCenterAdapter(platform::NotificationCenter& center)
    : center_(&center)
{
}

void NotificationCenterAdapter::post(const QString& name, std::any object)
{
    center_->post(name, std::move(object));
}

rx::Observable<platform::Notification> NotificationCenterAdapter::observe(const QString& name)
{
    // The observer is registered on subscription, not when observe() is called, so each subscriber
    // gets its own id, which disposal removes.
    return rx::create<platform::Notification>([name](const rx::Observer<platform::Notification>& observer) {
        auto& center = platform::NotificationCenter::defaultCenter();
        const auto id
            = center.addObserver(name, [observer](const platform::Notification& n) { observer.onNext(n); });
        return rx::Disposable([id] { platform::NotificationCenter::defaultCenter().removeObserver(id); });
    });
}
