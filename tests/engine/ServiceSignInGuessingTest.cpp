// Password guessing against the embedded service: repeated failures are
// refused unchecked for a while, unknown names cost what known ones do, and
// the sign-on page checks passwords off the main thread. Requests go to
// 127.0.0.1 only.

#include "SessionTestSupport.h"

#include "engine/service/LocalBookService.h"
#include "engine/service/PasswordHash.h"
#include "engine/service/ServiceErrors.h"

#include <QSemaphore>
#include <QTcpSocket>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

#include <atomic>

using namespace servicetest;

namespace {

// Turns the outcome of a sign-in into a number that can be compared: 0 when signIn() returns,
// otherwise the code of the error thrown. Another exception type passes through and fails the
// test.
int signInCode(engine::LocalBookService& service, const QString& login, const QString& password)
{
    try {
        service.signIn(login, password);
        return 0;
    } catch (const ReactiveTessalyError& error) {
        return error.code();
    }
}

// Gives each test its own service, so failures counted in one test do not carry over to the next.
// The fixture is declared before the service and thus outlives it, keeping the catalogue folder in
// place while the service exists.
class ServiceSignInGuessingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        service = std::make_shared<engine::LocalBookService>(fixture.folder());
        service->feedbackForm().setReportFile(QString());
        // The service reads the time from this member, so a test can step over the waiting period
        // without sleeping. The member is atomic because password checks also run on other
        // threads.
        service->setClockForTesting([this] { return clock.load(); });
    }

    CatalogueFixture fixture;
    std::shared_ptr<engine::LocalBookService> service;
    std::atomic<qint64> clock { 1'800'000'000 };
};

} // namespace

TEST_F(ServiceSignInGuessingTest, AnUnknownNameCostsTheWorkOfAKnownOne)
{
    // Measures the hashing rounds spent on one refused sign-in as the difference of a running
    // counter. Counting work gives the same result on a slow or busy machine, which timing would
    // not.
    const auto work = [&](const QString& login) {
        const qint64 before = engine::PasswordHash::verifiedRounds();
        EXPECT_EQ(signInCode(*service, login, "wrong"), ReactiveTessalyError::CredentialsRefused);
        return engine::PasswordHash::verifiedRounds() - before;
    };
    const qint64 known = work(kEmail);
    // Without this check the comparisons below would also hold if no password were hashed at all,
    // as 0 equals 0.
    EXPECT_GT(known, 0);
    EXPECT_EQ(work("nobody@example.org"), known);
    EXPECT_EQ(work("reader"), known);
    // An empty login must not take a shortcut either; an early return would leave the counter
    // unchanged and give 0 rounds.
    EXPECT_EQ(work(""), known);
}

TEST_F(ServiceSignInGuessingTest, RepeatedFailuresAreRefusedUncheckedUntilAMinuteHasPassed)
{
    struct Case {
        const char* name;
        QString login;
        QString rightPassword; // empty for an unknown name
    };
    const Case cases[] = {
        { "a known account", kEmail, kPassword },
        { "an unknown name", "nobody@example.org", QString() },
    };
    for (const Case& c : cases) {
        // Each of these attempts must still be checked and refused as wrong. The limit is reached
        // after the last one, so the next attempt is the first to get TooManyAttempts.
        for (int i = 0; i < engine::LocalBookService::freeAttempts; ++i)
            EXPECT_EQ(signInCode(*service, c.login, "guess " + QString::number(i)),
                ReactiveTessalyError::CredentialsRefused)
                << c.name << ", attempt " << i;
        // Refused without a check, the right password too.
        const qint64 before = engine::PasswordHash::verifiedRounds();
        EXPECT_EQ(signInCode(*service, c.login, "another guess"), ReactiveTessalyError::TooManyAttempts)
            << c.name;
        if (!c.rightPassword.isEmpty()) {
            // Accepting the right password during the wait, or answering it differently, would let
            // a guesser go on testing passwords.
            EXPECT_EQ(signInCode(*service, c.login, c.rightPassword), ReactiveTessalyError::TooManyAttempts)
                << c.name;
        }
        // An unchanged counter proves that the refusals above came before any hashing, so repeated
        // guesses cost the service little.
        EXPECT_EQ(engine::PasswordHash::verifiedRounds(), before) << c.name;

        // A minute on, one more attempt is checked.
        clock += engine::LocalBookService::lockSeconds + 1;
        // The clock now stands one second past the waiting period, so the result does not depend
        // on whether the last second itself still counts.
        if (!c.rightPassword.isEmpty()) {
            EXPECT_EQ(signInCode(*service, c.login, c.rightPassword), 0) << c.name;
            // The failures are forgotten once it succeeds.
            EXPECT_EQ(signInCode(*service, c.login, "one slip"), ReactiveTessalyError::CredentialsRefused);
        } else {
            // An unknown name has no password that could clear its count. Once the wait is over a
            // single attempt is checked, and its failure starts the next wait at once.
            EXPECT_EQ(signInCode(*service, c.login, "yet another"), ReactiveTessalyError::CredentialsRefused);
            EXPECT_EQ(signInCode(*service, c.login, "and one more"), ReactiveTessalyError::TooManyAttempts);
        }
    }
    // Another account is not held up by them.
    EXPECT_EQ(signInCode(*service, "other", "other password"), 0);
}

