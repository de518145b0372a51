/*
 * Runs an embedded book service over a temporary catalogue and checks its page server from the
 * outside, over real loopback connections. SetUp adds files to the catalogue, then builds the
 * service and starts the server, whose base address the tests resolve paths against. Well-formed
 * requests go through fetch(), while malformed ones are written byte by byte to a socket. The
 * waits run the event loop, so client and server code can make progress during a single test.
 */
#include "SessionTestSupport.h"

#include "engine/service/LocalBookService.h"
#include "engine/service/LoopbackHttpServer.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace servicetest;

namespace {

struct Answer {
    int status = 0;
    QByteArray body;
    QString location;
};

// A request through Qt Network, as a browser makes it.
Answer fetch(const QUrl& url, const QByteArray& method = "GET", const QByteArray& body = {})
{
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    // Redirects are not followed, so a test sees the status and Location of the first answer
    // itself.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    QNetworkReply* reply = manager.sendCustomRequest(request, method, body);
    // qWaitFor processes events while it waits; a blocking wait would stall the network code that
    // has to finish the reply.
    EXPECT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 5000));
    Answer answer;
    // If no HTTP answer arrived the attribute is invalid and toInt() gives 0, which matches none
    // of the expected statuses.
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = reply->readAll();
    answer.location = QString::fromUtf8(reply->rawHeader("Location"));
    reply->deleteLater();
    return answer;
}

// Each value is percent-encoded before it enters the query, because QUrlQuery leaves a plus sign
// alone and form decoding reads that as a space. A plus in a password travels as %2B instead.
QByteArray form(const QString& email, const QString& password)
{
    QUrlQuery query;
    query.addQueryItem("email", QString::fromLatin1(QUrl::toPercentEncoding(email)));
    query.addQueryItem("password", QString::fromLatin1(QUrl::toPercentEncoding(password)));
    return query.toString(QUrl::FullyEncoded).toUtf8();
}

class ServicePagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        writeBytes(fixture.path("pages/sign-in.html"), "<html><body><form method=post action=/sign-on>");
        // This file really exists in the catalogue folder beside pages, so a 404 for it shows that
        // the path is refused and not merely absent.
        writeBytes(fixture.path("secret.json"), "{}");
        service = std::make_shared<engine::LocalBookService>(fixture.folder());
        // A fatal failure here makes gtest skip the test body, so no test runs against a server
        // that did not start.
        ASSERT_TRUE(service->startPageServer());
        base = service->pageServer()->baseUrl();
    }
    CatalogueFixture fixture;
    std::shared_ptr<engine::LocalBookService> service;
    QUrl base;
};

} // namespace

TEST_F(ServicePagesTest, ServesThePagesFolderOnTheLoopbackAddressOnly)
{
    EXPECT_EQ(base.host(), "127.0.0.1");
    const Answer help = fetch(base.resolved(QUrl("pages/help.html")));
    EXPECT_EQ(help.status, 200);
    EXPECT_EQ(help.body, "<html><body>Help</body></html>");
    // Nothing outside the pages folder, and nothing outside the catalogue.
    EXPECT_EQ(fetch(base.resolved(QUrl("accounts.json"))).status, 404);
    EXPECT_EQ(fetch(base.resolved(QUrl("secret.json"))).status, 404);
    // The address is joined as text because resolved() removes dot segments while merging paths.
    // The encoded dots try to climb from pages to the folder above.
    EXPECT_EQ(fetch(QUrl(base.toString() + "pages/%2e%2e/accounts.json")).status, 404);
    EXPECT_EQ(fetch(base.resolved(QUrl("pages/missing.html"))).status, 404);
    // The same page answered 200 to GET, so the method alone causes the 405.
    EXPECT_EQ(fetch(base.resolved(QUrl("pages/help.html")), "DELETE").status, 405);
}

TEST_F(ServicePagesTest, TheAddressesOfPagesPointAtTheServer)
{
    const auto locations = service->publicLocations();
    EXPECT_EQ(QUrl(locations.support), base.resolved(QUrl("pages/help.html")));
    // Compared as text, since braces are not legal in a URL and a round trip through QUrl could
    // encode the placeholder.
    EXPECT_EQ(locations.registration,
        base.resolved(QUrl("pages/register.html")).toString() + "?redirect={url-to-redirect-to}");
    // The public addresses leave out what needs an account.
    EXPECT_TRUE(locations.store.isEmpty());
    EXPECT_EQ(locations.serviceSoftwareUpgrade, "https://updates.example.org/appcast.xml");
    EXPECT_TRUE(locations.classes.isEmpty());
    EXPECT_TRUE(locations.userHelp.isEmpty());
}

TEST_F(ServicePagesTest, TheSignOnPageChecksThePasswordAndEndsAtAnOwnSchemeLink)
{
    // A refused password is still an ordinary page with status 200; only the message and the
    // missing link tell it apart from success.
    const Answer refused = fetch(base.resolved(QUrl("sign-on")), "POST", form(kEmail, "wrong"));
    EXPECT_EQ(refused.status, 200);
    EXPECT_TRUE(refused.body.contains("Email or password not accepted"));
    EXPECT_TRUE(refused.location.isEmpty());

    const Answer accepted = fetch(base.resolved(QUrl("sign-on")), "POST", form(kEmail, kPassword));
    EXPECT_EQ(accepted.status, 200);
    // The page goes on to the link at once.
    const qsizetype start = accepted.body.indexOf("content=\"0;url=") + 15;
    // The marker before the link is 15 characters long, so start lies on the link's first
    // character and mid() stops just before the closing quote.
    const QUrl link(QString::fromUtf8(accepted.body.mid(start, accepted.body.indexOf('"', start) - start)));
    EXPECT_EQ(link.scheme(), "qzk");
    EXPECT_EQ(link.host(), "sso");
    const QString token = QUrlQuery(link).queryItemValue("token", QUrl::FullyDecoded);
    ASSERT_FALSE(token.isEmpty());
    // The token taken from the page must be known to the same service object and must lead back to
    // the account that signed on.
    EXPECT_TRUE(service->validateSsoToken(token));
    EXPECT_EQ(service->ssoTokenSubject(token), kUserId);
}

TEST_F(ServicePagesTest, MalformedAndOversizedRequestsAreRefused)
{
    // Sends the bytes exactly as given, which a network access manager would not do for a broken
    // request line or a false length. It returns just the status line.
    auto raw = [&](const QByteArray& bytes) {
        QTcpSocket socket;
        socket.connectToHost("127.0.0.1", base.port());
        EXPECT_TRUE(socket.waitForConnected(5000));
        socket.write(bytes);
        QByteArray answer;
        const bool answered = QTest::qWaitFor(
            [&] {
                answer += socket.readAll();
                // Complete headers are enough, so the wait need not last until the server closes
                // the connection.
                return socket.state() == QAbstractSocket::UnconnectedState || answer.contains("\r\n\r\n");
            },
            5000);
        EXPECT_TRUE(answered);
        return answer.left(answer.indexOf("\r\n"));
    };
    EXPECT_EQ(raw("NONSENSE\r\n\r\n"), "HTTP/1.1 400 Bad Request");
    // No body follows the announced 99999999 bytes. The refusal therefore has to come from the
    // header alone, or the wait would run out.
    EXPECT_EQ(
        raw("POST /sign-on HTTP/1.1\r\nContent-Length: 99999999\r\n\r\n"), "HTTP/1.1 413 Payload Too Large");
}
