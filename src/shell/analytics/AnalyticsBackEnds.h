#pragma once

#include "engine/session/KRAppConfig.h"
#include "shell/analytics/AnalyticsLogger.h"

#include <ostream>

namespace shell {

// The production back end: logs each event and sends it to the crash
// reporting and usage analytics client.
class MACAnalyticsLogger final : public AnalyticsLoggerType {
public:
    // The event as the log shows it: Event name ["key": value, ...].
    static QString describe(AnalyticsEvent event, const AnalyticsParameters& parameters);

    void setUserID(const QString& userID) override;
    void setUserProperty(const QString&, const QString&) override { }
    void logEvent(AnalyticsEvent event, const AnalyticsParameters& parameters) override;
    void setCrashContext(const QString&, const QString&) override { }
    void setCrashContext(bool, const QString&) override { }
    void setCrashLog(CrashLogMessage) override { }
    void logNonFatalException(const QString&) override { }
};

// A development back end that prints every call.
class PrintAnalyticsLogger final : public AnalyticsLoggerType {
public:
    explicit PrintAnalyticsLogger(std::ostream& out);
    PrintAnalyticsLogger();

    void setUserID(const QString& userID) override;
    void setUserProperty(const QString& value, const QString& name) override;
    void logEvent(AnalyticsEvent event, const AnalyticsParameters& parameters) override;
    void setCrashContext(const QString& value, const QString& key) override;
    void setCrashContext(bool value, const QString& key) override;
    void setCrashLog(CrashLogMessage message) override;
    void logNonFatalException(const QString& description) override;

private:
    void line(const QString& text);
    std::ostream& out_;
};

// The engine's analytics sink: events the engine reports by name go to the
// same hub, when the name is one of the application's events.
class AppAnalytics final : public KRAppAnalytics, public AnalyticsLoggable {
public:
    void logTessalyEvent(const QString& name, const std::map<QString, QString>& parameters) override;
};

} // namespace shell
