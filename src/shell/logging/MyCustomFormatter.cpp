/*
 * Builds one log line from a message, using only local buffers and constant texts, so calls share
 * no state.
 */
#include "shell/logging/MyCustomFormatter.h"

#include <ctime>

namespace shell {

// The padding keeps the text after the bracket aligned. A flag outside the four cases, including a
// combination of them, reads as "Verbose".
const char* MyCustomFormatter::levelName(unsigned flag)
{
    switch (flag) {
    case logging::FlagError:
        return "Error  ";
    case logging::FlagWarning:
        return "Warning";
    case logging::FlagInfo:
        return "Info   ";
    case logging::FlagDebug:
        return "Debug  ";
    default:
        return "Verbose";
    }
}

std::string MyCustomFormatter::formatLogMessage(const logging::Message& message) const
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(message.timestamp);
    std::tm utc {};
    // The caller's buffer is filled here, unlike gmtime(), which returns shared storage. The
    // result is UTC, which makes the literal +0000 below correct.
    gmtime_r(&seconds, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S +0000", &utc);

    std::string line;
    line.reserve(64 + message.text.size());
    line += stamp;
    line += " [";
    line += levelName(message.flag);
    line += "] ";
    line += message.file;
    line += ':';
    line += std::to_string(message.line);
    line += ' ';
    line += message.function.value_or(std::string());
    line += "  ";
    line += message.text;
    return line;
}

} // namespace shell
