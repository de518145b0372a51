/*
 * Tests the About window: its texts, its link buttons and the choice between an animated mascot
 * page and a still logo. Each test prepares a configuration, and where needed a substitute bundle,
 * before the fixture builds the controller, because both are read while it is set up. Opened
 * addresses and web page requests go to recorders, so neither a browser nor a real web view takes
 * part. The final test checks that the screens can be found through their storyboards.
 */
#include "update/UpdateTestSupport.h"

#include "app/screens/AboutViewController.h"
#include "app/screens/Screens.h"
#include "platform/Bundle.h"
#include "platform/Storyboard.h"
#include "platform/WebView.h"
#include "platform/accessibility/Accessibility.h"
#include "shell/config/AppConfiguration.h"
#include "support/TestEnvironment.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/images/ImageViews.h"
#include "toolkit/palette/FontPalette.h"

#include <QDir>
#include <QJsonObject>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using app::AboutViewController;

using FakeWebView = platform::ScriptedWebView;

// Three different addresses, so that a button wired to the wrong page is noticed.
KRNetworkLocations serviceLocations()
{
    KRNetworkLocations::Urls urls;
    urls.termsOfService = "https://www.example.com/terms";
    urls.privacyPolicy = "https://www.example.com/privacy";
    urls.cookies = "https://www.example.com/cookies";
    return KRNetworkLocations(urls);
}

// The defaults describe a brand without the mascot; the mascot tests pass both arguments
// themselves.
std::unique_ptr<shell::AppConfiguration> configuration(
    const QString& brand = "Reading Desk", bool wren = false)
{
    auto config = std::make_unique<shell::AppConfiguration>();
    config->brand = brand;
    config->companyName = "Reading Desk Books";
    config->wrenEnabled = wren;
    config->signInLogoAbout = "missing_image";
    config->tessalyVersion = "3.1.4";
    return config;
}

// Fixes the reduce motion setting to off, so that results do not depend on the machine running the
// tests. The destructor clears this override, which is global and would otherwise carry over to
// other tests.
class AboutTest : public ::testing::Test {
protected:
    AboutTest() { platform::Accessibility::setReduceMotionForTesting(false); }
    ~AboutTest() override { platform::Accessibility::setReduceMotionForTesting(std::nullopt); }

    // A controller as the presenter makes it: locations first, then the view,
    // then the configuration.
    std::unique_ptr<AboutViewController> make(
        std::optional<KRNetworkLocations> locations, const shell::AppConfiguration& config)
    {
        auto controller = std::make_unique<AboutViewController>();
        controller->locations = std::move(locations);
        // Stands in for opening a browser. Returning true reports success to the controller.
        controller->setUrlOpener([this](const QUrl& url) {
            opened.push_back(url);
            return true;
        });
        // Set before view() is called, so that the fake is already in use when the view creates
        // its web view. The parent widget owns the fake; the fixture only watches it.
        controller->setWebViewFactory([this](QWidget* parent) {
            fake = new FakeWebView(parent);
            return fake;
        });
        controller->view();
        controller->configure(config);
        return controller;
    }

    // The opener writes here through this. The controllers are local to the test bodies and so are
    // gone before the fixture and its list are.
    std::vector<QUrl> opened;
    // A QPointer turns null once the controller's view has deleted the fake, so it does not dangle
    // between two controllers.
    QPointer<FakeWebView> fake;
};

TEST_F(AboutTest, ShowsNameVersionsAndCopyrightFromTheBundle)
{
    auto config = configuration();
    auto about = make(serviceLocations(), *config);
    const auto& bundle = platform::Bundle::main();
    EXPECT_EQ(about->appName->text(), config->bundleName());
    EXPECT_EQ(about->appName->font(), toolkit::boldSystemFont20());
    // The version shown is the short version, a dot and the build version. Both are dereferenced
    // without a check, so the test bundle must carry these keys.
    EXPECT_EQ(about->appVersion->text(),
        "Version " + *bundle.infoString("CFBundleShortVersionString") + "."
            + *bundle.infoString("CFBundleVersion"));
    EXPECT_EQ(about->appVersion->font(), toolkit::systemFont14());
    EXPECT_EQ(about->tessalyVersion->text(), "Tessaly Version 3.1.4");
    EXPECT_EQ(about->copyRight->text(), *bundle.infoString("NSHumanReadableCopyright"));
    EXPECT_TRUE(about->appName->alignment() & Qt::AlignHCenter);

    about->view()->show();
    // The window must really be on screen before the picture is taken.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(about->view()));
    testsupport::saveScreenshot(about->view(), "about-window");
}

