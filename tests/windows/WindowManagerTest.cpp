/*
 * Drives a window manager through the Harness and checks its tabs, selection, histories and menus
 * as books are opened, closed, republished or fail to open. A typical test adds fake books, calls
 * startManager, then publish, and only then opens books, because model() looks them up in the
 * manager's current list. Tests that publish a changed list run the event loop before they compare
 * titles, so that queued work is done. The Library tab is at index 0 in each expected list, so
 * book tabs count from 1.
 */
#include "WindowsTestSupport.h"

#include "platform/Screen.h"
#include "windows/TabButtons.h"
#include "windows/TabContentViewController.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace windowstest;
using windows::WindowManager;

namespace {

// Opens the books in the order given. The ids must be published first: model() returns null for an
// id that isn't in the current list, and that null would go straight to openBook.
void openBooks(Harness& h, std::initializer_list<const char*> ids)
{
    for (const char* id : ids)
        h.manager->openBook(h.model(id));
}

} // namespace

TEST(WindowManager, StartsWithTheLibraryTabOnly)
{
    Harness h;
    h.startManager();
    // An ASSERT, since the next lines index tabs[0] and must not run on an empty list.
    ASSERT_EQ(h.manager->tabs.size(), 1u);
    EXPECT_EQ(h.manager->tabs[0].tabType.kind, WindowManager::TabKind::Library);
    EXPECT_EQ(h.manager->selectedTabNumber, 0);
    auto* button = h.manager->tabs[0].buttonController.data();
    ASSERT_NE(button, nullptr);
    // Width and position are pinned exactly: the button covers x from 29 up to 97 (29 + 68).
    EXPECT_EQ(button->view()->width(), 68);
    EXPECT_EQ(button->view()->x(), 29);
    // isVisibleTo asks about the close button relative to its parent view, so the answer doesn't
    // depend on the window being on screen.
    EXPECT_FALSE(button->closeButton()->isVisibleTo(button->view()));
    EXPECT_TRUE(platform::UserDefaults::standard().boolForKey("AppDirtyExit"));
}

// One row of the close test. selected and expectedSelection are tab indexes that count the Library
// tab as 0; remaining lists the titles after the close, from left to right.
struct CloseCase {
    const char* name;
    int selected;
    QStringList remaining;
    int expectedSelection;
};

class CloseCurrentTab : public ::testing::TestWithParam<CloseCase> { };

// Opening A and B gives Library, Alpha, Beta at 0, 1, 2. In the "middle" row tab 1 is closed, Beta
// moves into its place and the selection drops to 0 rather than staying at 1. Closing at 0 changes
// nothing, because the Library tab can't be closed this way.
TEST_P(CloseCurrentTab, SelectsTheTabOnTheLeft)
{
    const CloseCase c = GetParam();
    Harness h;
    h.addBook("A", "Alpha");
    h.addBook("B", "Beta");
    h.startManager();
    // Has to follow startManager, since publish goes through the manager, and precede openBooks,
    // which needs the list.
    h.publish();
    openBooks(h, { "A", "B" });
    h.manager->selectTab(c.selected);
    h.manager->closeCurrentTab();
    EXPECT_EQ(h.tabTitles(), c.remaining) << c.name;
    EXPECT_EQ(h.manager->selectedTabNumber, c.expectedSelection) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Tabs, CloseCurrentTab,
    ::testing::Values(CloseCase { "last of Library, A, B", 2, { "Library", "Alpha" }, 1 },
        CloseCase { "middle", 1, { "Library", "Beta" }, 0 },
        CloseCase { "library does nothing", 0, { "Library", "Alpha", "Beta" }, 0 }));

TEST(WindowManager, OpeningTwiceMakesOneTabAndNavigates)
{
    Harness h;
    h.addBook("A", "Alpha");
    h.startManager();
    h.publish();
    openBooks(h, { "A" });
    // The same book again, now with a search text. It must reach the reader that is already open:
    // the expected calls hold one entry for each openBook, both on the reader of tab 1.
    h.manager->openBook(h.model("A"), nullptr, std::nullopt, QString("cells"));
    EXPECT_EQ(h.tabTitles(), (QStringList { "Library", "Alpha" }));
    // The cast gives null if the tab's reader is of another type, so the ASSERT below stops the
    // test before calls is read.
    auto reader = std::dynamic_pointer_cast<windows::ReaderCoordinator>(h.manager->tabs[1].tabType.reader);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->calls, (QStringList { "navigate", "navigate search cells" }));
    EXPECT_EQ(h.manager->selectedTabNumber, 1);
    testsupport::saveScreenshot(&h.window, "window-manager-book-tab");
}

