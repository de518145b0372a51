/*
 * Drives a session from the outside: sign-in by password or link, sign-out, restoring, terms,
 * redirects, link parsing and reachability. SessionTest gives each test its own SessionHarness; a
 * test calls the user or session, turns the returned stream into a recorder with record(), waits
 * for its end and inspects what arrived. Where order matters, stream events and notification names
 * go to one shared vector. Reachability is a process-wide singleton, so a test that forces a
 * connection state must have it reset afterwards.
 */
#include "SessionTestSupport.h"

#include "engine/net/ReactiveReachability.h"
#include "engine/service/ServiceErrors.h"
#include "engine/session/EngineNotifications.h"
#include "engine/session/KRUser.h"
#include "engine/storage/KRAppDataStore.h"

#include <QThread>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace sessiontest;
using namespace servicetest;

namespace {

class SessionTest : public ::testing::Test {
protected:
    // The override lives in the singleton and would outlast the test. Clearing it here also covers
    // tests that stop early on a failed ASSERT.
    void TearDown() override { Reachability::shared().setOverride(std::nullopt); }
    SessionHarness h;
    // Asks the session again on each call, because h.start() replaces the session and a stored
    // pointer would belong to the old one.
    std::shared_ptr<KRUser> user() { return h.session->currentUser(); }
};

} // namespace

TEST_F(SessionTest, StartsSignedOutWithAUserAndAStore)
{
    ASSERT_TRUE(user());
    // Compares the pointers, so two calls must give the same object and not just equal ones.
    EXPECT_EQ(user(), h.session->currentUser());
    EXPECT_FALSE(user()->isSignedIn());
    EXPECT_EQ(user()->getEmailAddress(), "");
    EXPECT_EQ(user()->getAnonymousUserGuid(), "");
    EXPECT_FALSE(user()->getUserDataStore());
    EXPECT_FALSE(user()->getFlashcards());
    ASSERT_TRUE(h.session->getAppDataStore());
    EXPECT_TRUE(h.session->getAppDataStore()->getRoot());
    EXPECT_FALSE(h.config->engineVersion().isEmpty());
    h.config->secureStorage()->migrate("", "");

    // There is no wait here: the stream has to deliver its current value during subscribe. That
    // value is an empty optional, and the stream stays open for later changes.
    auto locations = record(h.session->getLocations());
    ASSERT_EQ(locations->values.size(), 1u);
    EXPECT_FALSE(locations->values[0].has_value());
    EXPECT_FALSE(locations->ended());
}

TEST_F(SessionTest, SignInReportsProgressThenCompletesThenNotifies)
{
    std::vector<QString> log;
    // Stream events and notifications share this vector, so their relative order can be read from
    // it.
    NotificationLog notifications(&log, { UserDidSignInNotification });
    auto locations = record(h.session->getLocations());
    auto r = record(user()->signIn(kUserName, kPassword), &log);
    ASSERT_TRUE(waitForEnd(r));
    ASSERT_TRUE(r->completed) << r->errorCode();
    ASSERT_GE(r->values.size(), 2u);
    // Progress may repeat a value but must not fall.
    for (size_t i = 1; i < r->values.size(); ++i)
        EXPECT_GE(r->values[i], r->values[i - 1]);
    EXPECT_FLOAT_EQ(r->values.back(), 1.0f);
    ASSERT_GE(log.size(), 2u);
    // With three progress values the log reads next, next, next, completed and then the
    // notification name. An observer of the notification can therefore rely on the stream having
    // ended.
    EXPECT_EQ(log[log.size() - 2], "completed");
    EXPECT_EQ(log.back(), UserDidSignInNotification);

    EXPECT_TRUE(user()->isSignedIn());
    EXPECT_EQ(user()->getEmailAddress(), kEmail);
    EXPECT_EQ(user()->getAnonymousUserGuid(), kAnonymousId);
    EXPECT_EQ(user()->getFirstName(), kUserName);
    EXPECT_EQ(user()->getAnalyticsIdentifier(), kAnonymousId);
    EXPECT_TRUE(user()->getUserDataStore());
    EXPECT_TRUE(user()->getFlashcards());
    EXPECT_TRUE(user()->getAssignmentService());
    ASSERT_TRUE(locations->values.back().has_value());
    // The address is a file URL here, so it is turned back into a local path before the
    // comparison.
    EXPECT_EQ(
        QUrl(locations->values.back()->getSupportUrl()).toLocalFile(), h.fixture.path("pages/help.html"));
    EXPECT_FALSE(locations->ended());
}

