#pragma once

#include <QString>

namespace shell {

// Tells the user, in a modal alert, about a condition the application cannot
// live with, then ends the program with the message as the reason.
[[noreturn]] void presentFatalError(const QString& title, const QString& message);

} // namespace shell