TEST_F(ServiceSignInGuessingTest, TheSignOnPageChecksPasswordsOffTheMainThreadAndSaysWhenItWaits)
{
    ASSERT_TRUE(service->startPageServer());
    const quint16 port = service->pageServer()->port();
    const QByteArray host = "127.0.0.1:" + QByteArray::number(port);
    // The two semaphores hold a password check midway: the hook releases checking when it starts,
    // then waits on release until the test has fetched a page.
    QSemaphore checking;
    QSemaphore release;
    std::atomic<bool> onMainThread { false };
    QThread* const mainThread = QThread::currentThread();
    // The hook runs on whichever thread checks the password and uses locals of this test by
    // reference, so it is removed before they go out of scope. Its wait is limited to 5 seconds,
    // so a failing test cannot block a check forever.
    service->setPasswordCheckHookForTesting([&] {
        if (QThread::currentThread() == mainThread)
            onMainThread = true;
        checking.release();
        // Held until the test has seen the main loop answer a page meanwhile.
        release.tryAcquire(1, 5000);
    });
    // Returns the socket still open and does not wait for an answer, so a second request can be
    // made while the first is pending.
    const auto request = [&](const QByteArray& text) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost("127.0.0.1", port);
        EXPECT_TRUE(socket->waitForConnected(5000));
        socket->write(text);
        return socket;
    };
    // Collects bytes until the server closes the connection, which marks the end of the answer.
    // After 10 seconds it returns what has arrived, and the caller's expectation then fails on the
    // content.
    const auto answer = [](QTcpSocket& socket) {
        QByteArray bytes;
        (void)QTest::qWaitFor(
            [&] {
                bytes += socket.readAll();
                return socket.state() == QAbstractSocket::UnconnectedState;
            },
            10000);
        return bytes + socket.readAll();
    };
    const auto signOn = [&](const QString& password) {
        // The body is encoded before its size is taken, because Content-Length counts the bytes
        // sent and not the characters typed.
        const QByteArray body
            = "email=" + QUrl::toPercentEncoding(kEmail) + "&password=" + QUrl::toPercentEncoding(password);
        return request("POST /sign-on HTTP/1.1\r\nHost: " + host
            + "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: "
            + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    };

    for (int i = 0; i < engine::LocalBookService::freeAttempts; ++i) {
        auto guess = signOn("guess " + QString::number(i));
        // tryAcquire() returns at once and is polled by qWaitFor, so the main event loop keeps
        // running. A blocking acquire() here would stop the loop that has to handle the request.
        ASSERT_TRUE(QTest::qWaitFor([&] { return checking.tryAcquire(); }, 5000)) << "attempt " << i;
        // While the password is being checked, the pages answer.
        auto page = request("GET /pages/help.html HTTP/1.1\r\nHost: " + host + "\r\n\r\n");
        // The page must be read in full before release is signalled; afterwards it would no longer
        // prove that the loop was free during the check.
        const QByteArray pageAnswer = answer(*page);
        release.release();
        EXPECT_TRUE(pageAnswer.startsWith("HTTP/1.1 200")) << "attempt " << i;
        EXPECT_TRUE(answer(*guess).contains("Email or password not accepted.")) << "attempt " << i;
    }
    // Read only after every guess has been answered, so all the checks have passed through the
    // hook by now.
    EXPECT_FALSE(onMainThread.load());
    service->setPasswordCheckHookForTesting({});
    // The clock has not moved since the failures, so even the right password meets the wait, this
    // time reported in the page's own words.
    auto refused = signOn(kPassword);
    EXPECT_TRUE(answer(*refused).contains("Too many failed attempts. Please wait a minute and try again."));
}
