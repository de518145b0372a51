/*
 * Carries signals from the handler to the event loop through a pipe. The handler writes the signal
 * number as one byte, the notifier wakes the event loop, and drain() emits received() for each
 * byte. The pipe is shared by the process, and a valid read end marks it as taken.
 */
#include "platform/TerminationSignals.h"

#include "log/Log.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace platform {
namespace {

// The write end is all a handler touches: write(2) is async-signal-safe.
int pipeFds[2] = { -1, -1 };

extern "C" void onTerminationSignal(int signalNumber)
{
    // The handler can interrupt code that is about to read errno, so write() must leave no trace
    // in it.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(pipeFds[1], &byte, 1);
    errno = saved;
}

} // namespace

const std::vector<int>& TerminationSignals::signalNumbers()
{
    static const std::vector<int> numbers = { SIGTERM, SIGINT, SIGHUP };
    return numbers;
}

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent)
{
    // The second object stays uninstalled, so its destructor leaves the pipe and handlers of the
    // first alone.
    if (pipeFds[0] >= 0) {
        LOG_ERROR("termination signals are already handled");
        return;
    }
    // Non-blocking at both ends: a full pipe cannot stall the handler, and an empty one ends the
    // loop in drain().
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        LOG_ERROR("termination signals cannot be handled: {}", std::strerror(errno));
        pipeFds[0] = pipeFds[1] = -1;
        return;
    }
    notifier_ = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { drain(); });
    struct sigaction action { };
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // Installed last, when the pipe and its reader are ready for the first signal.
    for (const int number : signalNumbers())
        ::sigaction(number, &action, nullptr);
    installed_ = true;
}

TerminationSignals::~TerminationSignals()
{
    if (!installed_)
        return;
    struct sigaction action { };
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    // The default action comes back before the pipe closes, so no handler writes to a closed
    // descriptor.
    for (const int number : signalNumbers())
        ::sigaction(number, &action, nullptr);
    delete notifier_.data();
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    pipeFds[0] = pipeFds[1] = -1;
}

void TerminationSignals::drain()
{
    unsigned char bytes[16];
    ssize_t count = 0;
    while ((count = ::read(pipeFds[0], bytes, sizeof bytes)) > 0)
        for (ssize_t i = 0; i < count; ++i)
            emit received(bytes[i]);
}

} // namespace platform
