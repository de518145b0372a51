/*
 * Drives the rolling file sink against real files in a fresh scratch folder, with the time taken
 * from a member of the fixture. makeSink() gives the sink a clock that reads that member, so a
 * test writes, moves the time and writes again, then compares what contents() reads back, newest
 * file first. Rolling depends on the age of the current file, and pruning on the number of files
 * kept. The last two tests leave the fixture's clock aside, one to roll in real time and one to
 * write from many threads.
 */
#include "log/Log.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUuid>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <stdexcept>
#include <thread>

namespace {

using namespace logging;
using namespace std::chrono_literals;
using TimePoint = std::chrono::system_clock::time_point;

// The "F " prefix shows in the file that the formatter's text was used and not the default line.
class TextFormatter : public Formatter {
public:
    std::string formatLogMessage(const Message& message) const override { return "F " + message.text; }
};

class ThrowingFormatter : public Formatter {
public:
    std::string formatLogMessage(const Message&) const override { throw std::runtime_error("bad"); }
};

class EmptyFormatter : public Formatter {
public:
    std::string formatLogMessage(const Message&) const override { return {}; }
};

Message messageWith(std::string text)
{
    Message m;
    m.flag = FlagInfo;
    m.timestamp = std::chrono::system_clock::now();
    m.file = "File";
    m.line = 9;
    m.text = std::move(text);
    return m;
}

// A file that cannot be opened reads as an empty string, the same as an empty file, so callers
// compare against text that is not empty.
std::string readFile(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().toStdString();
}

class RollingFileSinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A new UUID on each call gives a folder no other run has used. Neither it nor the Logs
        // folder inside it is created here, so the sink has two levels to make.
        folder = QDir(testsupport::scratchDir())
                     .filePath("logs-" + QUuid::createUuid().toString(QUuid::WithoutBraces) + "/Logs")
                     .toStdString();
        // 13:45:07.250 UTC on 1 May 2024. The whole number of milliseconds lets a creation date
        // survive the trip through a file name unchanged.
        now = std::chrono::sys_days(std::chrono::year(2024) / 5 / 1) + 13h + 45min + 7s + 250ms;
    }

    std::unique_ptr<RollingFileSink> makeSink(double frequency = 60, unsigned files = 2)
    {
        auto sink = std::make_unique<RollingFileSink>(folder);
        sink->setFormatter(std::make_shared<TextFormatter>());
        sink->setRollingFrequency(frequency);
        sink->setMaximumNumberOfLogFiles(files);
        // The clock captures the fixture and reads the member at each call, so changing the time
        // also affects sinks made earlier. Such a sink must not be used after the fixture is gone.
        sink->setClock([this] { return now; });
        return sink;
    }

    // Reads the files in the order the sink lists them, so index 0 is the newest one.
    std::vector<std::string> contents(const RollingFileSink& sink) const
    {
        std::vector<std::string> out;
        for (const auto& info : sink.sortedLogFileInfos())
            out.push_back(readFile(info.filePath));
        return out;
    }

    std::string folder;
    TimePoint now;
};

TEST_F(RollingFileSinkTest, DefaultsToADailyFileAndTwoFiles)
{
    RollingFileSink sink(folder);
    EXPECT_EQ(sink.rollingFrequency(), 86400);
    EXPECT_EQ(sink.maximumNumberOfLogFiles(), 2u);
    EXPECT_EQ(sink.folder(), folder);
    EXPECT_TRUE(sink.sortedLogFileInfos().empty());
}

