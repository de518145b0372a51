#pragma once

#include "log/Log.h"

namespace shell {

// The line format of the log files:
// "2024-01-31 13:05:09 +0000 [Debug  ] AppCoordinator:123 start()  text".
// Stateless, so the file sink may call it from any thread.
class MyCustomFormatter final : public logging::Formatter {
public:
    std::string formatLogMessage(const logging::Message& message) const override;

    // The level name, always seven characters wide.
    static const char* levelName(unsigned flag);
};

} // namespace shell
