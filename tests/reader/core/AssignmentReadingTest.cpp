/*
 * Drives the assignment side of a book tab with a scripted page and a scripted assignment service,
 * and checks which view shows, which reading is selected, what progress is written and how the tab
 * is left. A test calls open(), as a rule builds an assignment with assignmentOf() and passes it
 * to openAssignment(), then acts on the container or on a button of the tab view. Some results
 * arrive on a later turn, so expectations before and after time.settle() describe two different
 * moments. A progress write stays open until finishLast() answers it, which lets a test look at
 * the state in between.
 */
#include "reader/core/ReaderCoreTestSupport.h"

#include "assignments/AssignmentViews.h"
#include "assignments/BookAndAssignmentViewController.h"
#include "popups/EscapableWindow.h"
#include "popups/Popups.h"
#include "support/Contrast.h"
#include "support/TestEnvironment.h"
#include "toolkit/buttons/ProgressButtons.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

using namespace reader;
using namespace readertest;

namespace {

const QString userId = QStringLiteral("assignment-user");

// An assignment service whose writes finish when the test says so.
class ScriptedAssignments : public AssignmentsProtocol {
public:
    // One call to setReadingProgress, kept with the subject through which the test later answers
    // it.
    struct Write {
        QString assignment;
        QString reading;
        std::int32_t progress;
        rx::PublishSubject<rx::Unit> answer;
    };
    // Shared pointers keep each write and its subject in one place when the vector grows, so an
    // answer still reaches whoever subscribed earlier.
    std::vector<std::shared_ptr<Write>> writes;

    rx::Observable<std::vector<KRAssignmentRecord>> getAssignmentList() override
    {
        // Completes without ever giving a list. The tests hand their assignment straight to the
        // coordinator instead.
        return rx::empty<std::vector<KRAssignmentRecord>>();
    }
    rx::Observable<rx::Unit> setReadingProgress(
        const QString& assignmentId, const KRReadingRecord& reading, std::int32_t progress) override
    {
        // The write is recorded when the method is called, not when its result is subscribed to,
        // so writes.size() counts requests. Of the reading only the uuid is kept.
        auto write = std::make_shared<Write>(Write { assignmentId, reading.uuid, progress, {} });
        writes.push_back(write);
        return write->answer.asObservable();
    }
    // The service stored the last write.
    void finishLast()
    {
        // Needs at least one recorded write, since back() on an empty vector is undefined. With
        // several writes open it answers the newest and leaves the others waiting.
        auto write = writes.back();
        write->answer.onNext(rx::Unit());
        // Completion comes last because a completed subject passes on no further values; the other
        // way round the subscriber would never get its unit.
        write->answer.onCompleted();
    }
};

class AssignmentReadingTest : public TimedScriptedReaderTest {
protected:
    void SetUp() override
    {
        TimedScriptedReaderTest::SetUp();
        service = std::make_shared<ScriptedAssignments>();
        list = assignments::AssignmentListViewModel::make(service);
        // The cast is unchecked, so the real book behind the recording one has to be a
        // KRBookAdapter. The texts are kept in token order, which assignmentOf() relies on when it
        // picks a start and an end.
        const auto labels = static_cast<KRBookAdapter&>(*book->real()).book()->pageLabels();
        for (const auto& token : labels.tokens())
            labelTexts << labels.getPageLabel(token);
    }
    void TearDown() override
    {
        // The explicit resets fix the order, coordinator first. Left to the destructor, members go
        // in reverse order of declaration and the window would go before the coordinator.
        coordinator.reset();
        window.reset();
    }

