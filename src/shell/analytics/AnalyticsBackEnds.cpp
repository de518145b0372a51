/*
 * Turns analytics calls into output: one back end writes a log line and sends the event to the
 * analytics client, the other prints to a stream. Both turn parameter values into text through the
 * same helper. Events that the engine reports by name enter at logTessalyEvent(), which maps the
 * name to an AnalyticsEvent and passes it to the active back end, so it can end up in either of
 * these classes.
 */
#include "shell/analytics/AnalyticsBackEnds.h"

#include "crash/Crashes.h"
#include "log/Log.h"

#include <iostream>

namespace shell {
namespace {

// Decides which values describe() leaves without quotes. Bool is not among the cases, so a true
// value is shown as "true" in quotes.
bool isNumber(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

// Spells a bool out as true or false; other types use QVariant's own text form, which is empty for
// a type that has none.
QString valueText(const QVariant& value)
{
    if (value.metaType().id() == QMetaType::Bool)
        return value.toBool() ? "true" : "false";
    return value.toString();
}

} // namespace

// QVariantMap iterates in key order, so the text does not depend on the order of insertion.
// Parameters page = 12 and mode = night give: Event name ["mode": "night", "page": 12].
QString MACAnalyticsLogger::describe(AnalyticsEvent event, const AnalyticsParameters& parameters)
{
    QString map;
    if (parameters.isEmpty()) {
        // An empty map is written as [:] to tell it from an empty list.
        map = "[:]";
    } else {
        QStringList entries;
        for (auto it = parameters.begin(); it != parameters.end(); ++it) {
            const QString value
                = isNumber(it.value()) ? valueText(it.value()) : "\"" + valueText(it.value()) + "\"";
            entries << "\"" + it.key() + "\": " + value;
        }
        map = "[" + entries.join(", ") + "]";
    }
    return "Event " + rawValue(event) + " " + map;
}

void MACAnalyticsLogger::logEvent(AnalyticsEvent event, const AnalyticsParameters& parameters)
{
    LOG_VERBOSE("{}", describe(event, parameters));
    // The client takes text only, so numbers and bools lose their type here: 12 is sent as "12",
    // without the quotes that describe() adds to text.
    std::map<std::string, std::string> properties;
    for (auto it = parameters.begin(); it != parameters.end(); ++it)
        properties.emplace(it.key().toStdString(), valueText(it.value()).toStdString());
    crash::Analytics::trackEvent(rawValue(event).toStdString(), properties);
}

void MACAnalyticsLogger::setUserID(const QString& userID)
{
    // The identifier is the user property of the analytics client only; it
    // is kept out of event names and out of the log.
    crash::Analytics::setUserId(userID.toStdString());
    LOG_VERBOSE("userID set");
}

// Only a reference is kept, so the stream must outlive the logger.
PrintAnalyticsLogger::PrintAnalyticsLogger(std::ostream& out)
    : out_(out)
{
}

PrintAnalyticsLogger::PrintAnalyticsLogger()
    : out_(std::cout)
{
}

void PrintAnalyticsLogger::line(const QString& text)
{
    // Flushing after each line makes it visible at once, even if the process ends abruptly
    // afterwards.
    out_ << text.toStdString() << '\n' << std::flush;
}

void PrintAnalyticsLogger::setUserID(const QString& userID)
{
    line("ANALYTICS: Set user ID [" + userID + "]");
}

void PrintAnalyticsLogger::setUserProperty(const QString& value, const QString& name)
{
    line("ANALYTICS: Set analytics user property " + value + " for name " + name);
}

// Prints one line for the event and then one per parameter in key order, so an event with two
// parameters takes three lines.
void PrintAnalyticsLogger::logEvent(AnalyticsEvent event, const AnalyticsParameters& parameters)
{
    line("ANALYTICS: Logging analytics event " + rawValue(event));
    for (auto it = parameters.begin(); it != parameters.end(); ++it)
        line("   w/data: " + it.key() + " = " + valueText(it.value()));
}

void PrintAnalyticsLogger::setCrashContext(const QString& value, const QString& key)
{
    line("ANALYTICS: Set crash context " + value + " for key " + key);
}

void PrintAnalyticsLogger::setCrashContext(bool value, const QString& key)
{
    // The first literal must be a QString, because two char pointers cannot be joined with +.
    line(QString("ANALYTICS: Set crash context ") + (value ? "true" : "false") + " for key " + key);
}

void PrintAnalyticsLogger::setCrashLog(CrashLogMessage message)
{
    line("ANALYTICS: Set crash log " + rawValue(message));
}

void PrintAnalyticsLogger::logNonFatalException(const QString& description)
{
    line("ANALYTICS: Non Fatal Exception " + description);
}

void AppAnalytics::logTessalyEvent(const QString& name, const std::map<QString, QString>& parameters)
{
    const auto event = analyticsEventFromRawValue(name);
    // A name that matches no case exactly is logged as an error and dropped; nothing reaches the
    // back end.
    if (!event) {
        logging::osLog(logging::Log::error(), logging::OsLogType::Error,
            "Unknown analytics event: " + name.toStdString());
        return;
    }
    AnalyticsParameters map;
    // The engine's values are all text, so describe() later puts even a number such as 12 in
    // quotes.
    for (const auto& [key, value] : parameters)
        map.insert(key, value);
    logEvent(*event, map);
}

} // namespace shell
