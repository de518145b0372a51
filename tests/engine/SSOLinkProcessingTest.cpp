/*
 * Drives ssoLinkProcessing with one link at a time against a scripted delegate and checks which
 * delegate calls it makes, in which order, and how the resulting stream ends. A test first sets
 * the delegate's flags, then hands it with a link to run, which gathers links, error and
 * completion into an Outcome. The sign-in and sign-out actions change signedIn only when they
 * execute, so that flag shows that an action ran, while the call list shows only that it was asked
 * for.
 */
#include "engine/session/SSOLinkProcessing.h"
#include "engine/service/ServiceErrors.h"

#include <gtest/gtest.h>

namespace {

using LinkPtr = std::shared_ptr<KRLink>;
using Step = std::pair<float, bool>;

// A delegate whose answers the test sets and whose calls it records.
struct Delegate : SSOLinkActionDelegate {
    // The defaults describe a signed-out user with a valid link, a sign-out action on offer and a
    // user who agrees to it; a test changes just the flags its case needs.
    bool signedIn = false;
    bool forCurrentUser = false;
    bool valid = true;
    bool hasSignOut = true;
    bool userAgrees = true;
    std::optional<rx::Error> signInFailure;
    // Filled when a method is called, not when the action it returns executes: "signOut" is
    // recorded even if the user then declines or no action is offered.
    QStringList calls;

    bool isSignedIn() override { return signedIn; }
    bool isSSOLinkForCurrentUser(const KRLink&) override { return forCurrentUser; }
    rx::Observable<LinkPtr> validateSSOLink(LinkPtr link) override
    {
        calls << "validate";
        // A refused link is an empty stream, not an error. Turning that emptiness into LinkExpired
        // is left to ssoLinkProcessing, as ARefusedLinkNeverSignsIn expects.
        return valid ? rx::just(link) : rx::empty<LinkPtr>();
    }
    rx::Action<void, Step> makeSSOSignInAction(LinkPtr) override
    {
        calls << "signIn";
        // The failure is copied when the action is made, but the delegate is captured as a bare
        // pointer, so it must outlive the action's execution.
        auto failure = signInFailure;
        return rx::Action<void, Step>([this, failure]() -> rx::Observable<Step> {
            if (failure)
                return rx::error<Step>(*failure);
            signedIn = true;
            return rx::just(Step { 1.0f, true });
        });
    }
    std::optional<rx::Action<void, LinkPtr>> makeSSOSignOutAction(LinkPtr link) override
    {
        calls << "signOut";
        if (!hasSignOut)
            return std::nullopt;
        const bool agrees = userAgrees;
        return rx::Action<void, LinkPtr>([this, link, agrees]() -> rx::Observable<LinkPtr> {
            // Declining completes without a value and leaves signedIn true.
            if (!agrees)
                return rx::empty<LinkPtr>();
            signedIn = false;
            return rx::just(link);
        });
    }
};

struct Outcome {
    std::vector<LinkPtr> links;
    std::optional<rx::Error> error;
    bool completed = false;
};

// The callbacks refer to the local outcome, so the stream has to end before subscribe returns;
// this helper does not wait and suits only delegates that answer at once.
Outcome run(const std::shared_ptr<Delegate>& delegate, LinkPtr link)
{
    Outcome outcome;
    ssoLinkProcessing(rx::just(link), delegate)
        .subscribe([&](const LinkPtr& l) { outcome.links.push_back(l); },
            [&](const rx::Error& e) { outcome.error = e; }, [&] { outcome.completed = true; });
    return outcome;
}

// Gives null both when the stream had no error and when the error is of another type, so tests
// assert the pointer before they read kind().
const SSOError* ssoError(const Outcome& o)
{
    return o.error ? o.error->as<SSOError>() : nullptr;
}

LinkPtr ssoLink()
{
    return std::make_shared<KRLink>(KRLink::Kind::signOn, "qzk://sso?token=t", "", "", "", "t");
}

} // namespace