    // Opens and shows a fresh tab whose callbacks count into the fixture. The counters are not set
    // back here, so a test that opens several tabs goes on counting unless it clears them itself.
    void open()
    {
        auto args = arguments(userId);
        args.assignmentList = [this] { return list; };
        args.closeAssignment = [this](const std::shared_ptr<windows::BookViewModel>&) { ++assignmentClosed; };
        args.showLibrary = [this] { ++libraryShown; };
        args.openInFullBook = [this](const std::shared_ptr<windows::BookViewModel>&,
                                  const KRBookLocation& at) { fullBook.push_back(at); };
        coordinator = makeTab(args);
        // A failed ASSERT returns from open() alone; the test that called it still runs on.
        ASSERT_TRUE(coordinator);
        coordinator->start();
        container = coordinator->bookContainerVC();
        tabView = coordinator->bookAndAssignmentViewController();
        window = showReaderTab(*coordinator, 1000, 700);
    }
    // An assignment of readings over the book's page labels, each two pages
    // long, with the given completions.
    std::shared_ptr<windows::AssignmentViewModel> assignmentOf(std::vector<std::int32_t> completions)
    {
        KRAssignmentRecord record;
        record.uuid = QStringLiteral("assignment-1");
        record.title = QStringLiteral("Read the first pages");
        for (std::size_t i = 0; i < completions.size(); ++i) {
            KRReadingRecord reading;
            // The uuid counts from 0 and the title from 1: the second reading is "reading-1",
            // shown as "Reading 2".
            reading.uuid = QStringLiteral("reading-%1").arg(i);
            reading.desc = QStringLiteral("Reading %1").arg(i + 1);
            // Reading i takes labels 2i and 2i + 1, so readings never overlap: i = 1 runs from
            // label 2 to label 3. The book therefore needs at least twice as many labels as there
            // are completions, as at() demands a valid index.
            reading.start = labelTexts.at(int(2 * i));
            reading.end = labelTexts.at(int(2 * i + 1));
            reading.rangeKind = 1;
            reading.completion = completions[i];
            record.readings.push_back(reading);
        }
        return std::make_shared<windows::AssignmentViewModel>(record);
    }
    QString shownView() const
    {
        // With no current view the result is a null string, so a comparison with a view's name
        // fails in the test instead of following a null pointer.
        auto* current = tabView->currentSubViewController();
        return current ? current->identifier() : QString();
    }

    std::shared_ptr<ScriptedAssignments> service;
    std::shared_ptr<assignments::AssignmentListViewModel> list;
    QStringList labelTexts;
    std::shared_ptr<ReaderCoordinator> coordinator;
    // These guarded pointers turn null when the widgets are destroyed, so after
    // coordinator.reset() they cannot dangle even though the fixture still holds them.
    QPointer<BookContainerViewController> container;
    QPointer<assignments::BookAndAssignmentViewController> tabView;
    std::unique_ptr<QWidget> window;
    // Each test gets a new fixture object, so the counts start at 0 per test, though not per
    // open().
    int assignmentClosed = 0;
    int libraryShown = 0;
    std::vector<KRBookLocation> fullBook;
};

} // namespace

// Without a chosen reading an unfinished assignment opens on the full view, whether or not any of
// it has been read. Choosing the half-read one gives the in-progress view, and an assignment with
// all readings at 100 goes straight to the book in read-again mode.
TEST_F(AssignmentReadingTest, OpeningShowsTheViewThatFitsTheProgress)
{
    struct Case {
        std::vector<std::int32_t> completions;
        bool withReading;
        const char* view;
        bool readAgain;
    };
    const Case cases[] = {
        { { 0, 0 }, false, "AssignmentFullViewController", false },
        { { 100, 50, 0 }, false, "AssignmentFullViewController", false },
        { { 100, 50, 0 }, true, "AssignmentInProgressViewController", false },
        { { 100, 100 }, false, "BookContainerViewController", true },
    };
    for (const auto& c : cases) {
        open();
        auto assignment = assignmentOf(c.completions);
        std::optional<windows::AssignmentReadingViewModel> reading;
        // The reading and its index are passed as a pair: readings[1], the one at 50, goes with
        // index 1.
        if (c.withReading)
            reading = assignment->readings[1];
        coordinator->openAssignment(
            assignment, reading, c.withReading ? std::optional<int>(1) : std::nullopt);
        EXPECT_EQ(shownView(), c.view);
        EXPECT_EQ(container->readAgainMode, c.readAgain);
        // While an assignment is open the table of contents is off and the assignment's bar stands
        // in for the usual bottom bar, in all four cases.
        EXPECT_FALSE(coordinator->tocEnabled);
        EXPECT_FALSE(container->assignmentNavBar->isHidden());
        EXPECT_TRUE(container->bottomNavBar->isHidden());
        // Drops this case's tab before the next one is made. The window is replaced when open()
        // assigns the new one.
        coordinator.reset();
    }
}

