#pragma once

#include <QString>

#include <functional>

namespace toolkit {

// What ends the application on a failure it cannot get past (a view
// controller that its storyboard cannot create). The application installs
// its fatal alert here at start-up; until then the failure is logged and the
// process aborts. A handler must not return: when it does, the process
// aborts all the same.
using FatalErrorHandler = std::function<void(const QString& title, const QString& message)>;

// An empty handler restores the default.
void setFatalErrorHandler(FatalErrorHandler handler);

[[noreturn]] void fatalError(const QString& title, const QString& message);

} // namespace toolkit
