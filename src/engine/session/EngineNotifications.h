#pragma once

#include <QString>

// Names of the notifications the engine posts on the application's
// notification centre (main thread). The object is the KRUser for the user
// events, the book identifier (QString) for the asset events.

// KRUserEventsMonitor. A sign-out the user did not ask for carries, under
// SignOutReasonKey in its user info, the words that tell the user why.
inline const QString SignOutReasonKey = QStringLiteral("reason");
inline const QString UserDidSignInNotification = QStringLiteral("UserDidSignInNotification");
inline const QString UserDidSignOutNotification = QStringLiteral("UserDidSignOutNotification");
inline const QString UserBookListUpdatedNotification = QStringLiteral("UserBookListUpdatedNotification");
// KRAssetEventsMonitor
inline const QString AssetWasInstalledNotification = QStringLiteral("AssetWasInstalledNotification");
inline const QString AssetWillBeRemovedNotification = QStringLiteral("AssetWillBeRemovedNotification");

// The application data store could not keep a write (full disk, read-only
// or failing file); posted once for a stretch of such failures. The object
// is a StoreWriteFailure.
inline const QString StoreWriteFailedNotification = QStringLiteral("StoreWriteFailedNotification");

struct StoreWriteFailure {
    QString what; // "settings", "highlights", "bookmarks", "reading position", ...
    QString reason; // the store's own words, e.g. "database or disk is full"
};
