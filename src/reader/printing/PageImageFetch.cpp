/*
 * Downloads one page image and reports the outcome through a callback. The address is checked
 * first; after the request, the handler tests transport error, status, empty body and decodability
 * in that order, and each branch ends in one call of done. Failures carry a localized text for the
 * user and a separate reason for the log.
 */
#include "reader/printing/PageImageFetch.h"

#include "platform/Localization.h"
#include "platform/net/UrlSession.h"

#include <QImage>
#include <QStringList>
#include <QUrl>

namespace reader::printing {

namespace {

// A page image larger than this is refused.
constexpr qint64 maxImageBytes = 32ll * 1024 * 1024;

PageImage failure(const QString& messageKey, const QString& debugReason)
{
    return { false, {}, platform::localized(messageKey), debugReason };
}

} // namespace

QString withoutToken(const QString& url)
{
    // Splitting "/print/abc/3" gives "", "print", "abc" and "3", so the token sits at index 2 and
    // the result is "/print/…/3". Paths with fewer than four parts, or another first segment, keep
    // their path.
    QUrl parsed(url);
    QStringList parts = parsed.path().split(QLatin1Char('/'));
    if (parts.size() >= 4 && parts.at(1) == QLatin1String("print"))
        parts[2] = QStringLiteral("…");
    parsed.setPath(parts.join(QLatin1Char('/')));
    return parsed.toString();
}

void fetchPageImage(const QString& urlText, std::function<void(const PageImage&)> done)
{
    const QString failed = QStringLiteral("Image download failed");
    // StrictMode makes a malformed address invalid, where the default mode would try to correct
    // it.
    const QUrl url(urlText, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
        done(failure(failed, QStringLiteral("not an http(s) URL: ") + withoutToken(urlText)));
        return;
    }
    platform::UrlRequest request;
    request.url = url;
    request.maxBodyBytes = maxImageBytes;
    platform::UrlSession::shared().dataTask(request,
        [done = std::move(done), failed](const QByteArray& data,
            const std::optional<platform::HttpUrlResponse>& response,
            const std::optional<platform::UrlSessionError>& error) {
            // A missing response counts as status 0, which falls outside 200 to 299 and is
            // reported as a failure.
            const int status = response ? response->statusCode : 0;
            if (error) {
                done(failure(failed, QStringLiteral("Error ") + error->localizedDescription));
            } else if (status < 200 || status > 299) {
                done(failure(failed, QStringLiteral("HTTP status %1").arg(status)));
            } else if (data.isEmpty()) {
                // Decoding is only a test: the caller receives the bytes as downloaded, not the
                // decoded image.
                done(failure(failed, QStringLiteral("data is nil")));
            } else if (QImage image; !image.loadFromData(data)) {
                done(failure(QStringLiteral("Downloaded image is corrupt"),
                    QStringLiteral("can't create image from data")));
            } else {
                done({ true, data, {}, {} });
            }
        });
}

} // namespace reader::printing
