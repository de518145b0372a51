/*
 * Checks the path of an analytics event from trackEvent to the events file, which secrets the
 * client starts with, and how services combine into a set. Events tracked before start wait in a
 * queue, and start either writes them or discards them, depending on whether analytics is among
 * its services. Later events are expected in the file as soon as trackEvent returns, so the tests
 * read it back without waiting. Calling resetForTesting followed by start stands for a new run of
 * the application, with the files of the earlier run still in place.
 */
#include "CrashTestSupport.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

namespace {

using namespace crashtest;
using crash::Analytics;
using crash::Service;

// A missing file reads as empty text and gives no events. A line that does not parse fails the
// test but still adds an empty object, so the number of events stays the number of lines. The
// checks are EXPECT because ASSERT needs a function that returns void.
std::vector<QJsonObject> readEvents()
{
    std::vector<QJsonObject> events;
    const QByteArray text = readAll(crash::Client::shared().eventsFilePath());
    for (const QByteArray& line : text.split('\n')) {
        // Splitting after the final line break leaves one empty piece, which is not an event.
        if (line.isEmpty())
            continue;
        QJsonParseError error {};
        const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        events.push_back(doc.object());
    }
    EXPECT_TRUE(text.isEmpty() || text.endsWith('\n'));
    return events;
}

using AnalyticsTest = CrashClientTest;

TEST_F(AnalyticsTest, EventsBeforeStartAreWrittenByStartInTheirOrder)
{
    // One millisecond of slack, since the written time has only millisecond precision.
    const auto before = QDateTime::currentDateTimeUtc().addMSecs(-1);
    Analytics::trackEvent("app_startup_8.2.0_8213");
    Analytics::trackEvent("early", { { "a", "b" } });
    EXPECT_FALSE(QFile::exists(client().eventsFilePath()));
    // The version is set after the first two events were tracked, yet they must carry it, so it is
    // filled in no earlier than this.
    client().setAppVersion("8.2.0", "8213");
    ASSERT_TRUE(client().start(kSecret, Service::Analytics));
    Analytics::trackEvent("after start");
    const auto events = readEvents();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0]["name"].toString(), "app_startup_8.2.0_8213");
    EXPECT_EQ(events[1]["name"].toString(), "early");
    EXPECT_EQ(events[1]["properties"].toObject()["a"].toString(), "b");
    EXPECT_EQ(events[2]["name"].toString(), "after start");
    EXPECT_EQ(events[0]["appVersion"].toString(), "8.2.0");
    EXPECT_GE(QDateTime::fromString(events[0]["time"].toString(), Qt::ISODateWithMs), before);
}

TEST_F(AnalyticsTest, StartWithoutAnalyticsDiscardsTheQueuedEvents)
{
    Analytics::trackEvent("early");
    ASSERT_TRUE(client().start(kSecret, Service::Crashes));
    EXPECT_TRUE(readEvents().empty());
    // The second start has analytics on, so it would write the event if the queue had outlived the
    // first start and the reset.
    client().resetForTesting();
    ASSERT_TRUE(client().start(kSecret, Service::Analytics));
    EXPECT_TRUE(readEvents().empty());
}

TEST_F(AnalyticsTest, QueueBeforeStartIsBounded)
{
    for (int i = 0; i < 300; ++i)
        Analytics::trackEvent("early " + std::to_string(i));
    ASSERT_TRUE(client().start(kSecret, Service::Analytics));
    const auto events = readEvents();
    // Of 300 events the first 256, numbers 0 to 255, are kept and the last 44 are dropped: a full
    // queue refuses new events and does not push out old ones.
    ASSERT_EQ(events.size(), 256u);
    EXPECT_EQ(events.back()["name"].toString(), "early 255");
}

TEST_F(AnalyticsTest, EventsWithoutANameAreDropped)
{
    ASSERT_TRUE(client().start(kSecret, Service::Analytics));
    Analytics::trackEvent("");
    EXPECT_TRUE(readEvents().empty());
}