TEST_F(SessionTest, WrongPasswordFailsWith466)
{
    std::vector<QString> log;
    NotificationLog notifications(&log, { UserDidSignInNotification });
    // The log is not passed to record(), so it holds notifications alone and must still be empty
    // at the end.
    auto r = record(user()->signIn(kUserName, "wrong"));
    ASSERT_TRUE(waitForEnd(r));
    // errorCode() gives -1 for an error of another type, so a match also proves that this is a
    // ReactiveTessalyError.
    EXPECT_EQ(r->errorCode(), 466);
    EXPECT_FALSE(r->error->as<ReactiveTessalyError>()->message().isEmpty());
    EXPECT_FALSE(user()->isSignedIn());
    EXPECT_TRUE(log.empty());
}

TEST_F(SessionTest, OfflineSignInFailsWith1005)
{
    Reachability::shared().setOverride(Reachability::Connection::none);
    auto r = record(user()->signIn(kUserName, kPassword));
    ASSERT_TRUE(waitForEnd(r));
    EXPECT_EQ(r->errorCode(), 1005);
    EXPECT_FALSE(user()->isSignedIn());
}

TEST_F(SessionTest, DisposingTheSignInCancelsIt)
{
    std::vector<QString> log;
    NotificationLog notifications(&log, { UserDidSignInNotification });
    auto r = record(user()->signIn(kUserName, kPassword), &log);
    r->subscription.dispose();
    // Anything delivered during subscribe is already in the log, so its size is taken as the
    // baseline instead of zero.
    const size_t before = log.size();
    // The absence of an event cannot be awaited by a condition. The event loop runs for a fixed
    // time, so that work still under way would have a chance to deliver.
    QTest::qWait(500);
    EXPECT_EQ(log.size(), before);
    // Disposal is neither completion nor an error, so the recorder never counts as ended and
    // waitForEnd() would run into its timeout.
    EXPECT_FALSE(r->ended());
    EXPECT_FALSE(user()->isSignedIn());
}

TEST_F(SessionTest, SignOutEmitsCompletesThenNotifies)
{
    ASSERT_TRUE(h.signIn());
    std::vector<QString> log;
    NotificationLog notifications(&log, { UserDidSignOutNotification });
    auto r = record(user()->signOut(), &log);
    ASSERT_TRUE(waitForEnd(r));
    EXPECT_TRUE(r->completed);
    EXPECT_EQ(r->values.size(), 1u);
    // The whole log is compared, so an extra element, an error or a notification posted before
    // completion would each fail.
    EXPECT_EQ(log, (std::vector<QString> { "next", "completed", UserDidSignOutNotification }));
    EXPECT_FALSE(user()->isSignedIn());
    // Signed out, only the public addresses are left.
    auto locations = record(h.session->getLocations());
    ASSERT_TRUE(locations->values.back().has_value());
    EXPECT_FALSE(locations->values.back()->getSupportUrl().isEmpty());
    EXPECT_FALSE(locations->values.back()->getRegistrationUrl().isEmpty());
    // An address that needs a user is an empty string inside a present value, which differs from
    // the empty optional of a new session.
    EXPECT_TRUE(locations->values.back()->getClassesUrl().isEmpty());
    EXPECT_TRUE(locations->values.back()->getUserHelpUrl().isEmpty());
}

