/*
 * Runs the view model against a real session and the local book service, working on a catalogue
 * folder, in place of the fakes. Sign-ins go straight to the engine's user, and the tests wait
 * until the model has followed. Storage lies in a scratch folder with a random name, so saved
 * sign-ins pass from one session to another only where a test uses the same root twice. The last
 * test does so, to let a saved sign-in expire between two starts.
 */
#include "account/model/UserViewModel.h"

#include "engine/ServiceCatalogueFixture.h"
#include "engine/service/LocalBookService.h"
#include "engine/session/KRSession.h"
#include "engine/session/KRSessionConfig.h"
#include "platform/UserDefaults.h"
#include "shell/config/AppConfiguration.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QUuid>

#include <gtest/gtest.h>

using account::UserViewModel;

namespace {

using testsupport::waitUntil;

// Keeps the remembered names in memory, so these tests leave the user defaults alone. An empty
// list is reported as no value.
struct RecordingPreviousUsers : account::PreviousUsersProtocol {
    QStringList added;
    std::optional<QStringList> pastUsers() const override
    {
        return added.isEmpty() ? std::nullopt : std::optional<QStringList>(added);
    }
    void add(const QString& email) override { added << email; }
};

// Records the names of events and drops everything else the logger is given.
struct RecordingLogger : shell::AnalyticsLoggerType {
    QStringList events;
    void setUserID(const QString&) override { }
    void setUserProperty(const QString&, const QString&) override { }
    void logEvent(shell::AnalyticsEvent e, const shell::AnalyticsParameters&) override
    {
        events << shell::rawValue(e);
    }
    void setCrashContext(const QString&, const QString&) override { }
    void setCrashContext(bool, const QString&) override { }
    void setCrashLog(shell::CrashLogMessage) override { }
    void logNonFatalException(const QString&) override { }
};

// Builds a session and its model for one test. The catalogue and the name recorder are declared
// before the model, so they are destroyed after it and remain usable for as long as it lives.
struct Harness {
    servicetest::CatalogueFixture catalogue;
    RecordingPreviousUsers previousUsers;
    std::shared_ptr<RecordingLogger> logger = std::make_shared<RecordingLogger>();
    std::shared_ptr<UserViewModel> model;

    Harness()
    {
        // The shared logger is replaced before the session and the model exist, so that none of
        // their events miss the recorder. The destructor takes it away again, because it is global
        // and would otherwise reach into the next test.
        shell::AnalyticsLogger::setShared(std::make_shared<shell::AnalyticsLogger>());
        shell::AnalyticsLogger::shared()->registerLogger(logger);
        auto appConfig = std::make_shared<shell::AppConfiguration>();
        auto config = std::make_shared<KRSessionConfig>(appConfig);
        // A new folder for each harness, so that no sign-in saved by another test is restored.
        config->setStorageRoot(
            QDir(testsupport::scratchDir()).filePath(QUuid::createUuid().toString(QUuid::Id128)));
        config->setCatalogueFolder(catalogue.folder());
        auto session = KRSession::createSession(std::make_shared<AppUpgradeDelegate>(*config), config,
            std::make_shared<engine::LocalBookService>(catalogue.folder()));
        model = UserViewModel::make(std::make_shared<KRSessionAdapter>(session), previousUsers);
    }
    ~Harness() { shell::AnalyticsLogger::setShared(nullptr); }

    // Waits until the work ends and returns true for a failure as well as for success; false means
    // only that the wait gave up. Callers have to check the resulting state to learn whether a
    // sign-in succeeded.
    bool run(rx::Observable<float> work)
    {
        bool ended = false;
        work.subscribe(
            nullptr, [&](const rx::Error&) { ended = true; }, [&] { ended = true; });
        return waitUntil([&] { return ended; });
    }
};

} // namespace

TEST(UserViewModel, StartsSignedOutWithTheTermsCountedAsAccepted)
{
    Harness h;
    EXPECT_FALSE(h.model->_signedIn.value());
    EXPECT_TRUE(h.model->_hasAcceptedTOS.value());
    EXPECT_EQ(h.model->userStorageEntity(), nullptr); // nobody to name it after yet
}

TEST(UserViewModel, ASignInAppliesTheUserRecordAndRemembersTheAddress)
{
    Harness h;
    // These tests bypass the form, which would otherwise leave the typed name here. It is set by
    // hand before the sign-in that uses it up.
    h.model->pendingEmailToSave.accept(servicetest::kEmail);
    ASSERT_TRUE(h.run(h.model->user->signIn(servicetest::kUserName, servicetest::kPassword)));
    // The end of the engine's work and the model's own state are separate events, so a second wait
    // is needed.
    ASSERT_TRUE(waitUntil([&] { return h.model->_signedIn.value(); }));
    EXPECT_FALSE(h.model->_hasAcceptedTOS.value()); // the new user has not accepted the terms yet
    ASSERT_TRUE(h.model->_userRecords.value().has_value());
    EXPECT_EQ(h.previousUsers.added, QStringList { servicetest::kEmail });
    EXPECT_TRUE(h.logger->events.contains("user_sign_in"));
    EXPECT_FALSE(h.model->_signingIn.value());
    EXPECT_NE(h.model->userStorageEntity(), nullptr);
}

