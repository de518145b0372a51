/*
 * Drives the sign-in form as a user would, with clicks and keys, and plays the service's part by
 * finishing or failing the fake user's sign-in work by hand. After each outcome the tests read the
 * widgets, the spoken announcements and the in-memory keychain. Bundle, keychain content, brand
 * and accessibility settings are read while the form opens, so they are put in place first. The
 * window tests substitute the screen and check the resulting frames.
 */
#include "AccountScreensSupport.h"

#include "account/CenterMainWindow.h"
#include "account/SavedCredentials.h"
#include "platform/Bundle.h"
#include "platform/Screen.h"
#include "platform/WebView.h"
#include "platform/Window.h"
#include "support/TestEnvironment.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/images/ImageViews.h"
#include "toolkit/text/TextFields.h"
#include "toolkit/views/Layer.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMargins>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

using namespace accounttest;
using account::AuthViewController;

namespace {

// Combines the base fixture with a shown main window and a recording delegate; the form itself is
// not made until open(), which leaves room for a test to prepare its surroundings.
struct FormFixture : ScreenFixture {
    // Announcements go to the main window.
    platform::Window mainWindow;
    QPointer<AuthViewController> form;
    std::shared_ptr<RecordingAuthDelegate> delegate = std::make_shared<RecordingAuthDelegate>();

    FormFixture() { mainWindow.show(); }
    // Runs before the members are destroyed, so the form goes while its delegate and the main
    // window still exist. The QPointer is null if the form has already been deleted, and deleting
    // null does nothing.
    ~FormFixture() { delete form; }

    void open(std::shared_ptr<shell::AppConfiguration> config = brand())
    {
        if (!model)
            make();
        form = new AuthViewController;
        // Delegate and model are in place before the view is requested and configured, so the
        // binding done there finds both.
        form->delegate = delegate;
        form->userViewModel = model;
        form->view();
        form->configure(std::move(config));
        form->view()->resize(850, 600);
        settle();
    }
    void type(const QString& name, const QString& password)
    {
        // setText() replaces the content without key events; tests that depend on typing send keys
        // instead.
        form->usernameField->setText(name);
        form->passwordField->setText(password);
        settle();
    }
    void tapSignIn()
    {
        QTest::mouseClick(form->signInButton, Qt::LeftButton);
        settle();
    }
    double borderWidth(toolkit::BasicTextField* field) const { return field->layer()->borderWidth(); }
    std::optional<QString> saved(const QString& account) const { return account::readKeychainValue(account); }
};

// Makes a temporary folder the main bundle for the length of a scope. It has to be declared before
// the form's fixture, so that the form opens with this bundle and is gone before the bundle is
// withdrawn.
class BundleScope {
public:
    explicit BundleScope(const QString& name)
    {
        QFile f(dir_.filePath("Info.json"));
        f.open(QIODevice::WriteOnly);
        f.write(QJsonDocument(
            QJsonObject { { "CFBundleName", name }, { "CFBundleIdentifier", "com.example.readingdesk" } })
                    .toJson());
        // Closing flushes the file, so its content is on disk before the bundle root points to it.
        f.close();
        platform::Bundle::setMainRootForTesting(dir_.path());
    }
    // The destructor body runs before the temporary folder is removed, so the bundle root never
    // points to a deleted folder.
    ~BundleScope() { platform::Bundle::setMainRootForTesting({}); }

    void writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile f(dir_.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }
    QUrl url(const QString& name) const { return QUrl::fromLocalFile(dir_.filePath(name)); }

private:
    QTemporaryDir dir_;
};

} // namespace

