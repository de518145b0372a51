/*
 * Takes in HTTP requests on one thread and answers them from another, with an inbox on each side
 * carrying the work across. Bytes gather per connection until a request is whole; it then goes to
 * handle, which checks it, picks a route and runs the handler there or in the worker pool. The
 * response is posted back to the connections' thread, written, and the socket closed. Connections
 * cross threads as ids rather than pointers, so an answer for one that has gone simply finds
 * nothing. Limits must be set before listen, which copies them.
 */
#include "engine/service/LoopbackHttpServer.h"

#include "engine/service/RequestPath.h"
#include "log/Log.h"
#include "platform/Workers.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <map>

namespace engine {
namespace {

QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 303:
        return "See Other";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 413:
        return "Payload Too Large";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// A request path for the log: printable ASCII only, and short.
std::string loggable(const QByteArray& rawPath)
{
    std::string out;
    for (const char c : rawPath.left(200))
        out += (c > 0x20 && c < 0x7f) ? c : '?';
    return out;
}

// Reads the request line and the headers (the bytes before the blank line);
// false when they are malformed.
bool parseHead(const QByteArray& head, LoopbackHttpServer::Request* request)
{
    // Splitting on '\n' leaves a '\r' at the end of each line, which trimmed() removes. The
    // request line must then give exactly three parts, as in "GET /a HTTP/1.1".
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    if (first.size() != 3 || !first[2].startsWith("HTTP/1."))
        return false;
    request->method = first[0];
    // The target is read here and nowhere else: "/path?query" (a fragment
    // never reaches a server; one that does is part of the refused path).
    const QByteArray& target = first[1];
    // "/a/b?x=1" gives the raw path "/a/b" and the query "x=1"; without a '?' the whole target is
    // the path.
    const qsizetype question = target.indexOf('?');
    request->rawPath = question < 0 ? target : target.left(question);
    if (question >= 0)
        request->query = QUrlQuery(QString::fromLatin1(target.mid(question + 1)));
    // A path that cannot be decoded does not fail the parse: it is left empty, and refusal() later
    // answers it with 404 instead of 400.
    request->path = decodeRequestPath(request->rawPath).value_or(QString());
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        // Lower case here is what lets the later lookups of "host", "origin" and "content-length"
        // work however the client wrote them.
        const QByteArray name = line.left(colon).trimmed().toLower();
        // Two names for one request: which one would count is anybody's guess.
        if ((name == "host" || name == "origin") && request->headers.contains(name))
            return false;
        request->headers.insert(name, line.mid(colon + 1).trimmed());
    }
    return true;
}

// The title is inserted unescaped, so pass fixed text only, not anything taken from a request.
QByteArray page(const QByteArray& title)
{
    return "<!DOCTYPE html><html><body><h1>" + title + "</h1></body></html>";
}

LoopbackHttpServer::Response status(int code, const QByteArray& title)
{
    LoopbackHttpServer::Response response;
    response.status = code;
    response.body = page(title);
    return response;
}

// Milliseconds since the first call. Only differences between two values mean anything, and a
// change of the system's date does not disturb the time-outs.
qint64 monotonicMs()
{
    static const QElapsedTimer clock = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return clock.elapsed();
}

} // namespace

QUrlQuery LoopbackHttpServer::Request::form() const
{
    // QUrlQuery leaves '+' as it is, while forms send a space that way. Replacing before the parse
    // keeps real plus signs, which are still "%2B" here: "a=1+2%2B3" becomes "a=1 2%2B3".
    QByteArray text = body;
    text.replace('+', ' ');
    return QUrlQuery(QString::fromUtf8(text));
}

LoopbackHttpServer::Response LoopbackHttpServer::Response::notFound()
{
    Response response;
    response.status = 404;
    response.body = "<!DOCTYPE html><html><body><h1>Not found</h1></body></html>";
    return response;
}

LoopbackHttpServer::Response LoopbackHttpServer::Response::redirect(const QString& location)
{
    Response response;
    // 303 makes the browser fetch the location with GET even after a POST, so reloading the target
    // page does not send the form again.
    response.status = 303;
    response.headers.append({ "Location", location.toUtf8() });
    response.body = "<!DOCTYPE html><html><body><a href=\"" + location.toHtmlEscaped().toUtf8()
        + "\">Continue</a></body></html>";
    return response;
}

