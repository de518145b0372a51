#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkReply;

namespace platform {

// One HTTP request as a session sends it.
struct UrlRequest {
    enum class CachePolicy {
        useProtocolCachePolicy,
        reloadIgnoringLocalAndRemoteCacheData,
    };
    // No time-out of its own: the session's default (none for GET on the
    // shared session).
    static constexpr double noTimeout = 0;

    QUrl url;
    QByteArray httpMethod = "GET";
    double timeoutInterval = noTimeout; // seconds
    CachePolicy cachePolicy = CachePolicy::useProtocolCachePolicy;
    QList<QPair<QByteArray, QByteArray>> headerFields;
    QByteArray httpBody;
    // An answer whose body grows past this many bytes is cut off and ends
    // the task with an error; 0 takes any size.
    qint64 maxBodyBytes = 0;

    void setValue(const QByteArray& value, const QByteArray& headerField);
};

// What a server answered.
struct HttpUrlResponse {
    QUrl url;
    int statusCode = 0;
    QList<QPair<QByteArray, QByteArray>> headerFields; // as received

    QByteArray valueForHeaderField(const QByteArray& name) const;
    // One printable line: the address, the status and the header fields.
    QString description() const;
};

// Why a task ended without an answer.
struct UrlSessionError {
    enum class Code { timedOut, cannotConnect, cancelled, badUrl, other };
    Code code = Code::other;
    QString localizedDescription;
};

// A URL session: data tasks over HTTP(S) whose completions run on the main
// thread with the body, the response and the error (exactly one of response
// and error is set). The shared session lives for the whole run; an
// ephemeral one keeps no cookies and no cache and is gone once its tasks
// have finished after finishTasksAndInvalidate().
class UrlSession : public QObject {
    Q_OBJECT
public:
    using Completion = std::function<void(const QByteArray& data,
        const std::optional<HttpUrlResponse>& response, const std::optional<UrlSessionError>& error)>;

    static UrlSession& shared();
    // A new session that persists nothing; owned by itself (see above).
    static UrlSession* ephemeral();

    // A plain GET with the session's defaults.
    void dataTask(const QUrl& url, Completion completion);
    void dataTask(const UrlRequest& request, Completion completion);

    // Lets the running tasks finish, then deletes the session. A session
    // without tasks goes on the next turn of the main loop.
    void finishTasksAndInvalidate();

    int runningTaskCount() const { return running_; }

private:
    explicit UrlSession(bool ephemeral);
    void taskEnded();

    QNetworkAccessManager manager_;
    int running_ = 0;
    bool invalidated_ = false;
};

} // namespace platform
