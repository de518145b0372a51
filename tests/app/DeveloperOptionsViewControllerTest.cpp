/*
 * Drives the server-choice screen through its buttons and checks two results: the text stored
 * under KRLoginServer, "0" for production or "1" for development, and whether the application was
 * told to end. The fixture clears that key around each test, and open() shows a configured screen
 * whose termination handler merely counts. The last test leaves that handler out and checks the
 * same path against a real application object and a recording delegate.
 */
#include "app/screens/DeveloperOptionsViewController.h"

#include "platform/Application.h"
#include "platform/Storyboard.h"
#include "platform/UserDefaults.h"
#include "platform/accessibility/Accessibility.h"
#include "shell/config/AppConfiguration.h"
#include "support/TestEnvironment.h"
#include "toolkit/buttons/BasicButton.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using app::DeveloperOptionsViewController;

class DeveloperOptionsTest : public ::testing::Test {
protected:
    // The defaults are shared between tests, so the key is cleared on the way in, against
    // leftovers, and on the way out, so that a stored "1" doesn't select the development server
    // elsewhere.
    DeveloperOptionsTest() { platform::UserDefaults::standard().removeObject("KRLoginServer"); }
    ~DeveloperOptionsTest() override { platform::UserDefaults::standard().removeObject("KRLoginServer"); }

    // Returns a visible screen that the caller owns. Its handler holds this fixture, so the screen
    // must not outlive the test body.
    std::unique_ptr<DeveloperOptionsViewController> open(KRServiceTargetEnum target)
    {
        auto controller = std::make_unique<DeveloperOptionsViewController>();
        // Counting in place of terminating lets the test go on after Apply and tell one request
        // from none or two.
        controller->setTerminationHandler([this] { ++terminations; });
        controller->view();
        shell::AppConfiguration config;
        config.setServiceTarget(target);
        // Fills all the entries, so whichever theme colour the screen picks is a valid one.
        config.themeColorsA.fill(QColor("#2255aa"));
        controller->configure(config);
        controller->view()->show();
        return controller;
    }

    // An empty optional means the key was never written, which is a different result from a stored
    // "0".
    std::optional<QString> stored() const
    {
        return platform::UserDefaults::standard().stringForKey("KRLoginServer");
    }

    int terminations = 0;
};

TEST_F(DeveloperOptionsTest, ShowsTheServerChoice)
{
    auto screen = open(KRServiceTargetEnum::production);
    EXPECT_EQ(screen->title(), "Select Server");
    EXPECT_EQ(screen->productionButton->text(), "Production");
    EXPECT_EQ(screen->developmentButton->text(), "Development");
    EXPECT_EQ(screen->productionButton->toolTip(), "Use the production server");
    EXPECT_EQ(screen->developmentButton->toolTip(), "Use the development server");
    EXPECT_EQ(platform::Accessibility::label(screen->developmentButton), "Development");
    EXPECT_EQ(platform::Accessibility::help(screen->developmentButton), "Use the development server");
    EXPECT_EQ(screen->applyButton->text(), "Apply");
    EXPECT_EQ(screen->cancelButton->text(), "Cancel");
    EXPECT_EQ(platform::Accessibility::label(screen->applyButton), "Apply");
    EXPECT_TRUE(screen->productionButton->isChecked());
    EXPECT_FALSE(screen->developmentButton->isChecked());
    // The starting choice is kept in the same text form as the stored value.
    EXPECT_EQ(screen->initialServer, "0");
    // The view keeps its size.
    EXPECT_EQ(screen->view()->minimumSize(), screen->view()->maximumSize());
    // The window has to be on screen before its picture is saved.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(screen->view()));
    testsupport::saveScreenshot(screen->view(), "developer-options");
}

TEST_F(DeveloperOptionsTest, TheDevelopmentServiceSelectsDevelopment)
{
    auto screen = open(KRServiceTargetEnum::development);
    EXPECT_TRUE(screen->developmentButton->isChecked());
    EXPECT_FALSE(screen->productionButton->isChecked());
    EXPECT_EQ(screen->initialServer, "1");
}

