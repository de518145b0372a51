#include "engine/service/LoopbackHttpServer.h"

#include "engine/service/RequestPath.h"
#include "log/Log.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>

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
    case 413:
        return "Payload Too Large";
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

// Parses a whole request from the bytes read so far; false while more bytes
// are needed.
bool parse(const QByteArray& data, LoopbackHttpServer::Request* request, bool* malformed)
{
    const qsizetype end = data.indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    const QList<QByteArray> lines = data.left(end).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    if (first.size() != 3 || !first[2].startsWith("HTTP/1.")) {
        *malformed = true;
        return true;
    }
    request->method = first[0];
    // The target is read here and nowhere else: "/path?query" (a fragment
    // never reaches a server; one that does is part of the refused path).
    const QByteArray& target = first[1];
    const qsizetype question = target.indexOf('?');
    request->rawPath = question < 0 ? target : target.left(question);
    if (question >= 0)
        request->query = QUrlQuery(QString::fromLatin1(target.mid(question + 1)));
    request->path = decodeRequestPath(request->rawPath).value_or(QString());
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        // Two names for one request: which one would count is anybody's guess.
        if ((name == "host" || name == "origin") && request->headers.contains(name)) {
            *malformed = true;
            return true;
        }
        request->headers.insert(name, line.mid(colon + 1).trimmed());
    }
    bool ok = true;
    const qint64 length = request->headers.value("content-length", "0").toLongLong(&ok);
    if (!ok || length < 0 || length > LoopbackHttpServer::maxRequestSize) {
        *malformed = true;
        return true;
    }
    if (data.size() - (end + 4) < length)
        return false;
    request->body = data.mid(end + 4, length);
    return true;
}

} // namespace

QUrlQuery LoopbackHttpServer::Request::form() const
{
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
    response.status = 303;
    response.headers.append({ "Location", location.toUtf8() });
    response.body = "<!DOCTYPE html><html><body><a href=\"" + location.toHtmlEscaped().toUtf8()
        + "\">Continue</a></body></html>";
    return response;
}

LoopbackHttpServer::LoopbackHttpServer(QObject* parent)
    : QObject(parent)
{
    connect(&server_, &QTcpServer::newConnection, this, &LoopbackHttpServer::accept);
}

bool LoopbackHttpServer::listen(quint16 port)
{
    if (server_.isListening())
        return true;
    if (!server_.listen(QHostAddress::LocalHost, port)) {
        LOG_WARN("the service pages are not served: {}", server_.errorString().toStdString());
        return false;
    }
    LOG_INFO("service pages served on port {}", server_.serverPort());
    return true;
}

QUrl LoopbackHttpServer::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(server_.serverPort()));
}

void LoopbackHttpServer::addRoute(const QByteArray& method, const QString& prefix, Handler handler)
{
    routes_.push_back({ method, prefix, std::move(handler) });
}

bool LoopbackHttpServer::isOwnAuthority(const QByteArray& authority) const
{
    const QByteArray port = ":" + QByteArray::number(server_.serverPort());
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

LoopbackHttpServer::Response LoopbackHttpServer::dispatch(const Request& request) const
{
    if (!isAllowed(request)) {
        Response response;
        response.status = 403;
        response.body = "<!DOCTYPE html><html><body><h1>Forbidden</h1></body></html>";
        return response;
    }
    if (request.path.isEmpty()) {
        LOG_INFO("service path refused: {}", loggable(request.rawPath));
        return Response::notFound();
    }
    Response response = route(request);
    if (response.status == 404)
        LOG_INFO("service path not served: {}", loggable(request.rawPath));
    return response;
}

LoopbackHttpServer::Response LoopbackHttpServer::route(const Request& request) const
{
    const Route* best = nullptr;
    bool pathKnown = false;
    for (const Route& route : routes_) {
        if (!request.path.startsWith(route.prefix))
            continue;
        pathKnown = true;
        if (route.method == request.method && (!best || route.prefix.size() > best->prefix.size()))
            best = &route;
    }
    if (best)
        return best->handler(request);
    if (!pathKnown)
        return Response::notFound();
    Response response;
    response.status = 405;
    response.body = "<!DOCTYPE html><html><body><h1>Method not allowed</h1></body></html>";
    return response;
}

void LoopbackHttpServer::accept()
{
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        auto buffer = std::make_shared<QByteArray>();
        QPointer<QTcpSocket> guard(socket);
        connect(socket, &QTcpSocket::readyRead, this, [this, guard, buffer] {
            if (!guard)
                return;
            buffer->append(guard->readAll());
            if (buffer->size() > maxRequestSize + 16 * 1024) {
                Response response;
                response.status = 413;
                answer(guard, response);
                return;
            }
            Request request;
            bool malformed = false;
            if (!parse(*buffer, &request, &malformed))
                return;
            if (malformed) {
                Response response;
                response.status = 400;
                answer(guard, response);
                return;
            }
            answer(guard, dispatch(request));
        });
    }
}

void LoopbackHttpServer::answer(QTcpSocket* socket, const Response& response)
{
    QByteArray head
        = "HTTP/1.1 " + QByteArray::number(response.status) + " " + reason(response.status) + "\r\n";
    head += "Content-Type: " + response.contentType + "\r\n";
    head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    head += "Cache-Control: no-store\r\nConnection: close\r\n";
    for (const auto& [name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    socket->write(head + "\r\n" + response.body);
    socket->disconnectFromHost();
}

} // namespace engine
