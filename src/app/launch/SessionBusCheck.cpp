/*
 * Probes the D-Bus session bus over a non-blocking local socket, under one time limit for the
 * whole exchange. checkSessionBus() works out the address from the environment and hands it to
 * check(), which turns it into a socket address, connects, sends the first sign-in line and waits
 * for a full line back. The connection serves the probe alone and is closed at the end. Only a
 * Silent outcome changes the environment, so the call has to come before anything that reads the
 * bus address.
 */
#include "app/launch/SessionBusCheck.h"

#include <QList>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace app {
namespace {

// The socket address of the first local-socket entry of a bus address:
// "unix:path=/run/user/1000/bus" or "unix:abstract=/tmp/dbus-x,guid=...".
bool socketAddress(const QByteArray& address, sockaddr_un* out, socklen_t* length)
{
    // A bus address may list several servers separated by semicolons; entries with another
    // transport, or with neither a path nor an abstract key, are passed over.
    for (const QByteArray& entry : address.split(';')) {
        if (!entry.startsWith("unix:"))
            continue;
        for (const QByteArray& pair : entry.mid(5).split(',')) {
            const bool path = pair.startsWith("path=");
            const bool abstract = pair.startsWith("abstract=");
            if (!path && !abstract)
                continue;
            const QByteArray value = QByteArray::fromPercentEncoding(pair.mid(pair.indexOf('=') + 1));
            std::memset(out, 0, sizeof(*out));
            out->sun_family = AF_UNIX;
            // An abstract name is marked by a leading zero byte, which the memset has already put
            // there, so the name is copied one byte further on.
            const std::size_t offset = abstract ? 1 : 0;
            // The strict bound leaves room for a path's closing zero: with Linux's 108-byte
            // sun_path, a path may have 107 bytes and an abstract name 106.
            if (value.isEmpty() || std::size_t(value.size()) + offset >= sizeof(out->sun_path))
                return false;
            // The length counts a path's closing zero but none for an abstract name, where each
            // byte counted is part of the name. On Linux, /run/user/1000/bus gives 2 + 0 + 18 + 1
            // = 21, and abstract /tmp/dbus-x gives 2 + 1 + 11 = 14.
            std::memcpy(out->sun_path + offset, value.constData(), std::size_t(value.size()));
            *length = socklen_t(
                offsetof(sockaddr_un, sun_path) + offset + std::size_t(value.size()) + (abstract ? 0 : 1));
            return true;
        }
    }
    return false;
}

std::int64_t nowMs()
{
    // The monotonic clock keeps the deadline right when the wall clock is set during the wait.
    timespec time {};
    ::clock_gettime(CLOCK_MONOTONIC, &time);
    return std::int64_t(time.tv_sec) * 1000 + time.tv_nsec / 1000000;
}

} // namespace

SessionBusCheck::Outcome SessionBusCheck::check(const QByteArray& address, int boundMs)
{
    sockaddr_un target {};
    socklen_t length = 0;
    if (address.isEmpty() || !socketAddress(address, &target, &length))
        return Outcome::NotChecked;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return Outcome::NotChecked;
    // The deadline is fixed once, so connecting and waiting for the answer share the bound instead
    // of getting it twice.
    const std::int64_t deadline = nowMs() + boundMs;
    const auto waitFor = [&](short events) {
        for (;;) {
            // The time left is worked out again on each turn, so a poll interrupted by a signal
            // resumes with the remainder and not the full bound.
            const std::int64_t left = deadline - nowMs();
            if (left <= 0)
                return false;
            pollfd entry { fd, events, 0 };
            const int ready = ::poll(&entry, 1, int(left));
            if (ready > 0)
                return true;
            if (ready == 0 || errno != EINTR)
                return false;
        }
    };
    Outcome outcome = Outcome::Silent;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&target), length) != 0) {
        // These two mean that the connection cannot finish at once, not that nobody listens; any
        // other error counts as unreachable.
        if (errno != EINPROGRESS && errno != EAGAIN) {
            ::close(fd);
            return Outcome::Unreachable;
        }
        // Stays zero when the wait runs out, which makes the result below Silent; a non-zero
        // socket error makes it Unreachable.
        int error = 0;
        socklen_t size = sizeof(error);
        if (!waitFor(POLLOUT) || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
            ::close(fd);
            return error != 0 ? Outcome::Unreachable : Outcome::Silent;
        }
    }
    // The sign-in's first line: a zero byte, then AUTH EXTERNAL with the
    // user id in hexadecimal digits of its decimal text.
    const QByteArray uid = QByteArray::number(qulonglong(::getuid())).toHex();
    // The zero byte is built on its own because a string literal that starts with one would be
    // appended as empty. User id 1000 is sent as 31303030.
    const QByteArray hello = QByteArray(1, '\0') + "AUTH EXTERNAL " + uid + "\r\n";
    // MSG_NOSIGNAL turns a peer that has hung up into a failed send; otherwise SIGPIPE could end
    // the process.
    if (::send(fd, hello.constData(), std::size_t(hello.size()), MSG_NOSIGNAL) == hello.size()) {
        QByteArray answer;
        char buffer[256];
        // The answer may come in pieces, so they are gathered until a line end appears. What the
        // line says is not examined: a refusal also proves that the bus responds.
        while (!answer.contains("\r\n") && waitFor(POLLIN)) {
            const ssize_t got = ::recv(fd, buffer, sizeof(buffer), 0);
            // A peer that closes, or a read that fails, before a full line has come leaves the
            // outcome Silent.
            if (got <= 0)
                break;
            answer.append(buffer, qsizetype(got));
        }
        if (answer.contains("\r\n"))
            outcome = Outcome::Answered;
    }
    ::close(fd);
    return outcome;
}

SessionBusCheck::Outcome SessionBusCheck::checkSessionBus(int boundMs)
{
    QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    // Without an address the bus library looks for the runtime folder's bus.
    if (address.isEmpty() && !qgetenv("XDG_RUNTIME_DIR").isEmpty())
        address = "unix:path=" + qgetenv("XDG_RUNTIME_DIR") + "/bus";
    // The replacement address lies below /dev/null, which is not a folder, so connecting to it
    // fails immediately. The other outcomes leave the environment as it was.
    const Outcome outcome = check(address, boundMs);
    // An address that fails at once: nothing of this run waits on the bus.
    if (outcome == Outcome::Silent)
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/dev/null/no-session-bus", 1);
    return outcome;
}

} // namespace app