TEST(UserViewModel, SignOutEndsTheSignedInState)
{
    Harness h;
    ASSERT_TRUE(h.run(h.model->user->signIn(servicetest::kUserName, servicetest::kPassword)));
    ASSERT_TRUE(waitUntil([&] { return h.model->_signedIn.value(); }));
    h.model->signOutAction().execute();
    EXPECT_TRUE(waitUntil([&] { return !h.model->_signedIn.value(); }));
}

TEST(UserViewModel, TheSingleSignOnSignOutAsksTheDelegate)
{
    // Counts the requests and hands the same link back, so the test can see that the action passes
    // the delegate's result through unchanged.
    struct Delegate : account::SignOutDelegate {
        int asked = 0;
        rx::Observable<std::shared_ptr<KRLink>> ssoSignOutAction(std::shared_ptr<KRLink> link) override
        {
            ++asked;
            return rx::just(link);
        }
    };
    Harness h;
    auto delegate = std::make_shared<Delegate>();
    h.model->signOutDelegate = delegate;
    auto link = std::make_shared<KRLink>(KRLink::Kind::signOn, "qzk://sso");
    std::shared_ptr<KRLink> result;
    auto action = h.model->makeSSOSignOutAction(link);
    ASSERT_TRUE(action);
    // The delegate answers with rx::just, so the result is there as soon as subscribe returns and
    // no wait is needed.
    action->execute().subscribe([&](const std::shared_ptr<KRLink>& l) { result = l; });
    EXPECT_EQ(delegate->asked, 1);
    EXPECT_EQ(result, link);

    delegate.reset(); // held weakly: without a delegate there is no action
    EXPECT_FALSE(h.model->makeSSOSignOutAction(link));
}

// A saved sign-in that the service refuses at the next start ends the
// sign-in with a word of why for the sign-in form; signing out oneself says
// nothing.
TEST(UserViewModel, ARefusedSavedSignInSaysWhy)
{
    servicetest::CatalogueFixture catalogue;
    RecordingPreviousUsers previousUsers;
    const QString root = QDir(testsupport::scratchDir()).filePath(QUuid::createUuid().toString(QUuid::Id128));
    // Each call builds a new session on the same storage root, as a restart of the application
    // would. The shift, in seconds, moves only this service's clock, so a later start can be
    // simulated without waiting.
    auto start = [&](qint64 clockShift) {
        auto config = std::make_shared<KRSessionConfig>(std::make_shared<shell::AppConfiguration>());
        config->setStorageRoot(root);
        config->setCatalogueFolder(catalogue.folder());
        auto service = std::make_shared<engine::LocalBookService>(catalogue.folder());
        service->setClockForTesting([clockShift] { return QDateTime::currentSecsSinceEpoch() + clockShift; });
        return KRSession::createSession(std::make_shared<AppUpgradeDelegate>(*config), config, service);
    };
    {
        auto session = start(0);
        auto model = UserViewModel::make(std::make_shared<KRSessionAdapter>(session), previousUsers);
        bool ended = false;
        model->user->signIn(servicetest::kUserName, servicetest::kPassword)
            .subscribe(
                nullptr, [&](const rx::Error&) { ended = true; }, [&] { ended = true; });
        ASSERT_TRUE(waitUntil([&] { return ended && model->_signedIn.value(); }));
        // First the user's own sign-out, which must leave no message. The second sign-in below is
        // the one that stays saved for the next start.
        model->signOutAction().execute();
        ASSERT_TRUE(waitUntil([&] { return !model->_signedIn.value(); }));
        EXPECT_FALSE(model->_error.value().has_value()) << "the user's own sign-out needs no reason";
        // The first sign-in left this true, and without the reset the next wait would not wait for
        // the second sign-in's work.
        ended = false;
        model->user->signIn(servicetest::kUserName, servicetest::kPassword)
            .subscribe(
                nullptr, [&](const rx::Error&) { ended = true; }, [&] { ended = true; });
        ASSERT_TRUE(waitUntil([&] { return ended && model->_signedIn.value(); }));
        // The first session is shut down and leaves scope before another one opens the same
        // storage root.
        session->applicationShutdown();
    }
    // The next start, after the sign-in has expired.
    auto session = start(engine::LocalBookService::sessionSeconds + 60);
    auto model = UserViewModel::make(std::make_shared<KRSessionAdapter>(session), previousUsers);
    ASSERT_TRUE(waitUntil([&] { return model->_signedIn.value(); })) << "restored until checked";
    // Until this call the restored sign-in is taken at its word. Start-up has the service check
    // it, and the refusal signs the user out.
    session->applicationStartup();
    ASSERT_TRUE(waitUntil([&] { return !model->_signedIn.value(); }));
    ASSERT_TRUE(model->_error.value().has_value());
    EXPECT_EQ(model->_error.value()->title, "Signed Out");
    EXPECT_TRUE(model->_error.value()->description.contains("no longer accepts your saved sign-in"))
        << model->_error.value()->description.toStdString();
    session->applicationShutdown();
}