// The server's connections, on the server's own thread. Each connection is
// read until its request is whole, handed to the main thread, and closed once
// its answer is written.
class LoopbackHttpServer::Connections : public QObject {
public:
    Connections(LoopbackHttpServer* owner, LoopbackHttpServer::Limits limits)
        : owner_(owner)
        , limits_(limits)
        , inbox(new platform::Inbox(this))
    {
        connect(&server_, &QTcpServer::newConnection, this, &Connections::accept);
        // Out of descriptors (something else took them): wait a little
        // instead of trying again at once, for ever.
        connect(&server_, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError) {
            // The flag keeps a single timer pending: errors reported during the pause neither log
            // again nor start another one.
            if (!acceptPaused_) {
                LOG_WARN("service connections not accepted for now: {}", server_.errorString().toStdString());
                acceptPaused_ = true;
                server_.pauseAccepting();
                QTimer::singleShot(500, this, [this] {
                    acceptPaused_ = false;
                    server_.resumeAccepting();
                });
            }
        });
        // A quarter of the shortest of these time-outs, kept between 10 and 250 ms: the default
        // 10000 gives 2500, so 250; a limit of 100 gives 25. A connection thus outlives its
        // time-out by about one tick.
        const int tick = std::clamp(
            std::min({ limits_.headerTimeoutMs, limits_.idleTimeoutMs, limits_.lingerMs }) / 4, 10, 250);
        sweep_.setInterval(tick);
        connect(&sweep_, &QTimer::timeout, this, &Connections::sweep);
    }

    // Must run on the connections' thread, where the timer and the listening socket live. Returns
    // the port really opened, which matters when 0 was asked for, or 0 on failure.
    quint16 listen(quint16 port)
    {
        server_.setMaxPendingConnections(64);
        if (!server_.listen(QHostAddress::LocalHost, port)) {
            LOG_WARN("the service pages are not served: {}", server_.errorString().toStdString());
            return 0;
        }
        sweep_.start();
        return server_.serverPort();
    }

    void closeAll()
    {
        sweep_.stop();
        server_.close();
        // drop() erases the entry, so begin() is taken afresh each time instead of advancing an
        // iterator.
        while (!open_.empty())
            drop(open_.begin()->first);
    }

    // Reached from handle through the inbox, or directly from refuse. The connection may have been
    // dropped meanwhile; as ids are not reused, a late answer cannot reach another client.
    void answer(quint64 id, const Response& response)
    {
        const auto it = open_.find(id);
        if (it == open_.end())
            return;
        Connection& connection = it->second;
        QByteArray head
            = "HTTP/1.1 " + QByteArray::number(response.status) + " " + reason(response.status) + "\r\n";
        head += "Content-Type: " + response.contentType + "\r\n";
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
        head += "Cache-Control: no-store\r\nConnection: close\r\n";
        for (const auto& [name, value] : response.headers)
            head += name + ": " + value + "\r\n";
        connection.answered = true;
        // Already set for a routed request, but not for a refusal. Without it, read() would go on
        // parsing a refused connection and accept() could pick it as the oldest still sending.
        connection.handedOver = true;
        connection.since = monotonicMs();
        connection.buffer.clear();
        connection.socket->write(head + "\r\n" + response.body);
        // Closes once the written bytes are out, and the disconnected signal then leads to drop().
        // That can happen before this call returns, so the connection must not be touched
        // afterwards.
        connection.socket->disconnectFromHost();
    }

