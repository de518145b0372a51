#include "shell/logging/MyCustomFormatter.h"

#include <gtest/gtest.h>

#include <cstdlib>

using shell::MyCustomFormatter;

namespace {

logging::Message message(unsigned flag, std::optional<std::string> function)
{
    logging::Message m;
    m.flag = flag;
    // 2024-01-31 13:05:09 UTC
    m.timestamp = std::chrono::system_clock::from_time_t(1706706309);
    m.function = std::move(function);
    m.file = "AppCoordinator";
    m.line = 123;
    m.text = "text";
    return m;
}

} // namespace

TEST(MyCustomFormatter, LevelNamesAreSevenCharactersWide)
{
    const std::vector<std::pair<unsigned, std::string>> cases = {
        { 1, "Error  " },
        { 2, "Warning" },
        { 4, "Info   " },
        { 8, "Debug  " },
        { 16, "Verbose" },
        { 0, "Verbose" },
        { 3, "Verbose" },
        { 5, "Verbose" },
        { 6, "Verbose" },
        { 7, "Verbose" },
    };
    for (const auto& [flag, name] : cases)
        EXPECT_EQ(MyCustomFormatter::levelName(flag), name) << flag;
}

TEST(MyCustomFormatter, FormatsTheWholeLine)
{
    const MyCustomFormatter formatter;
    EXPECT_EQ(formatter.formatLogMessage(message(8, "start()")),
        "2024-01-31 13:05:09 +0000 [Debug  ] AppCoordinator:123 start()  text");
}

TEST(MyCustomFormatter, MissingFunctionLeavesThreeBlanks)
{
    const MyCustomFormatter formatter;
    EXPECT_EQ(formatter.formatLogMessage(message(16, std::nullopt)),
        "2024-01-31 13:05:09 +0000 [Verbose] AppCoordinator:123   text");
}

TEST(MyCustomFormatter, TimeStampIsUtcWhateverTheTimeZone)
{
    const char* old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    setenv("TZ", "America/New_York", 1);
    tzset();
    const MyCustomFormatter formatter;
    const std::string line = formatter.formatLogMessage(message(1, "f"));
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    EXPECT_EQ(line.substr(0, 25), "2024-01-31 13:05:09 +0000");
}
