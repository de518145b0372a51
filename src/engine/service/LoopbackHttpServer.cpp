#include "engine/service/LoopbackHttpServer.h"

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
    const QUrl target(QString::fromLatin1(first[1]));
    request->path = target.path(QUrl::FullyDecoded);
    request->query = QUrlQuery(target);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            request->headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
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

LoopbackHttpServer::Response LoopbackHttpServer::dispatch(const Request& request) const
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
