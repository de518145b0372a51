#include "UserViewModelFakes.h"

#include <gtest/gtest.h>

using namespace accounttest;

namespace {

// The sign-in form's four inputs, driven by the test.
struct Form {
    rx::BehaviorRelay<QString> username { QString() };
    rx::BehaviorRelay<QString> password { QString() };
    rx::PublishSubject<rx::Unit> signIn;
    rx::PublishSubject<rx::Unit> cancel;

    // The two text fields are behaviour relays, so a new binding receives their current text at
    // once, starting with the empty string. The two buttons are plain subjects and deliver only
    // later taps.
    account::SignInInput input() const
    {
        return { username.asObservable(), password.asObservable(), signIn.asObservable(),
            cancel.asObservable() };
    }
    void tapSignIn()
    {
        signIn.onNext(rx::Unit {});
        Fixture::settle();
    }
};

} // namespace

TEST(UserViewModelSignIn, ValidationAndEngineFailuresGiveTheirMessages)
{
    struct Case {
        QString name;
        QString password;
        // Empty means that validation should stop the attempt; otherwise it is the error with
        // which the engine's work ends.
        std::optional<rx::Error> failure;
        QString description;
    };
    const auto coded
        = [](int code, const QString& message) { return rx::Error(ReactiveTessalyError(code, message)); };
    // The first three rows fail on the form itself. Codes 466, 1005 and 1016 have messages of
    // their own, another code such as 12 is shown in the text, and an error without a code gives
    // the plain wording. The engine's own message, such as "refused", is not shown.
    const std::vector<Case> cases {
        { "", "", std::nullopt, "Please enter your info to continue" },
        { "", "secret", std::nullopt, "Please enter a username" },
        { "jan", "", std::nullopt, "Please enter a password" },
        { "jan", "secret", coded(466, "refused"), "Email or password not accepted" },
        { "jan", "secret", coded(1005, "offline"), "Please connect to a network and try again." },
        { "jan", "secret", coded(12, "odd"), "Unknown error (12)" },
        { "jan", "secret", coded(1016, "held"),
            "Too many failed attempts. Please wait a minute and try again." },
        { "jan", "secret", rx::Error(std::runtime_error("other")), "Unknown error" },
    };
    for (const Case& c : cases) {
        // A new model for each row keeps the failure count at 1 and makes sure no error is left
        // over from the row before.
        Fixture f;
        f.make();
        Form form;
        f.model->bindSignInInput(form.input());
        form.username.accept(c.name);
        form.password.accept(c.password);
        form.tapSignIn();
        if (c.failure) {
            ASSERT_EQ(f.session->user->signIns, 1);
            // The fake's work is still open here, so the state during a sign-in can be seen before
            // the failure is sent.
            EXPECT_TRUE(f.model->_signingIn.value());
            EXPECT_EQ(f.model->_actionTitle.value(), "Cancel");
            f.session->user->signInWork.onError(*c.failure);
            Fixture::settle();
        } else {
            EXPECT_EQ(f.session->user->signIns, 0); // empty fields never reach the engine
        }
        ASSERT_TRUE(f.model->_error.value()) << c.description.toStdString();
        EXPECT_EQ(f.model->_error.value()->title, "Sign In Failed");
        EXPECT_EQ(f.model->_error.value()->description, c.description);
        // Validation failures count as failed attempts just as refusals by the engine do.
        EXPECT_EQ(f.model->_failedLoginAttempts.value(), 1);
        EXPECT_FALSE(f.model->_signingIn.value());
        EXPECT_EQ(f.model->_actionTitle.value(), "Sign In");
    }
}

TEST(UserViewModelSignIn, ATapWhileSigningInOrSignedInStartsNothing)
{
    Fixture f;
    f.make();
    Form form;
    f.model->bindSignInInput(form.input());
    form.username.accept("jan");
    form.password.accept("secret");
    form.tapSignIn();
    // The second tap arrives while the first sign-in is still running and must not start another.
    form.tapSignIn();
    EXPECT_EQ(f.session->user->signIns, 1);
    EXPECT_EQ(f.session->user->lastName, "jan");
    f.session->user->signInWork.onNext(0.5f);
    Fixture::settle();
    EXPECT_FLOAT_EQ(f.model->_progress.value(), 0.5f);
    f.session->user->signInWork.onCompleted();
    f.postSignIn();
    // Now the user is signed in and the form still holds a valid name and password, so only the
    // signed-in state can stop this tap.
    form.tapSignIn();
    EXPECT_EQ(f.session->user->signIns, 1);
    EXPECT_EQ(f.model->_actionTitle.value(), "Cancel");
    EXPECT_EQ(f.model->pendingEmailToSave.value(), ""); // used by the sign-in
    EXPECT_EQ(f.users.added, QStringList { "jan" });
}

TEST(UserViewModelSignIn, CancelEndsTheSignInWithoutAMessage)
{
    Fixture f;
    f.make();
    Form form;
    f.model->bindSignInInput(form.input());
    bool cancelledLinks = false;
    // The form's cancel also fires the subject for sign-ins by link, so one button ends either
    // kind. The listener is in place before the cancel is sent.
    f.model->ssoSignInCancelSubject.asObservable().subscribe([&](const rx::Unit&) { cancelledLinks = true; });
    form.username.accept("jan");
    form.password.accept("secret");
    form.tapSignIn();
    ASSERT_TRUE(f.model->_signingIn.value());
    form.cancel.onNext(rx::Unit {});
    Fixture::settle();
    EXPECT_FALSE(f.model->_signingIn.value());
    EXPECT_TRUE(cancelledLinks);
    EXPECT_FALSE(f.model->_error.value());
    EXPECT_EQ(f.model->_actionTitle.value(), "Sign In");
    // The work was ended: a late answer changes nothing.
    f.session->user->signInWork.onError(rx::Error(ReactiveTessalyError(466, "refused")));
    Fixture::settle();
    EXPECT_FALSE(f.model->_error.value());
}

TEST(UserViewModelSignIn, ASecondBindingReplacesTheFirst)
{
    Fixture f;
    f.make();
    Form first;
    Form second;
    f.model->bindSignInInput(first.input());
    f.model->bindSignInInput(second.input());
    // The first form is filled in completely, so a tap that still got through would start a
    // sign-in and raise the count above 0.
    first.username.accept("old");
    first.password.accept("old");
    first.tapSignIn();
    EXPECT_EQ(f.session->user->signIns, 0);
    second.username.accept("new");
    second.password.accept("new");
    second.tapSignIn();
    EXPECT_EQ(f.session->user->lastName, "new");
}

TEST(UserViewModelSignIn, ThreeFailuresCountThreeAndASignedInValueResetsThem)
{
    Fixture f;
    f.make();
    Form form;
    f.model->bindSignInInput(form.input());
    // The fields are left empty, so each tap fails validation and adds one.
    for (int i = 0; i < 3; ++i)
        form.tapSignIn();
    EXPECT_EQ(f.model->_failedLoginAttempts.value(), 3);
    // The state was false already. Publishing the same value again is enough to reset the count.
    f.model->_signedIn.accept(false);
    Fixture::settle();
    EXPECT_EQ(f.model->_failedLoginAttempts.value(), 0);
}
