#pragma once

#include <QString>

namespace library {

// Posted by BookViewModel on its notification centre. The object is the book
// (BookProtocol) for the requested, removed and cancelled notifications, the
// BookViewModel for the others.
inline const QString BookDownloadWasRequestedNotification
    = QStringLiteral("BookDownloadWasRequestedNotification");
inline const QString BookDownloadFailedNotification = QStringLiteral("BookDownloadFailedNotification");
inline const QString BookDownloadedNotification = QStringLiteral("BookDownloadedNotification");
inline const QString BookUpdateFailedNotification = QStringLiteral("BookUpdateFailedNotification");
inline const QString BookUpdatedNotification = QStringLiteral("BookUpdatedNotification");
inline const QString BookRemovedFromDeviceNotification = QStringLiteral("BookRemovedFromDeviceNotification");
inline const QString BookDownloadCanceledNotification = QStringLiteral("BookDownloadCanceledNotification");

} // namespace library
