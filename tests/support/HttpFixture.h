#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <deque>
#include <functional>
#include <vector>

namespace testsupport {

// A scripted HTTP server on 127.0.0.1 for tests of the application's
// requests: it logs every request it has read in full, answers each with
// the next scripted reply (200 with an empty body when none is left), can
// hold a reply back until released, and can stop listening so that new
// connections are refused.
class HttpFixture : public QObject {
public:
    struct Request {
        QByteArray method;
        QByteArray target;
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QList<QByteArray> headerNames; // in the order received
        QByteArray body;
    };
    struct Reply {
        int status = 200;
        QByteArray body;
        bool hold = false; // answered only by releaseHeld()
    };

    HttpFixture()
    {
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] { accept(); });
        server_.listen(QHostAddress::LocalHost, 0);
        port_ = server_.serverPort();
    }

    QUrl url(const QString& path = QStringLiteral("/forms/test/formResponse")) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path));
    }
    quint16 port() const { return port_; }

    void script(Reply reply) { replies_.push_back(std::move(reply)); }
    const std::vector<Request>& requests() const { return requests_; }
    int heldCount() const { return int(held_.size()); }

    // Answers the held requests with 200.
    void releaseHeld()
    {
        for (auto& socket : held_)
            if (socket)
                respond(socket, Reply {});
        held_.clear();
    }
    // New connections are refused from now on.
    void refuse() { server_.close(); }

    // Runs the event loop until the condition holds (at most a few seconds
    // of wall time, as a guard against a hang; no test waits on it).
    static bool spinUntil(const std::function<bool()>& condition, int guardMs = 5000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!condition()) {
            if (timer.elapsed() > guardMs)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return true;
    }

private:
    void accept()
    {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            auto* buffer = new QByteArray;
            QObject::connect(socket, &QObject::destroyed, [buffer] { delete buffer; });
            QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
                buffer->append(socket->readAll());
                read(socket, *buffer);
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    void read(QTcpSocket* socket, QByteArray& buffer)
    {
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        Request request;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        for (int i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            request.headers.insert(name, line.mid(colon + 1).trimmed());
            request.headerNames.append(name);
        }
        const qsizetype length = request.headers.value("content-length", "0").toLongLong();
        if (buffer.size() < end + 4 + length)
            return;
        request.body = buffer.mid(end + 4, length);
        buffer.clear();
        requests_.push_back(request);
        Reply reply;
        if (!replies_.empty()) {
            reply = replies_.front();
            replies_.pop_front();
        }
        if (reply.hold) {
            held_.push_back(socket);
            return;
        }
        respond(socket, reply);
    }

    static void respond(QTcpSocket* socket, const Reply& reply)
    {
        QByteArray text = "HTTP/1.1 " + QByteArray::number(reply.status) + " Scripted\r\n";
        text += "Content-Type: text/plain\r\nContent-Length: " + QByteArray::number(reply.body.size())
            + "\r\nConnection: close\r\n\r\n" + reply.body;
        socket->write(text);
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    quint16 port_ = 0;
    std::deque<Reply> replies_;
    std::vector<Request> requests_;
    std::vector<QPointer<QTcpSocket>> held_;
};

} // namespace testsupport
