// The loopback server under what another user of the machine can send it:
// floods of connections, endless headers, oversized bodies and silence. Every
// connection goes to 127.0.0.1 only, in bounded numbers, and ends by itself.

#include "SessionTestSupport.h"

#include "engine/service/LocalBookService.h"
#include "engine/service/LoopbackHttpServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace servicetest;

namespace {

struct Raw {
    int status = 0;
    bool closed = false;
    QByteArray body;
};

Raw readAnswer(QTcpSocket& socket, int waitMs)
{
    QByteArray answer;
    Raw raw;
    raw.closed = QTest::qWaitFor(
        [&] {
            answer += socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState;
        },
        waitMs);
    answer += socket.readAll();
    raw.status = answer.left(answer.indexOf("\r\n")).split(' ').value(1).toInt();
    raw.body = answer.mid(answer.indexOf("\r\n\r\n") + 4);
    return raw;
}

Raw send(quint16 port, const QByteArray& bytes, int waitMs = 5000)
{
    QTcpSocket socket;
    socket.connectToHost("127.0.0.1", port);
    if (!socket.waitForConnected(5000))
        return {};
    socket.write(bytes);
    return readAnswer(socket, waitMs);
}

int openDescriptors()
{
    return static_cast<int>(
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
}

// Another process that opens count connections to 127.0.0.1:port (each
// given 100 ms to be taken), reports how many it holds and keeps them until
// it is told to go or 60 s have passed.
class Flood {
public:
    Flood(quint16 port, int count)
    {
        int report[2];
        int stop[2];
        if (::pipe(report) != 0 || ::pipe(stop) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(report[0]);
            ::close(stop[1]);
            run(port, count, report[1], stop[0]);
        }
        ::close(report[1]);
        ::close(stop[0]);
        report_ = report[0];
        stop_ = stop[1];
    }
    ~Flood()
    {
        if (pid_ <= 0)
            return;
        ::close(stop_);
        ::close(report_);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    // How many connections the flood holds, once it has opened them all (-1
    // when it did not say within waitMs).
    int held(int waitMs)
    {
        int count = -1;
        (void)QTest::qWaitFor(
            [&] {
                pollfd p { report_, POLLIN, 0 };
                return ::poll(&p, 1, 0) > 0 && ::read(report_, &count, sizeof count) == sizeof count;
            },
            waitMs);
        return count;
    }

private:
    [[noreturn]] static void run(quint16 port, int count, int report, int stop)
    {
        rlimit limit {};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
        ::alarm(60);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int held = 0;
        for (int i = 0; i < count; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            if (fd < 0)
                break;
            if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
                ++held;
                continue;
            }
            pollfd p { fd, POLLOUT, 0 };
            int error = 0;
            socklen_t length = sizeof error;
            if (errno == EINPROGRESS && ::poll(&p, 1, 100) == 1
                && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0)
                ++held;
            else
                ::close(fd); // not taken: no retries left to arrive later
        }
        (void)!::write(report, &held, sizeof held);
        char byte;
        (void)!::read(stop, &byte, 1);
        ::_exit(0);
    }

    pid_t pid_ = -1;
    int report_ = -1;
    int stop_ = -1;
};

// The process's descriptor limit lowered to a desktop's usual one for a test.
class DescriptorLimit {
public:
    explicit DescriptorLimit(rlim_t soft)
    {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit lowered = saved_;
        lowered.rlim_cur = std::min(soft, saved_.rlim_max);
        ::setrlimit(RLIMIT_NOFILE, &lowered);
    }
    ~DescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &saved_); }

private:
    rlimit saved_ {};
};

class ServiceLoopbackBoundsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        service = std::make_shared<engine::LocalBookService>(fixture.folder());
        service->feedbackForm().setReportFile(QString());
    }
    QByteArray host() const { return "127.0.0.1:" + QByteArray::number(port); }
    QByteArray pageRequest() const { return "GET /pages/help.html HTTP/1.1\r\nHost: " + host() + "\r\n\r\n"; }

    CatalogueFixture fixture;
    std::shared_ptr<engine::LocalBookService> service;
    quint16 port = 0;
};

} // namespace

TEST_F(ServiceLoopbackBoundsTest, AFloodOfIdleConnectionsLeavesThePagesAnsweringAndTheDescriptorsFree)
{
    const DescriptorLimit limit(1024);
    ASSERT_TRUE(service->startPageServer());
    port = service->pageServer()->port();
    const int before = openDescriptors();
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(20);

    Flood flood(port, 3000);
    const int held = flood.held(30000);
    ASSERT_GT(held, 0) << "the flood did not report";
    // The flood's connections that were taken are all being held open by it;
    // the server keeps only its own bound of them.
    const int bound = service->pageServer()->limits().maxConnections > 0
        ? service->pageServer()->limits().maxConnections
        : engine::LoopbackHttpServer::defaultMaxConnections();
    EXPECT_LE(bound, 1024 / 4);
    QTest::qWait(200);
    EXPECT_LE(service->pageServer()->openConnections(), bound);
    EXPECT_LE(openDescriptors(), before + bound + 8);

    // The application's own pages still answer, one after another.
    for (int i = 0; i < 5; ++i) {
        const Raw answer = send(port, pageRequest());
        EXPECT_EQ(answer.status, 200) << "request " << i;
    }
    EXPECT_GT(ticks, 5) << "the main loop stood still";
    // And a new descriptor can still be had (a download's pipe, a file).
    const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    if (fd >= 0)
        ::close(fd);
}

