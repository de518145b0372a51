/*
 * Checks where the keyboard focus goes when side panels open, close and come back with their book.
 * Keys are sent to whatever widget has the focus at that moment, so a test follows the same path
 * as a user at the keyboard. This needs an active window, which openActive() provides on top of
 * the fixture's open(). The book belongs to the fixture, so a test can drop the reader and open
 * the same book again.
 */
#include "reader/navigation/NavigationTestSupport.h"

#include "reader/panels/PanelViewController.h"
#include "toolkit/text/SearchFields.h"

using namespace navtest;

namespace {

// A reader tab in the active window, driven from the keyboard.
class PanelFocusTest : public ReaderTabFixture {
protected:
    void SetUp() override
    {
        ReaderTabFixture::SetUp();
        book = std::make_shared<ScriptedBook>(readertest::openBook(true, "9780000006001"));
    }
    bool openActive()
    {
        if (!open(book))
            return false;
        window->activateWindow();
        // Waits for a limited time and gives false if the window does not become active, so a test
        // stops there and not at a puzzling focus failure later.
        return QTest::qWaitForWindowActive(window.get());
    }
    static QWidget* focused() { return QApplication::focusWidget(); }
    // False for a null controller or when nothing has the focus, so such a case fails the
    // expectation and does not crash the test.
    bool focusInside(platform::ViewController* controller)
    {
        return controller && focused() && controller->view()->isAncestorOf(focused());
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        ASSERT_TRUE(focused());
        QTest::keyClick(focused(), key, modifiers);
        pump();
    }

    std::shared_ptr<ScriptedBook> book;
};

} // namespace

TEST_F(PanelFocusTest, SpaceOnATabOpensItsPanelWithTheFocusAndClosingGivesItBack)
{
    ASSERT_TRUE(openActive());
    tab("bookmarks")->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Space);
    auto* bookmarks = panels().bookmarks().panelViewController();
    ASSERT_EQ(container()->sidePanel(), bookmarks);
    EXPECT_TRUE(focusInside(bookmarks)) << "the focus moves into the opened panel";

    // Closed by a menu action and not by a click on the tab, so the focus on the tab button cannot
    // come from the click itself.
    coordinator->performMenuAction(QStringLiteral("closePanels:"), nullptr);
    pump();
    EXPECT_FALSE(container()->sidePanel() && container()->panelSide()->isVisible());
    EXPECT_EQ(focused(), tab("bookmarks")) << "the closed panel's tab button has the focus";

    // The keys go on from there: Space opens the panel again.
    press(Qt::Key_Space);
    EXPECT_EQ(container()->sidePanel(), bookmarks);
    EXPECT_TRUE(focusInside(bookmarks));
}

TEST_F(PanelFocusTest, FindPutsTheKeysInTheSearchFieldAndClosingOnTheSearchTab)
{
    ASSERT_TRUE(openActive());
    coordinator->performMenuAction(QStringLiteral("find:"), nullptr);
    pump();
    auto* search = panels().search().panelViewController();
    ASSERT_EQ(container()->sidePanel(), search);
    EXPECT_EQ(focused(), search->searchField.data());
    QTest::keyClicks(focused(), QStringLiteral("sand"));
    press(Qt::Key_Return);
    // Exactly one search must have reached the book: typing alone starts none, only Return does.
    EXPECT_EQ(book->searches, QStringList { "sand" });

    // A second click on the open panel's tab closes it; the focus stays on
    // that tab and Space opens the panel again.
    QTest::mouseClick(tab("search"), Qt::LeftButton);
    pump();
    EXPECT_EQ(focused(), tab("search"));
    press(Qt::Key_Space);
    EXPECT_EQ(container()->sidePanel(), search);
}

TEST_F(PanelFocusTest, ClosingFocusesThePanelsOwnTabWhateverComesBeforeIt)
{
    struct Case {
        const char* name;
        std::vector<shell::BrandedButton> tabs;
        bool hideContents;
    };
    auto withoutContents = brandTabs();
    // "contents" is the front tab, so in this case a tab that the brand switches off stands before
    // "bookmarks".
    withoutContents.front().enabled = false;
    const Case cases[] = {
        { "every tab", brandTabs(), false },
        { "a tab the brand leaves out before it", withoutContents, false },
        { "the contents tab hidden by an assignment", brandTabs(), true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the reader is opened, as each case builds a new coordinator from the
        // configuration.
        appConfig->readerLeftTabBarButtons = c.tabs;
        ASSERT_TRUE(openActive());
        // panels() needs the open coordinator, so the filter can only be set now. It limits the
        // pages to the range from the start of spine item 0 to the start of item 1.
        if (c.hideContents)
            panels().setPageFilter({ KRBookTextRange(KRBookLocation(0, 0), KRBookLocation(1, 0)) });
        auto* button = tab("bookmarks");
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
        pump();
        ASSERT_TRUE(focusInside(panels().bookmarks().panelViewController()));
        coordinator->performMenuAction(QStringLiteral("closePanels:"), nullptr);
        pump();
        EXPECT_EQ(focused(), button);
        // The panel was closed above, so it is not remembered as open. Otherwise the next case's
        // click on the tab would close it and not open it.
        coordinator.reset();
        window.reset();
        pump();
    }
}

TEST_F(PanelFocusTest, APanelReopenedWithItsBookLeavesTheFocusOutside)
{
    ASSERT_TRUE(openActive());
    QTest::mouseClick(tab("bookmarks"), Qt::LeftButton);
    pump();
    // The reader goes away with the panel still open, while the fixture keeps the storage and the
    // book for the next opening.
    coordinator.reset();
    window.reset();
    pump();

    ASSERT_TRUE(openActive());
    auto* bookmarks = panels().bookmarks().panelViewController();
    ASSERT_EQ(container()->sidePanel(), bookmarks) << "the remembered panel is open again";
    // No key or click opened the panel this time, so it must not take the focus.
    EXPECT_FALSE(focusInside(bookmarks));
}
