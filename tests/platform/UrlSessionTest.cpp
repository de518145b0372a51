/*
 * Sends requests through UrlSession to a scripted local HTTP server and checks both what reached
 * the server and what came back. Each test starts a task whose completion fills an Outcome, then
 * spins the event loop until that Outcome is done. The time-out tests also install a ManualClock
 * before the task starts, so sixty seconds pass only when the test says so. Network traffic still
 * runs in real time there, which is why these tests spin the loop as well as advancing the clock.
 */
#include "platform/net/UrlSession.h"
#include "platform/MainClock.h"

#include "support/HttpFixture.h"

#include <gtest/gtest.h>

#include <QPointer>

#include <map>

using platform::HttpUrlResponse;
using platform::UrlRequest;
using platform::UrlSession;
using platform::UrlSessionError;
using testsupport::HttpFixture;

namespace {

// Virtual time for the main clock: work runs only when the test moves the
// clock on.
class ManualClock : public platform::MainClock {
public:
    // The clock is the installed one for exactly as long as it lives, so a test only has to
    // declare it.
    ManualClock() { install(this); }
    ~ManualClock() override { install(nullptr); }
    double now() const override { return now_; }
    // Stores the absolute time at which the work is due: 60 seconds asked for at time 0 is due at
    // 60. Ids count up from 1, so 0 is never handed out.
    TimerId scheduleAfter(double seconds, std::function<void()> fn) override
    {
        const TimerId id = ++next_;
        due_[id] = { now_ + seconds, std::move(fn) };
        return id;
    }
    void cancel(TimerId id) override { due_.erase(id); }
    // Moves the time on in one step, then runs what has come due. The callbacks therefore see the
    // new time, and they run in the order they were scheduled, not by due time.
    void advance(double seconds)
    {
        now_ += seconds;
        for (auto it = due_.begin(); it != due_.end();) {
            if (it->second.first <= now_) {
                // The entry is taken out before its function runs, so pending() no longer counts
                // work that is being done.
                auto fn = std::move(it->second.second);
                it = due_.erase(it);
                fn();
            } else {
                ++it;
            }
        }
    }
    std::size_t pending() const { return due_.size(); }

private:
    double now_ = 0;
    TimerId next_ = 0;
    std::map<TimerId, std::pair<double, std::function<void()>>> due_;
};

struct Outcome {
    bool done = false;
    QByteArray data;
    std::optional<HttpUrlResponse> response;
    std::optional<UrlSessionError> error;
    // Noted inside the completion, because the thread it ran on cannot be told afterwards.
    bool onMainThread = false;
};

// The completion keeps a reference, so the Outcome must stay alive until the answer has come.
UrlSession::Completion recordInto(Outcome& outcome)
{
    return [&outcome](const QByteArray& data, const std::optional<HttpUrlResponse>& response,
               const std::optional<UrlSessionError>& error) {
        outcome.done = true;
        outcome.data = data;
        outcome.response = response;
        outcome.error = error;
        outcome.onMainThread = platform::isMainThread();
    };
}

// The body is already form-encoded, with %C3%A9 for an accented e in UTF-8, and must arrive byte
// for byte. The interval of 60 is what the time-out test counts against.
UrlRequest formPost(const QUrl& url)
{
    UrlRequest request;
    request.url = url;
    request.httpMethod = "POST";
    request.timeoutInterval = 60;
    request.cachePolicy = UrlRequest::CachePolicy::reloadIgnoringLocalAndRemoteCacheData;
    request.setValue("application/x-www-form-urlencoded", "Content-Type");
    request.httpBody = "a=1&b=%C3%A9";
    return request;
}

} // namespace

