// The message-bus check before the application object: a bus that takes the
// connection and never answers is told apart from one that answers its
// sign-in, from a missing one and from addresses that are not checked.
#include "app/launch/SessionBusCheck.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

using app::SessionBusCheck;

// A listening local socket that answers the sign-in's first line, or not.
class FakeBus {
public:
    // The socket is bound and listening before the constructor returns, so a check made right
    // after it finds the bus in place.
    FakeBus(const QString& path, bool answers)
        : answers_(answers)
    {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray bytes = path.toLocal8Bit();
        std::memcpy(address.sun_path, bytes.constData(), std::size_t(bytes.size()));
        EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        // Listening is enough for a client's connect to succeed, because the kernel completes it
        // from the backlog without an accept. The silent bus stops here: its clients get a
        // connection and then not one byte.
        EXPECT_EQ(::listen(fd_, 4), 0);
        if (answers_)
            server_ = std::thread([this] { serve(); });
    }
    ~FakeBus()
    {
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        // The shutdown above wakes an accept that serve() is blocked in, which ends its loop and
        // lets this join return. The silent bus never started a thread, so there is nothing to
        // join.
        if (server_.joinable())
            server_.join();
    }

private:
    void serve()
    {
        for (;;) {
            const int client = ::accept(fd_, nullptr, nullptr);
            if (client < 0)
                return;
            QByteArray line;
            char buffer[128];
            // A stream socket may deliver the line in pieces, so bytes gather until the line
            // ending is seen. A client that closes early ends the loop with a partial line.
            while (!line.contains("\r\n")) {
                const ssize_t got = ::recv(client, buffer, sizeof(buffer), 0);
                if (got <= 0)
                    break;
                line.append(buffer, qsizetype(got));
            }
            // A D-Bus client sends one zero byte before its first command. The zero is built by
            // count because one inside a string literal would end the text there. The reply is 37
            // bytes: "OK ", 32 digits and the two-byte line ending.
            if (line.startsWith(QByteArray(1, '\0') + "AUTH EXTERNAL "))
                ::send(client, "OK 0123456789abcdef0123456789abcdef\r\n", 37, MSG_NOSIGNAL);
            ::close(client);
        }
    }

    bool answers_;
    int fd_ = -1;
    std::thread server_;
};

TEST(SessionBusCheck, TellsABusThatAnswersFromOneThatTakesTheConnectionAndSaysNothing)
{
    QTemporaryDir dir;
    const QString answering = dir.filePath("answering");
    const QString silent = dir.filePath("silent");
    FakeBus one(answering, true);
    FakeBus other(silent, false);

    struct Case {
        QByteArray address;
        SessionBusCheck::Outcome outcome;
    };
    // A suffix after a comma leaves the path usable, and a tcp entry is passed over for the unix
    // one behind it. The 200-character path is longer than the 108 bytes sun_path holds on Linux.
    const Case cases[] = {
        { "unix:path=" + answering.toLocal8Bit(), SessionBusCheck::Outcome::Answered },
        { "unix:path=" + answering.toLocal8Bit() + ",guid=0123", SessionBusCheck::Outcome::Answered },
        { "tcp:host=localhost,port=1;unix:path=" + answering.toLocal8Bit(),
            SessionBusCheck::Outcome::Answered },
        { "unix:path=" + silent.toLocal8Bit(), SessionBusCheck::Outcome::Silent },
        { "unix:path=" + dir.filePath("none").toLocal8Bit(), SessionBusCheck::Outcome::Unreachable },
        { "", SessionBusCheck::Outcome::NotChecked },
        { "tcp:host=localhost,port=1", SessionBusCheck::Outcome::NotChecked },
        { "unix:path=", SessionBusCheck::Outcome::NotChecked },
        { "unix:path=" + QByteArray(200, 'x'), SessionBusCheck::Outcome::NotChecked },
        { "garbage", SessionBusCheck::Outcome::NotChecked },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        EXPECT_EQ(SessionBusCheck::check(c.address, 300), c.outcome);
    }
}

TEST(SessionBusCheck, ASilentSessionBusIsReplacedByAnAddressThatFailsAtOnce)
{
    QTemporaryDir dir;
    FakeBus silent(dir.filePath("bus"), false);
    const QByteArray before = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + dir.filePath("bus").toLocal8Bit());
    EXPECT_EQ(SessionBusCheck::checkSessionBus(300), SessionBusCheck::Outcome::Silent);
    const QByteArray replaced = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    EXPECT_EQ(SessionBusCheck::check(replaced, 300), SessionBusCheck::Outcome::Unreachable);
    // The environment belongs to the whole test process, so the old value goes back. qgetenv gives
    // an empty array for an unset variable, hence the unsetting.
    if (before.isEmpty())
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
        qputenv("DBUS_SESSION_BUS_ADDRESS", before);
}

} // namespace
