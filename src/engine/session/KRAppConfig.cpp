/*
 * Supplies the default notification centre, which a brand's configuration may override.
 */
#include "engine/session/KRAppConfig.h"

#include "platform/NotificationCenter.h"

platform::NotificationCenter& KRAppConfig::getNotificationCenter() const
{
    return platform::NotificationCenter::defaultCenter();
}