TEST_F(AssignmentReadingTest, TheDrawerCountsReadingsAndNextReadingWraps)
{
    open();
    auto assignment = assignmentOf({ 100, 50, 0 });
    coordinator->openAssignment(assignment, assignment->readings[0], 0);
    // The average is (100 + 50 + 0) / 3 = 50. Only the reading at 100 counts as completed, so the
    // label reads "1/3"; the one at 50 adds to the average but not to the count.
    const auto progress = container->assignmentProgress();
    EXPECT_EQ(progress.average, 50);
    EXPECT_EQ(progress.readings, 3);
    EXPECT_EQ(progress.completed, 1);
    EXPECT_EQ(container->drawerViewXofXLabel->text(), "1/3");
    ASSERT_EQ(container->drawerViewReadingsTable->count(), 3);
    // Each reading is a readings row: its title and, beside the check box,
    // "Complete" or "In progress".
    const struct {
        int row;
        const char* title;
        bool checked;
        const char* state;
    } rows[] = { { 0, "Reading 1", true, "Complete" }, { 1, "Reading 2", false, "In progress" },
        { 2, "Reading 3", false, "In progress" } };
    for (const auto& r : rows) {
        auto* cell = qobject_cast<assignments::ReadingsCellView*>(
            container->drawerViewReadingsTable->itemWidget(container->drawerViewReadingsTable->item(r.row)));
        ASSERT_NE(cell, nullptr) << r.row;
        EXPECT_EQ(cell->labelButton->text(), r.title);
        EXPECT_EQ(cell->checkBoxButton->text(), r.state);
        // isHidden() asks for the widget's own flag, so it gives a true answer even while an
        // ancestor is not shown. isVisible() would be false for every row in that state.
        EXPECT_EQ(!cell->checkBoxButton->isHidden(), r.checked) << "the check mark shows on complete rows";
        // The item's own text would be painted beneath the cell widget, so it has to stay empty.
        EXPECT_TRUE(container->drawerViewReadingsTable->item(r.row)->text().isEmpty())
            << "no plain text under the row";
    }
    EXPECT_EQ(container->assignmentNavBarShowDrawerButton->text(), "Reading 1");

    // The search for the next reading starts after the selected one. From 0 it finds index 1,
    // which is at 50.
    EXPECT_EQ(container->nextReadingIndex(), 1);
    container->selectReading(2);
    // From index 2 there is nothing further on, so the search starts over: index 0 is at 100 and
    // is passed by, index 1 is the answer.
    EXPECT_EQ(container->nextReadingIndex(), 1) << "after the last it wraps to the first incomplete";

    // A click on a row of the open drawer selects that reading and closes it.
    QTest::mouseClick(container->assignmentNavBarShowDrawerButton, Qt::LeftButton);
    EXPECT_TRUE(container->isAssignmentDrawerOpen());
    auto* table = container->drawerViewReadingsTable.data();
    const QRect row = table->visualItemRect(table->item(1));
    // An item view takes its mouse events on the viewport, and visualItemRect() answers in
    // viewport coordinates, so both the target and the point must be the viewport's.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    EXPECT_EQ(container->selectedReading, 1);
    EXPECT_FALSE(container->isAssignmentDrawerOpen());

    // So does a click on a row's title.
    QTest::mouseClick(container->assignmentNavBarShowDrawerButton, Qt::LeftButton);
    ASSERT_TRUE(container->isAssignmentDrawerOpen());
    auto* third = qobject_cast<assignments::ReadingsCellView*>(table->itemWidget(table->item(2)));
    ASSERT_NE(third, nullptr);
    EXPECT_GT(third->labelButton->width(), 0) << "the row is laid out across the table";
    // The title is a button lying over the row. It receives this click itself, so the row's own
    // click handling in the viewport is not what is tried here.
    QTest::mouseClick(third->labelButton, Qt::LeftButton);
    EXPECT_EQ(container->selectedReading, 2);
    EXPECT_FALSE(container->isAssignmentDrawerOpen());
}

