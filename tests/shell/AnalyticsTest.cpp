/*
 * Follows analytics calls from a sender through the shared AnalyticsLogger to a back end, and
 * tests the back ends on their own. A recorder turns forwarded calls into text lines, so a test
 * can compare content and order together. The shared logger is process-wide state: the fixture
 * installs a new one before each of its tests, as the first registered back end would otherwise
 * win in later tests too.
 */
#include "shell/analytics/AnalyticsBackEnds.h"

#include "crash/Crashes.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <sstream>

using namespace shell;

namespace {

// A back end that records the calls it gets.
struct RecordingLogger : AnalyticsLoggerType {
    QStringList calls;
    void setUserID(const QString& id) override { calls << "user " + id; }
    // The value comes before the name in the arguments, though the text reads name=value.
    void setUserProperty(const QString& v, const QString& n) override { calls << "property " + n + "=" + v; }
    void logEvent(AnalyticsEvent e, const AnalyticsParameters& p) override
    {
        // Of the parameters just the number is kept; the tests of the real back ends look at their
        // content.
        calls << "event " + rawValue(e) + " " + QString::number(p.size());
    }
    void setCrashContext(const QString& v, const QString& k) override { calls << "context " + k + "=" + v; }
    void setCrashContext(bool v, const QString& k) override
    {
        calls << "context " + k + (v ? "=true" : "=false");
    }
    void setCrashLog(CrashLogMessage m) override { calls << "crumb " + rawValue(m); }
    void logNonFatalException(const QString& d) override { calls << "nonfatal " + d; }
};

struct Sender : AnalyticsLoggable { };

class AnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override { AnalyticsLogger::setShared(std::make_shared<AnalyticsLogger>()); }
    void TearDown() override { AnalyticsLogger::setShared(nullptr); }
};

} // namespace

TEST(AnalyticsEvent, RawValuesAreTheCaseNamesAndConstructionIsExact)
{
    // Fixed counts, so a case added to or removed from an enum needs a change here too.
    EXPECT_EQ(allAnalyticsEvents().size(), 137u);
    EXPECT_EQ(allCrashLogMessages().size(), 24u);
    for (AnalyticsEvent e : allAnalyticsEvents())
        EXPECT_EQ(analyticsEventFromRawValue(rawValue(e)), e);
    for (CrashLogMessage m : allCrashLogMessages())
        EXPECT_EQ(crashLogMessageFromRawValue(rawValue(m)), m);
    EXPECT_EQ(rawValue(AnalyticsEvent::library_show_sort_menu), "library_show_sort_menu");
    EXPECT_EQ(rawValue(AnalyticsEvent::CC_Open), "CC_Open");
    EXPECT_EQ(rawValue(AnalyticsEvent::markupRedo), "markupRedo");
    EXPECT_EQ(rawValue(CrashLogMessage::markup_cache_write_and_clear_cache_successful),
        "markup_cache_write_and_clear_cache_successful");
    // Lookup is case-sensitive: CC_Open exists, cc_open gives no event.
    EXPECT_EQ(analyticsEventFromRawValue("cc_open"), std::nullopt);
    EXPECT_EQ(analyticsEventFromRawValue(""), std::nullopt);
}

TEST_F(AnalyticsTest, WithoutABackEndEveryCallDoesNothing)
{
    Sender sender;
    // With no back end registered these calls must return quietly, and must not create one.
    sender.logEvent(AnalyticsEvent::tts_play, { { "qzid", "1" } });
    sender.setUserID("u");
    EXPECT_EQ(AnalyticsLogger::shared()->activeLogger, nullptr);
}

