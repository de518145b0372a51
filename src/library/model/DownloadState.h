#pragma once

#include <QString>

namespace library {

// Where a book of the library is: not yet known, in the cloud, its download
// asked for, arriving, failed, or on the device.
enum class DownloadState {
    undetermined,
    bookInCloud,
    downloadPending,
    downloadActive,
    downloadError,
    bookOnDevice
};

// The case name, for logs and test tables.
QString nameOf(DownloadState state);

// Pending or arriving.
inline bool isDownloading(DownloadState state)
{
    return state == DownloadState::downloadPending || state == DownloadState::downloadActive;
}

} // namespace library