TEST_F(RollingFileSinkTest, CreatesTheFolderAndWritesFormattedLinesFlushedAtOnce)
{
    auto sink = makeSink();
    EXPECT_FALSE(QDir(QString::fromStdString(folder)).exists());
    sink->write(messageWith("one"));
    ASSERT_TRUE(QDir(QString::fromStdString(folder)).exists());
    const auto infos = sink->sortedLogFileInfos();
    ASSERT_EQ(infos.size(), 1u);
    // Read back through a separate handle without calling flush().
    EXPECT_EQ(readFile(infos[0].filePath), "F one\n");
    sink->write(messageWith("two ünïcode"));
    EXPECT_EQ(readFile(infos[0].filePath), "F one\nF two ünïcode\n");

    struct stat info { };
    ASSERT_EQ(::stat(infos[0].filePath.c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(RollingFileSinkTest, NamesFilesAfterTheirCreationTime)
{
    auto sink = makeSink();
    sink->write(messageWith("x"));
    const auto infos = sink->sortedLogFileInfos();
    ASSERT_EQ(infos.size(), 1u);
    // Only the end of the name is fixed, and its digits are those of the fixture's time read as
    // UTC, down to the 250 milliseconds. What stands before the space is left open.
    EXPECT_TRUE(QString::fromStdString(infos[0].fileName)
                    .contains(QRegularExpression(" 2024-05-01--13-45-07-250\\.log$")))
        << infos[0].fileName;
    EXPECT_EQ(infos[0].creationDate, now);
    EXPECT_EQ(infos[0].filePath, (std::filesystem::path(folder) / infos[0].fileName).string());
}

TEST_F(RollingFileSinkTest, BrokenOrMissingFormatterFallsBackToTheDefaultLine)
{
    struct Row {
        const char* name;
        std::shared_ptr<const Formatter> formatter;
    };
    const Row rows[] = {
        { "none", nullptr },
        { "throws", std::make_shared<ThrowingFormatter>() },
        { "empty", std::make_shared<EmptyFormatter>() },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Called again by hand to get an unused folder per row; otherwise the files of earlier
        // rows would be counted too.
        SetUp();
        auto sink = makeSink();
        sink->setFormatter(row.formatter);
        const Message m = messageWith(row.name);
        EXPECT_NO_THROW(sink->write(m));
        const auto files = contents(*sink);
        ASSERT_EQ(files.size(), 1u);
        // The expected line is built from the same message object, so its timestamp matches the
        // written one exactly.
        EXPECT_EQ(files[0], defaultLogLine(m) + "\n");
    }
}

TEST_F(RollingFileSinkTest, RollsWhenTheCurrentFileIsOlderThanTheFrequency)
{
    auto sink = makeSink(60, 2);
    sink->write(messageWith("a"));
    // Age counts from the file's creation, not from its last write. At 59 seconds the file is
    // still under the limit of 60, and the second line joins it.
    now += 59s;
    sink->write(messageWith("b"));
    EXPECT_EQ(contents(*sink), (std::vector<std::string> { "F a\nF b\n" }));

    // Exactly 60 seconds after creation the limit is reached, so the boundary itself already
    // rolls, even though the last write was one second ago.
    now += 1s;
    sink->write(messageWith("c"));
    EXPECT_EQ(contents(*sink), (std::vector<std::string> { "F c\n", "F a\nF b\n" }));

    // The third file pushes out the oldest one.
    now += 61s;
    sink->write(messageWith("d"));
    EXPECT_EQ(contents(*sink), (std::vector<std::string> { "F d\n", "F c\n" }));
    const auto infos = sink->sortedLogFileInfos();
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_GT(infos[0].creationDate, infos[1].creationDate);
}

TEST_F(RollingFileSinkTest, KeepsAtMostTheMaximumNumberOfFiles)
{
    for (unsigned maximum : { 1u, 2u, 3u }) {
        SCOPED_TRACE(maximum);
        SetUp();
        auto sink = makeSink(10, maximum);
        for (int i = 0; i < 5; ++i) {
            sink->write(messageWith(std::to_string(i)));
            // The step equals the rolling frequency, so each of the five writes opens its own
            // file. With a maximum of 2, the files holding 4 and 3 remain, in that order.
            now += 10s;
        }
        const auto files = contents(*sink);
        ASSERT_EQ(files.size(), maximum);
        for (unsigned i = 0; i < maximum; ++i)
            EXPECT_EQ(files[i], "F " + std::to_string(4 - i) + "\n");
    }
}

TEST_F(RollingFileSinkTest, ContinuesAYoungFileAfterARestartAndRollsAnOldOne)
{
    // The temporary sink is destroyed at the end of the statement, which stands in for a program
    // that ends. The next sink has only the folder to learn from.
    makeSink(60)->write(messageWith("first run"));
    now += 30s;
    makeSink(60)->write(messageWith("second run"));
    auto third = makeSink(60);
    EXPECT_EQ(contents(*third), (std::vector<std::string> { "F first run\nF second run\n" }));

    // The file is now 60 seconds old, counted from the first run, though the second run wrote to
    // it 30 seconds ago. A restart must not reset the age.
    now += 30s;
    third->write(messageWith("third run"));
    EXPECT_EQ(
        contents(*third), (std::vector<std::string> { "F third run\n", "F first run\nF second run\n" }));
}

TEST_F(RollingFileSinkTest, ListsNewestFirstAndLeavesOtherFilesAlone)
{
    QDir().mkpath(QString::fromStdString(folder));
    // A file that is not a log, placed in the folder before the sink starts pruning there. It must
    // neither be listed nor deleted.
    const std::string stranger = folder + "/notes.txt";
    QFile file(QString::fromStdString(stranger));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("mine");
    file.close();

    // With a limit of one second and steps of two, all four writes roll. Two files are kept, so
    // the creation times at index 3 and 2 are the ones expected.
    auto sink = makeSink(1, 2);
    std::vector<TimePoint> created;
    for (int i = 0; i < 4; ++i) {
        created.push_back(now);
        sink->write(messageWith("line"));
        now += 2s;
    }
    const auto infos = sink->sortedLogFileInfos();
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_EQ(infos[0].creationDate, created[3]);
    EXPECT_EQ(infos[1].creationDate, created[2]);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(stranger)));
}

TEST_F(RollingFileSinkTest, FileNamesStayUniqueWithinOneMillisecond)
{
    // The limit is 100 microseconds. Both files are created within millisecond 250, so the time
    // stamp in the name cannot tell them apart, and the listing must still put the later one
    // first.
    auto sink = makeSink(0.0001, 3);
    sink->write(messageWith("a"));
    now += 500us; // due for a new file, yet within the same millisecond
    sink->write(messageWith("b"));
    const auto infos = sink->sortedLogFileInfos();
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_NE(infos[0].fileName, infos[1].fileName);
    EXPECT_EQ(contents(*sink), (std::vector<std::string> { "F b\n", "F a\n" }));
}

TEST_F(RollingFileSinkTest, ClockGoingBackKeepsTheCurrentFile)
{
    auto sink = makeSink(60, 2);
    sink->write(messageWith("a"));
    // The file now seems to be created an hour in the future. Its negative age is below the limit,
    // so no new file is started.
    now -= 1h;
    sink->write(messageWith("b"));
    EXPECT_EQ(contents(*sink), (std::vector<std::string> { "F a\nF b\n" }));
}

TEST_F(RollingFileSinkTest, ZeroFrequencyNeverRolls)
{
    // Zero switches rolling by age off; it does not mean a new file for each write.
    auto sink = makeSink(0, 2);
    sink->write(messageWith("a"));
    now += 1000h;
    sink->write(messageWith("b"));
    EXPECT_EQ(contents(*sink), (std::vector<std::string> { "F a\nF b\n" }));
}

TEST_F(RollingFileSinkTest, RollsOnTheRealClockToo)
{
    auto sink = std::make_unique<RollingFileSink>(folder);
    // No clock is set here, so the sink runs on its own. A limit of 20 milliseconds against a
    // sleep of 30 makes the second write due for a new file.
    sink->setRollingFrequency(0.02);
    sink->write(messageWith("a"));
    std::this_thread::sleep_for(30ms);
    sink->write(messageWith("b"));
    EXPECT_EQ(sink->sortedLogFileInfos().size(), 2u);
}

TEST_F(RollingFileSinkTest, LinesFromManyThreadsStayWhole)
{
    auto sink = makeSink(0, 2);
    // An empty function removes the clock that reads the fixture's time. With the frequency at
    // zero, all the lines end up in one file that can be checked as a whole.
    sink->setClock({});
    Logger logger;
    // Ownership is shared so the test can still read the files through the sink after handing it
    // to the logger.
    std::shared_ptr<RollingFileSink> shared = std::move(sink);
    logger.addSink(shared);
    constexpr int kThreads = 8;
    constexpr int kLines = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&logger, t] {
            for (int i = 0; i < kLines; ++i)
                logger.log(FlagInfo, "T.cpp", 1, "f",
                    fmt::format("thread {} line {} {}", t, i, std::string(50, 'x')));
        });
    for (auto& thread : threads)
        thread.join();
    const auto files = contents(*shared);
    ASSERT_EQ(files.size(), 1u);
    const QStringList lines = QString::fromStdString(files[0]).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), kThreads * kLines);
    // Anchored at both ends, so a line that was cut or mixed with another thread's text fails. The
    // count of 8 times 200, or 1600, catches lines that were lost or run together.
    const QRegularExpression whole("^F thread \\d+ line \\d+ x{50}$");
    for (const QString& line : lines)
        ASSERT_TRUE(whole.match(line).hasMatch()) << line.toStdString();
}

} // namespace