// Without a failure value the form itself rejects the input and the service is not involved. With
// one, the input is accepted and the service fails the attempt. Border width 2 marks a field to
// mend and 1 is the normal width, so a refusal by the service marks neither field.
TEST(AuthViewController, FailuresShowTheirMessageBordersAndCount)
{
    struct Case {
        QString name;
        QString password;
        std::optional<rx::Error> failure;
        QString message;
        double userBorder;
        double passwordBorder;
    };
    // Builds a coded error. The code decides the text on the form: the messages given here, such
    // as "refused", must not appear, and code 12 shows up as "Unknown error (12)".
    const auto coded
        = [](int code, const QString& message) { return rx::Error(ReactiveTessalyError(code, message)); };
    const std::vector<Case> cases {
        { "", "", std::nullopt, "Please enter your info to continue", 2, 2 },
        { "", "pw", std::nullopt, "Please enter a username", 2, 1 },
        { "jan", "", std::nullopt, "Please enter a password", 1, 2 },
        { "jan", "pw", coded(466, "refused"), "Email or password not accepted", 1, 1 },
        { "jan", "pw", coded(1005, "offline"), "Please connect to a network and try again.", 1, 1 },
        { "jan", "pw", coded(12, "odd"), "Unknown error (12)", 1, 1 },
        { "jan", "pw", coded(1016, "held"), "Too many failed attempts. Please wait a minute and try again.",
            1, 1 },
        { "jan", "pw", rx::Error(std::runtime_error("other")), "Unknown error", 1, 1 },
    };
    for (const Case& c : cases) {
        FormFixture f;
        f.open();
        f.type(c.name, c.password);
        f.tapSignIn();
        if (c.failure) {
            EXPECT_TRUE(f.form->usernameField->isHidden()); // the form gives way to the progress
            EXPECT_FALSE(f.form->cancelButton->isHidden());
            f.session->user->signInWork.onError(*c.failure);
            Fixture::settle();
        }
        EXPECT_FALSE(f.form->usernameField->isHidden());
        EXPECT_FALSE(f.form->errorMessageLabel->isHidden());
        EXPECT_EQ(f.form->errorMessageLabel->text(), c.message);
        EXPECT_EQ(f.borderWidth(f.form->usernameField), c.userBorder) << c.message.toStdString();
        EXPECT_EQ(f.borderWidth(f.form->passwordField), c.passwordBorder) << c.message.toStdString();
        // The colour follows the user name's own border: red at width 2, black at 1, even when the
        // password field is the one marked.
        EXPECT_EQ(f.form->usernameField->borderColor, QColor(c.userBorder == 2 ? "#FF0000" : "#000000"));
        EXPECT_TRUE(f.form->saveUsernamePassword->isHidden());
        // Input rejected by the form counts as a failed attempt too, just like a refusal by the
        // service.
        EXPECT_EQ(f.model->_failedLoginAttempts.value(), 1);
        ASSERT_FALSE(platform::Accessibility::announcements().empty());
        EXPECT_EQ(platform::Accessibility::announcements().back().text, c.message);
        // Editing clears the message and the borders.
        QTest::keyClick(f.form->usernameField, Qt::Key_A);
        EXPECT_TRUE(f.form->errorMessageLabel->isHidden());
        EXPECT_EQ(f.borderWidth(f.form->passwordField), 1);
    }
}

TEST(AuthViewController, AFailedSignInGivesTheKeyboardBackToTheFieldToMendAndSaysSoOnce)
{
    struct Case {
        QString name;
        QString password;
        bool failsAtService;
        const char* focused;
    };
    for (const Case& c : { Case { "jan", "pw", true, "password" }, Case { "", "pw", false, "username" } }) {
        FormFixture f;
        f.open();
        QWidget* window = f.form->view();
        // Keyboard focus needs a shown, active window, otherwise focusWidget() could not report
        // the field.
        window->show();
        window->activateWindow();
        f.type(c.name, c.password);
        // Starting from the button, pressed by keyboard, proves that the form moves the focus; it
        // does not merely stay where it was.
        f.form->signInButton->setFocus(Qt::TabFocusReason);
        platform::Accessibility::clearAnnouncementsForTesting();
        QTest::keyClick(f.form->signInButton, Qt::Key_Space);
        Fixture::settle();
        if (c.failsAtService) {
            f.session->user->signInWork.onError(rx::Error(ReactiveTessalyError(466, "refused")));
            Fixture::settle();
        }
        QWidget* expected = QString(c.focused) == "password" ? static_cast<QWidget*>(f.form->passwordField)
                                                             : f.form->usernameField;
        EXPECT_EQ(QApplication::focusWidget(), expected) << c.focused;
        // Qt passes the focus of a widget being hidden along the tab order, which could strand it
        // on a neighbouring button.
        EXPECT_NE(QApplication::focusWidget(), f.form->createAccountButton.data());
        const auto& said = platform::Accessibility::announcements();
        const QString message = f.form->errorMessageLabel->text();
        // Focusing a marked field announces its message as well, so giving the focus back must not
        // add a second announcement to that of the failure.
        EXPECT_EQ(
            std::count_if(said.begin(), said.end(), [&](const auto& a) { return a.text == message; }), 1)
            << message.toStdString();
        // Typing goes on in that field.
        QTest::keyClicks(QApplication::focusWidget(), "x");
        // Holds whether the key was added to the text or replaced a selection.
        EXPECT_TRUE(
            (QString(c.focused) == "password" ? f.form->passwordField->text() : f.form->usernameField->text())
                .endsWith("x"));
    }
}

