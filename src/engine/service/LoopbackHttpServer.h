#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QUrl>
#include <QUrlQuery>

#include <functional>
#include <vector>

namespace engine {

// A small HTTP/1.1 server on 127.0.0.1 for the embedded book service's web
// pages, so that they open in a browser and in the application's web views.
// Requests are answered on the main thread by routes, each a method and a
// path prefix; later routes (a print service, a form service) are added the
// same way. Every answer closes its connection.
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

    static constexpr qint64 maxRequestSize = 1 << 20;

    explicit LoopbackHttpServer(QObject* parent = nullptr);

    // Starts listening on 127.0.0.1 (any free port when port is 0).
    bool listen(quint16 port = 0);
    bool isListening() const { return server_.isListening(); }
    quint16 port() const { return server_.serverPort(); }
    // "http://127.0.0.1:<port>/"
    QUrl baseUrl() const;

    // Requests whose path starts with prefix (longest prefix wins).
    void addRoute(const QByteArray& method, const QString& prefix, Handler handler);

private:
    struct Route {
        QByteArray method;
        QString prefix;
        Handler handler;
    };
    void accept();
    void answer(QTcpSocket* socket, const Response& response);
    Response dispatch(const Request& request) const;
    Response route(const Request& request) const;
    bool isAllowed(const Request& request) const;
    bool isOwnAuthority(const QByteArray& authority) const;

    QTcpServer server_;
    std::vector<Route> routes_;
};

} // namespace engine
