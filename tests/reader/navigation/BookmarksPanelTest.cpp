/*
 * Checks the bookmarks panel in an open reader tab: dated rows, deleting by the hover button,
 * going to a bookmark, a failed stream, the row menu and the date texts. Bookmarks are made
 * through the tab's menu action and kept in a highlight store attached to the real book. The
 * panel's rows are then read back as widgets, and analytics events are recorded for the click
 * test. Tests open the tab first and pump events after an action before they read the panel. The
 * date test needs no tab and formats fixed times under several locales.
 */
#include "reader/navigation/NavigationTestSupport.h"

#include "engine/highlights/HighlightStore.h"
#include "popups/Popups.h"
#include "reader/navigation/BookmarksCoordinator.h"
#include "reader/navigation/model/BookmarkMenuCoordinator.h"
#include "reader/panels/DatedInfoCellView.h"
#include "reader/panels/PanelTableView.h"
#include "reader/panels/PanelViewController.h"
#include "support/TestEnvironment.h"

#include <QEnterEvent>
#include <QLabel>

using namespace navtest;

namespace {

class BookmarksPanelTest : public ReaderTabFixture {
protected:
    void SetUp() override
    {
        ReaderTabFixture::SetUp();
        analytics = std::make_shared<readertest::RecordingAnalytics>();
        // Registered before a test opens the tab, so events sent from then on are recorded.
        shell::AnalyticsLogger::shared()->registerLogger(analytics);
        store = engine::HighlightStore::create(storage.store->database(), QStringLiteral("bookmark-reader"));
        real = readertest::openBook(true, "9780000004001");
        // The test reads the same store that the tab writes to, so a deletion can be checked there
        // and not just on screen.
        static_cast<KRBookAdapter&>(*real).book()->setUserData(store);
        book = std::make_shared<ScriptedBook>(real);
    }
    void TearDown() override
    {
        ReaderTabFixture::TearDown();
        static_cast<KRBookAdapter&>(*real).book()->setUserData(nullptr);
    }

    panels::PanelViewController* panel() { return panels().bookmarks().panelViewController(); }
    // The empty-state message is a row as well, so 1 can mean one bookmark or none. Tests that
    // care also look at the cell's type or text.
    int rowCount() { return panel()->tableView->numberOfRows(); }
    // Null when the row holds another kind of cell, such as the empty-state message.
    panels::DatedInfoCellView* bookmarkRow(int row)
    {
        return qobject_cast<panels::DatedInfoCellView*>(panel()->tableView->viewAtRow(row));
    }
    // Joins the non-empty label texts with " / ". A null view gives an empty string, so a missing
    // row fails the text check instead of crashing.
    QString rowTexts(QWidget* view)
    {
        QStringList labels;
        if (view)
            for (auto* label : view->findChildren<QLabel*>())
                if (!label->text().isEmpty())
                    labels << label->text();
        return labels.join(" / ");
    }
    // The bookmark is made at the place on display, so the reader goes there first and the events
    // are pumped before the menu action.
    void addBookmarkAt(const KRBookLocation& location)
    {
        coordinator->bookVC()->navigate(location);
        pump();
        coordinator->performMenuAction(QStringLiteral("createBookmark:"), nullptr);
        pump();
    }
    // The index counts entries of the flattened contents from 0 and must be below their number.
    // The tab has to be open.
    KRBookLocation chapterStart(int index)
    {
        const auto& flat = panels().contentsModel()->_flattenedItems.value();
        EXPECT_GT(flat.size(), std::size_t(index));
        return *flat[std::size_t(index)]->location();
    }

    std::shared_ptr<readertest::RecordingAnalytics> analytics;
    std::shared_ptr<engine::HighlightStore> store;
    std::shared_ptr<BookProtocol> real;
    std::shared_ptr<ScriptedBook> book;
};

} // namespace

TEST_F(BookmarksPanelTest, AddedBookmarksShowDatedRowsAndTheHoverButtonDeletesThem)
{
    ASSERT_TRUE(open(book));
    clickTab("bookmarks");
    ASSERT_EQ(rowCount(), 1);
    EXPECT_TRUE(rowTexts(panel()->tableView->viewAtRow(0)).contains("No Bookmarks yet!"));
    testsupport::saveScreenshot(window.get(), "bookmarks-empty");

    addBookmarkAt(chapterStart(1));
    ASSERT_EQ(rowCount(), 1);
    // The row count was 1 before the bookmark too, so it takes the cell's type to show that the
    // message has given way to a bookmark.
    auto* row = bookmarkRow(0);
    ASSERT_TRUE(row) << rowTexts(panel()->tableView->viewAtRow(0)).toStdString();
    const QString today = QDateTime::currentDateTime().toString("MM/dd/yy");
    EXPECT_TRUE(rowTexts(row).contains(today)) << rowTexts(row).toStdString();
    EXPECT_TRUE(rowTexts(row).contains(book->getChapterTitle(chapterStart(1))));

    addBookmarkAt(chapterStart(2));
    ASSERT_EQ(rowCount(), 2);

    // The pointer over the first row shows its delete button.
    row = bookmarkRow(0);
    // Sent straight to the row, so the test does not depend on where the real pointer is. The same
    // event is used again for the last bookmark.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(row, &enter);
    pump();
    ASSERT_FALSE(row->trailingButton->isHidden());
    testsupport::saveScreenshot(window.get(), "bookmarks-hover");
    QTest::mouseClick(row->trailingButton, Qt::LeftButton);
    pump();
    ASSERT_EQ(rowCount(), 1) << "deleted without a question";
    // The bookmark must be gone from the store as well, not just from the table.
    EXPECT_EQ(store->bookmarks(book->identifier(), {}).tokens().size(), 1u);

    // The last one goes: the empty state comes back.
    row = bookmarkRow(0);
    QApplication::sendEvent(row, &enter);
    pump();
    QTest::mouseClick(row->trailingButton, Qt::LeftButton);
    pump();
    // Still one row, but now it is the message again, as the next check shows.
    ASSERT_EQ(rowCount(), 1);
    EXPECT_TRUE(rowTexts(panel()->tableView->viewAtRow(0)).contains("No Bookmarks yet!"));
}

