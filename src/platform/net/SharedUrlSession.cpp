/*
 * Sends plain GETs through one network manager and answers each with a single UrlResponse. The
 * reply's progress handler may abort the transfer, and its finished handler builds the answer; a
 * flag they share tells the second why the reply ended.
 */
#include "platform/net/SharedUrlSession.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

namespace platform {

SharedUrlSession& SharedUrlSession::shared()
{
    static SharedUrlSession session;
    return session;
}

// The application object owns the manager, so it must exist before the first shared() call.
SharedUrlSession::SharedUrlSession()
    : manager_(new QNetworkAccessManager(QCoreApplication::instance()))
{
}

void SharedUrlSession::dataTask(const QUrl& url, Completion completion)
{
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
        UrlResponse response;
        response.error = QStringLiteral("unsupported URL");
        // Posted rather than called, so the completion never runs before dataTask() has returned.
        QTimer::singleShot(0, QCoreApplication::instance(), [completion, response] { completion(response); });
        return;
    }
    QNetworkReply* reply = manager_->get(QNetworkRequest(url));
    auto oversized = std::make_shared<bool>(false);
    QObject::connect(
        reply, &QNetworkReply::downloadProgress, reply, [reply, oversized](qint64 received, qint64) {
            // abort() emits finished before it returns, so the flag is set first. Exactly 33554432
            // bytes still pass.
            if (received > maxBodyBytes && !*oversized) {
                *oversized = true;
                reply->abort();
            }
        });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, oversized, completion] {
        reply->deleteLater();
        UrlResponse response;
        response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        for (const auto& header : reply->rawHeaderPairs())
            response.headers.append(header);
        // A 404 has a status, so its body arrives as data, not as an error.
        if (*oversized)
            response.error = QStringLiteral("the answer is larger than %1 bytes").arg(maxBodyBytes);
        else if (reply->error() != QNetworkReply::NoError && response.status == 0)
            response.error = reply->errorString();
        else
            response.data = reply->readAll();
        completion(response);
    });
}

} // namespace platform