TEST_F(AnalyticsTest, EventsAreOneJsonLineEach)
{
    client().setAppVersion("8.2.0", "8213");
    ASSERT_TRUE(client().start(kSecret, { Service::Analytics, Service::Crashes }));
    const auto before = QDateTime::currentDateTimeUtc().addMSecs(-1);
    Analytics::trackEvent("App started");
    // The quotes and the line break in the value have to be escaped in the file. A raw line break
    // would split the event in two for readEvents.
    Analytics::trackEvent("userID set: 42", { { "plan", "trial" }, { "source", "menu \"File\"\nline" } });
    const auto after = QDateTime::currentDateTimeUtc().addMSecs(1);

    const auto events = readEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["name"].toString(), "App started");
    EXPECT_TRUE(events[0]["properties"].toObject().isEmpty());
    EXPECT_EQ(events[1]["name"].toString(), "userID set: 42");
    const QJsonObject props = events[1]["properties"].toObject();
    EXPECT_EQ(props.size(), 2);
    EXPECT_EQ(props["plan"].toString(), "trial");
    EXPECT_EQ(props["source"].toString(), "menu \"File\"\nline");
    for (const auto& event : events) {
        EXPECT_EQ(event["appVersion"].toString(), "8.2.0");
        EXPECT_EQ(event["appBuild"].toString(), "8213");
        const QString time = event["time"].toString();
        // The Z marks the time as UTC. Without it the text would be parsed as local time, and the
        // comparisons below would be off by the zone's offset.
        EXPECT_TRUE(time.endsWith('Z')) << time.toStdString();
        const QDateTime parsed = QDateTime::fromString(time, Qt::ISODateWithMs);
        EXPECT_TRUE(parsed.isValid());
        EXPECT_GE(parsed, before);
        EXPECT_LE(parsed, after);
        // Text that is not a UUID parses to the null UUID.
        EXPECT_FALSE(QUuid::fromString(event["installId"].toString()).isNull());
    }
    EXPECT_EQ(events[0]["installId"], events[1]["installId"]);
    EXPECT_EQ(fileMode(client().eventsFilePath()), 0600u);
}

TEST_F(AnalyticsTest, InstallIdSurvivesARestart)
{
    ASSERT_TRUE(client().start(kSecret, Service::Analytics));
    Analytics::trackEvent("first run");
    // Forgets the client's state but leaves its files, so the second run has to find the stored id
    // and append to the same events file.
    client().resetForTesting();
    ASSERT_TRUE(client().start(kSecret, Service::Analytics));
    Analytics::trackEvent("second run");
    const auto events = readEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["installId"], events[1]["installId"]);
}

TEST_F(AnalyticsTest, WithoutTheAnalyticsServiceEventsAreDropped)
{
    ASSERT_TRUE(client().start(kSecret, Service::Crashes));
    Analytics::trackEvent("ignored");
    EXPECT_TRUE(readEvents().empty());
    EXPECT_TRUE(client().isEnabled(Service::Crashes));
    EXPECT_FALSE(client().isEnabled(Service::Analytics));
}

TEST_F(AnalyticsTest, StartsOnceWithAWellFormedSecretOnly)
{
    struct Row {
        const char* secret;
        bool starts;
    };
    // A secret needs hex digits of either case with dashes in the usual UUID places. Braces, a g
    // among the digits or a misplaced dash are refused. The last row has the full 36 characters
    // and only its dashes are wrong, so checking the length alone would not do.
    const Row rows[] = {
        { kSecret, true },
        { "00000000-0000-0000-0000-000000000000", true },
        { "3F2B9C1E-7A4D-4E8B-9C0F-1A2B3C4D5E6F", true },
        { "", false },
        { "not-a-uuid", false },
        { "{3f2b9c1e-7a4d-4e8b-9c0f-1a2b3c4d5e6f}", false },
        { "3f2b9c1e-7a4d-4e8b-9c0f-1a2b3c4d5e6g", false },
        { "3f2b9c1e7a4d-4e8b-9c0f-1a2b3c4d5e6f0", false },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.secret);
        // A started client refuses another start, so each row needs a reset first.
        client().resetForTesting();
        EXPECT_EQ(client().start(row.secret, Service::Analytics), row.starts);
        EXPECT_EQ(client().isStarted(), row.starts);
        // Searching for an empty string succeeds at position 0 of any text, so the check below
        // would fail on every message.
        if (std::string_view(row.secret).empty())
            continue;
        for (const auto& text : logs->all())
            EXPECT_EQ(text.find(row.secret), std::string::npos) << text;
    }
    // A second start changes nothing.
    client().resetForTesting();
    ASSERT_TRUE(client().start(kSecret, Service::Analytics));
    EXPECT_FALSE(client().start(kSecret, Service::Crashes));
    EXPECT_TRUE(client().isEnabled(Service::Analytics));
    EXPECT_FALSE(client().isEnabled(Service::Crashes));
    EXPECT_FALSE(client().start(kSecret, crash::Services()));
}

TEST(Services, CombineAsASet)
{
    using crash::Services;
    constexpr Services both = Service::Analytics | Service::Crashes;
    // These are settled at compile time; a broken rule stops the build, and the test has nothing
    // left to do when it runs.
    static_assert(both.contains(Service::Analytics) && both.contains(Service::Crashes));
    static_assert(Services { Service::Crashes, Service::Analytics } == both);
    static_assert(!Services(Service::Crashes).contains(Service::Analytics));
    static_assert(Services().empty());
}

} // namespace
