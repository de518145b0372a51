/*
 * Looks up view controllers by class in a named storyboard and checks the type-based lookup
 * against the registry. The fixture fills the platform registry and swaps the fatal error handler
 * for one that throws, so a failed lookup surfaces as a FatalErrorShown the tests can catch.
 * TearDown clears that handler again.
 */
#include "ToolkitTestSupport.h"

#include "StoryboardTestControllers.h"
#include "toolkit/views/StoryboardInstantiation.h"

using namespace toolkit;

namespace {

struct FatalErrorShown {
    QString title;
    QString message;
};

class StoryboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Throwing leaves instantiateController at the point of failure and carries the alert's
        // texts to the catch block.
        setFatalErrorHandler([](const QString& title, const QString& message) {
            throw FatalErrorShown { title, message };
        });
        platform::Storyboard::registerController(QStringLiteral("ToolkitTestLibrary"),
            QStringLiteral("LibraryViewController"), [] { return new testspace::LibraryViewController; });
        // The identifier deliberately names one class while the factory makes another, so asking
        // for OtherViewController finds an entry whose object has the wrong type.
        platform::Storyboard::registerController(QStringLiteral("ToolkitTestLibrary"),
            QStringLiteral("OtherViewController"), [] { return new testspace::LibraryViewController; });
    }
    void TearDown() override { setFatalErrorHandler({}); }
};

TEST_F(StoryboardTest, identifierIsTheClassName)
{
    EXPECT_EQ(
        storyboardIdentifier<testspace::LibraryViewController>(), QStringLiteral("LibraryViewController"));
}

TEST_F(StoryboardTest, instantiatesByType)
{
    std::unique_ptr<testspace::LibraryViewController> controller(
        instantiateController<testspace::LibraryViewController>(
            platform::Storyboard::named(QStringLiteral("ToolkitTestLibrary"))));
    ASSERT_NE(controller, nullptr);
}

TEST_F(StoryboardTest, wrongClassShowsTheFatalAlert)
{
    try {
        instantiateController<testspace::OtherViewController>(
            platform::Storyboard::named(QStringLiteral("ToolkitTestLibrary")));
        FAIL() << "returned";
    } catch (const FatalErrorShown& shown) {
        EXPECT_EQ(shown.title, QStringLiteral("Fatal Error"));
        EXPECT_EQ(shown.message,
            QStringLiteral("Couldn't instantiate view controller with identifier OtherViewController"));
    }
}

TEST_F(StoryboardTest, missingControllerShowsTheFatalAlert)
{
    // No controller is registered for this storyboard name, so the lookup itself comes up empty.
    EXPECT_THROW(instantiateController<testspace::LibraryViewController>(
                     platform::Storyboard::named(QStringLiteral("NoSuchStoryboard"))),
        FatalErrorShown);
}

} // namespace
