/*
 * Works through Qt's event loop: a connection is accepted, its bytes are gathered until the header
 * is complete, then the request is recorded and answered, and the connection closes. Nothing is
 * served until the test lets events run. Routes are looked up at that moment, so they must be set
 * before the request is handled.
 */
#pragma once

// A small HTTP server on 127.0.0.1 for tests: answers each path with a
// scripted answer and keeps every request it got.

#include <QByteArray>
#include <QHostAddress>
#include <QMap>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

#include <map>
#include <memory>
#include <vector>

namespace testsupport {

class LoopbackHttpServer {
public:
    struct Request {
        QByteArray method;
        QByteArray target;
        // Header names in lower case.
        QMap<QByteArray, QByteArray> headers;

        QString path() const { return QUrl(QString::fromLatin1(target)).path(); }
        QUrlQuery query() const { return QUrlQuery(QUrl(QString::fromLatin1(target))); }
    };

    struct Answer {
        int status = 200;
        QByteArray contentType = "application/rss+xml; charset=utf-8";
        QByteArray body;
    };

    LoopbackHttpServer()
    {
        // Port 0 lets the system pick a free port, so tests running side by side don't collide.
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            // Several connections may be waiting by the time the signal is handled, so the queue
            // is emptied each time.
            while (QTcpSocket* socket = server_.nextPendingConnection())
                serve(socket);
        });
    }

    bool isListening() const { return server_.isListening(); }
    quint16 port() const { return server_.serverPort(); }
    QString base() const { return QString("http://127.0.0.1:%1").arg(port()); }
    QUrl url(const QString& pathAndQuery) const { return QUrl(base() + pathAndQuery); }

    void route(const QString& path, Answer answer) { routes_[path] = std::move(answer); }

    const std::vector<Request>& requests() const { return requests_; }

private:
    void serve(QTcpSocket* socket)
    {
        // A header may arrive in several pieces. The buffer is shared by all readyRead calls of
        // this socket and is freed with the connection.
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            // Splitting at the line feed leaves a carriage return on each line, which trimmed()
            // takes off below.
            const QList<QByteArray> lines = buffer->left(end).split('\n');
            buffer->clear();
            Request request;
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            request.method = first.value(0);
            request.target = first.value(1);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QByteArray line = lines[i].trimmed();
                const qsizetype colon = line.indexOf(':');
                if (colon > 0)
                    request.headers[line.left(colon).trimmed().toLower()] = line.mid(colon + 1).trimmed();
            }
            requests_.push_back(request);
            // Stays in place for a path without a route. The lookup ignores the query, so
            // "/feed?a=1" finds the route "/feed".
            Answer answer { 404, "text/plain", "not found" };
            if (auto it = routes_.find(request.path()); it != routes_.end())
                answer = it->second;
            QByteArray response = "HTTP/1.1 " + QByteArray::number(answer.status) + " Scripted\r\n";
            response += "Content-Type: " + answer.contentType + "\r\n";
            response += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
            response += "Connection: close\r\n\r\n";
            response += answer.body;
            socket->write(response);
            // Qt sends the bytes still waiting before it closes, and the disconnected signal then
            // deletes the socket.
            socket->disconnectFromHost();
        });
    }

    QTcpServer server_;
    std::map<QString, Answer> routes_;
    std::vector<Request> requests_;
};

} // namespace testsupport