TEST(AuthViewController, AFocusAnnouncesOnlyTheMessageOfItsField)
{
    FormFixture f;
    f.open();
    f.type("", "pw");
    f.tapSignIn();
    platform::Accessibility::clearAnnouncementsForTesting();
    // The handler is called directly, so no real focus change is involved. The password was filled
    // in, so its field has no message to speak; the empty user name has.
    f.form->onFocus(f.form->passwordField, {});
    EXPECT_TRUE(platform::Accessibility::announcements().empty());
    f.form->onFocus(f.form->usernameField, {});
    ASSERT_EQ(platform::Accessibility::announcements().size(), 1u);
    EXPECT_EQ(platform::Accessibility::announcements()[0].text, "Please enter a username");
}

// Credentials are kept just when the box is on and the sign-in succeeds. The other combinations
// must leave both items present but blank.
TEST(AuthViewController, SavedCredentialsFollowTheBoxAndTheOutcome)
{
    enum class End { success, failure, cancel };
    struct Case {
        bool box;
        End end;
        QString savedName;
        QString savedPassword;
    };
    const std::vector<Case> cases {
        { true, End::success, "jörg@example.org", "geheim" },
        { true, End::failure, "", "" },
        { true, End::cancel, "", "" },
        { false, End::success, "", "" },
        { false, End::failure, "", "" },
    };
    for (const Case& c : cases) {
        FormFixture f;
        f.open();
        // Binding with the box off blanks both items, creating them.
        EXPECT_EQ(f.keychain->count(), 2u);
        f.form->saveUsernamePassword->setChecked(c.box);
        f.type("jörg@example.org", "geheim");
        f.tapSignIn();
        switch (c.end) {
        case End::success:
            // Set before the work completes, so code that reacts to the completion finds the user
            // signed in.
            f.session->user->signedIn = true;
            f.session->user->signInWork.onNext(1.0f);
            f.session->user->signInWork.onCompleted();
            break;
        case End::failure:
            f.session->user->signInWork.onError(rx::Error(ReactiveTessalyError(466, "refused")));
            break;
        case End::cancel:
            QTest::mouseClick(f.form->cancelButton, Qt::LeftButton);
            break;
        }
        Fixture::settle();
        // The "?" stands for a missing item, which separates it from one that exists with an empty
        // value; the blank cases would fail if the items had been deleted.
        EXPECT_EQ(f.saved(account::keychainUserField).value_or("?"), c.savedName);
        EXPECT_EQ(f.saved(account::keychainPasswordField).value_or("?"), c.savedPassword);
    }
}

TEST(AuthViewController, RestoresSavedCredentialsWithTheBoxOn)
{
    FormFixture f;
    // Written through the keychain the base fixture has installed, and before open(), because the
    // form restores the credentials while it binds.
    account::writeKeychainValue("jörg@example.org", account::keychainUserField);
    account::writeKeychainValue("geheim", account::keychainPasswordField);
    f.open();
    EXPECT_EQ(f.form->usernameField->text(), "jörg@example.org");
    EXPECT_EQ(f.form->passwordField->text(), "geheim");
    EXPECT_TRUE(f.form->saveUsernamePassword->isChecked());
    // Restored credentials stay as they are at binding time.
    EXPECT_EQ(f.saved(account::keychainPasswordField), "geheim");
}