TEST_F(AboutTest, WithoutVersionsTheDefaultsAndTheBuiltInCopyrightShow)
{
    testsupport::BundleScope bundle(QJsonObject { { "CFBundleName", "Reading Desk" } });
    auto config = configuration();
    auto about = make(std::nullopt, *config);
    EXPECT_EQ(about->appVersion->text(), "Version 8.2.0.0");
    // Put together from the configuration's companyName, not from the brand.
    EXPECT_EQ(about->copyRight->text(), "Copyright © Reading Desk Books. All rights reserved.");
    EXPECT_EQ(about->appName->text(), "Reading Desk");
}

TEST_F(AboutTest, ButtonsCarryTheirTitlesToolTipsAndLabels)
{
    auto config = configuration();
    auto about = make(std::nullopt, *config);
    EXPECT_EQ(about->tosButton->text(), "Terms of Use");
    EXPECT_EQ(about->tosButton->toolTip(), "Everything you need to know");
    EXPECT_EQ(about->privacyButton->text(), "Privacy Policy");
    EXPECT_EQ(about->cookiesButton->text(), "Cookie Policy");
    // Privacy and cookies share their tool tip.
    EXPECT_EQ(about->privacyButton->toolTip(), "Important for both of us.");
    EXPECT_EQ(about->cookiesButton->toolTip(), "Important for both of us.");
    EXPECT_EQ(about->acknowledgementsButton->toolTip(), "Software that helped us!");
    EXPECT_EQ(platform::Accessibility::label(about->acknowledgementsButton), "Software that helped us!");
    // The accessibility label repeats the tool tip, not the visible title.
    EXPECT_EQ(platform::Accessibility::label(about->tosButton), "Everything you need to know");
    EXPECT_EQ(about->acknowledgementsButton->attributedTitle().string, "Acknowledgements");
    EXPECT_EQ(about->acknowledgementsButton->attributedTitle().attributes.font, toolkit::boldSystemFont16());
    EXPECT_EQ(platform::Accessibility::label(about->appIcon), "Tomebay logo");
}

TEST_F(AboutTest, ServicePageButtonsLinkToAndOpenTheLocationsPages)
{
    auto config = configuration();
    auto about = make(serviceLocations(), *config);
    EXPECT_EQ(about->tosURL, "https://www.example.com/terms");
    EXPECT_EQ(AboutViewController::titleLink(about->tosButton), "https://www.example.com/terms");
    EXPECT_EQ(AboutViewController::titleLink(about->privacyButton), "https://www.example.com/privacy");
    EXPECT_EQ(AboutViewController::titleLink(about->cookiesButton), "https://www.example.com/cookies");
    // Turning the title into a link must keep its wording and its bold font.
    EXPECT_EQ(about->cookiesButton->attributedTitle().string, "Cookie Policy");
    EXPECT_EQ(about->cookiesButton->attributedTitle().attributes.font, toolkit::boldSystemFont16());

    // The clicks follow another order than the fields, and the recorded addresses must come in
    // click order. One is sent as a real mouse event, the others through click().
    QTest::mouseClick(about->cookiesButton, Qt::LeftButton);
    about->tosButton->click();
    about->privacyButton->click();
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[0], QUrl("https://www.example.com/cookies"));
    EXPECT_EQ(opened[1], QUrl("https://www.example.com/terms"));
    EXPECT_EQ(opened[2], QUrl("https://www.example.com/privacy"));
}

TEST_F(AboutTest, WithoutLocationsThePageButtonsDoNothing)
{
    auto config = configuration();
    auto about = make(std::nullopt, *config);
    // Without locations the title carries no link, and clicking has nothing to hand to the opener.
    EXPECT_TRUE(AboutViewController::titleLink(about->tosButton).isEmpty());
    about->tosButton->click();
    about->privacyButton->click();
    about->cookiesButton->click();
    EXPECT_TRUE(opened.empty());
}

TEST_F(AboutTest, AddressesThatAreNoWebPagesAreNotOpened)
{
    KRNetworkLocations::Urls urls;
    // One text without a scheme, one script address and one local file. None of them may reach the
    // opener when it comes from the service's locations, though the controller does open a local
    // file for its own acknowledgements page.
    urls.termsOfService = "not an address";
    urls.privacyPolicy = "javascript:alert(1)";
    urls.cookies = "file:///etc/passwd";
    auto config = configuration();
    auto about = make(KRNetworkLocations(urls), *config);
    about->tosButton->click();
    about->privacyButton->click();
    about->cookiesButton->click();
    EXPECT_TRUE(opened.empty());
}

