/*
 * Builds the address of a wiki search page from a stored host setting and the text to look up.
 */
#include "reader/highlighters/WebSearch.h"

#include "log/Log.h"
#include "platform/UserDefaults.h"

#include <QRegularExpression>

namespace highlighters {

QUrl webSearchURL(const QString& text)
{
    static const QString fallback = QStringLiteral("en.wikipedia.org");
    QString host = platform::UserDefaults::standard()
                       .stringForKey(QString::fromLatin1(webSearchHostKey))
                       .value_or(fallback);
    // Labels of letters, digits and inner hyphens joined by single dots: "en.wikipedia.org"
    // matches, while "", "a..b", "-a", "host:80" and "host/path" do not.
    static const QRegularExpression plainHost(QStringLiteral(
        "^[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*$"));
    if (!plainHost.match(host).hasMatch()) {
        LOG_WARN("web search host setting \"{}\" is not a host name; using {}", host, fallback);
        host = fallback;
    }
    // Turns "&" into %26 and "#" into %23, so the text cannot end the query value early.
    const QByteArray encoded = QUrl::toPercentEncoding(text);
    return QUrl::fromEncoded(
        "https://" + host.toLatin1() + "/wiki/Special:Search?search=" + encoded, QUrl::StrictMode);
}

} // namespace highlighters
