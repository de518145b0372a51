/*
 * Checks how log lines are filtered, delivered, held back before a sink exists, and written as
 * text. Most tests build a Logger of their own, attach a sink that stores its messages, log some
 * lines and compare what arrived; the macro test has to use the shared logger instead. Levels are
 * bit masks over the flags, so one flag can serve as a level too. The last test sends an early
 * line through a real file on disk.
 */
#include "log/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>

#include <stdexcept>
#include <unistd.h>

namespace {

using namespace logging;

// Stores whole messages in the order they arrive. write() takes the mutex, while flags() and the
// tests read without it, after the logging calls have returned.
class CapturingSink : public Sink {
public:
    void write(const Message& message) override
    {
        std::lock_guard lock(mutex);
        messages.push_back(message);
    }
    // Keeps order and repeats, so a comparison also finds a line delivered twice.
    std::vector<unsigned> flags() const
    {
        std::vector<unsigned> out;
        for (const auto& m : messages)
            out.push_back(m.flag);
        return out;
    }
    std::mutex mutex;
    std::vector<Message> messages;
};

// Stands for a sink whose target fails on each write.
class ThrowingSink : public Sink {
public:
    void write(const Message&) override { throw std::runtime_error("disk full"); }
};

// From most to least severe. Expected lists are compared as whole vectors, so they must be written
// in this order.
constexpr unsigned kAllFlags[] = { FlagError, FlagWarning, FlagInfo, FlagDebug, FlagVerbose };

void logEveryFlag(Logger& logger)
{
    for (unsigned flag : kAllFlags)
        logger.log(flag, "/src/x/Source.cpp", 1, "fn", "text");
}

// Each level adds one bit to the one before: 1, then 1 + 2 = 3, 3 + 4 = 7, 7 + 8 = 15 and 15 + 16
// = 31.
TEST(LogLevels, AreTheMaskOfTheirFlagAndAllMoreSevereOnes)
{
    EXPECT_EQ(LevelOff, 0u);
    EXPECT_EQ(LevelError, 1u);
    EXPECT_EQ(LevelWarning, 3u);
    EXPECT_EQ(LevelInfo, 7u);
    EXPECT_EQ(LevelDebug, 15u);
    EXPECT_EQ(LevelVerbose, 31u);
}

TEST(Logger, GlobalLevelDecidesWhichFlagsAreEnabled)
{
    // enabled lists the flags that must pass, in the order of kAllFlags; debug is the expected
    // answer of isDebugEnabled().
    struct Row {
        unsigned level;
        std::vector<unsigned> enabled;
        bool debug;
    };
    const Row rows[] = {
        { LevelOff, {}, false }, { LevelError, { FlagError }, false },
        { LevelWarning, { FlagError, FlagWarning }, false },
        { LevelInfo, { FlagError, FlagWarning, FlagInfo }, false },
        { LevelDebug, { FlagError, FlagWarning, FlagInfo, FlagDebug }, true },
        { LevelVerbose, { FlagError, FlagWarning, FlagInfo, FlagDebug, FlagVerbose }, true },
        { LevelAll, { FlagError, FlagWarning, FlagInfo, FlagDebug, FlagVerbose }, true },
        { FlagDebug, { FlagDebug }, true }, // a bare flag is a mask of its own
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.level);
        Logger logger;
        auto sink = std::make_shared<CapturingSink>();
        // Added without a level of its own, so what arrives is decided by the logger's level.
        logger.addSink(sink);
        logger.setLevel(row.level);
        EXPECT_EQ(logger.level(), row.level);
        EXPECT_EQ(logger.isDebugEnabled(), row.debug);
        // The query and the delivery are checked against the same row, since isEnabled() and log()
        // must agree on what passes.
        for (unsigned flag : kAllFlags) {
            const bool expected
                = std::find(row.enabled.begin(), row.enabled.end(), flag) != row.enabled.end();
            EXPECT_EQ(logger.isEnabled(flag), expected) << "flag " << flag;
        }
        logEveryFlag(logger);
        EXPECT_EQ(sink->flags(), row.enabled);
    }
}

TEST(Logger, PassesEverythingByDefault)
{
    Logger logger;
    EXPECT_EQ(logger.level(), LevelAll);
    EXPECT_TRUE(logger.isDebugEnabled());
}

// The logger's own level is left at its default, which passes everything, so the differences come
// from the sinks. FlagDebug as a level is 8 and lets through Debug alone, not the more severe
// lines.
TEST(Logger, EachSinkGetsWhatItsOwnLevelPasses)
{
    Logger logger;
    auto all = std::make_shared<CapturingSink>();
    auto warnings = std::make_shared<CapturingSink>();
    auto debugOnly = std::make_shared<CapturingSink>();
    logger.addSink(all);
    logger.addSink(warnings, LevelWarning);
    logger.addSink(debugOnly, FlagDebug);
    logEveryFlag(logger);
    EXPECT_EQ(all->flags().size(), 5u);
    EXPECT_EQ(warnings->flags(), (std::vector<unsigned> { FlagError, FlagWarning }));
    EXPECT_EQ(debugOnly->flags(), (std::vector<unsigned> { FlagDebug }));
}

