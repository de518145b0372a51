#pragma once

#include "platform/NotificationCenter.h"

#include <QString>

#include <functional>

namespace windows {

// Says what the application data store could not keep (a full disk, a
// read-only or failing file): follows the engine's store-failure
// notification on the default centre and presents one alert for each stretch
// of failures the engine reports. The application goes on; what was stored
// before stays stored.
class StoreFailureAlert {
public:
    using Present = std::function<void(const QString& title, const QString& text)>;

    explicit StoreFailureAlert(Present present);

    // The alert's text for what could not be saved and the store's reason.
    static QString text(const QString& what, const QString& reason);

private:
    platform::NotificationObservation observation_;
};

} // namespace windows