// Restoring fills in whatever is stored, but the box needs both parts: a name alone appears in its
// field and leaves the box off.
TEST(AuthViewController, AUserNameWithoutPasswordLeavesTheBoxOff)
{
    FormFixture f;
    account::writeKeychainValue("jan@example.org", account::keychainUserField);
    f.open();
    EXPECT_EQ(f.form->usernameField->text(), "jan@example.org");
    EXPECT_TRUE(f.form->passwordField->text().isEmpty());
    EXPECT_FALSE(f.form->saveUsernamePassword->isChecked());
}

TEST(AuthViewController, WithoutASecretServiceNothingIsSavedAndTheFormWorks)
{
    FormFixture f;
    // Set before opening, so the writes made while binding fail as well as those after the
    // sign-in. The form must carry on through both.
    f.keychain->setFailure(platform::Keychain::Status::NotAvailable);
    f.open();
    f.form->saveUsernamePassword->setChecked(true);
    f.type("jan", "pw");
    f.tapSignIn();
    f.session->user->signedIn = true;
    f.session->user->signInWork.onCompleted();
    Fixture::settle();
    // The failure is lifted before counting, so zero reflects what was stored and not a keychain
    // that still refuses.
    f.keychain->setFailure(std::nullopt);
    EXPECT_EQ(f.keychain->count(), 0u);
}

TEST(AuthViewController, TheDeveloperTextOpensAdvancedOptionsInAnyCase)
{
    FormFixture f;
    int opened = 0;
    // The chooser is modal: what the field shows while it is open.
    QString shownWhileOpen = "(not opened)";
    // The opener is static and captures this test's locals by reference, so it has to be cleared
    // before they go out of scope.
    AuthViewController::setDeveloperScreenOpener([&] {
        ++opened;
        shownWhileOpen = f.form->usernameField->text();
    });
    f.open();
    f.form->usernameField->setFocus();
    QTest::keyClicks(f.form->usernameField, "+++DevMode+++");
    QTest::keyClick(f.form->usernameField, Qt::Key_Return);
    EXPECT_EQ(opened, 1);
    // Empty rather than "(not opened)" means the opener ran and the field had been cleared before
    // it, not merely after it returned.
    EXPECT_EQ(shownWhileOpen, "");
    EXPECT_TRUE(f.form->usernameField->text().isEmpty());
    AuthViewController::setDeveloperScreenOpener({});
}

TEST(AuthViewController, ReturnInTheUserNameMovesToThePasswordAfterATenthOfASecond)
{
    FormFixture f;
    f.open();
    platform::Window window;
    // The form goes into a shown window of its own because hasFocus() depends on one.
    window.setContentViewController(f.form);
    window.show();
    // Lets timers started by opening the form run out, so they cannot blur the measurement that
    // follows.
    f.advance(100);
    f.form->usernameField->setFocus();
    f.form->usernameField->setText("jan");
    QTest::keyClick(f.form->usernameField, Qt::Key_Return);
    // Stepping 99 ms and then 1 ms pins the delay to exactly 100 ms.
    f.advance(99);
    EXPECT_FALSE(f.form->passwordField->hasFocus());
    f.advance(1);
    EXPECT_TRUE(f.form->passwordField->hasFocus());
    // The local window is destroyed before the fixture, so the form is taken out first and remains
    // the fixture's to delete.
    window.setContentViewController(nullptr);
}

TEST(AuthViewController, TheOptionsButtonShowsForDebugAndPrereleaseBundles)
{
    // The match is case-sensitive: "Prerelease" shows the button, "prerelease" does not.
    for (const auto& [name, shown] : { std::pair { "Reading Desk Prerelease", true },
             std::pair { "Reading Desk Debug", true }, std::pair { "Reading Desk prerelease", false } }) {
        BundleScope bundle(name);
        FormFixture f;
        f.open();
        EXPECT_EQ(f.form->showOptionsButton, shown) << name;
        EXPECT_EQ(f.form->optionsButton->isHidden(), !shown) << name;
    }
}