TEST(WindowManager, AssignmentAndReviewTabsStandRightOfTheirBook)
{
    Harness h;
    h.addBook("A", "Alpha");
    h.addBook("B", "Beta");
    h.startManager();
    h.publish();
    openBooks(h, { "A", "B" });
    auto assignment = std::make_shared<windows::AssignmentViewModel>("as-1", "Week 1");
    h.manager->openBook(h.model("A"), assignment, std::nullopt, std::nullopt);
    // Deck is opened after Week 1 and is expected between Alpha and Week 1. That puts it at index
    // 2, which is the selected tab, and moves Week 1 to 3 and Beta to 4.
    h.manager->openFlashcardReview(h.model("A"), windowstest::deckTitled("Deck"));
    EXPECT_EQ(h.tabTitles(), (QStringList { "Library", "Alpha", "Deck", "Week 1", "Beta" }));
    EXPECT_EQ(h.manager->selectedTabNumber, 2);
    // A new list of the same assignments (new objects) keeps the tab.
    h.manager->assignmentListViewModel->_assignments.accept(
        { std::make_shared<windows::AssignmentViewModel>("as-1", "Week 1") });
    QCoreApplication::processEvents();
    EXPECT_EQ(h.tabTitles(), (QStringList { "Library", "Alpha", "Deck", "Week 1", "Beta" }));
    // An empty list takes away the assignment's tab only. Deck stays until its book is closed
    // below, which removes Alpha and Deck together.
    h.manager->assignmentListViewModel->_assignments.accept({});
    QCoreApplication::processEvents();
    EXPECT_EQ(h.tabTitles(), (QStringList { "Library", "Alpha", "Deck", "Beta" }));
    h.manager->close(h.model("A"));
    EXPECT_EQ(h.tabTitles(), (QStringList { "Library", "Beta" }));
}

TEST(WindowManager, AFailedBookListClosesNothingAndKeepsTheHistory)
{
    Harness h;
    h.addBook("A", "Alpha");
    h.startManager();
    h.publish();
    // The test library would make this call only a second after its first layout, so the test
    // makes it by hand before it looks at bookOpenHistory.
    h.manager->reopenBooks(h.manager->currentBookList());
    openBooks(h, { "A" });
    // Proves that A was recorded before the error; otherwise the same check at the end could not
    // show that the history was kept.
    ASSERT_EQ(h.manager->bookOpenHistory->entryIdentifiers(), QStringList { "A" });
    h.manager->libraryViewModel->_booksInLicense.onError(rx::Error(std::runtime_error("offline")));
    QCoreApplication::processEvents();
    EXPECT_EQ(h.tabTitles(), (QStringList { "Library", "Alpha" }));
    EXPECT_EQ(h.manager->bookOpenHistory->entryIdentifiers(), QStringList { "A" });
}

TEST(WindowManager, BooksThatLeaveTheLibraryOrTheDeviceLoseTheirTabs)
{
    Harness h;
    auto a = h.addBook("A", "Alpha");
    h.addBook("B", "Beta");
    h.startManager();
    h.publish();
    openBooks(h, { "A", "B" });
    // a is the same object that h.books holds, so the flag changes the listed book itself. The
    // manager is then told through a new publish.
    a->onDevice = false;
    h.publish();
    QCoreApplication::processEvents();
    EXPECT_EQ(h.tabTitles(), (QStringList { "Library", "Beta" }));
    // An empty list is a real answer, unlike the error in the test above, so the remaining book
    // tab goes.
    h.books.clear();
    h.publish();
    QCoreApplication::processEvents();
    EXPECT_EQ(h.tabTitles(), QStringList { "Library" });
}

