#pragma once

#include <QString>

// Names of the notifications the engine posts on the application's
// notification centre (main thread). The object is the KRUser for the user
// events, the book identifier (QString) for the asset events.

// KRUserEventsMonitor
inline const QString UserDidSignInNotification = QStringLiteral("UserDidSignInNotification");
inline const QString UserDidSignOutNotification = QStringLiteral("UserDidSignOutNotification");
inline const QString UserBookListUpdatedNotification = QStringLiteral("UserBookListUpdatedNotification");
// KRAssetEventsMonitor
inline const QString AssetWasInstalledNotification = QStringLiteral("AssetWasInstalledNotification");
inline const QString AssetWillBeRemovedNotification = QStringLiteral("AssetWillBeRemovedNotification");
