#pragma once

// Crash capture: handlers for the fatal signals and std::terminate that leave
// a marker file for the next run.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace crash::detail {

// Installs the handlers; the marker is written to markerPath. Call on the
// main thread (it also gets an alternate signal stack, so that a stack
// overflow is caught too).
void installCrashHandlers(const std::string& markerPath);
// Puts back the handlers that were there before installCrashHandlers.
void uninstallCrashHandlers();
bool crashHandlersInstalled();

// "key: value" lines about the running session that every marker carries.
// Newlines in values are replaced by blanks.
void setSessionInfo(
    std::chrono::system_clock::time_point startTime, std::string_view appVersion, std::string_view appBuild);

const char* signalName(int signal);

// What a marker file says.
struct Marker {
    int signal = 0;
    std::string signalName;
    std::string reason;
    std::chrono::system_clock::time_point crashTime;
    std::chrono::system_clock::time_point appStartTime;
    long processId = 0;
    std::string address;
    std::string appVersion;
    std::string appBuild;
    std::vector<std::string> backtrace;
};

Marker parseMarker(std::string_view text);

} // namespace crash::detail
