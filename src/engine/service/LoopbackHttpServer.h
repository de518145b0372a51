#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QThread>
#include <QThreadPool>
#include <QUrl>
#include <QUrlQuery>

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

namespace platform {
class Inbox;
}

namespace engine {

// A small HTTP/1.1 server on 127.0.0.1 for the embedded book service's web
// pages, so that they open in a browser and in the application's web views.
// Requests are answered by routes, each a method and a path prefix; later
// routes (a print service, a form service) are added the same way. Every
// answer closes its connection.
//
// The connections are read and written on a thread of the server's own, so
// that no client holds the main thread; a whole request is handed to its
// route on the main thread (or, for a route that asks for it, on one of the
// server's worker threads). The server is bounded as any server facing other
// users of the machine: at most maxConnections open at once (a new one
// closes the oldest that has not sent its whole request yet, and is refused
// when every open one is being answered), so that it never takes the
// descriptors the rest of the application needs; a request's headers must
// arrive within a time-out and stay under a size (431 otherwise), its body
// under another (413); a silent connection, or an answer nobody reads, is
// closed after a time-out.
//
// Only requests named for this server are answered: the Host must be
// "127.0.0.1:<port>" or "localhost:<port>", and a request other than GET or
// HEAD that carries an Origin must come from one of these (403 otherwise).
// The path is read once (decodeRequestPath); a refused path, like any path
// no route serves, answers 404 and is logged once, without its query.
class LoopbackHttpServer : public QObject {
    Q_OBJECT
public:
    struct Request {
        QByteArray method;
        QByteArray rawPath; // as sent, without query
        QString path; // decoded and checked ("" when refused), without query
        QUrlQuery query;
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;

        // The fields of an "application/x-www-form-urlencoded" body.
        QUrlQuery form() const;
    };
    struct Response {
        int status = 200;
        QByteArray contentType = "text/html; charset=utf-8";
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;

        static Response notFound();
        static Response redirect(const QString& location);
    };
    using Handler = std::function<Response(const Request&)>;
    // Where a route's handler runs: on the main thread, or on one of the
    // server's worker threads (a handler that takes long and touches only
    // thread-safe state).
    enum class RunsOn { MainThread, Worker };

    static constexpr qint64 maxRequestSize = 1 << 20;

    struct Limits {
        int maxConnections = 0; // 0: from the process's descriptor limit
        int headerTimeoutMs = 10000; // from the connection to the end of the headers
        int requestTimeoutMs = 30000; // from the connection to the end of the body
        int idleTimeoutMs = 10000; // without a byte from the client
        int lingerMs = 10000; // an answer the client does not read
        qsizetype maxHeaderBytes = 16 * 1024;
        qint64 maxBodyBytes = maxRequestSize;
    };
    // A quarter of the process's descriptor limit, at most 128: the rest is
    // the application's.
    static int defaultMaxConnections();

    explicit LoopbackHttpServer(QObject* parent = nullptr);
    ~LoopbackHttpServer() override;

    // Before listen.
    void setLimits(const Limits& limits);
    const Limits& limits() const { return limits_; }
    // The connections open now (read and written on the server's thread).
    int openConnections() const { return open_.load(); }

    // Starts listening on 127.0.0.1 (any free port when port is 0).
    bool listen(quint16 port = 0);
    bool isListening() const { return port_ != 0; }
    quint16 port() const { return port_; }
    // "http://127.0.0.1:<port>/"
    QUrl baseUrl() const;

    // Requests whose path starts with prefix (longest prefix wins).
    void addRoute(
        const QByteArray& method, const QString& prefix, Handler handler, RunsOn runsOn = RunsOn::MainThread);

    class Connections;

private:
    struct Route {
        QByteArray method;
        QString prefix;
        Handler handler;
        RunsOn runsOn = RunsOn::MainThread;
    };
    // Main thread: answers one whole request of connection id.
    void handle(quint64 id, const Request& request);
    std::optional<Response> refusal(const Request& request) const;
    const Route* route(const Request& request, bool* pathKnown) const;
    bool isAllowed(const Request& request) const;
    bool isOwnAuthority(const QByteArray& authority) const;

    Limits limits_;
    quint16 port_ = 0;
    std::atomic<int> open_ { 0 };
    std::vector<Route> routes_;
    QThread thread_;
    QThreadPool workers_;
    Connections* connections_ = nullptr; // lives on thread_
    // Work handed to the main thread (requests to answer).
    platform::Inbox* inbox_ = nullptr;
};

} // namespace engine