TEST_F(DeveloperOptionsTest, ApplyWithoutAChangeClosesAndKeepsRunning)
{
    auto screen = open(KRServiceTargetEnum::production);
    QTest::mouseClick(screen->applyButton, Qt::LeftButton);
    EXPECT_FALSE(screen->view()->isVisible());
    EXPECT_FALSE(stored().has_value());
    // The choice is still the initial "0", so Apply has nothing to store and no restart to force.
    EXPECT_EQ(terminations, 0);
}

TEST_F(DeveloperOptionsTest, ApplyingAnotherServerStoresItAndEndsTheApplication)
{
    auto screen = open(KRServiceTargetEnum::production);
    // On the indicator: the button is wider than its indicator and title.
    QTest::mouseClick(
        screen->developmentButton, Qt::LeftButton, {}, QPoint(8, screen->developmentButton->height() / 2));
    EXPECT_TRUE(screen->developmentButton->isChecked());
    // Production was not clicked: choosing one button clears the other.
    EXPECT_FALSE(screen->productionButton->isChecked());
    QTest::mouseClick(screen->applyButton, Qt::LeftButton);
    EXPECT_FALSE(screen->view()->isVisible());
    // The choice went from "0" to "1", so Apply writes the new text and asks for termination once.
    EXPECT_EQ(stored(), "1");
    EXPECT_EQ(terminations, 1);
}

TEST_F(DeveloperOptionsTest, SwitchingBackToProductionStoresZero)
{
    auto screen = open(KRServiceTargetEnum::development);
    screen->productionButton->click();
    screen->applyButton->click();
    // The fixture cleared the key and open() writes nothing to it, so this "0" comes from Apply.
    // Going back to production is stored as a value, not by removing the key.
    EXPECT_EQ(stored(), "0");
    EXPECT_EQ(terminations, 1);
}

TEST_F(DeveloperOptionsTest, CancelNeverWrites)
{
    auto screen = open(KRServiceTargetEnum::production);
    // The choice is changed first, so that Cancel has something to discard; without this the test
    // would pass even if Cancel applied the selection.
    screen->developmentButton->click();
    screen->cancelButton->click();
    EXPECT_FALSE(screen->view()->isVisible());
    EXPECT_FALSE(stored().has_value());
    EXPECT_EQ(terminations, 0);
}

TEST_F(DeveloperOptionsTest, AnUnknownStoredChoiceOpensOnProductionAndWritesNothing)
{
    // The configuration reads any text but "1" as production.
    platform::UserDefaults::standard().setString("KRLoginServer", "banana");
    // The target is passed by hand, because open() builds its own configuration and does not read
    // the stored text.
    auto screen = open(KRServiceTargetEnum::production);
    EXPECT_TRUE(screen->productionButton->isChecked());
    screen->applyButton->click();
    // Apply goes by whether the choice changed on the screen. It began and ended on production, so
    // the odd text is neither replaced by "0" nor removed.
    EXPECT_EQ(stored(), "banana");
    EXPECT_EQ(terminations, 0);
}

// Without a handler of its own the screen ends the application through its
// normal termination, which runs the delegate's termination steps.
class RecordingDelegate : public platform::ApplicationDelegate {
public:
    int willTerminate = 0;
    void applicationWillTerminate() override { ++willTerminate; }
};

TEST_F(DeveloperOptionsTest, ByDefaultApplyUsesTheApplicationsTermination)
{
    // Declared before the application so that they outlive it, as Qt requires of the argc and argv
    // it is given.
    int argc = 1;
    char name[] = "reading-desk";
    char* argv[] = { name, nullptr };
    platform::Application application(argc, argv);
    RecordingDelegate delegate;
    application.setDelegate(&delegate);

    // Built by hand, since open() would install the counting handler and hide the default path.
    auto screen = std::make_unique<DeveloperOptionsViewController>();
    screen->view();
    shell::AppConfiguration config;
    config.setServiceTarget(KRServiceTargetEnum::production);
    screen->configure(config);
    screen->developmentButton->click();
    screen->applyButton->click();
    EXPECT_EQ(stored(), "1");
    // No event loop runs here, so the test carries on after the request and can look at the
    // application's state.
    EXPECT_TRUE(application.isTerminating());
    EXPECT_EQ(delegate.willTerminate, 1);
    // The delegate is declared after the application and so destroyed before it; clearing the
    // pointer keeps the application from holding a dead delegate.
    application.setDelegate(nullptr);
}

} // namespace