// One chosen reading has to narrow several things alike: the coordinator's filter, the page's
// limit and the labels asked of the book. If one of them lagged behind, the page and the panels
// would cover different ranges.
TEST_F(AssignmentReadingTest, SelectingAReadingLimitsThePageAndThePanels)
{
    open();
    auto assignment = assignmentOf({ 0, 0 });
    coordinator->openAssignment(assignment, std::nullopt, std::nullopt);
    EXPECT_EQ(coordinator->pageFilter.size(), 2u) << "every reading before one is chosen";

    container->selectReading(1);
    ASSERT_EQ(coordinator->pageFilter.size(), 1u);
    ASSERT_TRUE(page->limit);
    EXPECT_EQ(*page->limit, coordinator->pageFilter[0]);
    EXPECT_TRUE(container->pageRangeSet);
    ASSERT_FALSE(book->labelRequests.empty());
    EXPECT_EQ(book->labelRequests.back(), coordinator->pageFilter);
    // The reading with index 1 runs from label 2 to label 3, both ends included, which makes two
    // page labels.
    EXPECT_EQ(container->assignmentPageLabels.size(), 2u);
    // The button's text is checked after a turn has passed. It is label 2, the start of the
    // reading with index 1.
    time.settle();
    EXPECT_EQ(container->assignmentPageButton->text(), labelTexts.at(2)) << "the reading's first page";
    EXPECT_TRUE(page->navigated.empty()) << "the first page is not navigated to";

    // The page shown names its place in the reading.
    container->selectedReadingPageNumber = 0;
    // The number was set to 0 just before, so the 1 expected below can only come from this report.
    // The label's own collection turns its token into a location, and the second label has index
    // 1.
    page->navigateAndReport(*container->assignmentPageLabels[1].collection.getBookLocation(
        container->assignmentPageLabels[1].token));
    EXPECT_EQ(container->selectedReadingPageNumber, 1);
}

TEST_F(AssignmentReadingTest, FinishingTheLastReadingShowsTheCompletedView)
{
    open();
    auto assignment = assignmentOf({ 100, 0 });
    coordinator->openAssignment(assignment, assignment->readings[1], 1);
    // Stands for the last page of the reading's range. With no next page to turn to,
    // goToNextPage() finishes the reading and the page never gets a "nextPage" call.
    page->nextPagePossible = false;
    container->goToNextPage();
    EXPECT_FALSE(page->calls.contains("nextPage"));
    // One write has gone out and is still unanswered. The completed view must already show at this
    // point, so the choice of view does not wait for the service.
    ASSERT_EQ(service->writes.size(), 1u);
    EXPECT_EQ(service->writes[0]->assignment, "assignment-1");
    EXPECT_EQ(service->writes[0]->reading, "reading-1");
    EXPECT_EQ(service->writes[0]->progress, 100);
    EXPECT_EQ(shownView(), "AssignmentCompletedViewController") << "the finished reading counts as complete";

    // The service answers: the reading and the drawer follow.
    service->finishLast();
    time.settle();
    EXPECT_EQ(assignment->readings[1].completion, 100);
    // Both readings are now at 100, so the average is (100 + 100) / 2 = 100.
    EXPECT_EQ(assignment->overallCompletionPercent.value(), 100);
    EXPECT_EQ(container->drawerViewXofXLabel->text(), "2/2");

    // Close leaves the assignment at the next turn and shows the library.
    QTest::mouseClick(tabView->completedView()->fullViewCompletedButton, Qt::LeftButton);
    EXPECT_EQ(assignmentClosed, 0);
    time.settle();
    EXPECT_EQ(assignmentClosed, 1);
    EXPECT_EQ(libraryShown, 1);
    // Leaving undoes what opening an assignment had set: the table of contents is on again and no
    // page filter remains for the panels.
    EXPECT_TRUE(coordinator->tocEnabled);
    EXPECT_TRUE(coordinator->pageFilter.empty());
}

