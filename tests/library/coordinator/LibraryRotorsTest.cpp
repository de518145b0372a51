// The Library tab's screens register their views with the main window's
// rotor lists while they show, and withdraw them when they go.

#include "CoordinatorTestSupport.h"

#include "assignments/BooksAndAssignmentsViewController.h"
#include "library/views/DrillDownViewController.h"
#include "library/views/LibraryContainerViewController.h"
#include "library/views/LibraryViewController.h"

#include "platform/accessibility/CustomRotor.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace librarytest;

namespace {

bool listed(const std::vector<QPointer<QWidget>>& list, QWidget* view)
{
    return view && std::find(list.begin(), list.end(), view) != list.end();
}

class LibraryRotorsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        h.start(true);
        for (int i = 0; i < 3; ++i)
            books.push_back(std::make_shared<ScriptedBook>(
                QStringLiteral("b%1").arg(i), QStringLiteral("Book %1").arg(i), i == 0));
        h.publish(books);
        time.advance(0.5);
    }

    CoordinatorHarness h;
    VirtualTime time;
    std::vector<std::shared_ptr<ScriptedBook>> books;
};

} // namespace

TEST_F(LibraryRotorsTest, theLibraryScreensRegisterTheirViewsWhileTheyShow)
{
    auto* main = h.main;
    auto* container = h.coordinator->container();
    auto* library = h.coordinator->libraryViewController();
    ASSERT_TRUE(container && library);
    // The tab bar and its shown tabs.
    EXPECT_TRUE(listed(main->rotorGroupItems, container->tabContainerBox()));
    EXPECT_TRUE(listed(main->rotorButtonItems, container->tabButton1()));
    EXPECT_FALSE(listed(main->rotorButtonItems, container->tabButton3()));
    // The library view's field and buttons.
    EXPECT_TRUE(listed(main->rotorTextFieldItems, library->searchField()));
    EXPECT_TRUE(listed(main->rotorButtonItems, library->cancelSearchButton()));
    EXPECT_TRUE(listed(main->rotorButtonItems, library->searchHistoryButton()));
    EXPECT_TRUE(listed(main->rotorButtonItems, library->updateButton()));
    // The home screen: the recent book's box and the strip's box are
    // headings, the card's buttons and the header buttons by kind.
    auto* home = qobject_cast<assignments::BooksAndAssignmentsViewController*>(
        library->booksAndAssignmentsViewController());
    ASSERT_TRUE(home);
    EXPECT_TRUE(listed(main->rotorHeadingItems, home->boxAroundRecentBook));
    EXPECT_TRUE(listed(main->rotorHeadingItems, home->myLibraryView));
    EXPECT_TRUE(listed(main->rotorButtonItems, home->myLibraryHeaderButton));
    EXPECT_TRUE(listed(main->rotorButtonItems, home->recentBookInfoButton));
    EXPECT_TRUE(listed(main->rotorButtonItems, home->continueReadingButton));

    // The drill-down: its header buttons and the grid, then the list.
    QTest::mouseClick(home->myLibraryHeaderButton, Qt::LeftButton);
    time.advance(0.6);
    auto* drill = library->drillDownViewController();
    ASSERT_TRUE(drill);
    EXPECT_FALSE(listed(main->rotorButtonItems, home->myLibraryHeaderButton));
    EXPECT_FALSE(listed(main->rotorHeadingItems, home->myLibraryView));
    EXPECT_TRUE(listed(main->rotorButtonItems, drill->headerLeftButton()));
    EXPECT_TRUE(listed(main->rotorButtonItems, drill->gridOrListButton()));
    EXPECT_TRUE(listed(main->rotorGroupItems, drill->cardsCollectionView()));
    EXPECT_FALSE(listed(main->rotorGroupItems, drill->bookListTableView()));
    QTest::mouseClick(drill->gridOrListButton(), Qt::LeftButton);
    time.advance(0.6);
    EXPECT_FALSE(listed(main->rotorGroupItems, drill->cardsCollectionView()));
    EXPECT_TRUE(listed(main->rotorGroupItems, drill->bookListTableView()));
    // The rotor finds the registered button by its title.
    platform::RotorSearchParameters search;
    search.filterString = QStringLiteral("My Books");
    const auto found = main->rotorResult(platform::CustomRotor(QStringLiteral("Buttons"), nullptr), search);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->targetElement.data(), static_cast<QObject*>(drill->headerLeftButton()));

    // Back on the home screen the drill-down's views are gone from the lists.
    QPointer<QWidget> gridOrList = drill->gridOrListButton();
    QTest::mouseClick(drill->headerLeftButton(), Qt::LeftButton);
    time.advance(0.1);
    EXPECT_EQ(library->currentSubViewController(), home);
    EXPECT_FALSE(listed(main->rotorButtonItems, gridOrList));
    EXPECT_TRUE(listed(main->rotorButtonItems, home->myLibraryHeaderButton));
}
