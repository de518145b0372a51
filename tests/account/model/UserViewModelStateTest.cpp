/*
 * Covers the state the view model keeps for a user: terms, flags, service addresses, lists, errors
 * and the remembered sign-in names. Most tests prepare the fake session first and then call
 * make(), since the model reads the signed-in state, the record and the stored flags as it starts.
 * Later changes come through notifications, relays or actions, and the test settles where needed
 * before it reads the result. The tests of remembered names work on the application's standard
 * user defaults instead.
 */
#include "UserViewModelFakes.h"

#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

using namespace accounttest;
using account::ErrorMessage;

namespace {

// Only the acceptance flag differs between the tests; the three documents are filler.
KRUserRecord recordWithTerms(bool accepted)
{
    return KRUserRecord(accepted, { "Terms", "<p>t</p>" }, { "Privacy", "" }, { "Cookies", "" });
}

} // namespace

// --- start-up and sign-out ---------------------------------------------------

TEST(UserViewModelStartUp, SignedOutNothingIsAskedAndTheTermsCountAsAccepted)
{
    Fixture f;
    f.make();
    EXPECT_FALSE(f.model->_signedIn.value());
    EXPECT_TRUE(f.model->_hasAcceptedTOS.value());
    EXPECT_FALSE(f.model->_hasClasses.value());
    EXPECT_FALSE(f.model->_hasExplore.value());
    EXPECT_FALSE(f.model->_locations);
    // With nobody signed in there is no user to ask about, so neither the record nor the flags are
    // requested.
    EXPECT_EQ(f.session->user->userDataRequests, 0);
    EXPECT_EQ(f.session->user->bridgeRequests, 0);
}

TEST(UserViewModelStartUp, StoredFlagsAreUsedWithoutAskingTheService)
{
    struct Case {
        bool storeClasses;
        bool storeExplore;
        int bridgeRequests;
    };
    // One missing flag is enough to cause a request, and the answer then replaces both. In the
    // second row the stored has_classes is false, yet the model ends up with the service's true.
    for (const Case c : { Case { true, true, 0 }, Case { true, false, 1 }, Case { false, true, 1 } }) {
        Fixture f;
        f.session->user->signedIn = true;
        f.session->user->guid = "anon-1";
        // The storage entity is a child named by the user's guid. It has to exist under that same
        // name before make() for the model to find the flags.
        auto entity = f.session->root->getOrCreateChild("anon-1");
        // The stored values are the opposite of what the fake service answers: false and true
        // here, true and false there. The values alone therefore show which source was used.
        if (c.storeClasses)
            entity->setBool(false, "has_classes");
        if (c.storeExplore)
            entity->setBool(true, "has_explore");
        f.make();
        EXPECT_EQ(f.session->user->bridgeRequests, c.bridgeRequests);
        if (c.bridgeRequests == 0) {
            EXPECT_EQ(f.model->_hasClasses.value(), false);
            EXPECT_EQ(f.model->_hasExplore.value(), true);
        } else {
            // The service's answer, stored for the next start.
            EXPECT_EQ(f.model->_hasClasses.value(), true);
            EXPECT_EQ(f.model->_hasExplore.value(), false);
            EXPECT_TRUE(entity->hasAttribute("has_classes"));
            EXPECT_FALSE(entity->getBool("has_explore"));
        }
    }
}

TEST(UserViewModelStartUp, ARecordWithoutAcceptedTermsAsksForThem)
{
    struct Case {
        std::optional<KRUserRecord> record;
        bool accepted;
    };
    // Only a record that says the terms were not accepted leads to asking. Having no record at all
    // at start-up counts as accepted.
    for (const Case& c : { Case { recordWithTerms(false), false }, Case { recordWithTerms(true), true },
             Case { std::nullopt, true } }) {
        Fixture f;
        f.session->user->signedIn = true;
        f.session->user->guid = "anon-1";
        f.session->user->record = c.record;
        f.make();
        EXPECT_TRUE(f.model->_signedIn.value());
        EXPECT_EQ(f.model->_hasAcceptedTOS.value(), c.accepted);
    }
}

TEST(UserViewModelSignIn, AfterASignInTheRecordFlagsAndAddressAreApplied)
{
    Fixture f;
    // The user is not signed in when the model is made, so everything checked below comes from the
    // sign-in notification and not from start-up.
    f.session->user->guid = "anon-1";
    f.session->user->record = recordWithTerms(true);
    f.make();
    f.model->pendingEmailToSave.accept("jan@example.org");
    // An old failure message, put there to show that a successful sign-in clears it.
    f.model->_error.accept(ErrorMessage { "Sign In Failed", "old" });
    f.postSignIn();
    EXPECT_TRUE(f.model->_signedIn.value());
    EXPECT_TRUE(f.model->_hasAcceptedTOS.value());
    EXPECT_FALSE(f.model->_error.value());
    EXPECT_EQ(f.model->_hasClasses.value(), true);
    EXPECT_EQ(f.users.added, QStringList { "jan@example.org" });
    // The typed name is used once: a later sign-in (by a link) adds nothing.
    EXPECT_EQ(f.model->pendingEmailToSave.value(), "");
    f.postSignOut();
    f.postSignIn();
    EXPECT_EQ(f.users.added, QStringList { "jan@example.org" });
}

