/*
 * Shows the bookmark menu over a real widget, presses its rows and checks what reaches the
 * delegate and the bookmark collection. Two fakes record the tokens they are given, and a test
 * scheduler stands in for the main clock, so a press takes effect when the test advances time. A
 * test therefore calls showMenu first, then choose, and then reads the fakes and the popup.
 */
#include "reader/navigation/model/BookmarkMenuCoordinator.h"
#include "platform/MainClock.h"
#include "popups/Popups.h"
#include "rx/TestScheduler.h"
#include "shell/config/AppConfiguration.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

using namespace navigation;

namespace {

class FakeBookmarks : public QObject, public BookmarksViewControllerProtocol {
public:
    void goToBookmark(const std::shared_ptr<BookmarkViewModel>& bookmark) override
    {
        visited.push_back(bookmark->token);
    }
    std::vector<int> visited;
};

class FakeCollection : public BookmarkCollectionProtocol {
public:
    void deleteBookmark(int token) override { deleted.push_back(token); }
    std::vector<int> deleted;
};

// Sets up a shown window with an anchor in it, a menu wired to the fakes and one bookmark with
// token 42. The anchor is a child of the window, which deletes it.
class BookmarkMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::MainClock::install(&scheduler);
        anchor = new QWidget(&window);
        anchor->setGeometry(10, 10, 300, 60);
        window.resize(400, 300);
        window.show();
        menu = std::make_shared<BookmarkMenuCoordinator>();
        menu->delegate = toolkit::WeakRef<BookmarksViewControllerProtocol>(&bookmarks);
        menu->appConfig = std::make_shared<shell::AppConfiguration>();
        bookmark = std::make_shared<BookmarkViewModel>(collection, 42, std::nullopt);
    }
    void TearDown() override
    {
        // The menu goes while the scheduler is still installed. The clock is then cleared because
        // the scheduler is a member of the fixture and is destroyed after TearDown; the global
        // pointer would otherwise dangle into the next test.
        menu.reset();
        platform::MainClock::install(nullptr);
    }

    // Presses of the menu's rows act on the next turn of the main loop.
    void choose(const QString& title)
    {
        QAbstractButton* choice = row(title);
        // An ASSERT in a helper returns from the helper alone, so the calling test carries on
        // after a missing row, with the failure recorded.
        ASSERT_NE(choice, nullptr) << title.toStdString();
        choice->click();
        scheduler.advanceBy(1);
    }

    // The menu's row button with the title.
    QAbstractButton* row(const QString& title) const
    {
        // Looks through the menu's current view, so a menu must have been shown before.
        for (auto* button : menu->menu()->view()->findChildren<QAbstractButton*>()) {
            if (button->text() == title)
                return button;
        }
        return nullptr;
    }

    rx::TestScheduler scheduler;
    QWidget window;
    QWidget* anchor = nullptr;
    FakeBookmarks bookmarks;
    std::shared_ptr<FakeCollection> collection = std::make_shared<FakeCollection>();
    std::shared_ptr<BookmarkViewModel> bookmark;
    std::shared_ptr<BookmarkMenuCoordinator> menu;
};

// A row's title and the tokens each fake should hold afterwards. One list stays empty in each
// case, which proves that the other action did not run as well.
struct ChoiceCase {
    const char* name;
    const char* title;
    std::vector<int> visited;
    std::vector<int> deleted;
};

class BookmarkMenuChoices : public BookmarkMenu, public ::testing::WithParamInterface<ChoiceCase> { };

TEST_P(BookmarkMenuChoices, AChoiceClosesTheMenuAndActs)
{
    menu->showMenu(anchor, bookmark);
    ASSERT_NE(menu->popup(), nullptr);
    EXPECT_EQ(menu->popup()->popupType(), popups::PopupStyle::transient);
    EXPECT_EQ(menu->popup()->title(), "Bookmarks Menu");
    choose(GetParam().title);
    // The popup is gone as soon as the row's action has run, with no further step by the test.
    EXPECT_EQ(menu->popup(), nullptr);
    EXPECT_EQ(bookmarks.visited, GetParam().visited);
    EXPECT_EQ(collection->deleted, GetParam().deleted);
}

// The last argument names each instance after its case. GoogleTest accepts letters, digits and
// underscores there, so the name field has no spaces, unlike the titles.
INSTANTIATE_TEST_SUITE_P(Rows, BookmarkMenuChoices,
    ::testing::Values(ChoiceCase { "viewInBook", "View in Book", { 42 }, {} },
        ChoiceCase { "deleteBookmark", "Delete Bookmark", {}, { 42 } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BookmarkMenu, ANewMenuClosesTheOpenOne)
{
    menu->showMenu(anchor, bookmark);
    // The new menu may take the address of the old one: watch the old one go.
    QPointer<const popups::Popups> first = menu->popup();
    ASSERT_FALSE(first.isNull());
    // Token 7 differs from the fixture's 42, so the visited list shows which of the two menus
    // acted.
    auto other = std::make_shared<BookmarkViewModel>(collection, 7, std::nullopt);
    menu->showMenu(anchor, other);
    // Checked without advancing the clock: the old popup is destroyed within the second showMenu
    // call, not on a later turn.
    EXPECT_TRUE(first.isNull()) << "the open menu is closed";
    EXPECT_NE(menu->popup(), nullptr);
    choose("View in Book");
    EXPECT_EQ(bookmarks.visited, (std::vector<int> { 7 }));
}

TEST_F(BookmarkMenu, AGoneDelegateHearsNothing)
{
    // The fake itself stays alive and could still record a visit; just the menu's reference to it
    // is cleared. The row must still close the menu.
    menu->delegate.reset();
    menu->showMenu(anchor, bookmark);
    choose("View in Book");
    EXPECT_TRUE(bookmarks.visited.empty());
    EXPECT_EQ(menu->popup(), nullptr);
}

} // namespace
