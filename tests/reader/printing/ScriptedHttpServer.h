/*
 * Answers HTTP requests from a table of routes so that tests can download without a real network.
 * Each new connection gets handlers that collect the request up to its blank line, log the path,
 * send the routed answer or a 404 and hang up. The handlers run from Qt's event loop, so a test
 * must keep that loop running while it waits for a download.
 */
#pragma once

// An HTTP server on 127.0.0.1 with scripted answers per path, a request log
// and a count of the connections open at the same time.

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace printingtest {

class ScriptedHttpServer {
public:
    struct Answer {
        Answer(int status = 200, QByteArray contentType = "image/png", QByteArray body = {},
            QByteArray extraHeaders = {})
            : status(status)
            , contentType(std::move(contentType))
            , body(std::move(body))
            , extraHeaders(std::move(extraHeaders))
        {
        }
        int status;
        QByteArray contentType;
        QByteArray body;
        QByteArray extraHeaders; // "Name: value\r\n" lines
    };

    ScriptedHttpServer()
    {
        // Port 0 lets the system pick a free port, which url() then reads back.
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            // One signal may stand for several waiting connections, so the loop takes them until
            // none is left.
            while (QTcpSocket* socket = server_.nextPendingConnection())
                serve(socket);
        });
    }

    QString url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
    }
    void route(const QString& path, Answer answer) { routes_[path] = std::move(answer); }
    const std::vector<QString>& requests() const { return requests_; }
    int mostAtOnce() const { return mostAtOnce_; }

private:
    void serve(QTcpSocket* socket)
    {
        ++open_;
        mostAtOnce_ = std::max(mostAtOnce_, open_);
        auto buffer = std::make_shared<QByteArray>();
        auto counted = std::make_shared<bool>(true);
        // Runs twice for an answered connection, before the answer and again on disconnect. The
        // shared flag lets only the first call count, so open_ goes from 1 to 0 and not on to −1.
        const auto close = [this, counted] {
            if (*counted) {
                *counted = false;
                --open_;
            }
        };
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [socket, close] {
            close();
            socket->deleteLater();
        });
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer, close] {
            // A request may arrive in pieces, so they are gathered until the empty line that ends
            // the headers.
            buffer->append(socket->readAll());
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            // "GET /print/t/1.png HTTP/1.1" yields "/print/t/1.png". The method is ignored and a
            // query string is dropped.
            const QString path = QUrl(QString::fromLatin1(buffer->left(end).split(' ').value(1))).path();
            buffer->clear();
            requests_.push_back(path);
            Answer answer { 404, "text/html", "<html><body>Not found</body></html>" };
            if (auto it = routes_.find(path); it != routes_.end())
                answer = it->second;
            QByteArray response = "HTTP/1.1 " + QByteArray::number(answer.status) + " Scripted\r\n";
            // The extra headers are inserted as they are, so each must end in "\r\n" or it would
            // run into Content-Length.
            response += "Content-Type: " + answer.contentType + "\r\n" + answer.extraHeaders;
            response += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
            response += "Connection: close\r\n\r\n";
            response += answer.body;
            // Counted as closed before writing: a client that opens its next connection as soon as
            // it has the answer would otherwise seem to overlap with this one.
            close();
            socket->write(response);
            socket->disconnectFromHost();
        });
    }

    QTcpServer server_;
    std::map<QString, Answer> routes_;
    std::vector<QString> requests_;
    int open_ = 0;
    int mostAtOnce_ = 0;
};

} // namespace printingtest
