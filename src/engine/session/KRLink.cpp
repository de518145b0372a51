/*
 * Turns text into a typed link, or refuses it with a null pointer, and builds the web address of a
 * book. The scheme is judged first; the engine's own links and web links on listed hosts then
 * share one route parser. A route that parser does not know is not refused: it falls back to a
 * plain kind chosen by the scheme.
 */
#include "engine/session/KRLink.h"

#include <QUrl>
#include <QUrlQuery>

namespace {

const QString kOwnScheme = QStringLiteral("qzk");

// A missing key gives an empty string, so callers cannot tell "absent" from "present but empty".
QString queryValue(const QUrlQuery& query, const char* key)
{
    return query.queryItemValue(QLatin1String(key), QUrl::FullyDecoded);
}

// "book/<id>" or "library" (with the leading slash removed).
std::shared_ptr<KRLink> fromRoute(const QString& original, const QString& route, const QUrlQuery& query)
{
    // Empty parts are skipped, so "/book/abc", "book/abc" and "book/abc/" all give the two parts
    // "book" and "abc".
    const QStringList parts = route.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Trimmed so that a search of blanks alone does not count as a search request.
    const QString search = queryValue(query, "search").trimmed();
    if (parts.size() == 2 && parts[0] == QLatin1String("book") && !parts[1].isEmpty())
        return std::make_shared<KRLink>(
            KRLink::Kind::book, original, parts[1], queryValue(query, "location"), search);
    if (parts.size() == 1 && parts[0] == QLatin1String("library"))
        return std::make_shared<KRLink>(KRLink::Kind::library, original, QString(), QString(), search);
    return nullptr;
}

} // namespace

KRLink::KRLink(
    Kind kind, QString url, QString identifier, QString location, QString searchTerms, QString token)
    : kind_(kind)
    , url_(std::move(url))
    , identifier_(std::move(identifier))
    , location_(std::move(location))
    , searchTerms_(std::move(searchTerms))
    , token_(std::move(token))
{
}

std::shared_ptr<KRLink> KRLink::create(
    const QString& text, const QStringList& bookSchemes, const QStringList& bookHosts)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return nullptr;
    const QString scheme = url.scheme().toLower();
    const QUrlQuery query(url);

    if (scheme == kOwnScheme) {
        const QString host = url.host().toLower();
        if (host == QLatin1String("sso")) {
            const QString token = queryValue(query, "token");
            if (token.isEmpty())
                return std::make_shared<KRLink>(Kind::other, text);
            return std::make_shared<KRLink>(Kind::signOn, text, QString(), QString(), QString(), token);
        }
        if (auto link = fromRoute(text, host + url.path(), query))
            return link;
        return std::make_shared<KRLink>(Kind::other, text);
    }

    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        const bool schemeListed = bookSchemes.contains(scheme, Qt::CaseInsensitive);
        const bool hostListed = bookHosts.contains(url.host(), Qt::CaseInsensitive);
        // Both lists must match; otherwise a web address stays a system link even when its path
        // looks like a book.
        if (schemeListed && hostListed)
            if (auto link = fromRoute(text, url.path(), query))
                return link;
        return std::make_shared<KRLink>(Kind::system, text);
    }
    if (scheme == QLatin1String("mailto"))
        return std::make_shared<KRLink>(Kind::system, text);
    return nullptr;
}

QString KRLink::bookUrl(const QString& host, const QString& identifier, const QString& location)
{
    // Encoding keeps a "?" or "#" in the identifier from ending the path early.
    QString url = QStringLiteral("https://") + host + QStringLiteral("/book/")
        + QString::fromLatin1(QUrl::toPercentEncoding(identifier));
    if (!location.isEmpty())
        url += QStringLiteral("?location=") + QString::fromLatin1(QUrl::toPercentEncoding(location));
    return url;
}