TEST(Logger, AddingASinkAgainChangesItsLevelAndRemovingStopsIt)
{
    Logger logger;
    auto sink = std::make_shared<CapturingSink>();
    logger.addSink(sink);
    logger.addSink(sink, LevelError);
    logEveryFlag(logger);
    // One message out of five lines shows that the second addSink() replaced the first entry. Two
    // entries for the same sink would have given six.
    EXPECT_EQ(sink->flags(), (std::vector<unsigned> { FlagError }));

    logger.removeSink(sink);
    logEveryFlag(logger);
    EXPECT_EQ(sink->flags().size(), 1u);

    // The five lines logged while no sink was attached are not handed over now: the count stays 1.
    // Holding lines back ended when an earlier line found a sink.
    logger.addSink(sink);
    logger.removeAllSinks();
    logEveryFlag(logger);
    EXPECT_EQ(sink->flags().size(), 1u);
}

TEST(Logger, FailingSinkDoesNotStopTheOthers)
{
    Logger logger;
    auto sink = std::make_shared<CapturingSink>();
    // The failing sink goes in first, so a logger that walks its sinks in the order of adding
    // meets the exception before it reaches the good one.
    logger.addSink(std::make_shared<ThrowingSink>());
    logger.addSink(sink);
    EXPECT_NO_THROW(logger.log(FlagInfo, "a.cpp", 1, "f", "still here"));
    ASSERT_EQ(sink->messages.size(), 1u);
    EXPECT_EQ(sink->messages[0].text, "still here");
}

TEST(Logger, MessageRecordsTheSourceAndTime)
{
    Logger logger;
    auto sink = std::make_shared<CapturingSink>();
    logger.addSink(sink);
    // The clock is read on both sides of the calls, as the exact time stamp can't be known.
    const auto before = std::chrono::system_clock::now();
    logger.log(FlagWarning, "/home/dev/src/shell/AppCoordinator.cpp", 123, "start", "hello");
    logger.log(FlagInfo, "Other.cpp", 7, nullptr, "no function");
    const auto after = std::chrono::system_clock::now();
    ASSERT_EQ(sink->messages.size(), 2u);
    const Message& m = sink->messages[0];
    EXPECT_EQ(m.flag, FlagWarning);
    EXPECT_EQ(m.file, "AppCoordinator");
    EXPECT_EQ(m.line, 123u);
    EXPECT_EQ(m.function, std::optional<std::string>("start"));
    EXPECT_EQ(m.text, "hello");
    EXPECT_GE(m.timestamp, before);
    EXPECT_LE(m.timestamp, after);
    // A null function name becomes an absent value and not an empty string.
    EXPECT_EQ(sink->messages[1].function, std::nullopt);
}

// Only the last extension is cut, so Archive.tar.gz gives Archive.tar. A dot in a folder name or
// at the start of the file name is not an extension, a backslash separates folders too, and a null
// path gives an empty name.
TEST(Logger, FileNameLosesFolderAndExtension)
{
    struct Row {
        const char* path;
        const char* expected;
    };
    const Row rows[] = {
        { "/home/dev/src/shell/AppCoordinator.cpp", "AppCoordinator" },
        { "src/reader/core/Reader.h", "Reader" },
        { "Plain.cpp", "Plain" },
        { "NoExtension", "NoExtension" },
        { "/a.dotted.dir/File", "File" },
        { "/a/b/Archive.tar.gz", "Archive.tar" },
        { "C:\\src\\Win.cpp", "Win" },
        { "/a/.hidden", ".hidden" },
        { "", "" },
        { nullptr, "" },
    };
    for (const auto& row : rows) {
        // A null path can't be streamed as text, so it is named here.
        SCOPED_TRACE(row.path ? row.path : "(null)");
        EXPECT_EQ(sourceFileName(row.path), row.expected);
    }
}

TEST(Logger, MacrosCaptureThisFileLineAndFunction)
{
    auto& logger = Logger::shared();
    auto sink = std::make_shared<CapturingSink>();
    // The shared logger outlives this test, so the sink has to be removed again or it would go on
    // collecting lines from later tests.
    logger.addSink(sink);
    // The LOG_INFO call must stay on the very next line, with nothing put in between, or the
    // expected number is wrong.
    const unsigned line = __LINE__ + 1;
    LOG_INFO("{} + {} = {}", 1, 2, QString("three"));
    LOG_VERBOSE("detail");
    logger.removeSink(sink);
    ASSERT_EQ(sink->messages.size(), 2u);
    EXPECT_EQ(sink->messages[0].file, "LoggerTest");
    EXPECT_EQ(sink->messages[0].line, line);
    // googletest puts the body of a test into a method called TestBody, which is the name the
    // macro captures.
    EXPECT_EQ(sink->messages[0].function, std::optional<std::string>("TestBody"));
    EXPECT_EQ(sink->messages[0].text, "1 + 2 = three");
    EXPECT_EQ(sink->messages[1].flag, FlagVerbose);
}

