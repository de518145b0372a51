/*
 * Runs HTTP requests on a session's own network manager and turns each ending into either a
 * response or an error. A task is counted in dataTask(), may be aborted by its size limit or its
 * time-out, and is settled in the reply's finished handler, which calls the completion and then
 * taskEnded(). That count decides when an invalidated session may delete itself.
 */
#include "platform/net/UrlSession.h"

#include "platform/MainClock.h"

#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>

namespace platform {

// Field names match without regard to case: setting "content-type" when "Content-Type" is present
// replaces the value and keeps the first spelling, so no second field is added.
void UrlRequest::setValue(const QByteArray& value, const QByteArray& headerField)
{
    for (auto& field : headerFields) {
        if (field.first.compare(headerField, Qt::CaseInsensitive) == 0) {
            field.second = value;
            return;
        }
    }
    headerFields.append({ headerField, value });
}

// Gives the first match when a field occurs more than once, and an empty array when it is absent.
QByteArray HttpUrlResponse::valueForHeaderField(const QByteArray& name) const
{
    for (const auto& field : headerFields)
        if (field.first.compare(name, Qt::CaseInsensitive) == 0)
            return field.second;
    return {};
}

QString HttpUrlResponse::description() const
{
    QString headers;
    for (const auto& field : headerFields) {
        if (!headers.isEmpty())
            headers += QStringLiteral("; ");
        headers
            += QString::fromLatin1(field.first) + QStringLiteral(": ") + QString::fromLatin1(field.second);
    }
    // One arg() call fills all three places in a single pass, so a percent sequence in the address
    // or a header is not taken for a placeholder.
    return QStringLiteral("<HTTPURLResponse> { URL: %1 } { Status Code: %2, Headers { %3 } }")
        .arg(url.toString(), QString::number(statusCode), headers);
}

UrlSession::UrlSession(bool ephemeral)
{
    if (ephemeral) {
        manager_.setCookieJar(nullptr);
        manager_.setCache(nullptr);
    }
    // The finished handler deletes each reply itself, after reading it.
    manager_.setAutoDeleteReplies(false);
}

UrlSession& UrlSession::shared()
{
    // Never deleted here, so no static destructor takes the manager down at exit. The pointer is
    // set only once, so finishTasksAndInvalidate() is for ephemeral sessions.
    static UrlSession* session = new UrlSession(false);
    return *session;
}

UrlSession* UrlSession::ephemeral()
{
    return new UrlSession(true);
}

void UrlSession::dataTask(const QUrl& url, Completion completion)
{
    UrlRequest request;
    request.url = url;
    dataTask(request, std::move(completion));
}

void UrlSession::dataTask(const UrlRequest& request, Completion completion)
{
    // Counted before the address is checked, because the refused path also ends in taskEnded().
    ++running_;
    const QString scheme = request.url.scheme().toLower();
    if (!request.url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        mainAsync([this, completion = std::move(completion)] {
            completion({}, std::nullopt,
                UrlSessionError { UrlSessionError::Code::badUrl, QStringLiteral("unsupported URL") });
            taskEnded();
        });
        return;
    }

    QNetworkRequest networkRequest(request.url);
    if (request.cachePolicy == UrlRequest::CachePolicy::reloadIgnoringLocalAndRemoteCacheData) {
        networkRequest.setAttribute(
            QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        networkRequest.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        networkRequest.setRawHeader("Cache-Control", "no-cache");
        networkRequest.setRawHeader("Pragma", "no-cache");
    }
    // Set after the cache policy's headers: setRawHeader() replaces an earlier value, so a
    // caller's own Cache-Control wins over "no-cache".
    for (const auto& field : request.headerFields)
        networkRequest.setRawHeader(field.first, field.second);
    // Redirects are followed except from https to http.
    networkRequest.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);

    QNetworkReply* reply = manager_.sendCustomRequest(networkRequest, request.httpMethod, request.httpBody);

    auto oversized = std::make_shared<bool>(false);
    if (request.maxBodyBytes > 0) {
        // Copied, since the request is only a reference and may be gone when the handlers run.
        const qint64 limit = request.maxBodyBytes;
        connect(reply, &QNetworkReply::downloadProgress, reply,
            [reply, oversized, limit](qint64 received, qint64) {
                if (received > limit && !*oversized) {
                    *oversized = true;
                    reply->abort();
                }
            });
    }

    // The time-out runs on the main clock, so that tests can pass it in
    // virtual time.
    auto timedOut = std::make_shared<bool>(false);
    std::optional<MainClock::TimerId> timer;
    if (request.timeoutInterval > 0) {
        // The timer does not keep the reply alive; if it fires after the reply was deleted, the
        // guard is null and nothing happens.
        QPointer<QNetworkReply> guarded(reply);
        timer = MainClock::current().scheduleAfter(request.timeoutInterval, [guarded, timedOut] {
            if (guarded && guarded->isRunning()) {
                *timedOut = true;
                guarded->abort();
            }
        });
    }

    connect(reply, &QNetworkReply::finished, this,
        [this, reply, timer, timedOut, oversized, limit = request.maxBodyBytes,
            completion = std::move(completion)] {
            // Also reached from inside the timer's own callback, as abort() emits finished at
            // once.
            if (timer)
                MainClock::current().cancel(*timer);
            // An aborted reply is closed and has nothing to read, so a timed-out or oversized task
            // hands over an empty body.
            const QByteArray data = reply->isOpen() && !*oversized ? reply->readAll() : QByteArray();
            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            std::optional<HttpUrlResponse> response;
            std::optional<UrlSessionError> error;
            // The flags come before the status: a reply aborted midway may already carry a 200,
            // which would otherwise pass for a complete answer.
            if (*timedOut) {
                error = UrlSessionError { UrlSessionError::Code::timedOut,
                    QStringLiteral("The request timed out.") };
            } else if (*oversized) {
                error = UrlSessionError { UrlSessionError::Code::other,
                    QStringLiteral("the answer is larger than %1 bytes").arg(limit) };
            } else if (status.isValid()) {
                HttpUrlResponse r;
                // After redirects this is the final address, not the requested one.
                r.url = reply->url();
                r.statusCode = status.toInt();
                for (const auto& pair : reply->rawHeaderPairs())
                    r.headerFields.append(pair);
                response = std::move(r);
            } else {
                const auto code = reply->error();
                UrlSessionError e;
                e.localizedDescription = reply->errorString();
                if (code == QNetworkReply::ConnectionRefusedError || code == QNetworkReply::HostNotFoundError
                    || code == QNetworkReply::RemoteHostClosedError)
                    e.code = UrlSessionError::Code::cannotConnect;
                else if (code == QNetworkReply::TimeoutError)
                    e.code = UrlSessionError::Code::timedOut;
                else if (code == QNetworkReply::OperationCanceledError)
                    e.code = UrlSessionError::Code::cancelled;
                error = std::move(e);
            }
            reply->deleteLater();
            // The task still counts while its completion runs. If the completion invalidates the
            // session, deletion waits for taskEnded(); if it starts another task, the count goes
            // from 1 to 2 and back to 1, and the session stays.
            completion(data, response, error);
            taskEnded();
        });
}

void UrlSession::finishTasksAndInvalidate()
{
    invalidated_ = true;
    // With tasks still running, the last taskEnded() does the deletion instead.
    if (running_ == 0)
        deleteLater();
}

void UrlSession::taskEnded()
{
    --running_;
    // Deferred because the caller is a handler running on this very session.
    if (invalidated_ && running_ == 0)
        deleteLater();
}

} // namespace platform
