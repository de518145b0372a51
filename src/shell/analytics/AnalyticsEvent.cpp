/*
 * Maps events and crash-log messages to their names and back. For each enum a table is filled
 * once, on first use, from the same case-list macro that declares the enum, so the two stay in
 * step. Enum to name is an index into a vector; name to enum is a hash lookup.
 */
#include "shell/analytics/AnalyticsEvent.h"

#include <QHash>

namespace shell {
namespace {

// Position is the key: cases[i] and names[i] belong to the enumerator with value i. This holds
// because the enumerators have no explicit values and are added in declaration order.
template <typename Enum> struct RawValues {
    std::vector<Enum> cases;
    std::vector<QString> names;
    QHash<QString, Enum> byName;

    void add(Enum value, const char* name)
    {
        cases.push_back(value);
        names.emplace_back(QString::fromLatin1(name));
        byName.insert(names.back(), value);
    }
};

const RawValues<AnalyticsEvent>& eventValues()
{
    static const RawValues<AnalyticsEvent> values = [] {
        RawValues<AnalyticsEvent> v;
// Expands to one add() per case, with #name as its text.
#define RD_ADD_CASE(name) v.add(AnalyticsEvent::name, #name);
        RD_ANALYTICS_EVENT_CASES(RD_ADD_CASE)
#undef RD_ADD_CASE
        return v;
    }();
    return values;
}

const RawValues<CrashLogMessage>& crashLogValues()
{
    static const RawValues<CrashLogMessage> values = [] {
        RawValues<CrashLogMessage> v;
#define RD_ADD_CASE(name) v.add(CrashLogMessage::name, #name);
        RD_CRASH_LOG_MESSAGE_CASES(RD_ADD_CASE)
#undef RD_ADD_CASE
        return v;
    }();
    return values;
}

} // namespace

QString rawValue(AnalyticsEvent event)
{
    // at() throws std::out_of_range for a value cast from outside the enum. For crash messages,
    // app_did_become_active is the second case, so index 1.
    return eventValues().names.at(static_cast<std::size_t>(event));
}

QString rawValue(CrashLogMessage message)
{
    return crashLogValues().names.at(static_cast<std::size_t>(message));
}

std::optional<AnalyticsEvent> analyticsEventFromRawValue(const QString& raw)
{
    const auto& byName = eventValues().byName;
    const auto it = byName.constFind(raw);
    // Copies the value out of the hash; an unknown name, or one in different case, gives nullopt.
    return it == byName.constEnd() ? std::nullopt : std::optional(*it);
}

std::optional<CrashLogMessage> crashLogMessageFromRawValue(const QString& raw)
{
    const auto& byName = crashLogValues().byName;
    const auto it = byName.constFind(raw);
    return it == byName.constEnd() ? std::nullopt : std::optional(*it);
}

const std::vector<AnalyticsEvent>& allAnalyticsEvents()
{
    // The reference stays valid until the program's static objects are destroyed, as the table is
    // a static that is not changed after it is built.
    return eventValues().cases;
}

const std::vector<CrashLogMessage>& allCrashLogMessages()
{
    return crashLogValues().cases;
}

} // namespace shell