TEST(UserViewModelSignIn, AnUnreadableRecordCountsAsTermsNotAccepted)
{
    Fixture f;
    f.make();
    // Unlike a missing record at start-up, a record request that fails after a sign-in leaves the
    // terms unaccepted. The sign-in itself still stands.
    f.session->user->userDataFails = true;
    f.postSignIn();
    EXPECT_TRUE(f.model->_signedIn.value());
    EXPECT_FALSE(f.model->_hasAcceptedTOS.value());
}

TEST(UserViewModelSignOut, SignOutDropsTheUsersStateAndStoredFlags)
{
    Fixture f;
    f.session->user->signedIn = true;
    f.session->user->guid = "anon-1";
    f.make();
    // Keeping the old lists lets the last two checks show that the next user gets new ones.
    auto assignments = f.model->assignmentListViewModel();
    auto highlighters = f.model->highlighterListViewModel();
    // The flags must have been stored at start-up, or their absence after sign-out would prove
    // nothing.
    ASSERT_TRUE(f.session->root->getOrCreateChild("anon-1")->hasAttribute("has_classes"));
    // A value other than zero, so that the reset can be seen.
    f.model->_progress.accept(0.5f);
    // The entity is named by the user, so it is taken before the engine forgets him.
    auto entity = f.session->root->getOrCreateChild("anon-1");
    f.center.post(UserDidSignOutNotification);
    Fixture::settle();
    EXPECT_FALSE(f.model->_signedIn.value());
    EXPECT_EQ(f.model->_progress.value(), 0.0f);
    EXPECT_FALSE(f.model->_hasClasses.value());
    EXPECT_FALSE(f.model->_hasExplore.value());
    EXPECT_FALSE(entity->hasAttribute("has_classes"));
    EXPECT_FALSE(entity->hasAttribute("has_explore"));
    EXPECT_FALSE(f.model->_assignmentListViewModel);
    EXPECT_FALSE(f.model->_highlighterListViewModel);
    EXPECT_NE(f.model->assignmentListViewModel(), assignments);
    EXPECT_NE(f.model->highlighterListViewModel(), highlighters);
}

TEST(UserViewModelCommands, AFailedAcceptanceTurnsTheTermsBackAndShowsTheError)
{
    Fixture f;
    f.session->user->signedIn = true;
    f.make();
    f.session->user->acceptFailure = rx::Error(ReactiveTessalyError(1002, "No network connection."));
    // Acceptance is shown before the service has agreed. When the request fails it has to be taken
    // back, or the user would pass without accepted terms.
    f.model->_hasAcceptedTOS.accept(true);
    f.model->acceptTOSAction().execute();
    Fixture::settle();
    EXPECT_FALSE(f.model->_hasAcceptedTOS.value());
    ASSERT_TRUE(f.model->_error.value());
    EXPECT_EQ(f.model->_error.value()->description, "No network connection.");
}

TEST(UserViewModelCommands, AFailedSignOutShowsTheErrorAndTheStateFollowsTheEngine)
{
    Fixture f;
    f.session->user->signedIn = true;
    f.make();
    f.session->user->signOutFailure = rx::Error(ReactiveTessalyError(1002, "No network connection."));
    // Puts the model at odds with the engine, which still has the user signed in. The true
    // expected below can therefore only come from reading the engine's state again after the
    // failure.
    f.model->_signedIn.accept(false);
    f.model->_hasAcceptedTOS.accept(false);
    f.model->signOutAction().execute();
    Fixture::settle();
    EXPECT_TRUE(f.model->_signedIn.value());
    ASSERT_TRUE(f.model->_error.value());
    EXPECT_EQ(f.model->_error.value()->title, "Sign Out Failed");
}

// --- locations and reachability -------------------------------------------

TEST(UserViewModelNetwork, LocationsFollowTheSignedInState)
{
    Fixture f;
    f.make();
    KRNetworkLocations::Urls urls;
    urls.support = "http://127.0.0.1/pages/support.html";
    // The addresses arrive while nobody is signed in and are not sent again by the test. The model
    // has to pick up the value already there once the sign-in comes.
    f.session->locations.accept(KRNetworkLocations(urls));
    EXPECT_FALSE(f.model->_locations); // nobody signed in
    f.postSignIn();
    ASSERT_TRUE(f.model->_locations);
    EXPECT_EQ(f.model->_locations->getSupportUrl(), urls.support);
    f.postSignOut();
    EXPECT_FALSE(f.model->_locations);
}