private:
    // A connection moves one way: reading, then handedOver, then answered. Its time-outs depend on
    // which of these it has reached.
    struct Connection {
        QTcpSocket* socket = nullptr;
        QByteArray buffer;
        qint64 accepted = 0;
        qint64 lastByte = 0;
        qint64 since = 0; // when the answer was written
        qsizetype headEnd = -1; // where the blank line after the headers starts
        // From Content-Length, 0 when there is none; it means something only once headEnd is no
        // longer -1.
        qint64 bodyLength = 0;
        Request request;
        bool handedOver = false; // the request is being answered
        bool answered = false;
    };

    int maxConnections() const
    {
        return limits_.maxConnections > 0 ? limits_.maxConnections
                                          : LoopbackHttpServer::defaultMaxConnections();
    }

    void accept()
    {
        // One signal may stand for several waiting connections, so the queue is emptied here.
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            if (static_cast<int>(open_.size()) >= maxConnections()) {
                // The oldest that is still sending gives way; when every one
                // is being answered the newcomer is refused.
                const auto oldest = std::find_if(
                    open_.begin(), open_.end(), [](const auto& entry) { return !entry.second.handedOver; });
                if (oldest != open_.end()) {
                    drop(oldest->first);
                } else {
                    socket->abort();
                    delete socket;
                    ++refusedSinceLog_;
                    continue;
                }
                ++closedAtLimitSinceLog_;
            }
            // Ids only grow, so the map's order is the order of arrival; the search for the oldest
            // connection above relies on it.
            const quint64 id = nextId_++;
            Connection& connection = open_[id];
            connection.socket = socket;
            connection.accepted = connection.lastByte = monotonicMs();
            owner_->open_.store(static_cast<int>(open_.size()));
            // The slots capture the id and look the connection up again, since its entry may be
            // gone by the time they run.
            connect(socket, &QTcpSocket::readyRead, this, [this, id] { read(id); });
            connect(socket, &QTcpSocket::disconnected, this, [this, id] { drop(id); });
            // Bytes that came in before readyRead was connected might not be signalled again, so
            // they are read at once.
            if (socket->bytesAvailable() > 0)
                read(id);
        }
    }

    // The one way out for an accepted connection. Calling it again for the same id does nothing.
    void drop(quint64 id)
    {
        const auto it = open_.find(id);
        if (it == open_.end())
            return;
        QTcpSocket* socket = it->second.socket;
        open_.erase(it);
        owner_->open_.store(static_cast<int>(open_.size()));
        // Disconnected first, because abort() emits disconnected and would call back in here. The
        // socket is deleted later, as this may be running inside one of its own signals.
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }

    // Answers without troubling the main thread, and counts the code for the summary that sweep()
    // logs.
    void refuse(quint64 id, int code, const QByteArray& title)
    {
        ++refusalsSinceLog_[code];
        answer(id, status(code, title));
    }

    // Runs for each batch of bytes: it looks for the end of the headers, checks them once, then
    // waits for the body. Each refusal returns at once, since answering may already have removed
    // the connection.
    void read(quint64 id)
    {
        const auto it = open_.find(id);
        if (it == open_.end())
            return;
        Connection& connection = it->second;
        if (connection.handedOver) {
            // Nothing more is read from a request being answered.
            connection.socket->read(connection.socket->bytesAvailable());
            return;
        }
        const qsizetype before = connection.buffer.size();
        connection.buffer += connection.socket->readAll();
        connection.lastByte = monotonicMs();
        if (connection.headEnd < 0) {
            // Starts three bytes back, because the blank line may be split between two reads. With
            // 100 bytes ending in "\r\n\r" and a "\n" arriving, the search starts at 97 and finds
            // it there.
            connection.headEnd = connection.buffer.indexOf("\r\n\r\n", std::max<qsizetype>(0, before - 3));
            if (connection.headEnd < 0) {
                if (connection.buffer.size() > limits_.maxHeaderBytes)
                    refuse(id, 431, "Request header fields too large");
                return;
            }
            // Checked again with the end found, as one read can bring both the excess and the
            // blank line. The four bytes of the separator count: at 16384, a headEnd of 16380
            // passes and 16381 does not.
            if (connection.headEnd + 4 > limits_.maxHeaderBytes) {
                refuse(id, 431, "Request header fields too large");
                return;
            }
            if (!parseHead(connection.buffer.left(connection.headEnd), &connection.request)) {
                refuse(id, 400, "Bad request");
                return;
            }
            bool ok = true;
            // No Content-Length means no body. Text that is not a number, or is too large for 64
            // bits, clears ok and is answered 400.
            const qint64 length = connection.request.headers.value("content-length", "0").toLongLong(&ok);
            if (!ok || length < 0) {
                refuse(id, 400, "Bad request");
                return;
            }
            if (length > limits_.maxBodyBytes) {
                refuse(id, 413, "Payload too large");
                return;
            }
            connection.bodyLength = length;
        }
        // With headEnd at 50 and 64 bytes in the buffer, 10 belong to the body. Bytes beyond the
        // announced length are dropped, as a connection carries one request.
        const qint64 received = connection.buffer.size() - (connection.headEnd + 4);
        if (received < connection.bodyLength)
            return;
        connection.request.body = connection.buffer.mid(connection.headEnd + 4, connection.bodyLength);
        connection.buffer.clear();
        connection.handedOver = true;
        owner_->inbox_->post(
            [owner = owner_, id, request = std::move(connection.request)] { owner->handle(id, request); });
    }

    void sweep()
    {
        const qint64 now = monotonicMs();
        // Collected first and acted on afterwards, since drop() and refuse() can erase entries
        // from the map being walked. A request that is handed over but not yet answered has no
        // time-out here, so a handler may take its time.
        std::vector<std::pair<quint64, int>> late; // id, 0 to close or the status to answer
        for (const auto& [id, connection] : open_) {
            if (connection.answered) {
                if (now - connection.since > limits_.lingerMs)
                    late.emplace_back(id, 0);
            } else if (!connection.handedOver) {
                // A client that never sent a byte is closed without a word; one that stopped
                // halfway gets 408. The two checks below count from the accept, so sending a byte
                // now and then does not extend them.
                if (now - connection.lastByte > limits_.idleTimeoutMs)
                    late.emplace_back(id, connection.buffer.isEmpty() ? 0 : 408);
                else if (connection.headEnd < 0 && now - connection.accepted > limits_.headerTimeoutMs)
                    late.emplace_back(id, 408);
                else if (now - connection.accepted > limits_.requestTimeoutMs)
                    late.emplace_back(id, 408);
            }
        }
        for (const auto& [id, code] : late) {
            if (code == 0) {
                drop(id);
                ++timedOutSinceLog_;
            } else {
                refuse(id, code, "Request timeout");
            }
        }
        // What the server refused is logged once in a while, with counts, so
        // that a flood does not fill the log.
        if (now - lastLog_ >= 10000) {
            lastLog_ = now;
            if (closedAtLimitSinceLog_ || refusedSinceLog_)
                LOG_WARN("service connections at their limit of {}: {} oldest closed, {} refused",
                    maxConnections(), closedAtLimitSinceLog_, refusedSinceLog_);
            for (const auto& [code, count] : refusalsSinceLog_)
                LOG_INFO("service requests answered {}: {}", code, count);
            if (timedOutSinceLog_)
                LOG_INFO("service connections closed after their time-out: {}", timedOutSinceLog_);
            // Back to zero, so that each summary covers only the time since the one before.
            closedAtLimitSinceLog_ = refusedSinceLog_ = timedOutSinceLog_ = 0;
            refusalsSinceLog_.clear();
        }
    }

    // Outlives this object, which its destructor deletes. This thread uses only its atomic count
    // and its inbox; handle runs on the main thread.
    LoopbackHttpServer* owner_;
    const LoopbackHttpServer::Limits limits_;