TEST_F(SessionTest, SignInIsRestoredByTheNextSession)
{
    ASSERT_TRUE(h.signIn());
    h.session->applicationShutdown();
    // Builds a new session over the same storage root, which is how the earlier sign-in is found
    // again.
    h.start();
    // Checked before applicationStartup(), so creating the session must be enough to restore the
    // user.
    EXPECT_TRUE(h.session->currentUser()->isSignedIn());
    EXPECT_EQ(h.session->currentUser()->getAnonymousUserGuid(), kAnonymousId);
    h.session->applicationStartup();
    QTest::qWait(200);
    EXPECT_TRUE(h.session->currentUser()->isSignedIn());
}

TEST_F(SessionTest, TermsAcceptanceIsRecorded)
{
    ASSERT_TRUE(h.signIn());
    auto first = record(user()->getUserData());
    ASSERT_TRUE(waitForEnd(first));
    ASSERT_EQ(first->values.size(), 1u);
    ASSERT_TRUE(first->values[0].has_value());
    EXPECT_FALSE(first->values[0]->termsOfUseAccepted());
    EXPECT_EQ(first->values[0]->termsOfUse().title, "Terms of Use");

    auto accept = record(user()->acceptTermsOfUse());
    ASSERT_TRUE(waitForEnd(accept));
    EXPECT_TRUE(accept->completed);
    // Success is reported by completion alone; a caller that waits for an element would get none.
    EXPECT_TRUE(accept->values.empty());

    auto second = record(user()->getUserData());
    ASSERT_TRUE(waitForEnd(second));
    // at(0) throws if the stream gave no element, where operator[] would read past the end.
    EXPECT_TRUE(second->values.at(0)->termsOfUseAccepted());

    // Offline: the cached record, still one element.
    Reachability::shared().setOverride(Reachability::Connection::none);
    auto cached = record(user()->getUserData());
    ASSERT_TRUE(waitForEnd(cached));
    EXPECT_TRUE(cached->completed);
    ASSERT_EQ(cached->values.size(), 1u);
    EXPECT_TRUE(cached->values[0]->termsOfUseAccepted());

    // New terms need a new acceptance.
    Reachability::shared().setOverride(std::nullopt);
    // The override has to be lifted first, since the cached record would answer offline and this
    // new version would go unseen.
    writeJson(h.fixture.path("terms.json"), QJsonObject { { "version", "4" } });
    auto renewed = record(user()->getUserData());
    ASSERT_TRUE(waitForEnd(renewed));
    EXPECT_FALSE(renewed->values.at(0)->termsOfUseAccepted());
}

TEST_F(SessionTest, UserDataWhileSignedOutIsNil)
{
    // Being signed out is not an error for this stream: it gives one empty optional and ends.
    auto r = record(user()->getUserData());
    ASSERT_TRUE(waitForEnd(r));
    ASSERT_EQ(r->values.size(), 1u);
    EXPECT_FALSE(r->values[0].has_value());
}

TEST_F(SessionTest, BridgeRecordAndRedirect)
{
    ASSERT_TRUE(h.signIn());
    auto bridge = record(user()->getBridgeSessionRecord());
    ASSERT_TRUE(waitForEnd(bridge));
    ASSERT_EQ(bridge->values.size(), 1u);
    EXPECT_TRUE(bridge->values[0].hasGroups());
    EXPECT_FALSE(bridge->values[0].hasAssets());

    auto redirect = record(user()->getRedirect("https://service.example.org/help"));
    ASSERT_TRUE(waitForEnd(redirect));
    ASSERT_EQ(redirect->values.size(), 1u);
    // The session value differs from run to run, so only its presence is checked.
    EXPECT_FALSE(QUrlQuery(QUrl(redirect->values[0])).queryItemValue("session").isEmpty());

    Reachability::shared().setOverride(Reachability::Connection::none);
    auto offline = record(user()->getRedirect("https://service.example.org/help"));
    ASSERT_TRUE(waitForEnd(offline));
    // The offline code here is 1002, while signIn() gives 1005, so callers cannot test for one
    // offline code.
    EXPECT_EQ(offline->errorCode(), 1002);
}