namespace {

// The engine makes new book objects for side-loaded files at every scan, so
// the library makes new view models for them at every reload.
void republishSideLoaded(Harness& h)
{
    // book is a reference, so the assignment at the end of the loop replaces the entry in h.books.
    // Every copy is marked side-loaded whatever the old one was, so use this only where all books
    // are side-loaded.
    for (auto& book : h.books) {
        auto fresh = std::make_shared<FakeBook>(book->id_, book->title_, book->onDevice);
        fresh->sideLoaded = true;
        // The version is part of what makes a side-loaded book the same one. Without this line the
        // copy would fall back to "1", and the replaced book with version "2" further down would
        // look unchanged.
        fresh->version_ = book->version_;
        book = fresh;
    }
    h.publish();
    QCoreApplication::processEvents();
}

} // namespace

TEST(WindowManager, SideLoadedBooksKeepTheirTabsAcrossReloadsAndImports)
{
    Harness h;
    const QStringList titles { "Alpha", "Beta", "Gamma", "Delta", "Epsilon" };
    // The first letter of each title is the id: A, B, G, D and E, all different. A new title must
    // not share its first letter with another.
    for (const QString& title : titles)
        h.addBook(title.left(1), title)->sideLoaded = true;
    h.startManager();
    h.publish();
    for (const QString& title : titles) {
        h.manager->openBook(h.model(title.left(1)));
        // Opening a book reloads the list (the engine records the opening).
        republishSideLoaded(h);
    }
    const QStringList open = QStringList { "Library" } + titles;
    EXPECT_EQ(h.tabTitles(), open);
    // An import adds a book and reloads the list.
    h.addBook("Z", "Zeta")->sideLoaded = true;
    republishSideLoaded(h);
    EXPECT_EQ(h.tabTitles(), open);
    // Opening an open book from the new list shows its tab, no second one.
    h.manager->openBook(h.model("B"));
    EXPECT_EQ(h.tabTitles(), open);
    // Beta stands after Library and Alpha, hence 2.
    EXPECT_EQ(h.manager->selectedTabNumber, 2);
    // A book that leaves the list, or the device, still loses its tab.
    h.books.erase(h.books.begin());
    // Alpha has just been erased, so the front is now Beta. One reload thus covers both cases:
    // Alpha is missing from the list and Beta is no longer on the device.
    h.books.front()->onDevice = false;
    republishSideLoaded(h);
    EXPECT_EQ(h.tabTitles(), (QStringList { "Library", "Gamma", "Delta", "Epsilon" }));
}

TEST(WindowManager, AReplacedCopyOfASideLoadedBookIsAnotherBook)
{
    Harness h;
    h.addBook("A", "Alpha")->sideLoaded = true;
    h.addBook("B", "Beta")->sideLoaded = true;
    h.startManager();
    h.publish();
    openBooks(h, { "A", "B" });
    // The file is replaced by another version of the book.
    auto replaced = std::make_shared<FakeBook>("A", "Alpha");
    replaced->sideLoaded = true;
    // Id and title match the open book; only the version differs from the default "1". That is
    // enough for the old tab to close.
    replaced->version_ = "2";
    h.books.front() = replaced;
    republishSideLoaded(h);
    EXPECT_EQ(h.tabTitles(), (QStringList { "Library", "Beta" }));
}

TEST(WindowManager, ABookThatFailsToOpenIsNotAnOpenBook)
{
    Harness h;
    h.addBook("A", "Alpha");
    h.startManager();
    h.publish();
    h.manager->reopenBooks(h.manager->currentBookList());
    // The factory belongs to the manager, so it is replaced after startManager and would be lost
    // with the next one.
    h.manager->readerFactory = [](const auto&) { return nullptr; };
    openBooks(h, { "A" });
    EXPECT_EQ(h.tabTitles(), QStringList { "Library" });
    EXPECT_TRUE(h.manager->bookOpenHistory->entryIdentifiers().isEmpty());
    // The two histories differ here: the recent one records the attempt, while the open one takes
    // only books that really got a tab.
    EXPECT_EQ(h.manager->bookRecentHistory->entryIdentifiers(), QStringList { "A" });
}