public:
    // Work handed to the connections' thread.
    platform::Inbox* const inbox;

private:
    // Children, so that they move to the server's thread with it.
    QTcpServer server_ { this };
    QTimer sweep_ { this };
    std::map<quint64, Connection> open_; // by id, the oldest first
    quint64 nextId_ = 1;
    bool acceptPaused_ = false;
    qint64 lastLog_ = 0;
    int closedAtLimitSinceLog_ = 0;
    int refusedSinceLog_ = 0;
    int timedOutSinceLog_ = 0;
    std::map<int, int> refusalsSinceLog_;
};

// A soft limit of 256 gives 64, 1024 gives 256 and so 128, and 20 gives 5, raised to 8. An unknown
// or unlimited value also gives 128.
int LoopbackHttpServer::defaultMaxConnections()
{
    rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return 128;
    return static_cast<int>(std::clamp<rlim_t>(limit.rlim_cur / 4, 8, 128));
}

LoopbackHttpServer::LoopbackHttpServer(QObject* parent)
    : QObject(parent)
    , inbox_(new platform::Inbox(this))
{
    thread_.setObjectName(QStringLiteral("service connections"));
    // The sign-on page's password checks: one at a time, whoever asks.
    workers_.setMaxThreadCount(1);
}

// The order matters: workers finish first because they post answers to the connections' inbox,
// sockets are then closed on their own thread, and only when that thread has ended is their object
// deleted from here.
LoopbackHttpServer::~LoopbackHttpServer()
{
    workers_.waitForDone();
    if (connections_) {
        connections_->inbox->postAndWait([connections = connections_] { connections->closeAll(); });
        thread_.quit();
        thread_.wait();
        delete connections_;
    }
}

void LoopbackHttpServer::setLimits(const Limits& limits)
{
    limits_ = limits;
}

