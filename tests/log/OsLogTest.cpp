/*
 * Checks the logging front end by the text it hands to the system log. A capture object swaps the
 * log's stream for a string stream, the test logs through osLog() or through a Logger with the
 * shared system sink, and the captured text is then compared or searched. Expected lines start
 * from the subsystem name asked of Log::general(), so no test spells that name out. Format
 * rendering is also tested by itself, with arguments that are already strings.
 */
#include "log/Log.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <thread>

namespace {

using namespace logging;

// Redirects the system log for as long as the object lives. The destructor passes null, not a
// stream set earlier, so captures must not overlap; the loops below make one per row and let it
// end before the next.
class SystemLogCapture {
public:
    SystemLogCapture() { setSystemLogStreamForTesting(&stream); }
    ~SystemLogCapture() { setSystemLogStreamForTesting(nullptr); }
    std::string text() const { return stream.str(); }
    std::ostringstream stream;
};

TEST(OsLog, HandlesShareOneSubsystemAndHaveTheirCategories)
{
    struct Row {
        const OsLog& handle;
        const char* category;
    };
    const Row rows[] = {
        { Log::general(), "general" },
        { Log::warning(), "warning" },
        { Log::error(), "error" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.category);
        EXPECT_EQ(row.handle.category(), row.category);
        EXPECT_EQ(row.handle.subsystem(), Log::general().subsystem());
        EXPECT_NE(row.handle.subsystem().find('.'), std::string::npos) << "reverse-domain text";
    }
}

TEST(OsLog, EachHandleIsMadeOncePerProcessFromAnyThread)
{
    std::vector<std::thread> threads;
    std::mutex mutex;
    // The eight threads insert 24 addresses in all, and the set drops repeats, so three remain
    // only if every thread got the same three objects.
    std::set<const OsLog*> seen;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            const OsLog* handles[] = { &Log::general(), &Log::warning(), &Log::error() };
            std::lock_guard lock(mutex);
            seen.insert(std::begin(handles), std::end(handles));
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(seen.size(), 3u);
}

TEST(OsLog, WritesCategoryAndTypeToTheSystemLog)
{
    struct Row {
        const OsLog& handle;
        OsLogType type;
        const char* expected;
    };
    const std::string subsystem = Log::general().subsystem();
    // The level follows the type and the bracketed word follows the handle: the warning handle
    // with the Default type still prints info.
    const Row rows[] = {
        { Log::general(), OsLogType::Default, "<info> [general] hello" },
        { Log::warning(), OsLogType::Default, "<info> [warning] hello" },
        { Log::error(), OsLogType::Error, "<error> [error] hello" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.expected);
        SystemLogCapture capture;
        osLog(row.handle, row.type, "hello");
        EXPECT_EQ(capture.text(), subsystem + " " + row.expected + "\n");
    }
}

TEST(OsLog, FormatPlaceholdersTakeTheArgumentsWithoutPrivacyMarkers)
{
    SystemLogCapture capture;
    osLog(Log::general(), OsLogType::Default, "opened %{public}@ at page %d", std::string("Biology"), 12);
    EXPECT_NE(capture.text().find("[general] opened Biology at page 12"), std::string::npos)
        << capture.text();
}

TEST(OsLog, RenderFormat)
{
    struct Row {
        const char* format;
        std::vector<std::string> arguments;
        const char* expected;
    };
    // Arguments fill the placeholders from left to right as ready text, so %.2f yields 6 and not
    // 6.00. A placeholder with no argument left becomes empty, surplus arguments are dropped, and
    // an unknown or unfinished % sequence stays as written.
    const Row rows[] = {
        { "plain", {}, "plain" },
        { "%{public}@ and %{private}@", { "a", "b" }, "a and b" },
        { "%@/%d/%ld/%u/%s/%.2f", { "1", "2", "3", "4", "5", "6" }, "1/2/3/4/5/6" },
        { "100%% sure", {}, "100% sure" },
        { "missing %@", {}, "missing " },
        { "extra %d", { "1", "2" }, "extra 1" },
        { "not a %y placeholder", {}, "not a %y placeholder" },
        { "trailing %", {}, "trailing %" },
        { "%{public}d items", { "7" }, "7 items" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.format);
        EXPECT_EQ(renderOsLogFormat(row.format, row.arguments), row.expected);
    }
}

TEST(SystemLogSink, WritesOneLinePerMessageWithItsLevel)
{
    struct Row {
        unsigned flag;
        const char* level;
    };
    const Row rows[] = {
        { FlagError, "error" },
        { FlagWarning, "warning" },
        { FlagInfo, "info" },
        { FlagDebug, "debug" },
        { FlagVerbose, "trace" },
    };
    const std::string subsystem = Log::general().subsystem();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.level);
        SystemLogCapture capture;
        Logger logger;
        logger.addSink(SystemLogSink::shared());
        logger.log(row.flag, "/src/shell/AppCoordinator.cpp", 12, "start", "text");
        // The folder and the extension are cut from the path, and two spaces part the function
        // name from the text.
        EXPECT_EQ(capture.text(), subsystem + " <" + row.level + "> AppCoordinator:12 start  text\n");
    }
    EXPECT_EQ(SystemLogSink::shared(), SystemLogSink::shared());
}

} // namespace
