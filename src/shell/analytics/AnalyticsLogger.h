#pragma once

#include "shell/analytics/AnalyticsEvent.h"

#include <QString>
#include <QVariantMap>

#include <memory>

namespace shell {

// Parameters of a usage event: text keys, values of text or numbers.
using AnalyticsParameters = QVariantMap;

// A back end that usage events are reported to.
class AnalyticsLoggerType {
public:
    virtual ~AnalyticsLoggerType() = default;
    virtual void setUserID(const QString& userID) = 0;
    virtual void setUserProperty(const QString& value, const QString& name) = 0;
    virtual void logEvent(AnalyticsEvent event, const AnalyticsParameters& parameters) = 0;
    virtual void setCrashContext(const QString& value, const QString& key) = 0;
    virtual void setCrashContext(bool value, const QString& key) = 0;
    virtual void setCrashLog(CrashLogMessage message) = 0;
    virtual void logNonFatalException(const QString& description) = 0;
};

// The hub that holds the one active back end.
class AnalyticsLogger {
public:
    static std::shared_ptr<AnalyticsLogger> shared();
    // Replaces the hub for all later calls (tests).
    static void setShared(std::shared_ptr<AnalyticsLogger> logger);

    // Makes the back end active unless one is active already: the first
    // registration wins.
    void registerLogger(std::shared_ptr<AnalyticsLoggerType> logger);

    std::shared_ptr<AnalyticsLoggerType> activeLogger;
};

// Mix-in of every sender of usage events: each call goes to the active back
// end of the hub at the moment of the call, and does nothing without one.
class AnalyticsLoggable {
public:
    void setUserID(const QString& userID) const;
    void setUserProperty(const QString& value, const QString& name) const;
    void logEvent(AnalyticsEvent event, const AnalyticsParameters& parameters = {}) const;
    void setCrashContext(const QString& value, const QString& key) const;
    void setCrashContext(bool value, const QString& key) const;
    void setCrashLog(CrashLogMessage message) const;
    void logNonFatalException(const QString& description) const;

protected:
    ~AnalyticsLoggable() = default;
};

} // namespace shell
