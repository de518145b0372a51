/*
 * Routes analytics calls from any AnalyticsLoggable to the back end registered in one shared hub.
 * The hub is looked up again on every call, so senders hold no logger, and a hub or back end
 * swapped later takes effect at once. Calls made before registerLogger() are dropped, not queued.
 */
#include "shell/analytics/AnalyticsLogger.h"

namespace shell {
namespace {

std::shared_ptr<AnalyticsLogger>& sharedHub()
{
    static std::shared_ptr<AnalyticsLogger> hub;
    return hub;
}

// Returns a copy of the shared pointer, which keeps the back end alive during the call even if
// activeLogger is replaced meanwhile.
std::shared_ptr<AnalyticsLoggerType> active()
{
    return AnalyticsLogger::shared()->activeLogger;
}

} // namespace

std::shared_ptr<AnalyticsLogger> AnalyticsLogger::shared()
{
    auto& hub = sharedHub();
    // Created on demand, so this never returns null; after setShared(nullptr) the next call makes
    // a fresh hub without a back end.
    if (!hub)
        hub = std::make_shared<AnalyticsLogger>();
    return hub;
}

void AnalyticsLogger::setShared(std::shared_ptr<AnalyticsLogger> logger)
{
    sharedHub() = std::move(logger);
}

void AnalyticsLogger::registerLogger(std::shared_ptr<AnalyticsLoggerType> logger)
{
    if (!activeLogger)
        activeLogger = std::move(logger);
}

void AnalyticsLoggable::setUserID(const QString& userID) const
{
    if (auto logger = active())
        logger->setUserID(userID);
}

void AnalyticsLoggable::setUserProperty(const QString& value, const QString& name) const
{
    if (auto logger = active())
        logger->setUserProperty(value, name);
}

void AnalyticsLoggable::logEvent(AnalyticsEvent event, const AnalyticsParameters& parameters) const
{
    if (auto logger = active())
        logger->logEvent(event, parameters);
}

void AnalyticsLoggable::setCrashContext(const QString& value, const QString& key) const
{
    if (auto logger = active())
        logger->setCrashContext(value, key);
}

// A string literal passed as value selects this overload, since pointer to bool ranks above
// building a QString. Pass a QString for text.
void AnalyticsLoggable::setCrashContext(bool value, const QString& key) const
{
    if (auto logger = active())
        logger->setCrashContext(value, key);
}

void AnalyticsLoggable::setCrashLog(CrashLogMessage message) const
{
    if (auto logger = active())
        logger->setCrashLog(message);
}

void AnalyticsLoggable::logNonFatalException(const QString& description) const
{
    if (auto logger = active())
        logger->logNonFatalException(description);
}

} // namespace shell
