#pragma once

#include "update/VersionComparator.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>
#include <variant>
#include <vector>

namespace update {

// One release in the feed.
struct AppcastItem {
    QString title;
    // The build version the item is compared by.
    QString version;
    // The version shown to people; the build version when the feed has none.
    QString shortVersionString;
    // A page about the release ("link"), and release notes as a page or as
    // inline text ("description").
    QUrl infoURL;
    QUrl releaseNotesURL;
    QString itemDescription;
    QUrl enclosureURL;
    qint64 enclosureLength = 0;

    QString displayVersion() const { return shortVersionString.isEmpty() ? version : shortVersionString; }
};

struct AppcastError {
    QString message;
};

// Reads an RSS appcast. Elements and attributes are matched by their local
// names whatever their namespace: each <item> may carry <version>,
// <shortVersionString> and <releaseNotesLink> elements, and its <enclosure>
// the url, length, version and shortVersionString attributes (the element
// wins over the attribute). Items without a version are left out.
std::variant<std::vector<AppcastItem>, AppcastError> parseAppcast(const QByteArray& xml);

// The newest item that compares newer than the running build, if any.
std::optional<AppcastItem> newestUpdate(
    const std::vector<AppcastItem>& items, const QString& hostVersion, const VersionComparator& comparator);

} // namespace update