TEST_F(AnalyticsTest, FirstRegistrationWinsAndCallsAreForwarded)
{
    auto first = std::make_shared<RecordingLogger>();
    auto second = std::make_shared<RecordingLogger>();
    AnalyticsLogger::shared()->registerLogger(first);
    // Ignored, since a back end is already in place; second must stay empty.
    AnalyticsLogger::shared()->registerLogger(second);
    Sender sender;
    sender.setUserID("u1");
    sender.setUserProperty("v", "n");
    sender.logEvent(AnalyticsEvent::font_increase, { { "qzid", "9" } });
    // The QString must be spelled out: a bare literal would choose the bool overload, because
    // pointer to bool is a standard conversion and ranks above a user-defined one.
    sender.setCrashContext(QString("x"), "k");
    sender.setCrashContext(true, "b");
    sender.setCrashLog(CrashLogMessage::app_did_become_active);
    sender.logNonFatalException("boom");
    EXPECT_EQ(first->calls,
        (QStringList { "user u1", "property n=v", "event font_increase 1", "context k=x", "context b=true",
            "crumb app_did_become_active", "nonfatal boom" }));
    EXPECT_TRUE(second->calls.isEmpty());
}

TEST(MACAnalyticsLogger, DescribesParametersInBracketedForm)
{
    EXPECT_EQ(MACAnalyticsLogger::describe(AnalyticsEvent::scrubber_change, {}), "Event scrubber_change [:]");
    // Numbers stand bare and texts in quotes.
    EXPECT_EQ(MACAnalyticsLogger::describe(AnalyticsEvent::book_download_error,
                  { { "code", 466 }, { "description", "Bad" }, { "qzid", "b1" } }),
        R"(Event book_download_error ["code": 466, "description": "Bad", "qzid": "b1"])");
}

TEST(MACAnalyticsLogger, SendsEventsWithTextPropertiesAndKeepsTheUserIdOutOfNames)
{
    // The logger writes through this process-wide client, so it must be started before the first
    // event.
    crash::Client::shared().start("11111111-2222-3333-4444-555555555555", crash::Service::Analytics);
    MACAnalyticsLogger logger;
    logger.logEvent(AnalyticsEvent::book_download_error, { { "code", 466 }, { "qzid", "b1" } });
    logger.logEvent(AnalyticsEvent::scrubber_change, {});
    logger.setUserID("user-secret-id");

    QFile file(crash::Client::shared().eventsFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A newline at the end leaves an empty last piece; blank pieces are skipped below, or they
    // would become empty objects.
    const QList<QByteArray> lines = file.readAll().split('\n');
    std::vector<QJsonObject> events;
    for (const QByteArray& line : lines)
        if (!line.trimmed().isEmpty())
            events.push_back(QJsonDocument::fromJson(line).object());
    // An assertion rather than an expectation, because the next lines index the first two events.
    // The number is open upwards, so an event written for setUserID would not fail it.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0].value("name").toString(), "book_download_error");
    // The number 466 was passed as an integer and must be stored as text.
    EXPECT_EQ(events[0].value("properties").toObject().value("code").toString(), "466");
    EXPECT_EQ(events[1].value("name").toString(), "scrubber_change");
    EXPECT_TRUE(events[1].value("properties").toObject().isEmpty());
    for (const auto& e : events)
        EXPECT_FALSE(e.value("name").toString().contains("user-secret-id"));
    crash::Client::shared().resetForTesting();
}

TEST(PrintAnalyticsLogger, PrintsOneLinePerCallAndOnePerParameter)
{
    std::ostringstream out;
    PrintAnalyticsLogger logger(out);
    logger.logEvent(AnalyticsEvent::tts_play, { { "a", "1" }, { "b", 2 } });
    logger.setCrashContext(false, "k");
    logger.setUserID("x");
    EXPECT_EQ(out.str(),
        "ANALYTICS: Logging analytics event tts_play\n"
        "   w/data: a = 1\n"
        "   w/data: b = 2\n"
        "ANALYTICS: Set crash context false for key k\n"
        "ANALYTICS: Set user ID [x]\n");
}

TEST_F(AnalyticsTest, EngineEventsAreForwardedOnlyWhenTheNameMatchesExactly)
{
    auto recorder = std::make_shared<RecordingLogger>();
    AnalyticsLogger::shared()->registerLogger(recorder);
    AppAnalytics sink;
    sink.logTessalyEvent("CC_Open", { { "k", "v" } });
    // Differs from CC_Open in case alone, so it is dropped rather than sent under the nearest
    // name.
    sink.logTessalyEvent("cc_open", {});
    sink.logTessalyEvent("not_an_event", {});
    EXPECT_EQ(recorder->calls, (QStringList { "event CC_Open 1" }));
}
