/*
 * Runs the reader inside a real window manager, with scripted page views in place of the engine's,
 * to check how tabs, menus, focus and assignments reach it. A shared struct starts the manager,
 * installs a reader factory that records each page view it makes, and publishes one book to the
 * library. Tests open that book through the manager or the library, then look at the recorded page
 * views, the tab titles and the current coordinator. The tab count starts at one before any book
 * is opened, so an open book makes two and an assignment beside it three.
 */
#include "reader/core/ReaderCoreTestSupport.h"

#include "popups/EscapableWindow.h"
#include "popups/Popups.h"
#include "reader/core/ReaderFactory.h"
#include "windows/TabButtons.h"
#include "windows/WindowsTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

using namespace reader;
using namespace readertest;

namespace {

// Searches all actions below the menu bar, those in nested menus included, for one whose selector
// property matches, and returns the first. The result is null when none matches, so callers assert
// on it before triggering.
QAction* menuAction(QMenuBar* bar, const QString& selector)
{
    for (auto* action : bar->findChildren<QAction*>())
        if (action->property("selector").toString() == selector)
            return action;
    return nullptr;
}

// The reader installed in a real window manager, over scripted page views.
struct ReaderInWindow {
    windowstest::Harness h;
    // Page views are kept in the order they were made, so the size tells how often the factory
    // built one and the last entry belongs to the newest. Sharing ownership here keeps a page view
    // alive after its tab has closed.
    std::vector<std::shared_ptr<ScriptedPageView>> pages;
    std::shared_ptr<BookProtocol> book = openBook(true, "9780000000051");

    ReaderInWindow()
    {
        h.startManager(false, [this](windows::WindowManager& manager) {
            // The page view maker captures this struct's address, so the struct must stay where it
            // is for as long as the manager can open books.
            manager.readerFactory = makeReaderFactory(h.manager, h.session,
                [this](const std::shared_ptr<BookProtocol>&) -> std::shared_ptr<KRBookReaderProtocol> {
                    pages.push_back(std::make_shared<ScriptedPageView>());
                    return pages.back();
                });
        });
        // The book is published once the manager has started; until then the list that model()
        // takes its front from has nothing from this struct in it.
        h.manager->libraryViewModel->publish({ book });
    }
    std::shared_ptr<windows::BookViewModel> model() const { return h.manager->currentBookList()->front(); }
    ReaderCoordinator* reader() const
    {
        // The pointer does not own the coordinator and is good only while its tab is open. It is
        // null when the current coordinator is of another type or there is none.
        return dynamic_cast<ReaderCoordinator*>(h.manager->currentReaderCoordinator().get());
    }
};

} // namespace

TEST(WindowManagerReader, OpeningABookMakesItsTabAroundThePageView)
{
    ReaderInWindow w;
    w.h.manager->openBook(w.model());
    ASSERT_EQ(w.pages.size(), 1u);
    auto* coordinator = w.reader();
    ASSERT_TRUE(coordinator);
    EXPECT_EQ(w.h.tabTitles().size(), 2);
    // The window manager embedded the page view and restored its fit.
    EXPECT_EQ(w.pages[0]->viewController()->view()->parentWidget(),
        coordinator->bookContainerVC()->contentsView.data());
    testsupport::saveScreenshot(&w.h.window, "reader-tab");

    // Opening it again selects the same tab.
    w.h.manager->openBook(w.model());
    // The count is still one because selecting the existing tab does not call the factory again.
    EXPECT_EQ(w.pages.size(), 1u);
}

TEST(WindowManagerReader, AnOpenedBookTakesTheKeysAtOnce)
{
    ReaderInWindow w;
    w.h.window.activateWindow();
    // Qt reports a focus widget only while one of the application's windows is active, so the test
    // waits for that before opening the book.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.h.window));
    w.h.manager->openBook(w.model());
    ASSERT_EQ(w.pages.size(), 1u);
    // No click on the page first: the key goes where the focus is.
    QWidget* focused = QApplication::focusWidget();
    ASSERT_TRUE(focused);
    QTest::keyClick(focused, Qt::Key_Right);
    EXPECT_TRUE(w.pages[0]->calls.contains("nextPage")) << w.pages[0]->calls.join(", ").toStdString();
}

TEST(WindowManagerReader, MenuCommandsReachTheSelectedReader)
{
    ReaderInWindow w;
    w.h.manager->openBook(w.model());
    auto& page = *w.pages.at(0);
    // The scripted range leaves room on both sides of the current size, so one step up must give
    // exactly 5.
    page.minSize = 1;
    page.maxSize = 20;
    page.size = 4;
    QAction* larger = menuAction(w.h.bar, "increaseTextSizeOrZoom:");
    ASSERT_TRUE(larger);
    larger->trigger();
    EXPECT_EQ(page.size, 5);

    QAction* goToPage = menuAction(w.h.bar, "gotoPageWithSender:");
    ASSERT_TRUE(goToPage);
    bool asked = false;
    // The check is queued before the command because the trigger does not return until the popup
    // is done with: the zero timer fires while it is showing, notes what it sees and closes it. If
    // no popup came up, the flag stays false.
    QTimer::singleShot(0, [&] {
        auto* popup = w.reader()->currentPopup();
        asked = popup && popup->title() == "Go to Page..." && popup->window()->isVisible();
        if (popup)
            popup->close();
    });
    goToPage->trigger();
    EXPECT_TRUE(asked);
}

