#include "SessionTestSupport.h"

#include "engine/books/KRBook.h"
#include "engine/service/FeedbackFormService.h"
#include "engine/service/LocalBookService.h"
#include "engine/service/LoopbackHttpServer.h"
#include "engine/service/PrintPageServer.h"
#include "engine/service/SignedToken.h"

#include <QFile>
#include <QTcpSocket>

#include <gtest/gtest.h>

using namespace servicetest;

namespace {

struct Raw {
    int status = 0;
    QByteArray body;
};

// One request as bytes on the wire, so that nothing between the test and the
// server tidies the path up on the way.
Raw send(quint16 port, const QByteArray& bytes)
{
    QTcpSocket socket;
    socket.connectToHost("127.0.0.1", port);
    EXPECT_TRUE(socket.waitForConnected(5000));
    socket.write(bytes);
    QByteArray answer;
    const bool closed = QTest::qWaitFor(
        [&] {
            answer += socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState;
        },
        5000);
    EXPECT_TRUE(closed);
    answer += socket.readAll();
    Raw raw;
    const QList<QByteArray> status = answer.left(answer.indexOf("\r\n")).split(' ');
    raw.status = status.value(1).toInt();
    raw.body = answer.mid(answer.indexOf("\r\n\r\n") + 4);
    return raw;
}

class ServiceLoopbackRefusalsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        writeBytes(fixture.path("secret.json"), "{\"secret\": true}");
        writeBytes(fixture.path("pages/inner/page.html"), "<html>inner</html>");
        // Links inside the pages folder are served; links out of it are not.
        QFile::link(fixture.path("pages/help.html"), fixture.path("pages/help-link.html"));
        QFile::link(fixture.path("accounts.json"), fixture.path("pages/accounts-link.json"));
        QFile::link(fixture.folder(), fixture.path("pages/root-link"));
        service = std::make_shared<engine::LocalBookService>(fixture.folder());
        service->feedbackForm().setReportFile(QString());
        ASSERT_TRUE(service->startPageServer());
        port = service->pageServer()->port();
        host = "127.0.0.1:" + QByteArray::number(port);
    }

    Raw get(const QByteArray& target, const QByteArray& hostHeader)
    {
        QByteArray request = "GET " + target + " HTTP/1.1\r\n";
        if (!hostHeader.isNull())
            request += "Host: " + hostHeader + "\r\n";
        return send(port, request + "\r\n");
    }
    Raw get(const QByteArray& target) { return get(target, host); }

    Raw post(const QByteArray& target, const QByteArray& body, const QByteArray& origin)
    {
        QByteArray request = "POST " + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
        request += "Content-Type: application/x-www-form-urlencoded\r\n";
        if (!origin.isNull())
            request += "Origin: " + origin + "\r\n";
        request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        return send(port, request);
    }

    static QByteArray feedbackBody()
    {
        QByteArray body;
        for (const QString& key : engine::FeedbackFormService::fieldKeys())
            body += (body.isEmpty() ? "" : "&") + key.toUtf8() + "=x";
        return body;
    }

    CatalogueFixture fixture;
    std::shared_ptr<engine::LocalBookService> service;
    quint16 port = 0;
    QByteArray host;
};

} // namespace