TEST(AuthViewController, TheSupportLinkFollowsTheBrandAlsoAfterAFailure)
{
    FormFixture f;
    auto config = brand();
    config->signInEnableSupportLink = false;
    f.open(config);
    EXPECT_TRUE(f.form->supportButton->isHidden());
    // Signing in with empty fields fails within the form, which then shows its controls again; the
    // support link must not come back with them.
    f.tapSignIn();
    EXPECT_TRUE(f.form->supportButton->isHidden());
}

TEST(AuthViewController, ALongBrandGetsTheSmallerHeading)
{
    FormFixture f;
    // The two names lie well apart in length, so the test fixes the two layouts, 52 points with an
    // indent of 20 and 74 with 69, but not the length at which they switch.
    f.open(brand("An Exceptionally Long Brand Name For A Reading Application Of Books"));
    EXPECT_EQ(f.form->brandLabelLeadingConstraint, 20);
    EXPECT_EQ(f.form->brandLabel->property("brandFontSize").toDouble(), 52);
    FormFixture g;
    g.open(brand("Desk"));
    EXPECT_EQ(g.form->brandLabelLeadingConstraint, 69);
    EXPECT_EQ(g.form->brandLabel->property("brandFontSize").toDouble(), 74);
}

TEST(AuthViewController, TheLinksGoToTheCoordinator)
{
    FormFixture f;
    f.open();
    QTest::mouseClick(f.form->forgotPasswordButton, Qt::LeftButton);
    QTest::mouseClick(f.form->supportButton, Qt::LeftButton);
    QTest::mouseClick(f.form->createAccountButton, Qt::LeftButton);
    EXPECT_EQ(f.delegate->calls, (QStringList { "forgotPassword", "openSupport", "createAccount" }));
}

// On the large screen the origin is (1440 - 850) / 2 = 295 and (900 - 600) / 2 = 150. On the 800
// by 500 screen the form does not fit, so the frame shrinks to the screen less the decorations.
// Its y origin is the bottom margin because y counts up from the screen's lower edge.
TEST(AuthViewController, TheFormIsCentredAt850By600)
{
    FormFixture f;
    f.open();
    testsupport::saveScreenshot(f.form->view(), "account-signin");
    struct Case {
        platform::Rect screen;
        platform::Rect expected;
    };
    // A screen smaller than the form holds the window with its title bar and
    // border (the decorations the platform reports around the frame).
    const QMargins m = f.mainWindow.windowHandle() ? f.mainWindow.windowHandle()->frameMargins() : QMargins();
    for (const Case& c : { Case { { 0, 0, 1440, 900 }, { 295, 150, 850, 600 } },
             Case { { 0, 0, 800, 500 },
                 { double(m.left()), double(m.bottom()), 800.0 - m.left() - m.right(),
                     500.0 - m.top() - m.bottom() } } }) {
        platform::Screen::setScreensForTesting(
            std::vector<platform::Screen> { platform::Screen(c.screen, c.screen) });
        account::centerMainWindow(850, 600);
        EXPECT_EQ(f.mainWindow.frame().size, c.expected.size);
        EXPECT_EQ(f.mainWindow.frame().origin, c.expected.origin);
        // The substitute screen is process-wide, so it is withdrawn after each case.
        platform::Screen::setScreensForTesting(std::nullopt);
    }
}