TEST(DefaultLogLine, ShowsUtcTimeLevelSourceAndText)
{
    Message m;
    m.flag = FlagDebug;
    // Built from calendar parts, so the result doesn't depend on the machine's time zone. The 21
    // ms must come out padded as .021.
    m.timestamp = std::chrono::sys_days(std::chrono::year(2024) / 3 / 9) + std::chrono::hours(7)
        + std::chrono::minutes(5) + std::chrono::seconds(4) + std::chrono::milliseconds(21);
    m.file = "AppCoordinator";
    m.line = 123;
    m.function = "start()";
    m.text = "go";
    EXPECT_EQ(defaultLogLine(m), "2024-03-09 07:05:04.021 UTC [Debug] AppCoordinator:123 start()  go");
    // Without a function its place stays empty, which leaves three spaces before the text: one
    // after the line number and two before the message. A flag of 0 matches no level and is shown
    // as Verbose.
    m.function.reset();
    m.flag = 0;
    EXPECT_EQ(defaultLogLine(m), "2024-03-09 07:05:04.021 UTC [Verbose] AppCoordinator:123   go");
}

} // namespace

namespace {

std::vector<std::string> texts(const CapturingSink& sink)
{
    std::vector<std::string> out;
    for (const auto& m : sink.messages)
        out.push_back(m.text);
    return out;
}

// Two lines are logged with no sink and held. Both sinks added next receive them, and "afterwards"
// is the first line to find a sink, which ends the holding. The late sink therefore gets "last"
// and nothing older.
TEST(Logger, StartUpLinesReachTheSinksAddedBeforeTheFirstLineFindsOne)
{
    Logger logger;
    logger.log(FlagDebug, "/src/app/AppDelegate.cpp", 1, "willFinish", "app: Reading Desk");
    logger.log(FlagVerbose, "/src/app/AppDelegate.cpp", 2, "willFinish", "Startup");
    auto system = std::make_shared<CapturingSink>();
    auto file = std::make_shared<CapturingSink>();
    logger.addSink(system, LevelDebug);
    logger.addSink(file);
    logger.log(FlagDebug, "/src/x/Source.cpp", 3, "fn", "afterwards");
    auto late = std::make_shared<CapturingSink>();
    logger.addSink(late);
    logger.log(FlagDebug, "/src/x/Source.cpp", 4, "fn", "last");

    using Texts = std::vector<std::string>;
    // LevelDebug is 15 and Verbose is 16, so a sink's level applies to held lines just as to new
    // ones.
    EXPECT_EQ(
        texts(*system), (Texts { "app: Reading Desk", "afterwards", "last" })); // its level drops Verbose
    EXPECT_EQ(texts(*file), (Texts { "app: Reading Desk", "Startup", "afterwards", "last" }));
    EXPECT_EQ(texts(*late), (Texts { "last" }));
    ASSERT_FALSE(file->messages.empty());
    // A held line keeps the source it was logged from, not the place where the sink was added.
    EXPECT_EQ(file->messages[0].file, "AppDelegate");
    EXPECT_EQ(file->messages[0].line, 1u);
}

TEST(Logger, KeepsABoundedNumberOfEarlyLines)
{
    Logger logger;
    // Ten lines more than the limit are logged. The earliest ones are kept and the surplus is
    // dropped, so the first message delivered is "0" and not "10".
    for (std::size_t i = 0; i < Logger::maximumHeldMessages + 10; ++i)
        logger.log(FlagInfo, "f.cpp", 1, "fn", std::to_string(i));
    auto sink = std::make_shared<CapturingSink>();
    logger.addSink(sink);
    // The messages are there right after addSink(), with no further line needed to bring them.
    ASSERT_EQ(sink->messages.size(), Logger::maximumHeldMessages);
    EXPECT_EQ(sink->messages.front().text, "0");
}

TEST(Logger, EarlyLinesReachARealLogFile)
{
    // The process number keeps test programs that run at the same time out of each other's
    // folders.
    const std::string folder = testing::TempDir() + "/held-lines-" + std::to_string(::getpid());
    Logger logger;
    logger.log(
        FlagDebug, "/src/app/AppDelegate.cpp", 67, "applicationWillFinishLaunching", "app: Reading Desk");
    auto file = std::make_shared<RollingFileSink>(folder);
    logger.addSink(file);
    // The file is read back while the sink is still open, so the line has to be written out first.
    file->flush();
    const auto files = file->sortedLogFileInfos();
    ASSERT_EQ(files.size(), 1u);
    std::ifstream in(files.front().filePath);
    // The extra parentheses around the first iterator keep this from being parsed as the
    // declaration of a function.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("app: Reading Desk"), std::string::npos) << text;
    std::filesystem::remove_all(folder);
}

} // namespace