TEST_F(ServiceLoopbackRefusalsTest, PathsThatLeaveThePagesFolderAnswerNotFound)
{
    const QByteArray targets[] = {
        "/pages/../catalogue.json",
        "/pages/../accounts.json",
        "/pages/../cloud/book-a.epub",
        "/pages/%2e%2e/accounts.json",
        "/pages/%2E%2E/catalogue.json",
        "/pages/..%2faccounts.json",
        "/pages/..%2Faccounts.json",
        "/pages/%2E%2E%2Faccounts.json",
        "/pages/%2e%2e%2f%2e%2e%2fetc/passwd",
        "/pages//../accounts.json",
        "//../accounts.json",
        "//pages/../accounts.json",
        "/pages/.%2e/catalogue.json",
        "/pages/%2e./catalogue.json",
        "/pages/./help.html",
        "/pages/%2e/help.html",
        "/pages/..\\catalogue.json",
        "/pages/..%5ccatalogue.json",
        "/pages/..%5Ccatalogue.json",
        "/pages/help.html%00.png",
        "/pages/%00",
        "/pages/%252e%252e/accounts.json",
        "/pages/%c0%ae%c0%ae/accounts.json",
        "/pages/%zz",
        "/pages/%2",
        "/pages/help.html%0d%0aX-Injected:%201",
        "/pages/accounts-link.json",
        "/pages/root-link/accounts.json",
        "/pages/inner/../../secret.json",
        "/pages/inner/%2e%2e/%2e%2e/secret.json",
        "/pages/",
        "/pages/inner",
        "/pages",
        "/catalogue.json",
        "/accounts.json",
        "/secret.json",
        "/cloud/book-a.epub",
        "/",
        "pages/help.html",
        "http://127.0.0.1/pages/../accounts.json",
        "/pages/help.html/",
    };
    for (const QByteArray& target : targets) {
        const Raw answer = get(target);
        EXPECT_EQ(answer.status, 404) << target.constData();
        EXPECT_FALSE(answer.body.contains("signingKey")) << target.constData();
        EXPECT_FALSE(answer.body.contains("password")) << target.constData();
        EXPECT_FALSE(answer.body.contains("secret")) << target.constData();
    }
}

TEST_F(ServiceLoopbackRefusalsTest, PagesInsideThePagesFolderAreServedInEveryHonestSpelling)
{
    const QByteArray targets[] = {
        "/pages/help.html",
        "/pages/help%2ehtml",
        "/pages/help.html?query=..%2f..%2faccounts.json",
        "/pages/help-link.html",
        "/pages/inner%2fpage.html",
        "/pages/inner/page.html",
    };
    for (const QByteArray& target : targets)
        EXPECT_EQ(get(target).status, 200) << target.constData();
}

TEST_F(ServiceLoopbackRefusalsTest, OnlyRequestsNamedForThisServerAreAnswered)
{
    const QByteArray port = QByteArray::number(this->port);
    struct Case {
        QByteArray host;
        int status;
    };
    const Case cases[] = {
        { "127.0.0.1:" + port, 200 }, { "localhost:" + port, 200 }, { "LocalHost:" + port, 200 },
        { QByteArray(), 403 }, // no Host at all
        { "", 403 }, { "evil.example.org:" + port, 403 }, // a rebound name
        { "evil.example.org", 403 }, { "127.0.0.1", 403 },
        { "127.0.0.1:" + QByteArray::number(this->port + 1), 403 },
        { "127.0.0.1:" + port + ".evil.example.org", 403 }, { "localhost.evil.example.org:" + port, 403 },
        { "[::1]:" + port, 403 }, { "127.0.0.1:" + port + "\r\nHost: evil.example.org", 400 }, // two names
    };
    for (const Case& c : cases) {
        const Raw answer = get("/pages/help.html", c.host);
        EXPECT_EQ(answer.status, c.status) << c.host.constData();
        if (c.status != 200) {
            EXPECT_FALSE(answer.body.contains("Help")) << c.host.constData();
        }
    }
}

TEST_F(ServiceLoopbackRefusalsTest, PostsFromAForeignOriginChangeNothing)
{
    const QByteArray port = QByteArray::number(this->port);
    struct Case {
        QByteArray origin;
        int status;
    };
    const Case cases[] = {
        { QByteArray(), 200 }, // the application's own requests carry none
        { "http://127.0.0.1:" + port, 200 },
        { "http://localhost:" + port, 200 },
        { "http://evil.example.org", 403 },
        { "https://127.0.0.1:" + port, 403 },
        { "http://127.0.0.1:" + QByteArray::number(this->port + 1), 403 },
        { "null", 403 },
        { "", 403 },
    };
    std::size_t accepted = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(post(engine::FeedbackFormService::path, feedbackBody(), c.origin).status, c.status)
            << c.origin.constData();
        if (c.status == 200)
            ++accepted;
        EXPECT_EQ(service->feedbackForm().reports().size(), accepted) << c.origin.constData();
    }
    // The sign-on form refuses a foreign page before it looks at the password.
    const QByteArray form = "email=" + QUrl::toPercentEncoding(kEmail) + "&password=x";
    EXPECT_EQ(post("/sign-on", form, "http://evil.example.org").status, 403);
    EXPECT_EQ(post("/sign-on", form, "http://127.0.0.1:" + port).status, 200);
}