// The offline screen (900 × 460) and the web sign-in (800 × 980, fitted to
// the screen) take the size they ask for, centred, below the main window's
// minimum: that minimum limits what the user can resize to, not the frame a
// screen sets, and it stays the library's for when the window grows again.
TEST(AuthViewController, ASignInScreenTakesTheSizeItAsksForCentredBelowTheMainWindowsMinimum)
{
    FormFixture f;
    const platform::Size least { 850, 500 };
    f.mainWindow.setMinSize(least);
    struct Case {
        platform::Rect screen;
        double width, height;
        platform::Rect expected;
    };
    const QMargins m = f.mainWindow.windowHandle() ? f.mainWindow.windowHandle()->frameMargins() : QMargins();
    // Each case goes below the 850 by 500 minimum in one dimension: 460 in height, then 800 in
    // width. The origins are (1440 - 900) / 2 = 270 and (900 - 460) / 2 = 220, then (1440 - 800) /
    // 2 = 320. The wanted height of 980 exceeds the screen and is cut to 900 less the decorations.
    for (const Case& c : { Case { { 0, 0, 1440, 900 }, 900, 460, { 270, 220, 900, 460 } },
             Case { { 0, 0, 1440, 900 }, 800, 980,
                 { 320, double(m.bottom()), 800, 900.0 - m.top() - m.bottom() } } }) {
        platform::Screen::setScreensForTesting(
            std::vector<platform::Screen> { platform::Screen(c.screen, c.screen) });
        account::centerMainWindow(c.width, c.height);
        QApplication::processEvents();
        EXPECT_EQ(f.mainWindow.frame().size, c.expected.size) << c.width << " × " << c.height;
        EXPECT_EQ(f.mainWindow.frame().origin.x, c.expected.origin.x) << c.width << " × " << c.height;
        // A window as tall as the screen keeps its frame's edge on it.
        EXPECT_NEAR(f.mainWindow.frame().origin.y, c.expected.origin.y, 2) << c.width << " × " << c.height;
        EXPECT_EQ(f.mainWindow.size(), QSize(int(c.expected.width()), int(c.expected.height())));
        EXPECT_EQ(f.mainWindow.minSize(), least) << "the window's own minimum stays";
        platform::Screen::setScreensForTesting(std::nullopt);
    }
    // The library's frame: the minimum holds again in full.
    f.mainWindow.setFrame({ 0, 0, 1200, 800 });
    QApplication::processEvents();
    // minSize() is the window's own setting, checked above while a sign-in size is in force;
    // minimumSize() is the limit Qt enforces, which must be back once the larger frame is set.
    EXPECT_EQ(f.mainWindow.minimumSize(), QSize(850, 500));
    f.mainWindow.resize(300, 200);
    // Qt raises a smaller request to the minimum, so 300 by 200 becomes 850 by 500.
    EXPECT_EQ(f.mainWindow.size(), QSize(850, 500));
}

TEST(AuthViewController, TheMascotPlaysOnlyForItsBrandWithoutReducedMotion)
{
    struct Case {
        QString brand;
        bool wren;
        bool reduceMotion;
        bool plays;
    };
    // The first case meets all three conditions and each of the others breaks exactly one: motion
    // reduced, mascot switched off, another brand.
    for (const Case& c : { Case { "Tomebay", true, false, true }, Case { "Tomebay", true, true, false },
             Case { "Tomebay", false, false, false }, Case { "Reading Desk", true, false, false } }) {
        // Bundle name and page files are the same in each case, so a mascot that does not play
        // cannot be put down to missing files.
        BundleScope bundle("Tomebay");
        bundle.writeFile(
            "wren_welcome.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"/>)");
        bundle.writeFile("waving.html", "<html><body><img src=\"wren_welcome.svg\"></body></html>");
        platform::Accessibility::setReduceMotionForTesting(c.reduceMotion);
        FormFixture f;
        auto config = brand(c.brand);
        config->wrenEnabled = c.wren;
        f.open(config);
        auto* web = qobject_cast<platform::ScriptedWebView*>(f.form->webView);
        // A web view that was never made and one that is hidden both count as not playing.
        EXPECT_EQ(web && !web->isHidden(), c.plays) << c.brand.toStdString();
        EXPECT_FALSE(f.form->appIcon->isHidden());
        if (web && c.plays) {
            // Playing takes two requests: the first carries the read access for the local page,
            // the second the page's address with its timeout.
            ASSERT_EQ(web->requests().size(), 2u);
            EXPECT_EQ(web->requests()[0].readAccess, bundle.url("waving.html"));
            EXPECT_EQ(web->requests()[1].url, bundle.url("waving.html"));
            EXPECT_EQ(web->requests()[1].timeout, 60);
        }
        platform::Accessibility::setReduceMotionForTesting(std::nullopt);
    }
}
