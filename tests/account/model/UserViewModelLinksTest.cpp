/*
 * Tests how the view model deals with links that arrive from outside, from the throttle at the
 * entrance to the library at the end. A test pushes links into the model's subject, moves the
 * fixture's clock and settles, then reads what was forwarded and which state or error was left. A
 * sign-in link occupies the model until its work ends, and later links wait behind it. The last
 * tests call the error mapping and the sign-in action directly.
 */
#include "UserViewModelFakes.h"

#include <gtest/gtest.h>

using namespace accounttest;

namespace {

// Collects what the model forwards. The subscription captures this, so an instance has to stay
// where it was built. The bag is declared after the list and is therefore destroyed first, ending
// the subscription while the list still exists.
struct Links {
    std::vector<std::shared_ptr<KRLink>> forwarded;
    rx::DisposeBag bag;
    explicit Links(account::UserViewModel& model)
    {
        model.libraryLinks()
            .subscribe([this](const std::shared_ptr<KRLink>& l) { forwarded.push_back(l); })
            .disposed(bag);
    }
};

std::shared_ptr<KRLink> bookLink(const QString& id)
{
    return std::make_shared<KRLink>(KRLink::Kind::book, "qzk://book/" + id, id);
}

} // namespace

TEST(UserViewModelLinks, TheThrottlePassesTheFirstAtOnceAndTheLatestAtTheWindowsEnd)
{
    Fixture f;
    f.session->user->signedIn = true;
    f.make();
    Links links(*f.model);
    f.model->links.onNext(bookLink("1"));
    Fixture::settle();
    ASSERT_EQ(links.forwarded.size(), 1u);
    f.advance(100);
    // Link 2 comes at 100 and link 3 at 150, both inside the window opened by link 1. At 250 the
    // window is over and just link 3 comes out, so two links were forwarded in all.
    f.model->links.onNext(bookLink("2"));
    f.advance(50);
    f.model->links.onNext(bookLink("3")); // a burst: only the latest of the window
    Fixture::settle();
    EXPECT_EQ(links.forwarded.size(), 1u);
    f.advance(100);
    ASSERT_EQ(links.forwarded.size(), 2u);
    EXPECT_EQ(links.forwarded[1]->getIsbn(), "3");
}

TEST(UserViewModelLinks, ALinkDuringProcessingWaitsItsTurn)
{
    Fixture f;
    f.make();
    // Keeps the sign-in open until the test itself ends linkSignInWork, which gives the second
    // link something to wait for.
    f.session->user->linkSignInHangs = true;
    Links links(*f.model);
    f.model->links.onNext(ssoLink("a"));
    Fixture::settle();
    ASSERT_TRUE(f.model->ssoInFlight);
    EXPECT_TRUE(f.model->_signingIn.value());
    // Moves past the throttle's window, so that only the running sign-in can be holding back link
    // 9.
    f.advance(300);
    f.model->links.onNext(bookLink("9"));
    f.advance(300);
    EXPECT_TRUE(links.forwarded.empty()); // waiting, not dropped
    // Set before the work completes, because links are forwarded only while the user is signed in.
    f.session->user->signedIn = true;
    f.session->user->linkSignInWork.onNext({ 1.0f, true });
    f.session->user->linkSignInWork.onCompleted();
    Fixture::settle();
    EXPECT_FALSE(f.model->ssoInFlight);
    EXPECT_FALSE(f.model->_signingIn.value());
    ASSERT_EQ(links.forwarded.size(), 2u);
    EXPECT_TRUE(links.forwarded[0]->isSSOLink());
    EXPECT_EQ(links.forwarded[1]->getIsbn(), "9");
}