TEST(SSOLinkProcessing, OtherLinksPassUnchanged)
{
    auto delegate = std::make_shared<Delegate>();
    auto book = std::make_shared<KRLink>(KRLink::Kind::book, "qzk://book/1", "1");
    const Outcome o = run(delegate, book);
    ASSERT_EQ(o.links.size(), 1u);
    // Compares the pointers: the very same link object must come out, not an equal copy.
    EXPECT_EQ(o.links[0], book);
    EXPECT_TRUE(o.completed);
    EXPECT_TRUE(delegate->calls.isEmpty());
}

TEST(SSOLinkProcessing, SignedOutTheLinkIsValidatedBeforeItSignsIn)
{
    auto delegate = std::make_shared<Delegate>();
    auto link = ssoLink();
    const Outcome o = run(delegate, link);
    EXPECT_EQ(delegate->calls, (QStringList { "validate", "signIn" }));
    ASSERT_EQ(o.links.size(), 1u);
    EXPECT_EQ(o.links[0], link);
    EXPECT_TRUE(delegate->signedIn);
}

TEST(SSOLinkProcessing, ARefusedLinkNeverSignsIn)
{
    auto delegate = std::make_shared<Delegate>();
    delegate->valid = false;
    const Outcome o = run(delegate, ssoLink());
    EXPECT_EQ(delegate->calls, QStringList { "validate" });
    ASSERT_TRUE(ssoError(o));
    EXPECT_EQ(ssoError(o)->kind(), SSOError::Case::LinkExpired);
    EXPECT_FALSE(delegate->signedIn);
}

TEST(SSOLinkProcessing, TheCurrentUsersLinkPassesWithoutSigningInAgain)
{
    auto delegate = std::make_shared<Delegate>();
    delegate->signedIn = true;
    delegate->forCurrentUser = true;
    const Outcome o = run(delegate, ssoLink());
    EXPECT_EQ(o.links.size(), 1u);
    EXPECT_TRUE(delegate->calls.isEmpty());
}

TEST(SSOLinkProcessing, AnotherAccountsLinkSignsOutFirst)
{
    auto delegate = std::make_shared<Delegate>();
    delegate->signedIn = true;
    const Outcome o = run(delegate, ssoLink());
    // The sign-out sets signedIn to false, and the link then takes the same validate and sign-in
    // path as for a signed-out user.
    EXPECT_EQ(delegate->calls, (QStringList { "signOut", "validate", "signIn" }));
    EXPECT_EQ(o.links.size(), 1u);
}

TEST(SSOLinkProcessing, DecliningTheSignOutDropsTheLink)
{
    auto delegate = std::make_shared<Delegate>();
    delegate->signedIn = true;
    delegate->userAgrees = false;
    const Outcome o = run(delegate, ssoLink());
    EXPECT_EQ(delegate->calls, QStringList { "signOut" });
    EXPECT_TRUE(o.links.empty());
    // Completion with neither link nor error: declining counts as a quiet end, not as a failure.
    EXPECT_TRUE(o.completed);
}

TEST(SSOLinkProcessing, WithoutASignOutActionItFailsNotSignedIn)
{
    auto delegate = std::make_shared<Delegate>();
    delegate->signedIn = true;
    delegate->hasSignOut = false;
    const Outcome o = run(delegate, ssoLink());
    ASSERT_TRUE(ssoError(o));
    EXPECT_EQ(ssoError(o)->kind(), SSOError::Case::NotSignedIn);
}

TEST(SSOLinkProcessing, AFailingSignInFailsWithTheActionError)
{
    auto delegate = std::make_shared<Delegate>();
    delegate->signInFailure = rx::Error(ReactiveTessalyError(1005, "offline"));
    const Outcome o = run(delegate, ssoLink());
    ASSERT_TRUE(o.error);
    // The action's failure arrives wrapped in an ActionError; the original error with code 1005 is
    // reached through underlying().
    const auto* action = o.error->as<rx::ActionError>();
    ASSERT_TRUE(action);
    ASSERT_TRUE(action->underlying());
    EXPECT_EQ(action->underlying()->as<ReactiveTessalyError>()->code(), 1005);
}