TEST_F(AboutTest, AcknowledgementsOpenThePageShippedWithTheApplication)
{
    testsupport::BundleScope bundle(QJsonObject { { "CFBundleName", "Reading Desk" } });
    // Written before the controller is made, so that the page can be found when the button gets
    // its link.
    bundle.writeFile("Acknowledgements.html", "<html><body>Thanks</body></html>");
    auto config = configuration();
    auto about = make(std::nullopt, *config);
    const QUrl page = QUrl::fromLocalFile(QDir(bundle.path()).filePath("Acknowledgements.html"));
    // The link is the page's file address in text form, and the click below opens that same
    // address.
    EXPECT_EQ(AboutViewController::titleLink(about->acknowledgementsButton), page.toString());
    about->acknowledgementsButton->click();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], page);
}

TEST_F(AboutTest, WithoutTheAcknowledgementsPageTheButtonDoesNothing)
{
    // The same bundle as in the test before but without the page, so the button has no target.
    testsupport::BundleScope bundle(QJsonObject { { "CFBundleName", "Reading Desk" } });
    auto config = configuration();
    auto about = make(std::nullopt, *config);
    about->acknowledgementsButton->click();
    EXPECT_TRUE(opened.empty());
}

// Adds a bundle with the mascot's page and picture to the About fixture. As a member it is in
// place before the test body runs, so every controller made there finds the files.
class MascotTest : public AboutTest {
protected:
    MascotTest()
        : bundle_(QJsonObject { { "CFBundleName", "Tomebay" } })
    {
        bundle_.writeFile(
            "wren_welcome.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"/>)");
        bundle_.writeFile("waving.html", R"(<html><body><img src="wren_welcome.svg"></body></html>)");
    }
    // Derived from the bundle's folder, since that path is known only at run time.
    QUrl page() const { return QUrl::fromLocalFile(QDir(bundle_.path()).filePath("waving.html")); }

    testsupport::BundleScope bundle_;
};

TEST_F(MascotTest, TheMascotBrandShowsTheAnimationPage)
{
    auto config = configuration("Tomebay", true);
    auto about = make(std::nullopt, *config);
    // Shows that the controller took its web view from the factory, and guards the dereferences
    // that follow.
    ASSERT_TRUE(fake);
    EXPECT_FALSE(about->webView->isHidden());
    // The page with read access to itself, then a request for it.
    ASSERT_EQ(fake->requests().size(), 2u);
    EXPECT_EQ(fake->requests()[0].url, page());
    EXPECT_EQ(fake->requests()[0].readAccess, page());
    EXPECT_EQ(fake->requests()[1].url, page());
    EXPECT_EQ(fake->requests()[1].timeout, 60);
    EXPECT_EQ(fake->url(), page());
    // The icon keeps its role as an image for accessibility even while the web page is showing.
    EXPECT_EQ(platform::Accessibility::role(about->appIcon), platform::AccessibilityRole::Image);
}

TEST_F(MascotTest, ReduceMotionShowsTheStaticLogo)
{
    // Overrides the value set by the base fixture and has to come before make(), where the choice
    // between page and logo is made. The base destructor clears it again.
    platform::Accessibility::setReduceMotionForTesting(true);
    auto config = configuration("Tomebay", true);
    auto about = make(std::nullopt, *config);
    EXPECT_TRUE(about->webView->isHidden());
    EXPECT_FALSE(about->appIcon->isHidden());
    // The web view is created in this case too, so the fake can be asked; it is merely hidden and
    // never told to load anything.
    EXPECT_TRUE(fake->requests().empty());
    // The hidden web view has no role, so that assistive tools do not announce it next to the
    // logo.
    EXPECT_EQ(platform::Accessibility::role(about->webView), platform::AccessibilityRole::None);
}

TEST_F(MascotTest, OtherBrandsOrNoMascotShowTheStaticLogo)
{
    // The animation needs both the brand "Tomebay" and wrenEnabled. Each pair meets just one of
    // the two conditions, so either one missing leads to the logo.
    for (const auto& [brand, wren] : { std::pair { "Reading Desk", true }, std::pair { "Tomebay", false } }) {
        auto config = configuration(brand, wren);
        auto about = make(std::nullopt, *config);
        EXPECT_TRUE(about->webView->isHidden());
        EXPECT_FALSE(about->appIcon->isHidden());
        // Each pass makes a new controller and with it a new fake, so requests cannot carry over
        // from the pass before.
        EXPECT_TRUE(fake->requests().empty());
    }
}

TEST(Screens, RegistersTheAboutWindowAndTheDeveloperScreen)
{
    // Registration has to come first, since the storyboard looks controllers up by name.
    app::registerScreens();
    std::unique_ptr<AboutViewController> about(
        platform::Storyboard("Library").instantiateController<AboutViewController>("AboutViewController"));
    EXPECT_NE(about, nullptr);
    // The developer screen is only looked up, not built, so this says nothing about whether it can
    // be created.
    EXPECT_TRUE(platform::Storyboard::isRegistered("Auth", "DeveloperOptionsViewController"));
}

} // namespace