// Returns true at once when already listening, whatever port is asked for. After a failure the
// thread and its object are kept, so a further call tries again with the limits copied the first
// time.
bool LoopbackHttpServer::listen(quint16 port)
{
    if (port_ != 0)
        return true;
    if (!connections_) {
        connections_ = new Connections(this, limits_);
        connections_->moveToThread(&thread_);
        thread_.start();
    }
    quint16 opened = 0;
    // Waiting for the result is what makes capturing locals by reference possible here.
    connections_->inbox->postAndWait([&] { opened = connections_->listen(port); });
    if (opened == 0)
        return false;
    port_ = opened;
    LOG_INFO("service pages served on port {}", port_);
    return true;
}

QUrl LoopbackHttpServer::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port_));
}

void LoopbackHttpServer::addRoute(
    const QByteArray& method, const QString& prefix, Handler handler, RunsOn runsOn)
{
    routes_.push_back({ method, prefix, std::move(handler), runsOn });
}

bool LoopbackHttpServer::isOwnAuthority(const QByteArray& authority) const
{
    // The port is part of the match: on port 8080 "LOCALHOST:8080" is accepted and "localhost"
    // alone is not.
    const QByteArray port = ":" + QByteArray::number(port_);
    const QByteArray lower = authority.toLower();
    return lower == "127.0.0.1" + port || lower == "localhost" + port;
}

bool LoopbackHttpServer::isAllowed(const Request& request) const
{
    // Only what was asked of this server by name: another name that points
    // here (DNS rebinding) or no name at all is refused.
    if (!isOwnAuthority(request.headers.value("host"))) {
        LOG_INFO("service request for another host refused");
        return false;
    }
    // A page of another site may post here but not change anything.
    if (request.method != "GET" && request.method != "HEAD" && request.headers.contains("origin")) {
        const QByteArray origin = request.headers.value("origin");
        if (!origin.startsWith("http://") || !isOwnAuthority(origin.mid(7))) {
            LOG_INFO("service request from another origin refused");
            return false;
        }
    }
    return true;
}

// No value means the request may go on to routing. The host is checked first, so a foreign one
// gets 403 even when its path is bad too.
std::optional<LoopbackHttpServer::Response> LoopbackHttpServer::refusal(const Request& request) const
{
    if (!isAllowed(request))
        return status(403, "Forbidden");
    if (request.path.isEmpty()) {
        LOG_INFO("service path refused: {}", loggable(request.rawPath));
        return Response::notFound();
    }
    return std::nullopt;
}

// With routes "/a" and "/a/b", the path "/a/b/c" goes to the second; for equal prefixes the one
// added first stays. pathKnown is set even when the method differs, which lets handle tell 405
// from 404. The pointer is into routes_, so adding a route can invalidate it.
const LoopbackHttpServer::Route* LoopbackHttpServer::route(const Request& request, bool* pathKnown) const
{
    const Route* best = nullptr;
    *pathKnown = false;
    for (const Route& route : routes_) {
        if (!request.path.startsWith(route.prefix))
            continue;
        *pathKnown = true;
        if (route.method == request.method && (!best || route.prefix.size() > best->prefix.size()))
            best = &route;
    }
    return best;
}

void LoopbackHttpServer::handle(quint64 id, const Request& request)
{
    // Usable from any thread that runs a handler: it only posts a copy of the response, and the
    // socket is touched on its own thread.
    const auto send = [connections = connections_, id](const Response& response) {
        connections->inbox->post([connections, id, response] { connections->answer(id, response); });
    };
    if (const auto refused = refusal(request)) {
        send(*refused);
        return;
    }
    bool pathKnown = false;
    const Route* best = route(request, &pathKnown);
    if (!best) {
        if (!pathKnown)
            LOG_INFO("service path not served: {}", loggable(request.rawPath));
        send(pathKnown ? status(405, "Method not allowed") : Response::notFound());
        return;
    }
    // Holds copies of the handler and the request, because a worker may run it after handle has
    // returned.
    const auto run = [handler = best->handler, request, rawPath = request.rawPath]() {
        try {
            Response response = handler(request);
            if (response.status == 404)
                LOG_INFO("service path not served: {}", loggable(rawPath));
            return response;
        } catch (const std::exception& e) {
            LOG_ERROR("service request failed: {}", e.what());
            return status(500, "Internal server error");
        }
    };
    // The pool has one thread, so worker routes run one after another; other handlers hold the
    // main thread until they finish.
    if (best->runsOn == RunsOn::Worker)
        platform::startWorker([run, send] { send(run()); }, &workers_);
    else
        send(run());
}

} // namespace engine
