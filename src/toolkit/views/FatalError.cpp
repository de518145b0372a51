/*
 * Keeps one process-wide handler and ends the process by abort, logging the failure first when
 * there is no handler or the handler returns.
 */
#include "toolkit/views/FatalError.h"

#include "log/Log.h"

#include <cstdlib>

namespace toolkit {
namespace {

FatalErrorHandler& handler()
{
    static FatalErrorHandler installed;
    return installed;
}

} // namespace

void setFatalErrorHandler(FatalErrorHandler h)
{
    handler() = std::move(h);
}

void fatalError(const QString& title, const QString& message)
{
    if (auto h = handler())
        h(title, message);
    LOG_ERROR("{}: {}", title, message);
    std::abort();
}

} // namespace toolkit