TEST_F(BookmarksPanelTest, AClickGoesToTheBookmarkAndIsReportedOnce)
{
    ASSERT_TRUE(open(book));
    addBookmarkAt(chapterStart(2));
    // Moves away from the bookmark, so the click has a distance to cover and the location check
    // cannot pass by standing still.
    coordinator->bookVC()->navigate(chapterStart(0));
    pump();
    clickTab("bookmarks");
    ASSERT_TRUE(bookmarkRow(0));
    clickRow(bookmarkRow(0));
    const auto shown = coordinator->bookVC()->currentLocation();
    ASSERT_TRUE(shown);
    // Compares the document within the book, not the exact offset.
    EXPECT_EQ(shown->spineIndex(), chapterStart(2).spineIndex());
    // Exactly one event for one click. It must also be the latest event, because its properties
    // are read from the end of the list.
    EXPECT_EQ(analytics->names().count("bookmark_select"), 1);
    ASSERT_FALSE(analytics->events.empty());
    EXPECT_EQ(analytics->events.back().second.value("qzid").toString(), "9780000004001");
}

TEST_F(BookmarksPanelTest, AFailedBookmarkStreamIsSaidAndTriedAgain)
{
    int subscriptions = 0;
    // Stands in for the book's bookmark stream. The first request fails and later ones get the
    // real book's stream, so a retry can succeed.
    book->bookmarkStream = [&subscriptions, this](const std::vector<KRBookTextRange>& ranges) {
        ++subscriptions;
        if (subscriptions == 1)
            return rx::error<KRBookmarkCollection>(rx::Error(std::runtime_error("store gone")));
        return static_cast<KRBookAdapter&>(*real).book()->observeUserBookmarks(ranges);
    };
    ASSERT_TRUE(open(book));
    clickTab("bookmarks");
    EXPECT_TRUE(rowTexts(panel()->tableView->viewAtRow(0)).contains("Your bookmarks could not be read."));
    clickTab("bookmarks");
    clickTab("bookmarks");
    pump();
    // The tab was clicked three times but the stream was asked for twice: once for the failure and
    // once for the retry.
    EXPECT_EQ(subscriptions, 2);
    EXPECT_TRUE(rowTexts(panel()->tableView->viewAtRow(0)).contains("No Bookmarks yet!"));
}

TEST(BookmarkTexts, AreTheSameInEveryLocale)
{
    // 21:05 must become 09:05PM, with a leading zero. The second time, half past midnight, must
    // become 12:30AM and not 00:30.
    const QDateTime marked(QDate(2021, 3, 7), QTime(21, 5), Qt::LocalTime);
    const QDateTime morning(QDate(2021, 12, 24), QTime(0, 30), Qt::LocalTime);
    // The default locale belongs to the whole process, so it is kept here and put back at the end
    // for the tests that follow.
    const QLocale saved;
    // These locales differ in date order, in their words for morning and evening, and in some
    // cases in digits, so text made with the default locale would not match.
    for (const char* name : { "en_US", "de_DE", "ja_JP", "ar_EG" }) {
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        EXPECT_EQ(navigation::bookmarkDateText(marked), "03/07/21") << name;
        EXPECT_EQ(navigation::bookmarkTimeText(marked), "09:05PM") << name;
        EXPECT_EQ(navigation::bookmarkTimeText(morning), "12:30AM") << name;
        EXPECT_EQ(navigation::bookmarkDateText(morning), "12/24/21") << name;
    }
    QLocale::setDefault(saved);
}

TEST_F(BookmarksPanelTest, ReturnOnABookmarkRowOpensItsMenu)
{
    ASSERT_TRUE(open(book));
    addBookmarkAt(chapterStart(2));
    clickTab("bookmarks");
    ASSERT_TRUE(bookmarkRow(0));
    // Tab puts the focus ring on the row; Return opens its menu.
    panel()->tableView->setFocus();
    QTest::keyClick(panel()->tableView, Qt::Key_Tab);
    pump();
    // Return acts on the selected row, so Tab must have selected the bookmark before the key is
    // sent.
    ASSERT_EQ(panel()->tableView->selectedRow(), 0);
    // A QPointer turns null when its widget is destroyed, so the check after Return shows whether
    // the table kept this very cell.
    const QPointer<panels::DatedInfoCellView> row = bookmarkRow(0);
    QTest::keyClick(panel()->tableView, Qt::Key_Return);
    pump();
    ASSERT_TRUE(row) << "the row stays";
    auto* menu = row->bookmarkMenuCoordinator();
    // The menu coordinator is checked before its popup is asked for, since either may be missing.
    ASSERT_TRUE(menu && menu->popup());
    EXPECT_TRUE(menu->menu()->view()->isVisible());
    EXPECT_EQ(menu->popup()->title(), "Bookmarks Menu");
    testsupport::saveScreenshot(menu->menu()->view()->window(), "bookmarks-menu");
    // Closed while the row that opened it still exists, so no popup is left open when the tab is
    // torn down.
    menu->closePopup();
    pump();
}
