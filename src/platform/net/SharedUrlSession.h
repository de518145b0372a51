#pragma once

// The shared URL session's GET: a plain request with the session's defaults
// (no headers, time-out or cache policy of the caller's) on one
// QNetworkAccessManager of the main thread. The completion runs on the main
// thread with the HTTP status, the headers and the bytes, or with an error.
// Bodies above maxBodyBytes are cut off and reported as an error.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace platform {

struct UrlResponse {
    int status = 0; // 0 when no HTTP answer came
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray data;
    std::optional<QString> error; // set when the transfer failed
};

class SharedUrlSession {
public:
    using Completion = std::function<void(const UrlResponse&)>;
    static constexpr qint64 maxBodyBytes = 32ll * 1024 * 1024;

    static SharedUrlSession& shared();

    // Starts a GET; completion runs exactly once, later, on the main thread.
    void dataTask(const QUrl& url, Completion completion);

private:
    SharedUrlSession();
    QNetworkAccessManager* manager_;
};

} // namespace platform