TEST(UserViewModelNetwork, ReconnectingWithAFlagUnknownAsksForTheFlags)
{
    Fixture f;
    f.session->user->signedIn = true;
    f.session->user->guid = "anon-1";
    auto entity = f.session->root->getOrCreateChild("anon-1");
    // Both flags are stored, so start-up makes no request and the count begins at 0.
    entity->setBool(true, "has_classes");
    entity->setBool(true, "has_explore");
    f.make();
    EXPECT_EQ(f.model->_previousIsReachable.value(), true); // the first value only sets it
    EXPECT_EQ(f.session->user->bridgeRequests, 0);
    // It takes a change from unreachable to reachable to trigger the check, so the test sends both
    // values.
    f.reachable.accept(false);
    f.reachable.accept(true);
    Fixture::settle();
    EXPECT_EQ(f.session->user->bridgeRequests, 0); // both flags known
    // With one flag unknown, the same drop and return of the network now leads to exactly one
    // request.
    f.model->_hasExplore.accept(std::nullopt);
    f.reachable.accept(false);
    f.reachable.accept(true);
    Fixture::settle();
    EXPECT_EQ(f.session->user->bridgeRequests, 1);
}

TEST(UserViewModelNetwork, AReachableReportWithLocationsFetchesNothing)
{
    Fixture f;
    f.session->user->signedIn = true;
    f.make();
    // Taken after make(), because start-up may already have asked for locations. Only further
    // requests matter here.
    const int before = f.session->locationRequests;
    // Locations without a single address still count as present, so reconnecting has no reason to
    // fetch them.
    f.session->locations.accept(KRNetworkLocations());
    Fixture::settle();
    ASSERT_TRUE(f.model->_locations);
    f.reachable.accept(false);
    f.reachable.accept(true);
    Fixture::settle();
    EXPECT_EQ(f.session->locationRequests, before);
}

TEST(UserViewModelNetwork, EveryValueOfTheSignedInStateResetsTheFailureCount)
{
    Fixture f;
    f.make();
    f.model->_failedLoginAttempts.accept(2);
    f.model->_signedIn.accept(false); // a repeat counts too
    Fixture::settle();
    EXPECT_EQ(f.model->_failedLoginAttempts.value(), 0);
}

// --- remembered addresses ---------------------------------------------------

TEST(PreviousUsers, KeepsWholeAddressesOldestFirst)
{
    struct Case {
        QString stored;
        QString added;
        QString expected;
    };
    const std::vector<Case> cases {
        { "", "jan@x.com", "jan@x.com" },
        { "jan@x.com", "an@x.com", "jan@x.com,an@x.com" }, // a part of an entry is no entry
        { "jan@x.com", "JAN@X.com", "jan@x.com" }, // letter case does not count
        { "a@x.com,b@x.com", "c@x.com", "a@x.com,b@x.com,c@x.com" }, { "a@x.com", "", "a@x.com" },
        { "a@x.com", "b,c@x.com", "a@x.com" }, // would read back as two entries
    };
    for (const Case& c : cases) {
        auto& defaults = platform::UserDefaults::standard();
        // Removing the key makes these rows start from no stored value, not from an empty string.
        if (c.stored.isEmpty())
            defaults.removeObject("EmailLogins");
        else
            defaults.setString("EmailLogins", c.stored);
        // The shared object gets no notice of the values written above, so it has to read the
        // defaults afresh on every add.
        account::PreviousUsers::shared().add(c.added);
        EXPECT_EQ(defaults.stringForKey("EmailLogins").value_or(""), c.expected) << c.stored.toStdString();
    }
}

TEST(PreviousUsers, AStoredValueThatIsNoTextCountsAsEmpty)
{
    auto& defaults = platform::UserDefaults::standard();
    // A number under the key must neither be read as a name nor stop the next add, which replaces
    // it.
    defaults.setObject("EmailLogins", 42);
    EXPECT_FALSE(account::PreviousUsers::shared().pastUsers());
    account::PreviousUsers::shared().add("jan@x.com");
    EXPECT_EQ(account::PreviousUsers::shared().pastUsers(), QStringList { "jan@x.com" });
}

TEST(UserViewModelLists, TheHighlighterListFollowsTheEngine)
{
    Fixture f;
    f.session->user->signedIn = true;
    f.make();
    auto list = f.model->highlighterListViewModel();
    EXPECT_TRUE(list->_allHighlighters.value().empty());
    // Null entries are enough, since only the number of highlighters is checked.
    f.session->user->highlighters.accept({ nullptr, nullptr });
    Fixture::settle();
    EXPECT_EQ(list->_allHighlighters.value().size(), 2u);
    EXPECT_EQ(f.model->highlighterListViewModel(), list); // one per user
}