TEST_F(AssignmentReadingTest, FinishingAMiddleReadingShowsProgressAndContinueGoesOn)
{
    open();
    auto assignment = assignmentOf({ 0, 0, 0 });
    coordinator->openAssignment(assignment, assignment->readings[0], 0);
    page->nextPagePossible = false;
    // Finishing the first of three leaves two readings open, hence the in-progress view and not
    // the completed one. The service never answers in this test, and the view moves on all the
    // same.
    container->goToNextPage();
    EXPECT_EQ(shownView(), "AssignmentInProgressViewController");
    QTest::mouseClick(tabView->inProgressView()->fullViewIPNextReadingButton, Qt::LeftButton);
    EXPECT_EQ(container->selectedReading, 1);
    EXPECT_EQ(shownView(), "BookContainerViewController");
}

TEST_F(AssignmentReadingTest, ReadAgainGoesThroughTheReadingsWithoutStoring)
{
    open();
    auto assignment = assignmentOf({ 100, 100 });
    // Both readings are at 100, so the assignment opens in read-again mode and starts at index 0
    // without a reading being chosen.
    coordinator->openAssignment(assignment, std::nullopt, std::nullopt);
    ASSERT_TRUE(container->readAgainMode);
    EXPECT_EQ(container->selectedReading, 0);
    // Called directly, without going through the end of a page range. In read-again mode finishing
    // a reading moves the view on but sends no progress, so the list of writes stays empty.
    container->readingFinished();
    EXPECT_TRUE(service->writes.empty());
    EXPECT_EQ(shownView(), "AssignmentInProgressViewController");
    QTest::mouseClick(tabView->inProgressView()->fullViewIPNextReadingButton, Qt::LeftButton);
    // The next reading here is the following one, although it is complete too; outside this mode
    // complete readings are passed by.
    EXPECT_EQ(container->selectedReading, 1);
}

TEST_F(AssignmentReadingTest, ThePreviousPageOnTheReadingsFirstPageShowsTheFullView)
{
    open();
    auto assignment = assignmentOf({ 0, 50 });
    coordinator->openAssignment(assignment, assignment->readings[1], 1);
    // Stands for the first page of the range: going back from it leaves the book for the full
    // view, and the page gets no "previousPage" call.
    page->previousPagePossible = false;
    container->goToPreviousPage();
    EXPECT_FALSE(page->calls.contains("previousPage"));
    EXPECT_EQ(shownView(), "AssignmentFullViewController");
    // Choosing a reading there opens it in the book.
    QTest::mouseClick(tabView->fullView()->fullViewStartButton, Qt::LeftButton);
    // The start button goes to index 0, not back to the reading with index 1 that was open before.
    EXPECT_EQ(container->selectedReading, 0);
    EXPECT_EQ(shownView(), "BookContainerViewController");
}

