/*
 * Turns the bytes of a feed into release items and picks the newest one above the running version.
 * The reading loops share one XML reader, so each branch must consume its element up to the end
 * tag before the next one is asked for. A parse error discards the items already read.
 */
#include "update/Appcast.h"

#include <QXmlStreamReader>

namespace update {
namespace {

QUrl parseLink(const QString& text)
{
    // Strict mode rejects malformed text instead of repairing it. A relative link such as
    // "notes.html" has no scheme and gives an empty URL.
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    return url.isValid() && !url.scheme().isEmpty() ? url : QUrl();
}

AppcastItem readItem(QXmlStreamReader& xml)
{
    AppcastItem item;
    // Held apart until the whole item is read, because the enclosure may come before or after the
    // version elements.
    QString enclosureVersion;
    QString enclosureShortVersion;
    while (xml.readNextStartElement()) {
        const auto name = xml.name();
        if (name == u"title") {
            item.title = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
        } else if (name == u"version") {
            item.version = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
        } else if (name == u"shortVersionString") {
            item.shortVersionString = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
        } else if (name == u"releaseNotesLink") {
            item.releaseNotesURL = parseLink(xml.readElementText(QXmlStreamReader::IncludeChildElements));
        } else if (name == u"link") {
            item.infoURL = parseLink(xml.readElementText(QXmlStreamReader::IncludeChildElements));
        } else if (name == u"description") {
            item.itemDescription = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
        } else if (name == u"enclosure") {
            // A length that is not a number reads as 0.
            for (const QXmlStreamAttribute& attribute : xml.attributes()) {
                const auto attributeName = attribute.name();
                if (attributeName == u"url")
                    item.enclosureURL = parseLink(attribute.value().toString());
                else if (attributeName == u"length")
                    item.enclosureLength = attribute.value().toString().trimmed().toLongLong();
                else if (attributeName == u"version")
                    enclosureVersion = attribute.value().toString().trimmed();
                else if (attributeName == u"shortVersionString")
                    enclosureShortVersion = attribute.value().toString().trimmed();
            }
            // Reading attributes does not consume the element; without this the enclosure's end
            // tag would end the item loop early.
            xml.skipCurrentElement();
        } else {
            xml.skipCurrentElement();
        }
    }
    // With element 12 and attribute 11 the item keeps 12; with the element missing or empty it
    // takes 11.
    if (item.version.isEmpty())
        item.version = enclosureVersion;
    if (item.shortVersionString.isEmpty())
        item.shortVersionString = enclosureShortVersion;
    if (item.enclosureLength < 0)
        item.enclosureLength = 0;
    return item;
}

} // namespace

std::variant<std::vector<AppcastItem>, AppcastError> parseAppcast(const QByteArray& data)
{
    QXmlStreamReader xml(data);
    std::vector<AppcastItem> items;
    bool sawChannel = false;
    // A well-formed document with another root leaves no parser error, hence the fixed message.
    if (!xml.readNextStartElement() || xml.name() != u"rss")
        return AppcastError { xml.hasError() ? xml.errorString()
                                             : QStringLiteral("The feed is not an RSS feed.") };
    while (xml.readNextStartElement()) {
        if (xml.name() != u"channel") {
            xml.skipCurrentElement();
            continue;
        }
        sawChannel = true;
        while (xml.readNextStartElement()) {
            if (xml.name() == u"item") {
                AppcastItem item = readItem(xml);
                if (!item.version.isEmpty())
                    items.push_back(std::move(item));
            } else {
                xml.skipCurrentElement();
            }
        }
    }
    // The loops also stop on a parse error, so this check keeps a truncated feed from passing as a
    // complete list.
    if (xml.hasError())
        return AppcastError { xml.errorString() };
    // A channel without usable items is no error and gives an empty list.
    if (!sawChannel)
        return AppcastError { QStringLiteral("The feed has no channel.") };
    return items;
}

std::optional<AppcastItem> newestUpdate(
    const std::vector<AppcastItem>& items, const QString& hostVersion, const VersionComparator& comparator)
{
    std::optional<AppcastItem> best;
    for (const AppcastItem& item : items) {
        // Ascending means the host version is the lower one, so an equal version is skipped too.
        if (comparator.compareVersion(hostVersion, item.version) != ComparisonResult::Ascending)
            continue;
        // For host 5 and items 6, 8, 7 in numeric order, best becomes 6, then 8, and 7 is passed
        // over. On a tie the earlier item stays.
        if (!best || comparator.compareVersion(best->version, item.version) == ComparisonResult::Ascending)
            best = item;
    }
    return best;
}

} // namespace update