TEST_F(ServiceLoopbackRefusalsTest, SessionTokensExpire)
{
    qint64 now = 1'800'000'000;
    service->setClockForTesting([&] { return now; });
    const auto session = service->signIn(kEmail, kPassword);
    const auto claims = engine::readTokenClaims(session.token);
    ASSERT_TRUE(claims);
    EXPECT_EQ(claims->expires, now + engine::LocalBookService::sessionSeconds);
    EXPECT_TRUE(service->isSessionValid(session.token));
    EXPECT_EQ(service->account(session.token).userId, kUserId);

    now += engine::LocalBookService::sessionSeconds;
    EXPECT_FALSE(service->isSessionValid(session.token));
    try {
        service->account(session.token);
        ADD_FAILURE() << "an expired session was accepted";
    } catch (const ReactiveTessalyError& error) {
        EXPECT_EQ(error.code(), ReactiveTessalyError::NotSignedIn);
    }
    // A token without an expiry, signed with the right key, is not a session.
    engine::TokenClaims noExpiry;
    noExpiry.type = QStringLiteral("session");
    noExpiry.subject = kUserId;
    const QString unbounded = engine::signToken(noExpiry, QByteArray(32, 'k'));
    EXPECT_FALSE(service->isSessionValid(unbounded));
}

TEST_F(ServiceLoopbackRefusalsTest, APrintTokenAnswersOnlyWhileItsJobLives)
{
    engine::PrintPageServer::setPageRenderer([](const KRBook&, const KRBookTextRange& span) {
        return QByteArray("PNG of ") + QByteArray::number(span.start().spineIndex());
    });
    const auto pages = engine::PrintPageServer::create(service->pageServer());
    auto path = [&](const QString& url) { return QUrl(url).path().toUtf8(); };
    const auto page = [](int spine) {
        return std::vector<KRBookTextRange> { KRBookTextRange(
            KRBookLocation(spine, 0), KRBookLocation(spine + 1, 0)) };
    };
    std::vector<KRBookTextRange> twoPages = page(1);
    twoPages.push_back(page(2).front());

    const QStringList first = pages->addJob(std::make_shared<const KRBook>(), twoPages);
    ASSERT_EQ(first.size(), 2);
    EXPECT_EQ(get(path(first[1])).status, 200);
    EXPECT_EQ(get(path(first[1])).body, "PNG of 2");
    // Through a foreign name the pages are not given out.
    EXPECT_EQ(get(path(first[1]), "evil.example.org:" + QByteArray::number(port)).status, 403);

    // A forgotten job's token is dead.
    const QString token = QUrl(first[0]).path().section('/', 2, 2);
    pages->forgetJob(token);
    EXPECT_EQ(get(path(first[0])).status, 404);

    // The oldest job dies when too many are live.
    const QStringList oldest = pages->addJob(std::make_shared<const KRBook>(), page(1));
    for (int n = 0; n < engine::PrintPageServer::kMaxJobs; ++n)
        pages->addJob(std::make_shared<const KRBook>(), page(1));
    EXPECT_EQ(get(path(oldest[0])).status, 404);

    // And every job dies when the sign-in ends.
    const QStringList last = pages->addJob(std::make_shared<const KRBook>(), page(1));
    EXPECT_EQ(get(path(last[0])).status, 200);
    pages->forgetAllJobs();
    EXPECT_EQ(get(path(last[0])).status, 404);
    engine::PrintPageServer::setPageRenderer({});
}
