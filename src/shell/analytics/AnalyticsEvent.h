#pragma once

#include "shell/analytics/AnalyticsEventCases.h"
#include "shell/analytics/CrashLogMessageCases.h"

#include <QString>

#include <optional>
#include <vector>

namespace shell {

// A named usage event. Its raw value is the case name.
enum class AnalyticsEvent {
#define RD_ENUM_CASE(name) name,
    RD_ANALYTICS_EVENT_CASES(RD_ENUM_CASE)
#undef RD_ENUM_CASE
};

// A crash-log breadcrumb. Its raw value is the case name.
enum class CrashLogMessage {
#define RD_ENUM_CASE(name) name,
    RD_CRASH_LOG_MESSAGE_CASES(RD_ENUM_CASE)
#undef RD_ENUM_CASE
};

QString rawValue(AnalyticsEvent event);
QString rawValue(CrashLogMessage message);

// Exact, case-sensitive construction from the raw value.
std::optional<AnalyticsEvent> analyticsEventFromRawValue(const QString& raw);
std::optional<CrashLogMessage> crashLogMessageFromRawValue(const QString& raw);

const std::vector<AnalyticsEvent>& allAnalyticsEvents();
const std::vector<CrashLogMessage>& allCrashLogMessages();

} // namespace shell