// An assignment that cannot be shown closes its tab once, on a later turn, and tells the user in
// an alert. The closing must not happen inside openAssignment() or selectReading(), because their
// caller is still using the tab.
TEST_F(AssignmentReadingTest, InvalidAssignmentsCloseTheirTabAtTheNextTurnWithAnAlert)
{
    // Without readings, and with a reading whose range cannot be made.
    for (const bool noReadings : { true, false }) {
        open();
        // Made anew in each pass, so an alert from the first kind of invalid assignment cannot
        // satisfy the check for the second.
        platform::ScriptedAlertPresenter alerts;
        auto assignment = assignmentOf({ 0 });
        if (noReadings) {
            assignment->readings.clear();
        } else {
            // The start is held twice, in the record and in the view model's raw reading. Both are
            // changed, as otherwise code that reads the other copy would still find a valid range.
            assignment->assignmentRecord->readings[0].start = QStringLiteral("no such page");
            assignment->readings[0].rawReading.start = QStringLiteral("no such page");
        }
        // open() keeps the count from the pass before, which ended at 1.
        assignmentClosed = 0;
        coordinator->openAssignment(
            assignment, std::nullopt, noReadings ? std::nullopt : std::optional<int>(0));
        // Selecting needs an existing index, so this step is left out when there are no readings.
        if (!noReadings)
            container->selectReading(0);
        EXPECT_EQ(assignmentClosed, 0) << "never inside the caller";
        // Two turns are run, so work queued during the first gets its chance too. The count must
        // still be exactly 1 afterwards: the tab is closed once, not once per turn.
        time.settle();
        time.settle();
        EXPECT_EQ(assignmentClosed, 1);
        // The alert is looked for after another 1000 on the virtual clock, so the test does not
        // pin it to the turn in which the tab closes.
        time.clock.advanceBy(1000);
        ASSERT_FALSE(alerts.shown().empty());
        EXPECT_EQ(alerts.shown().back().alert.messageText, "Assignments");
        EXPECT_EQ(alerts.shown().back().alert.informativeText, "Assignment is invalid.");
        EXPECT_FALSE(page->limit) << "the content limit is left alone";
        coordinator.reset();
    }
}

TEST_F(AssignmentReadingTest, ABlockedPageOffersTheFullBookOnlyOnceTheRangeApplies)
{
    open();
    auto assignment = assignmentOf({ 0, 0 });
    coordinator->openAssignment(assignment, assignment->readings[0], 0);
    const KRBookLocation outside(5, 0);
    page->blockedEvents.onNext(outside);
    // Before the first load has finished, a blocked location raises no question, even though a
    // reading is already selected.
    EXPECT_FALSE(coordinator->currentPopup()) << "the range has not applied yet";

    page->loadFinishedEvents.onNext(rx::Unit());
    EXPECT_TRUE(container->pageRangeApplied);
    QString title;
    // Queued before the event is sent, because the popup runs modally inside that call: the timer
    // fires in the popup's own loop, reads the title and presses OK. Queued afterwards, it would
    // never get to run while the popup is open.
    QTimer::singleShot(0, [&] {
        title = coordinator->currentPopup() ? coordinator->currentPopup()->title() : QString();
        QTest::mouseClick(coordinator->goToFullBookViewController()->okButton, Qt::LeftButton);
    });
    page->blockedEvents.onNext(outside);
    EXPECT_EQ(title, "Continue to full book");
    ASSERT_EQ(fullBook.size(), 1u);
    // The location that was blocked is handed on unchanged, so the full book can open at the very
    // place the user asked for.
    EXPECT_EQ(fullBook[0], outside);
}

// The load has finished here, as in the test above, but no assignment was opened. The assignment
// is thus what turns a blocked location into a question.
TEST_F(AssignmentReadingTest, BooksWithoutAnAssignmentIgnoreBlockedPages)
{
    open();
    page->loadFinishedEvents.onNext(rx::Unit());
    page->blockedEvents.onNext(KRBookLocation(5, 0));
    EXPECT_FALSE(coordinator->currentPopup());
    EXPECT_TRUE(coordinator->tocEnabled);
}

