#pragma once

#include <QByteArray>

namespace app {

// The desktop message bus is asked, before the application object exists,
// whether it answers: the application object's set-up (accessibility, the
// desktop's settings) waits on the bus without a bound of its own, and a bus
// that accepts connections but does not answer would hold the start for the
// bus library's 25 s call time-out. The check opens the bus's socket and
// begins its sign-in (AUTH EXTERNAL); a bus that has not answered within the
// bound is left out of this run.
class SessionBusCheck {
public:
    enum class Outcome {
        Answered, // the bus answered its sign-in
        Silent, // it took the connection and said nothing within the bound
        Unreachable, // no socket at the address (Qt finds that out at once)
        NotChecked, // no address, or one that is not a local socket
    };

    // Checks the bus at the address (as in DBUS_SESSION_BUS_ADDRESS).
    static Outcome check(const QByteArray& address, int boundMs);

    // Checks the session bus of the environment; a silent bus is replaced,
    // in this process's environment, by an address that fails at once.
    static Outcome checkSessionBus(int boundMs = 2000);
};

} // namespace app