TEST(UrlSession, EphemeralPostSendsMethodHeaderAndBodyAndAnswersOnTheMainThread)
{
    HttpFixture server;
    server.script({ 200, "recorded", false });
    // A QPointer turns null when its object is deleted, which lets the end of the test see the
    // session go.
    QPointer<UrlSession> session = UrlSession::ephemeral();
    Outcome outcome;
    session->dataTask(formPost(server.url()), recordInto(outcome));
    // Called while the task is still under way: the task must be allowed to finish and answer
    // before the session ends.
    session->finishTasksAndInvalidate();
    ASSERT_TRUE(HttpFixture::spinUntil([&] { return outcome.done; }));

    ASSERT_EQ(server.requests().size(), 1u);
    const auto& request = server.requests().front();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/forms/test/formResponse");
    EXPECT_EQ(request.headers.value("content-type"), "application/x-www-form-urlencoded");
    // The cache policy of the request shows on the wire as this header, which formPost does not
    // set itself.
    EXPECT_EQ(request.headers.value("cache-control"), "no-cache");
    EXPECT_FALSE(request.headers.contains("cookie"));
    EXPECT_EQ(request.body, "a=1&b=%C3%A9");

    ASSERT_TRUE(outcome.response);
    EXPECT_FALSE(outcome.error);
    EXPECT_EQ(outcome.response->statusCode, 200);
    EXPECT_EQ(outcome.data, "recorded");
    EXPECT_EQ(outcome.response->valueForHeaderField("content-type"), "text/plain");
    EXPECT_TRUE(outcome.response->description().contains("Status Code: 200"));
    EXPECT_TRUE(outcome.onMainThread);
    // The finished ephemeral session goes away by itself.
    EXPECT_TRUE(HttpFixture::spinUntil([&] { return session.isNull(); }));
}

TEST(UrlSession, ServerErrorStatusIsAResponseNotAnError)
{
    HttpFixture server;
    server.script({ 500, "broken", false });
    Outcome outcome;
    UrlSession::shared().dataTask(formPost(server.url()), recordInto(outcome));
    ASSERT_TRUE(HttpFixture::spinUntil([&] { return outcome.done; }));
    ASSERT_TRUE(outcome.response);
    EXPECT_EQ(outcome.response->statusCode, 500);
    EXPECT_FALSE(outcome.error);
}

TEST(UrlSession, RefusedConnectionIsAnError)
{
    HttpFixture server;
    // Taken before the server starts refusing, so the test does not depend on what url() gives
    // afterwards.
    const QUrl url = server.url();
    server.refuse();
    Outcome outcome;
    UrlSession::shared().dataTask(formPost(url), recordInto(outcome));
    ASSERT_TRUE(HttpFixture::spinUntil([&] { return outcome.done; }));
    EXPECT_FALSE(outcome.response);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code, UrlSessionError::Code::cannotConnect);
}

TEST(UrlSession, TimeOutEndsAHeldRequestAfterSixtySecondsOfMainClockTime)
{
    // Declared first, so the task's time-out is scheduled on this clock and the clock is the last
    // local to be destroyed.
    ManualClock clock;
    HttpFixture server;
    server.script({ 200, {}, true });
    Outcome outcome;
    UrlSession::shared().dataTask(formPost(server.url()), recordInto(outcome));
    // Waits until the server holds the request, so the time-out strikes one that was sent and is
    // waiting for its answer.
    ASSERT_TRUE(HttpFixture::spinUntil([&] { return server.heldCount() == 1; }));

    // The limit is due at 60: 59.9 falls short of it, and the further 0.2 below makes 60.1. Events
    // are processed in between so that an answer queued too early would show.
    clock.advance(59.9);
    QCoreApplication::processEvents();
    EXPECT_FALSE(outcome.done);

    clock.advance(0.2);
    ASSERT_TRUE(HttpFixture::spinUntil([&] { return outcome.done; }));
    EXPECT_FALSE(outcome.response);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code, UrlSessionError::Code::timedOut);
    EXPECT_EQ(clock.pending(), 0u);
}

TEST(UrlSession, AnsweredRequestCancelsItsTimeOut)
{
    ManualClock clock;
    HttpFixture server;
    Outcome outcome;
    UrlSession::shared().dataTask(formPost(server.url()), recordInto(outcome));
    ASSERT_TRUE(HttpFixture::spinUntil([&] { return outcome.done; }));
    // Anything left here would be the time-out of a request that has already been answered.
    EXPECT_EQ(clock.pending(), 0u);
    ASSERT_TRUE(outcome.response);
}

TEST(UrlSession, OnlyWebAddressesAreFetched)
{
    // Two addresses have a scheme other than the web's and the last has none. All must end in
    // badUrl through the completion, like any other failure.
    for (const QString& address : { QStringLiteral("file:///etc/passwd"), QStringLiteral("ftp://127.0.0.1/x"),
             QStringLiteral("not a url") }) {
        Outcome outcome;
        UrlSession::shared().dataTask(QUrl(address), recordInto(outcome));
        ASSERT_TRUE(HttpFixture::spinUntil([&] { return outcome.done; })) << address.toStdString();
        ASSERT_TRUE(outcome.error) << address.toStdString();
        EXPECT_EQ(outcome.error->code, UrlSessionError::Code::badUrl);
    }
}