TEST_F(ServiceLoopbackBoundsTest, EndlessHeadersAreCutOffAndTooLargeBodiesRefused)
{
    ASSERT_TRUE(service->startPageServer());
    port = service->pageServer()->port();
    const qsizetype cap = service->pageServer()->limits().maxHeaderBytes;

    // Headers without an end: 431 once they pass the cap, each connection
    // closed, none of them held.
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    const QByteArray endless
        = "GET /pages/help.html HTTP/1.1\r\nHost: " + host() + "\r\nX-Padding: " + QByteArray(cap * 4, 'a');
    for (int i = 0; i < 20; ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost("127.0.0.1", port);
        ASSERT_TRUE(socket->waitForConnected(5000));
        socket->write(endless);
        sockets.push_back(std::move(socket));
    }
    for (auto& socket : sockets) {
        const Raw answer = readAnswer(*socket, 5000);
        EXPECT_TRUE(answer.closed);
        EXPECT_EQ(answer.status, 431);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return service->pageServer()->openConnections() == 0; }, 5000));

    struct Case {
        const char* name;
        QByteArray request;
        int status;
    };
    const QByteArray head = "POST /forms/feedback/formResponse HTTP/1.1\r\nHost: " + host() + "\r\n";
    const Case cases[] = {
        { "a body over the cap", head + "Content-Length: " + QByteArray::number(4 << 20) + "\r\n\r\nx", 413 },
        { "headers over the cap with an end",
            "GET /pages/help.html HTTP/1.1\r\nHost: " + host() + "\r\nX-Padding: " + QByteArray(cap, 'a')
                + "\r\n\r\n",
            431 },
        { "headers under the cap", pageRequest(), 200 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(send(port, c.request).status, c.status) << c.name;
}

TEST_F(ServiceLoopbackBoundsTest, SlowOrSilentClientsAreClosedAfterTheirTimeOut)
{
    engine::LoopbackHttpServer server;
    engine::LoopbackHttpServer::Limits limits;
    limits.headerTimeoutMs = 300;
    limits.idleTimeoutMs = 600;
    limits.requestTimeoutMs = 1200;
    server.setLimits(limits);
    server.addRoute("GET", "/", [](const auto&) { return engine::LoopbackHttpServer::Response(); });
    ASSERT_TRUE(server.listen());
    port = server.port();

    struct Case {
        const char* name;
        QByteArray first; // sent at once
        QByteArray drip; // then one byte of it every 50 ms
    };
    const Case cases[] = {
        { "silent", "", "" },
        { "headers a byte at a time",
            "GET / HTTP/1.1\r\nHost: " + host() + "\r\nX-Slow: ", QByteArray(400, 'a') },
        { "a body a byte at a time",
            "POST / HTTP/1.1\r\nHost: " + host() + "\r\nContent-Length: 1000\r\n\r\n",
            QByteArray(1000, 'a') },
    };
    for (const Case& c : cases) {
        QTcpSocket socket;
        socket.connectToHost("127.0.0.1", port);
        ASSERT_TRUE(socket.waitForConnected(5000)) << c.name;
        socket.write(c.first);
        qsizetype sent = 0;
        QTimer drip;
        QObject::connect(&drip, &QTimer::timeout, [&] {
            if (sent < c.drip.size() && socket.state() == QAbstractSocket::ConnectedState)
                socket.write(c.drip.mid(sent++, 1));
        });
        drip.start(50);
        const bool closed
            = QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, 8000);
        EXPECT_TRUE(closed) << c.name;
        if (!c.drip.isEmpty()) {
            EXPECT_LT(sent, c.drip.size()) << c.name << ": held to the end";
        }
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.openConnections() == 0; }, 5000));
}

TEST_F(ServiceLoopbackBoundsTest, RoutesRunOnTheMainThreadOrOnAWorkerAsTheyAsk)
{
    engine::LoopbackHttpServer server;
    QThread* mainRoute = nullptr;
    QThread* workerRoute = nullptr;
    server.addRoute("GET", "/main", [&](const auto&) {
        mainRoute = QThread::currentThread();
        return engine::LoopbackHttpServer::Response();
    });
    server.addRoute(
        "GET", "/worker",
        [&](const auto&) {
            workerRoute = QThread::currentThread();
            return engine::LoopbackHttpServer::Response();
        },
        engine::LoopbackHttpServer::RunsOn::Worker);
    ASSERT_TRUE(server.listen());
    port = server.port();
    EXPECT_EQ(send(port, "GET /main HTTP/1.1\r\nHost: " + host() + "\r\n\r\n").status, 200);
    EXPECT_EQ(send(port, "GET /worker HTTP/1.1\r\nHost: " + host() + "\r\n\r\n").status, 200);
    EXPECT_EQ(mainRoute, QThread::currentThread());
    EXPECT_NE(workerRoute, nullptr);
    EXPECT_NE(workerRoute, QThread::currentThread());
}