TEST(WindowManager, OpeningHoldsTheBookWhenTheCallersPointerGoesMeanwhile)
{
    // A library card passes its own member; making the reader can rebuild the
    // card and drop that pointer before the tab is made.
    Harness h;
    h.addBook("A", "Alpha");
    h.startManager();
    h.publish();
    auto held = h.model("A");
    auto makeReader = h.manager->readerFactory;
    // held is captured by reference, so the reset empties the very pointer that was passed to
    // openBook. The original factory is captured by value and still makes the reader.
    h.manager->readerFactory = [&held, makeReader](const auto& book) {
        held.reset();
        return makeReader(book);
    };
    // Pass held itself, not a new h.model("A"): a separate pointer would survive the reset and the
    // test would prove nothing.
    h.manager->openBook(held);
    EXPECT_EQ(h.tabTitles(), (QStringList { "Library", "Alpha" }));
}

TEST(WindowManager, TabsNeverShrinkBelowTheirMinimum)
{
    Harness h;
    for (int i = 0; i < 12; ++i)
        h.addBook(QString("B%1").arg(i), QString("Book %1").arg(i));
    h.startManager();
    h.publish();
    for (int i = 0; i < 12; ++i)
        h.manager->openBook(h.model(QString("B%1").arg(i)));
    // Twelve books and the Library make 13 tabs. Shared evenly, 850 pixels would leave about 65
    // for each, less than the 75 expected below, so the minimum has to take effect.
    h.window.resize(850, 500);
    QCoreApplication::processEvents();
    h.manager->updateTabs(false);
    EXPECT_GE(h.manager->tabSize.width, WindowManager::minimumDeselectedTabWidth);
    // Checks the real widget as well as the computed size above. Tab 3 is a book tab that isn't
    // the last one opened.
    EXPECT_GE(h.manager->tabs[3].buttonController->view()->width(), 75);
}

TEST(WindowManager, TheTouchBarListsTheTabs)
{
    Harness h;
    h.addBook("A", "Alpha");
    h.addBook("B", "Beta");
    auto* bar = h.main->makeTouchBar();
    auto* scrubber = bar->item(windows::ScrubberItem::identifier);
    // Asked before any manager exists, the scrubber must give an empty list. It isn't reloaded by
    // hand again, so the later titles show that it follows the tabs.
    scrubber->reloadData();
    EXPECT_TRUE(scrubber->titles().empty());
    h.startManager();
    h.publish();
    openBooks(h, { "A", "B" });
    EXPECT_EQ(scrubber->titles(), (std::vector<QString> { "Library", "Alpha", "Beta" }));
    scrubber->select(1);
    EXPECT_EQ(h.manager->selectedTabNumber, 1);
    // Index 7 is past the three tabs and must give an empty string.
    EXPECT_EQ(h.main->titleOfItem(7), QString());
}

TEST(WindowManager, TheTabBarToggleIsKeptPerUser)
{
    Harness h;
    h.startManager();
    h.manager->toggleTabBar();
    EXPECT_TRUE(h.manager->tabContentViewController->tabContainer()->isHidden());
    EXPECT_TRUE(h.manager->userStorageEntity->getBool(WindowManager::hideTabBarEntityName));
    // Replaces the manager but keeps the user, so the tab bar can stay hidden only if the new
    // manager reads the stored value.
    h.startManager();
    EXPECT_TRUE(h.manager->tabContentViewController->tabContainer()->isHidden());
    h.manager->toggleTabBar();
    EXPECT_FALSE(h.manager->userStorageEntity->getBool(WindowManager::hideTabBarEntityName));
}

TEST(WindowManager, TheWindowMenuListsTheTabsAfterTheMainWindow)
{
    Harness h;
    h.addBook("A", "Alpha");
    h.startManager();
    h.publish();
    QMenu* menu = windows::WindowMenu::windowsMenu();
    ASSERT_NE(menu, nullptr);
    emit menu->aboutToShow();
    openBooks(h, { "A" });
    // The signal is sent by hand because the menu isn't opened. It is sent twice so that entries
    // left over from the first showing would turn up as a second "Library".
    emit menu->aboutToShow();
    QStringList titles;
    for (QAction* item : menu->actions())
        if (platform::selectorOf(item) == "selectTabMenuItem:")
            titles << item->text() + (item->isChecked() ? "*" : "");
    EXPECT_EQ(titles, (QStringList { "Library", "Alpha*" }));
}