TEST_F(SessionTest, SignInWithALink)
{
    const QString token = h.service->issueSsoToken(kUserId);
    auto link
        = h.session->createLink("qzk://sso?token=" + QString::fromLatin1(QUrl::toPercentEncoding(token)));
    ASSERT_TRUE(link);
    EXPECT_TRUE(link->isSSOLink());
    EXPECT_FALSE(user()->isSSOLinkForCurrentUser(*link));

    auto valid = record(user()->validateSSOLink(link));
    ASSERT_TRUE(waitForEnd(valid));
    ASSERT_EQ(valid->values.size(), 1u);
    EXPECT_EQ(valid->values[0], link);

    // A bad token is reported by completion without an element, not by an error, so callers must
    // look at the values.
    auto bad = record(user()->validateSSOLink(h.session->createLink("qzk://sso?token=abc.def")));
    ASSERT_TRUE(waitForEnd(bad));
    EXPECT_TRUE(bad->completed);
    EXPECT_TRUE(bad->values.empty());

    std::vector<QString> log;
    NotificationLog notifications(&log, { UserDidSignInNotification });
    // The same token was validated above, so this also shows that validation does not use it up.
    auto r = record(user()->signIn(link));
    ASSERT_TRUE(waitForEnd(r));
    ASSERT_TRUE(r->completed);
    EXPECT_EQ(r->values.back(), (std::pair<float, bool> { 1.0f, true }));
    // The flag is false in the first pair and true in the last, so at least two pairs must arrive.
    EXPECT_FALSE(r->values.front().second);
    EXPECT_EQ(log, std::vector<QString> { UserDidSignInNotification });
    // The same link gave false before the sign-in: the answer depends on the current user, not on
    // the link alone.
    EXPECT_TRUE(user()->isSSOLinkForCurrentUser(*link));

    auto notSso = record(user()->signIn(h.session->createLink("qzk://library")));
    ASSERT_TRUE(waitForEnd(notSso));
    EXPECT_TRUE(notSso->error->is<SSOError>());
}

TEST_F(SessionTest, LinkAcceptance)
{
    EXPECT_FALSE(h.session->createLink("file:///home/user/book.epub"));
    EXPECT_FALSE(h.session->createLink("ftp://example.org/x"));
    EXPECT_FALSE(h.session->createLink("not a url"));

    // One link can carry two requests. The location %2F6%2F4 decodes to /6/4 and the search
    // cell%20wall to "cell wall".
    auto book = h.session->createLink("qzk://book/9780000000017?location=%2F6%2F4&search=cell%20wall");
    ASSERT_TRUE(book);
    EXPECT_TRUE(book->isBookRequest());
    EXPECT_EQ(book->getIsbn(nullptr), "9780000000017");
    EXPECT_EQ(book->location(), "/6/4");
    EXPECT_TRUE(book->isSearchRequest());
    EXPECT_EQ(book->getSearchTerms(), "cell wall");
    EXPECT_FALSE(book->isSystemLink());

    // A round trip through bookUrl() and the parser. The location holds brackets, an exclamation
    // mark and a colon and must come back unchanged.
    auto web = h.session->createLink(KRLink::bookUrl("books.example.org", "9780000000017", "/6/4[c1]!/4:10"));
    ASSERT_TRUE(web);
    EXPECT_TRUE(web->isBookRequest());
    EXPECT_EQ(web->location(), "/6/4[c1]!/4:10");

    auto library = h.session->createLink("qzk://library?search=atoms");
    ASSERT_TRUE(library);
    EXPECT_TRUE(library->isLibraryRequest());
    EXPECT_EQ(library->getSearchTerms(), "atoms");

    // The scheme is accepted but the host is not in the list of TestAppConfig, so this is a system
    // link in spite of its book-like path.
    auto other = h.session->createLink("https://elsewhere.example.com/book/1");
    ASSERT_TRUE(other);
    EXPECT_TRUE(other->isSystemLink());
    EXPECT_FALSE(other->isBookRequest());
    ASSERT_TRUE(h.session->createLink("mailto:help@example.org"));
    EXPECT_TRUE(h.session->createLink("mailto:help@example.org")->isSystemLink());
}

