/*
 * Drives the go-to-page popup with synthesized keys and clicks and checks what reaches its two
 * delegates. The fixture builds the popup from its storyboard scene and hooks up one fake that
 * collects the page texts and one that counts closes. Each test then types into the field, presses
 * a button or Return, and compares what the fakes recorded with what was typed.
 */
#include "PanelTestSupport.h"

#include "reader/panels/GoToPageViewController.h"
#include "reader/panels/Storyboards.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/text/TextFields.h"
#include "toolkit/views/StoryboardInstantiation.h"

using namespace panels;

namespace {

class FakeNavBar : public QObject, public popups::GoToPageProtocol {
public:
    void goToPage(const QString& page) override { pages << page; }
    QStringList pages;
};

class FakePresenter : public QObject, public popups::PopupsProtocol {
public:
    void close() override { ++closes; }
    int closes = 0;
};

class GoToPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The scenes are registered before the popup is instantiated from one of them by
        // storyboard name.
        registerStoryboardScenes();
        popup = toolkit::instantiateController<GoToPageViewController>(platform::Storyboard::named("Reader"));
        popup->view();
        popup->delegate = toolkit::WeakRef<popups::GoToPageProtocol>(&navBar);
        popup->setDelegate(&presenter);
    }
    void TearDown() override { delete popup; }

    // Clears the field first, because keyClicks adds to the text already there. An empty text
    // types nothing and leaves the field empty, which is how the "empty" case works.
    void typePage(const QString& text)
    {
        popup->pageNumber->clear();
        QTest::keyClicks(popup->pageNumber, text);
    }

    // The fakes are members, so they still exist when TearDown deletes the popup that refers to
    // them.
    FakeNavBar navBar;
    FakePresenter presenter;
    GoToPageViewController* popup = nullptr;
};

struct SendCase {
    const char* name;
    QString typed;
    bool byReturn;
};

class GoToPageSends : public GoToPage, public ::testing::WithParamInterface<SendCase> { };

TEST_P(GoToPageSends, TheTextGoesAsTypedAndThePopupCloses)
{
    typePage(GetParam().typed);
    if (GetParam().byReturn)
        QTest::keyClick(popup->pageNumber, Qt::Key_Return);
    else
        QTest::mouseClick(popup->okButton, Qt::LeftButton);
    // Comparing the whole list also catches a second delivery. "12 " must arrive with its blank,
    // and the empty field must arrive as one empty entry, not as an empty list.
    EXPECT_EQ(navBar.pages, QStringList { GetParam().typed });
    EXPECT_EQ(presenter.closes, 1);
}

INSTANTIATE_TEST_SUITE_P(Texts, GoToPageSends,
    ::testing::Values(SendCase { "label", "2", false }, SendCase { "labelByReturn", "xiv", true },
        SendCase { "trailingBlankKept", "12 ", false }, SendCase { "empty", "", false },
        SendCase { "noSuchPage", "xyz", true }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GoToPage, CancelNeverReachesTheNavigationBar)
{
    typePage("7");
    QTest::mouseClick(popup->cancelButton, Qt::LeftButton);
    EXPECT_TRUE(navBar.pages.isEmpty());
    EXPECT_EQ(presenter.closes, 1);
}

TEST_F(GoToPage, TheFieldKeepsTheLastTextAndTheTexts)
{
    typePage("xyz");
    QTest::mouseClick(popup->okButton, Qt::LeftButton);
    EXPECT_EQ(popup->pageNumber->text(), "xyz") << "shown again next time";
    EXPECT_EQ(popup->gotoLabel->text(), "Go to page:");
    EXPECT_EQ(platform::Accessibility::label(popup->pageNumber), QStringLiteral("Page Number"));
    EXPECT_EQ(platform::Accessibility::role(popup->gotoLabel), platform::AccessibilityRole::TextArea);
    EXPECT_EQ(popup->okButton->text(), "OK");
    EXPECT_EQ(popup->cancelButton->text(), "Cancel");
}

TEST_F(GoToPage, GoneDelegatesAreSkipped)
{
    // This presenter lives on the heap so that it can be deleted while the popup still points to
    // it. The other delegate is reset instead, and the OK click then has to get through with
    // neither.
    auto* presenterObject = new FakePresenter;
    popup->setDelegate(presenterObject);
    delete presenterObject;
    popup->delegate.reset();
    typePage("3");
    QTest::mouseClick(popup->okButton, Qt::LeftButton);
    EXPECT_TRUE(navBar.pages.isEmpty());
}

TEST_F(GoToPage, Screenshot)
{
    typePage("xyz");
    popup->view()->show();
    testsupport::saveScreenshot(popup->view(), "go-to-page");
}

} // namespace