TEST(UserViewModelLinks, ARefusedLinkNeverSignsInAndTheNextOneIsProcessed)
{
    Fixture f;
    f.make();
    f.session->user->validLinks = false;
    f.model->links.onNext(ssoLink("expired"));
    Fixture::settle();
    EXPECT_EQ(f.session->user->linkSignIns, 0);
    EXPECT_FALSE(f.model->ssoInFlight);
    // A refused link counts as a failed attempt although no sign-in was started.
    EXPECT_EQ(f.model->_failedLoginAttempts.value(), 1);
    ASSERT_TRUE(f.model->_error.value());
    EXPECT_EQ(f.model->_error.value()->title, "Sign-In Link Failed");
    f.session->user->validLinks = true;
    f.advance(300);
    f.model->links.onNext(ssoLink("fresh"));
    Fixture::settle();
    EXPECT_EQ(f.session->user->linkSignIns, 1);
}

TEST(UserViewModelLinks, LinksReachTheLibraryOnlyWhileSignedIn)
{
    Fixture f;
    f.make();
    Links links(*f.model);
    f.model->forwardLink(bookLink("1"));
    EXPECT_TRUE(links.forwarded.empty());
    f.session->user->signedIn = true;
    f.model->forwardLink(bookLink("1"));
    EXPECT_EQ(links.forwarded.size(), 1u);
}

TEST(UserViewModelLinks, FailuresAreDescribedByTheirKind)
{
    const QString generic = "There was a problem signing in, please try again.";
    const auto action
        = [](rx::Error inner) { return rx::Error(rx::ActionError::underlyingError(std::move(inner))); };
    struct Case {
        rx::Error error;
        QString description;
    };
    // The number in brackets tells the generic cases apart: 1 is a bare generic error, 2 the same
    // inside an action error, 3 another error inside an action error, 4 an action that was not
    // enabled, and 5 whatever is left. Coded engine errors show their own message, wrapped or not.
    const std::vector<Case> cases {
        { rx::Error(SSOError(SSOError::Case::Generic)), generic + " [1]" },
        { rx::Error(SSOError(SSOError::Case::NotSignedIn)),
            "This sign-in link is for another account. Sign out first, then open the link again." },
        { rx::Error(ReactiveTessalyError(1005, "No network connection.")), "No network connection." },
        { action(rx::Error(SSOError(SSOError::Case::Generic))), generic + " [2]" },
        { action(rx::Error(ReactiveTessalyError(466, "Refused."))), "Refused." },
        { action(rx::Error(std::runtime_error("x"))), generic + " [3]" },
        { rx::Error(rx::ActionError::notEnabled()), generic + " [4]" },
        { rx::Error(SSOError(SSOError::Case::LinkExpired)), generic + " [5]" },
        { rx::Error(std::runtime_error("other")), generic + " [5]" },
    };
    Fixture f;
    f.make();
    int count = 0;
    for (const Case& c : cases) {
        // Raised again for each case, so that every failure has to lower it itself.
        f.model->ssoInFlight = true;
        f.model->linkProcessingFailed(c.error);
        EXPECT_FALSE(f.model->ssoInFlight);
        ASSERT_TRUE(f.model->_error.value());
        EXPECT_EQ(f.model->_error.value()->description, c.description);
        // All nine cases share one model, so the count runs on from 1 to 9.
        EXPECT_EQ(f.model->_failedLoginAttempts.value(), ++count);
    }
}

TEST(UserViewModelLinks, TheSignInActionIsNotEnabledWhileASignInRuns)
{
    Fixture f;
    f.make();
    f.model->_signingIn.accept(true);
    auto action = f.model->makeSSOSignInAction(ssoLink("a"));
    std::optional<rx::Error> failure;
    // The refusal arrives during the subscribe call, so nothing has to settle before the checks.
    action.execute().subscribe(nullptr, [&](const rx::Error& e) { failure = e; });
    ASSERT_TRUE(failure);
    ASSERT_TRUE(failure->as<rx::ActionError>());
    EXPECT_TRUE(failure->as<rx::ActionError>()->isNotEnabled());
    EXPECT_EQ(f.session->user->linkSignIns, 0);
}