TEST_F(SessionTest, DeliversOnTheMainThread)
{
    QThread* main = QThread::currentThread();
    // Starts as false, so a stream without any element fails too. It keeps the result of the
    // latest element only.
    bool onMain = false;
    bool done = false;
    auto d = user()
                 ->signIn(kUserName, kPassword)
                 .subscribe([&](float) { onMain = QThread::currentThread() == main; },
                     [&](const rx::Error&) { done = true; }, [&] { done = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 5000));
    EXPECT_TRUE(onMain);
}

// There is no fixture here, so the test clears the override and removes its listener itself. The
// checks before that are EXPECT, because a failed ASSERT would return with both still in place.
TEST(SessionReachability, OverrideAndListeners)
{
    auto& r = Reachability::shared();
    std::vector<Reachability::Connection> seen;
    const auto id = r.addListener([&](Reachability::Connection c) { seen.push_back(c); });
    r.setOverride(Reachability::Connection::none);
    EXPECT_FALSE(r.isReachable());
    EXPECT_FALSE(r.isConnectedToWifi());
    r.setOverride(Reachability::Connection::cellular);
    EXPECT_TRUE(r.isCellular());
    EXPECT_FALSE(r.isConnectedToWifi());
    r.setOverride(Reachability::Connection::ethernet);
    // Ethernet counts as Wi-Fi in this query, while cellular does not.
    EXPECT_TRUE(r.isConnectedToWifi());
    r.setOverride(std::nullopt);
    r.removeListener(id);
    // A lower bound, since clearing the override may add a call to those of the three forced
    // states.
    EXPECT_GE(seen.size(), 3u);
    EXPECT_EQ(seen[0], Reachability::Connection::none);
    EXPECT_EQ(Reachability::connectionFromText("WiFi"), Reachability::Connection::wifi);
    EXPECT_FALSE(Reachability::connectionFromText("bogus"));
}

TEST(SessionReachability, StreamsStartWithTheCurrentState)
{
    auto reachable = record(ReactiveReachability::shared().reachability());
    ASSERT_EQ(reachable->values.size(), 1u);
    // Relies on the unforced state being reachable, as does the check after the override is
    // cleared.
    EXPECT_TRUE(reachable->values[0]);
    Reachability::shared().setOverride(Reachability::Connection::none);
    // Read straight after setOverride(), so the change must reach subscribers within that call.
    EXPECT_EQ(reachable->values.back(), false);
    EXPECT_EQ(ReactiveReachability::shared().connection(), Reachability::Connection::none);
    Reachability::shared().setOverride(std::nullopt);
    EXPECT_EQ(reachable->values.back(), true);
    EXPECT_FALSE(reachable->ended());
}

TEST_F(SessionTest, SignedOutTheSessionOffersThePublicAddresses)
{
    auto locations = record(h.session->getLocations());
    // The first element is an empty optional, which makes back() valid, and the addresses follow
    // later.
    ASSERT_TRUE(QTest::qWaitFor([&] { return locations->values.back().has_value(); }, 5000));
    // This refers into the recorder's vector. A further element could move the storage, so the
    // event loop must not run while it is in use.
    const KRNetworkLocations& open = *locations->values.back();
    EXPECT_EQ(QUrl(open.getSupportUrl()).toLocalFile(), h.fixture.path("pages/help.html"));
    // The address is a template: the placeholder in braces is still plain text.
    EXPECT_TRUE(open.getRegistrationUrl().endsWith("?redirect={url-to-redirect-to}"));
    EXPECT_TRUE(open.getClassesUrl().isEmpty());
    EXPECT_TRUE(open.getStoreUrl().isEmpty());
}