TEST(WindowManagerReader, ClosingTheTabEndsTheReader)
{
    ReaderInWindow w;
    w.h.manager->openBook(w.model());
    // A weak pointer is used so that the test itself does not keep the reader alive.
    std::weak_ptr<windows::ReaderCoordinatorProtocol> reader = w.h.manager->currentReaderCoordinator();
    QPointer<QWidget> pageView = w.pages.at(0)->viewController()->view();
    w.h.manager->close(w.model());
    QCoreApplication::processEvents();
    EXPECT_TRUE(reader.expired());
    EXPECT_EQ(w.h.tabTitles().size(), 1);
    // The page's widget survives the tab, since the recorded page view still owns it; closing must
    // detach it and not delete it.
    EXPECT_TRUE(pageView);
}

TEST(WindowManagerReader, TheLibrarysOpenCommandOpensItsBook)
{
    ReaderInWindow w;
    ASSERT_EQ(w.h.manager->libraryTitles().size(), 1);
    // This goes by way of the library's coordinator and not the manager's openBook, yet must end
    // in the same single page view and reader.
    w.h.manager->libraryCoordinator->downloadOrOpenBook(w.model(), false);
    EXPECT_EQ(w.pages.size(), 1u);
    EXPECT_TRUE(w.reader());
}

TEST(WindowManagerReader, AnAssignmentTabClosesItselfFromItsCompletedView)
{
    ReaderInWindow w;
    w.h.manager->openBook(w.model());
    const auto labels = static_cast<KRBookAdapter&>(*w.book).book()->pageLabels();
    KRAssignmentRecord record;
    record.uuid = QStringLiteral("assignment-w");
    record.title = QStringLiteral("Two pages");
    KRReadingRecord reading;
    reading.uuid = QStringLiteral("reading-w");
    reading.desc = QStringLiteral("The first pages");
    // Labels are taken from the book itself, the third and fourth, so that the reading's range can
    // be found in it.
    reading.start = labels.getPageLabel(labels.tokens().at(2));
    reading.end = labels.getPageLabel(labels.tokens().at(3));
    reading.rangeKind = 1;
    reading.completion = 100;
    record.readings.push_back(reading);
    auto assignment = std::make_shared<windows::AssignmentViewModel>(record);
    // The book's own tab is already open, and the assignment gets another beside it: library, book
    // and assignment make three.
    w.h.manager->openBook(w.model(), assignment, assignment->readings[0], 0);
    ASSERT_EQ(w.h.tabTitles().size(), 3) << w.h.tabTitles().join(",").toStdString();
    auto* reader = w.reader();
    ASSERT_TRUE(reader);
    ASSERT_TRUE(reader->assignment);
    ASSERT_TRUE(w.pages.back()->limit) << "the reading's range limits the page";

    std::weak_ptr<windows::ReaderCoordinatorProtocol> weak = w.h.manager->currentReaderCoordinator();
    reader->bookAndAssignmentViewController()->showAssignmentCompletedView();
    QTest::mouseClick(
        reader->bookAndAssignmentViewController()->completedView()->fullViewCompletedButton, Qt::LeftButton);
    // The button clicked sits inside the tab that is closing, so the closing may finish in queued
    // work; a few rounds let it run before the reader is checked.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(weak.expired()) << "the Assignment tab closed with its reader";
    EXPECT_EQ(w.h.tabTitles().size(), 2);
}

TEST(WindowManagerReader, AReusedAssignmentTabShowsTheNewAssignmentsTitle)
{
    ReaderInWindow w;
    w.h.manager->openBook(w.model());
    const auto labels = static_cast<KRBookAdapter&>(*w.book).book()->pageLabels();
    // Both assignments cover the same pages of the same book and differ only in their ids and
    // title, so a changed tab title can come only from the new assignment.
    auto assignmentTitled = [&](const QString& uuid, const QString& title) {
        KRAssignmentRecord record;
        record.uuid = uuid;
        record.title = title;
        KRReadingRecord reading;
        reading.uuid = uuid + QStringLiteral("-reading");
        reading.desc = QStringLiteral("The first pages");
        reading.start = labels.getPageLabel(labels.tokens().at(2));
        reading.end = labels.getPageLabel(labels.tokens().at(3));
        reading.rangeKind = 1;
        record.readings.push_back(reading);
        return std::make_shared<windows::AssignmentViewModel>(record);
    };
    for (const auto& [uuid, title] :
        { std::pair { "first", "Two pages" }, std::pair { "second", "Membranes" } }) {
        const auto assignment = assignmentTitled(QString::fromUtf8(uuid), QString::fromUtf8(title));
        w.h.manager->openBook(w.model(), assignment, assignment->readings[0], 0);
        // The count is three on both passes: the second assignment takes over the first one's tab,
        // where a new tab would have made four. Index 2 is that tab, after the library and the
        // book.
        ASSERT_EQ(w.h.tabTitles().size(), 3) << w.h.tabTitles().join(",").toStdString();
        EXPECT_EQ(w.h.manager->tabs[2].buttonController->imageButton()->text(), QString::fromUtf8(title))
            << "the tab shows the assignment it holds";
    }
}