// Open, the drawer is 445 high; the average shows as a ring, and the count of
// finished readings inside it reads against the drawer's ground.
TEST_F(AssignmentReadingTest, TheOpenDrawerShowsTheAverageAsARingWithAReadableCount)
{
    open();
    auto assignment = assignmentOf({ 100, 0 });
    coordinator->openAssignment(assignment, assignment->readings[1], 1);
    // The reading itself, as "Continue" shows it.
    tabView->showBookContainer();
    QTest::mouseClick(container->assignmentNavBarShowDrawerButton, Qt::LeftButton);
    ASSERT_TRUE(container->isAssignmentDrawerOpen());
    // Lets pending layout and paint events run, as the sizes and the picture below depend on them.
    QApplication::processEvents();
    ASSERT_TRUE(container->assignmentDrawerView->isVisible());
    EXPECT_EQ(container->assignmentDrawerView->height(), 445);
    QWidget* ring = container->drawerViewProgressCircle;
    ASSERT_TRUE(ring);
    EXPECT_STREQ(ring->metaObject()->className(), "toolkit::PercentCircleView");
    EXPECT_GE(ring->width(), 120);
    EXPECT_EQ(ring->width(), ring->height()) << "a circle";
    // The ring holds a fraction, not a percentage: (100 + 0) / 2 = 50 becomes 0.5.
    EXPECT_FLOAT_EQ(container->drawerViewProgressCircle->percent, 0.5f);
    EXPECT_EQ(container->drawerViewXofXLabel->text(), "1/2");
    // Ring and drawer can be compared only in one coordinate system. mapTo() needs the drawer to
    // be an ancestor of the ring.
    const QRect inDrawer(ring->mapTo(container->assignmentDrawerView, QPoint(0, 0)), ring->size());
    EXPECT_TRUE(container->assignmentDrawerView->rect().contains(inDrawer)) << "the ring shows whole";
    const QImage shot = container->assignmentDrawerView->grab().toImage();
    // One pixel near the lower left corner stands for the drawer's ground. Anything drawn in that
    // corner would falsify the contrast measured below.
    const QColor ground = shot.pixelColor(4, shot.height() - 4);
    QLabel* count = container->drawerViewXofXLabel;
    // The label's widget coordinates are used as pixels of the picture, which fits at a device
    // pixel ratio of 1.
    const QRect at(count->mapTo(container->assignmentDrawerView, QPoint(0, 0)), count->size());
    EXPECT_GE(testsupport::contrast(testsupport::inkOf(shot.copy(at), ground), ground), 4.5);
    testsupport::saveScreenshot(container->assignmentDrawerView, "assignment-drawer-open");
}

TEST_F(AssignmentReadingTest, TheAssignmentBarsViewOptionsButtonStaysWhiteAfterItsPopupCloses)
{
    open();
    auto assignment = assignmentOf({ 100, 50, 0 });
    coordinator->openAssignment(assignment, assignment->readings[0], 0);
    tabView->showBookContainer();
    QApplication::processEvents();
    QPushButton* options = container->assignmentReaderOptions;
    ASSERT_TRUE(options && options->isVisible());
    // The button's drawn image: white marks on the bar, no grey ones.
    const auto marks = [options] {
        const QImage shot = options->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int white = 0;
        int grey = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                white += c.red() > 240 && c.green() > 240 && c.blue() > 240 ? 1 : 0;
                // 0x75 is 117, so a pixel counts as grey when each channel lies between 106 and
                // 128. That is far from the white test above 240, so no pixel counts as both.
                grey += std::abs(c.red() - 0x75) < 12 && std::abs(c.green() - 0x75) < 12
                        && std::abs(c.blue() - 0x75) < 12
                    ? 1
                    : 0;
            }
        return std::make_pair(white, grey);
    };
    const auto before = marks();
    ASSERT_GT(before.first, 10) << "a white image on the bar";
    // The popup runs modally: it is closed from inside its run.
    bool shown = false;
    QTimer::singleShot(0, [&] {
        shown = coordinator->currentPopup() != nullptr;
        coordinator->closeCurrentPopup();
    });
    QTest::mouseClick(options, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(shown);
    const auto after = marks();
    // Half the earlier count is enough, so a slightly different drawing after the click still
    // passes: with 40 white pixels before, 21 will do.
    EXPECT_GT(after.first, before.first / 2) << "white again once the popup closed";
    EXPECT_LT(after.second, 5) << "not the main bar's grey on the purple bar";
}
