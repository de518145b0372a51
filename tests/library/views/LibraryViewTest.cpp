// The library view: its sub-screens, the type-ahead and the full search
// (stale answers, a second search, failure, cancel), the downloads banner,
// and the drill-down with its collection strip.

#include "ViewsTestSupport.h"

#include "library/model/BookCollection.h"
#include "library/model/BookNotifications.h"
#include "library/views/LibraryViewController.h"

#include "platform/Window.h"
#include "support/TestEnvironment.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QScrollBar>
#include <QTest>

#include <functional>
#include <map>

using namespace viewstest;
using library::DownloadState;
using library::LibraryViewController;

namespace {

// Runs a library view in a window against a scripted library, with both of its searches replaced
// by subjects that the test answers by hand. Typing or performSearch makes the view ask for titles
// or contents, and the request is filed under its text. The test then answers, fails or delays it,
// and turn advances the virtual clock so that the view takes it in. Results are read from the
// view's widgets, the spoken announcements and the calls recorded by the coordinator. The other
// tests send book notifications and collections through the same setup, and walk the lists by
// mouse and keyboard.
class LibraryViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The announcements are kept in static storage, so those of an earlier test would still be
        // there to satisfy a check in this one.
        platform::Accessibility::clearAnnouncementsForTesting();
        coordinator->library = lib.model;
        // Every call files a new subject under its query, in the order of the calls, and hands out
        // the observable side. Two searches for "cel" therefore give entries 0 and 1 that can be
        // answered separately. Both overrides are set before the view gets the model.
        lib.model->titleSearchOverride = [this](const QString& query) {
            auto subject = rx::PublishSubject<library::BookViewModelList>();
            titleAnswers[query].push_back(subject);
            return subject.asObservable();
        };
        lib.model->contentSearchOverride = [this](const QString& query) {
            auto subject = rx::PublishSubject<library::ContentSearchResultList>();
            contentAnswers[query].push_back(subject);
            return subject.asObservable();
        };
        view = new LibraryViewController;
        view->delegate = coordinator;
        window.setContentViewController(view);
        window.resize(1200, 800);
        view->setLibraryViewModel(lib.model);
        window.show();
        turn();
    }
    // Takes the view out of the window while the coordinator, the library and the answer maps
    // still exist, since the members are destroyed after this.
    void TearDown() override { window.setContentViewController(nullptr); }

    // Zero seconds runs the work that is due now without moving the clock; a positive value also
    // lets delays and animations go on.
    void turn(double seconds = 0) { time.advance(seconds); }
    // Sends one list and completes that search. Both at() calls throw if the text was not searched
    // or has fewer than which + 1 searches, so a missing request fails the test instead of passing
    // silently.
    void answerTitles(const QString& query, const library::BookViewModelList& list, std::size_t which = 0)
    {
        auto& subject = titleAnswers.at(query).at(which);
        subject.onNext(list);
        subject.onCompleted();
        turn();
    }
    // The keys go in one at a time, so the field passes through every prefix: "cel" is "c", then
    // "ce", then "cel". A text can thus be searched more than once in a test, which is why callers
    // often answer the last entry.
    void type(const QString& text)
    {
        view->searchField()->setFocus();
        view->searchField()->clear();
        QTest::keyClicks(view->searchField(), text);
        turn();
    }
    // Gives the models of b0 up to b(n-1); the tests add books with these ids before they call it.
    library::BookViewModelList books(int n)
    {
        library::BookViewModelList list;
        for (int i = 0; i < n; ++i)
            list.push_back(lib.model_(QString("b%1").arg(i)));
        return list;
    }
    QStringList announcements() const
    {
        QStringList out;
        for (const auto& a : platform::Accessibility::announcements())
            out << a.text;
        return out;
    }

    librarytest::VirtualTime time;
    std::shared_ptr<RecordingCoordinator> coordinator = std::make_shared<RecordingCoordinator>();
    ScriptedLibrary lib;
    std::map<QString, std::vector<rx::PublishSubject<library::BookViewModelList>>> titleAnswers;
    std::map<QString, std::vector<rx::PublishSubject<library::ContentSearchResultList>>> contentAnswers;
    // Declared after the clock, the coordinator and the library, so the window is destroyed before
    // them.
    platform::Window window;
    LibraryViewController* view = nullptr;
};

TEST_F(LibraryViewTest, theTypeAheadShowsOnlyAnswersForTheCurrentText)
{
    // Only b0 is added with true. Its row offers "Open book" below, while b1, added with false,
    // offers "Download book".
    for (int i = 0; i < 7; ++i)
        lib.add(QString("b%1").arg(i), QString("Cell book %1").arg(i), i == 0);
    lib.publish();
    turn();
    type("ce");
    type("cel");
    // The two-letter answer arrives late: it is dropped.
    answerTitles("ce", books(2));
    EXPECT_EQ(view->visibleTypeAheadRows(), 0);
    answerTitles("cel", books(7), titleAnswers["cel"].size() - 1);
    turn(0.4);
    // Seven titles match but the list stops at five rows, and the announcement gives the number
    // shown, not the number found.
    EXPECT_EQ(view->visibleTypeAheadRows(), 5);
    EXPECT_TRUE(announcements().contains("Showing 5 title matches for cel"));
    // The typed "cel" is matched without regard to case, and the bold part keeps the title's own
    // capital.
    EXPECT_TRUE(view->typeAheadTitle(0).contains("<b>Cel</b>l book 0"));
    EXPECT_EQ(view->typeAheadButton(0)->toolTip(), "Open book Cell book 0");
    EXPECT_EQ(view->typeAheadButton(1)->toolTip(), "Download book Cell book 1");
    testsupport::saveScreenshot(view->view(), "type-ahead");

    struct Case {
        int matches;
        int rows;
        int height;
        QString announcement;
    };
    // A height of -1 means that the height is not checked. The one-match case is there for the
    // singular "match", the seven-match case for the limit of five rows.
    const std::vector<Case> cases {
        { 0, 0, 80, "Showing 0 title matches for cell" },
        { 1, 1, -1, "Showing 1 title match for cell" },
        { 7, 5, -1, "Showing 5 title matches for cell" },
    };
    for (const auto& k : cases) {
        platform::Accessibility::clearAnnouncementsForTesting();
        // Forgets the earlier rounds, so the last entry for "cell" comes from the typing below. If
        // no search had been made, size() - 1 would wrap to a huge index and at() would throw.
        titleAnswers.clear();
        type("cell");
        answerTitles("cell", books(k.matches), titleAnswers["cell"].size() - 1);
        turn(0.4);
        EXPECT_EQ(view->visibleTypeAheadRows(), k.rows) << k.matches;
        if (k.height > 0) {
            EXPECT_EQ(view->searchBoxHeight(), k.height) << k.matches;
        }
        EXPECT_TRUE(announcements().contains(k.announcement)) << k.matches;
        // The button to show all results stays even when no title matches.
        EXPECT_FALSE(view->showAllSearchResultsButton()->isHidden());
    }
    // Choosing a row asks before a download (askFirst true).
    QTest::mouseClick(view->typeAheadButton(1), Qt::LeftButton);
    turn(0.4);
    EXPECT_EQ(coordinator->take(), QStringList { "downloadOrOpen:b1:1" });
    EXPECT_EQ(view->visibleTypeAheadRows(), 0);
}

TEST_F(LibraryViewTest, theSearchHistoryButtonOpensItsMenuOnTheLatestSearch)
{
    view->searchField()->addRecentSearch("botany");
    view->searchField()->addRecentSearch("cell");
    QTest::mouseClick(view->searchHistoryButton(), Qt::LeftButton);
    turn();
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu) << "no menu opened";
    ASSERT_TRUE(menu->activeAction()) << "the menu opened without taking the keys";
    EXPECT_EQ(menu->activeAction()->text(), "cell");
    // What a screen reader is told has the focus: the menu's entry.
    QAccessibleInterface* told = QAccessible::queryAccessibleInterface(menu);
    ASSERT_TRUE(told);
    QStringList focusedEntries;
    // Collects the names of all entries that report the focus, so the comparison fails for two
    // focused entries as well as for none.
    for (int i = 0; i < told->childCount(); ++i)
        if (QAccessibleInterface* entry = told->child(i); entry && entry->state().focused)
            focusedEntries << entry->text(QAccessible::Name);
    EXPECT_EQ(focusedEntries, QStringList { "cell" });
    // An open popup takes mouse and keyboard input for itself, so it must not outlive the test.
    menu->close();
}

TEST_F(LibraryViewTest, aFullSearchShowsItsOwnResultsAndCancelReturnsWhereItStarted)
{
    lib.add("b0", "Cells");
    lib.add("b1", "Botany");
    lib.publish();
    turn();
    // The search has to start from a screen other than home, so that the later cancel can show
    // that it goes back to the starting point and not to a fixed page.
    view->setSubViewToDrillDownViewController();
    turn();
    auto* drill = view->drillDownViewController();
    ASSERT_EQ(view->currentSubViewController(), drill);
    view->searchField()->setText("cell");
    view->performSearch();
    EXPECT_FALSE(view->overlayView()->isHidden());
    EXPECT_EQ(view->overlayView()->titleLabel()->text(), "Searching your books,");
    testsupport::saveScreenshot(view->view(), "search-overlay");
    // Only the title answer: the overlay stays.
    answerTitles("cell", books(1));
    EXPECT_FALSE(view->overlayView()->isHidden());
    // An empty list still counts as an answer, and the overlay goes on this first value, without
    // waiting for the content search to complete.
    contentAnswers["cell"].at(0).onNext({});
    turn();
    EXPECT_TRUE(view->overlayView()->isHidden());
    ASSERT_TRUE(view->librarySearchResultsViewController());
    EXPECT_EQ(view->currentSubViewController(), view->librarySearchResultsViewController());
    EXPECT_EQ(view->librarySearchResultsViewController()->resultsLabel()->text(), "Results for \"cell\"");

    // A second search keeps the overlay until both of its own answers came.
    view->searchField()->setText("bot");
    view->performSearch();
    // The answers come in the opposite order this time, contents before titles. The title answer
    // already received for "cell" must not stand in for the one still missing for "bot".
    contentAnswers["bot"].at(0).onNext({});
    turn();
    EXPECT_FALSE(view->overlayView()->isHidden());
    answerTitles("bot", books(2));
    EXPECT_EQ(view->librarySearchResultsViewController()->query(), "bot");

    // Cancel goes back to the drill-down the first search started from.
    QTest::mouseClick(view->librarySearchResultsViewController()->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(view->currentSubViewController(), drill);

    // From the home screen, back to the home screen.
    view->setSubViewToBooksAndAssignments();
    view->searchField()->setText("cell");
    view->performSearch();
    // A click on the overlay cancels the search while neither answer has come.
    QTest::mouseClick(view->overlayView(), Qt::LeftButton);
    EXPECT_TRUE(view->overlayView()->isHidden());
    EXPECT_EQ(view->currentSubViewController(), view->booksAndAssignmentsViewController());
}

TEST_F(LibraryViewTest, aFailedSearchHidesTheOverlayAndSaysSo)
{
    lib.add("b0", "Cells");
    lib.publish();
    turn();
    view->searchField()->setText("cell");
    view->performSearch();
    // The content search fails while the title search is still open, so one failure is enough to
    // end the whole search.
    contentAnswers["cell"].at(0).onError(rx::Error(std::runtime_error("index damaged")));
    turn();
    EXPECT_TRUE(view->overlayView()->isHidden());
    EXPECT_FALSE(view->searchStatusLabel()->isHidden());
    EXPECT_EQ(view->searchStatusLabel()->text(), "The search could not be completed.");
    // The other answer arriving later shows nothing.
    answerTitles("cell", books(1));
    EXPECT_NE(view->currentSubViewController(), view->librarySearchResultsViewController());
    // An empty field ends everything.
    view->searchField()->setText("");
    view->performSearch();
    EXPECT_TRUE(view->searchStatusLabel()->isHidden());
}

TEST_F(LibraryViewTest, theBannerCountsRequestedDownloadsAndWatchesOne)
{
    auto a = lib.add("a", "Atoms");
    auto b = lib.add("b", "Botany");
    auto c = lib.add("c", "Cells");
    lib.publish();
    turn();
    auto ma = lib.model_("a");
    auto mb = lib.model_("b");
    auto mc = lib.model_("c");
    auto& center = platform::NotificationCenter::defaultCenter();
    // A request carries the book, converted to its protocol pointer, while the completed and
    // failed notifications further down carry the view model.
    auto request = [&](const std::shared_ptr<library::BookViewModel>& model) {
        center.post(
            library::BookDownloadWasRequestedNotification, std::shared_ptr<BookProtocol>(model->book));
        turn();
    };
    auto* downloads = view->currentDownloadsVC();
    auto* banner = view->downloadDetailsButton();
    EXPECT_TRUE(banner->isHidden());

    // The state is set before the request is posted, so the view finds an active download and
    // watches it at once.
    ma->_downloadState.accept(DownloadState::downloadActive);
    request(ma);
    EXPECT_FALSE(banner->isHidden());
    EXPECT_EQ(banner->text(), "1 download in progress...");
    EXPECT_EQ(downloads->viewModel(), ma);
    EXPECT_TRUE(announcements().contains("Downloading, Atoms"));

    // Two more: both active, only one watched; the rest wait and count.
    mb->_downloadState.accept(DownloadState::downloadActive);
    mc->_downloadState.accept(DownloadState::downloadPending);
    request(mb);
    request(mc);
    EXPECT_EQ(banner->text(), "3 downloads in progress...");
    EXPECT_EQ(downloads->viewModel(), ma);
    // The two waiting are b, which is active but not watched, and c, which is pending. The watched
    // one is not in this list, but the banner counts it: 1 + 2 = 3.
    EXPECT_EQ(downloads->pendingBookDownloads().size(), 2u);
    EXPECT_EQ(downloads->tableView()->count(), 2);
    ma->_downloadProgress.accept(1.0f);
    turn();
    // Each download is worth 1000 steps on the bar: a at 1.0 gives 1000, and three downloads make
    // the maximum 3000.
    EXPECT_EQ(view->downloadProgressBar()->value(), 1000);
    EXPECT_EQ(view->downloadProgressBar()->maximum(), 3000);

    // The watched one completes: the next active one is watched at once.
    center.post(library::BookDownloadedNotification, ma);
    turn();
    EXPECT_EQ(downloads->viewModel(), mb);
    EXPECT_EQ(banner->text(), "2 downloads in progress...");
    // A failed update removes its entry.
    center.post(library::BookUpdateFailedNotification, mb);
    turn();
    EXPECT_EQ(banner->text(), "1 download in progress...");
    // The pending one becomes active: found at the next second's look.
    EXPECT_FALSE(downloads->viewModel());
    mc->_downloadState.accept(DownloadState::downloadActive);
    // No notification tells of the change of state, so the clock has to pass the one-second look
    // before c is picked up.
    turn(1.1);
    EXPECT_EQ(downloads->viewModel(), mc);
    view->showDownloadsPopover();
    testsupport::saveScreenshot(downloads->view(), "downloads-popover");
    // Asking a second time must leave a popup open rather than close it.
    view->showDownloadsPopover();
    EXPECT_TRUE(view->currentPopup());
    // The last download leaves the count, so both the banner and its progress bar go.
    center.post(library::BookDownloadFailedNotification, mc);
    turn();
    EXPECT_TRUE(banner->isHidden());
    EXPECT_TRUE(view->downloadProgressBar()->isHidden());
    // A book outside the library changes nothing.
    auto stranger = std::make_shared<librarytest::ScriptedBook>("x", "Stranger");
    center.post(library::BookDownloadWasRequestedNotification, std::shared_ptr<BookProtocol>(stranger));
    turn();
    EXPECT_TRUE(banner->isHidden());
    (void)a, (void)b, (void)c;
}

TEST_F(LibraryViewTest, bookNotificationsFromAnotherThreadReachTheBannerOnTheMainThread)
{
    lib.add("a", "Atoms");
    lib.publish();
    turn();
    auto ma = lib.model_("a");
    std::thread poster([&] {
        platform::NotificationCenter::defaultCenter().post(
            library::BookDownloadWasRequestedNotification, std::shared_ptr<BookProtocol>(ma->book));
    });
    // After the join the post is surely finished, and the main thread has handled no events since.
    // A banner that is still hidden therefore shows that the posting thread did not touch it; pump
    // then lets the main thread catch up.
    poster.join();
    EXPECT_TRUE(view->downloadDetailsButton()->isHidden());
    ASSERT_TRUE(time.pump([&] { return !view->downloadDetailsButton()->isHidden(); }));
    EXPECT_EQ(view->downloadDetailsButton()->text(), "1 download in progress...");
}

TEST_F(LibraryViewTest, theHomeScreenOpensTheDrillDownWithItsCollections)
{
    auto sciences = std::make_shared<KRCategory>(
        "Sciences", QStringList { "b0", "b3" }, std::vector<std::shared_ptr<KRCategory>> {});
    auto maths = std::make_shared<KRCategory>(
        "Mathematics", QStringList { "b1" }, std::vector<std::shared_ptr<KRCategory>> {});
    auto humanities = std::make_shared<KRCategory>(
        "Humanities", QStringList { "b2", "b4" }, std::vector<std::shared_ptr<KRCategory>> {});
    for (int i = 0; i < 5; ++i) {
        auto book = lib.add(QString("b%1").arg(i), QString("Book %1").arg(i));
        book->cover = coverImage(QColor::fromHsv(i * 60, 150, 210));
    }
    lib.publish();
    lib.model->_collections.onNext(std::make_shared<const library::BookCollection>(
        std::make_shared<library::RootKRCategory>(
            std::vector<std::shared_ptr<KRCategory>> { sciences, maths, humanities }),
        5, false, true));
    turn();
    ASSERT_TRUE(view->booksAndAssignmentsViewController());
    auto* home = view->booksAndAssignmentsViewController();
    EXPECT_EQ(home->myBooksHeader()->text(), "My Books");
    // Of the five books, b0 stands on the recent card and the strip has four items.
    EXPECT_EQ(home->booksStrip()->numberOfItemsInSection(0), 4);
    ASSERT_TRUE(home->recentBookCard());
    EXPECT_EQ(home->recentBookCard()->card()->viewModel(), lib.model_("b0"));
    EXPECT_GE(view->cards().size(), 4u);
    // The condition is never true, so this pumps until its limit and gives the window time to draw
    // before the screenshot. Its result is not checked.
    time.pump([] { return false; }, 100);
    testsupport::saveScreenshot(view->view(), "library-home");
    QTest::mouseClick(home->myBooksHeader(), Qt::LeftButton);
    turn(0.6);
    auto* drill = view->drillDownViewController();
    ASSERT_TRUE(drill);
    EXPECT_EQ(drill->headerTitle(), "My Books (5)");
    QStringList names;
    for (auto* button : drill->collectionButtons())
        names << button->topText;
    // The buttons keep the order in which the root category lists its children; they are not
    // sorted by name.
    EXPECT_EQ(names, (QStringList { "Sciences", "Mathematics", "Humanities" }));
    EXPECT_EQ(view->cards().size(), 5u);
    time.pump([] { return false; }, 100);
    testsupport::saveScreenshot(view->view(), "drilldown-grid");
    // The list shows the same books.
    QTest::mouseClick(drill->gridOrListButton(), Qt::LeftButton);
    turn(0.6);
    EXPECT_FALSE(drill->inGridView());
    EXPECT_EQ(drill->listRows().size(), 5u);
    testsupport::saveScreenshot(view->view(), "drilldown-list");
    QTest::mouseClick(drill->gridOrListButton(), Qt::LeftButton);
    turn(0.6);
    // Back from the root: the home screen again, the drill-down dropped.
    QTest::mouseClick(drill->headerLeftButton(), Qt::LeftButton);
    QTest::mouseClick(drill->headerLeftButton(), Qt::LeftButton);
    turn();
    EXPECT_EQ(view->currentSubViewController(), home);
    EXPECT_FALSE(view->drillDownViewController());
}

TEST_F(LibraryViewTest, theCollectionStripPagesBothWaysAndFitsExactly)
{
    std::vector<std::shared_ptr<KRCategory>> children;
    for (int i = 0; i < 10; ++i)
        children.push_back(std::make_shared<KRCategory>(
            QString("Collection %1").arg(i), QStringList {}, std::vector<std::shared_ptr<KRCategory>> {}));
    lib.add("b0", "Book");
    lib.publish();
    lib.model->_collections.onNext(std::make_shared<const library::BookCollection>(
        std::make_shared<library::RootKRCategory>(children), 1, false, true));
    turn();
    view->setSubViewToDrillDownViewController();
    turn(0.6);
    auto* drill = view->drillDownViewController();
    ASSERT_EQ(drill->collectionButtons().size(), 10u);
    // Ten collections at 282 each.
    EXPECT_EQ(drill->stripContentWidth(), 2820);
    auto* bar = drill->collectionStrip()->horizontalScrollBar();
    const int visible = drill->collectionStrip()->viewport()->width();
    // Without the mouse over the header no scroll button shows.
    EXPECT_TRUE(drill->scrollLeftButton()->isHidden());
    EXPECT_TRUE(drill->scrollRightButton()->isHidden());
    // These two tell whether there is anything to scroll to, whatever the mouse does. At the start
    // that is true to the right only, and the buttons themselves wait for the mouse.
    EXPECT_FALSE(drill->shouldScrollLeftBeVisible());
    EXPECT_TRUE(drill->shouldScrollRightBeVisible());
    drill->onMouseEntered(nullptr);
    EXPECT_FALSE(drill->scrollRightButton()->isHidden());
    // One step covers the whole collections that fit. With 1180 visible, 1180 / 282 is 4 in
    // integer division, so the step is 1128 and no collection is skipped half seen.
    const int page = (visible / 282) * 282;
    drill->scrollCollectionsForward();
    turn();
    EXPECT_EQ(bar->value(), page);
    EXPECT_TRUE(drill->shouldScrollLeftBeVisible());
    // Far more steps than the content needs, so the bar must stop at its end and the right button
    // must no longer be wanted.
    for (int i = 0; i < 10; ++i) {
        drill->scrollCollectionsForward();
        turn();
    }
    EXPECT_EQ(bar->value(), std::min(bar->maximum(), 2820 - drill->collectionStrip()->width()));
    EXPECT_FALSE(drill->shouldScrollRightBeVisible());
    // Less than one step from the start, so going back has to stop at 0.
    bar->setValue(100);
    drill->scrollCollectionsBack();
    turn();
    EXPECT_EQ(bar->value(), 0);
    drill->onMouseExited(nullptr, false);
    EXPECT_TRUE(drill->scrollLeftButton()->isHidden());

    // Exactly as wide as the content: no scroll buttons wanted.
    window.resize(2820 + 20, 800);
    turn();
    drill->view()->resize(2820 + 20, drill->view()->height());
    drill->updateScrollButtons();
    EXPECT_FALSE(drill->shouldScrollLeftBeVisible());
    EXPECT_FALSE(drill->shouldScrollRightBeVisible());

    // A collection without children closes the strip over 0.5 s.
    QTest::mouseClick(drill->collectionButtons().front(), Qt::LeftButton);
    // Half of the closing time, so some height must be left; by 0.65 s the strip is gone and the
    // header has settled at 228.
    turn(0.25);
    EXPECT_GT(drill->stripHeightNow(), 0);
    turn(0.4);
    EXPECT_EQ(drill->stripHeightNow(), 0);
    EXPECT_EQ(drill->headerHeight(), 228);
    EXPECT_EQ(drill->headerTitle(), "Collection 0 (0)");
}

} // namespace

TEST_F(LibraryViewTest, theKeyboardWalksTheTypeAheadRowsAndReturnChoosesOne)
{
    for (int i = 0; i < 3; ++i)
        lib.add(QString("b%1").arg(i), QString("Cell book %1").arg(i), i == 0);
    lib.publish();
    turn();
    // QApplication::focusWidget() returns null while no window of the application is active, and
    // the steps below depend on it.
    view->view()->window()->activateWindow();
    QApplication::setActiveWindow(view->view()->window());
    type("cel");
    answerTitles("cel", books(3), titleAnswers["cel"].size() - 1);
    turn(0.4);
    ASSERT_EQ(view->visibleTypeAheadRows(), 3);
    const auto focused = [this] { return QApplication::focusWidget(); };
    // The target is fetched once, so the release goes to the widget that got the press even when
    // the press moves the focus. A failed ASSERT here leaves the lambda but not the test.
    const auto press = [&](Qt::Key key) {
        QWidget* target = focused();
        ASSERT_TRUE(target);
        QTest::keyPress(target, key);
        QTest::keyRelease(target, key);
        turn();
    };
    press(Qt::Key_Down);
    EXPECT_EQ(focused(), view->typeAheadRow(0));
    struct Step {
        Qt::Key key;
        QWidget* expected;
    };
    // Going up from the first row returns to the search field, and down from there enters the list
    // again at its first row. The walk ends on row 1, so the Return after it must choose b1.
    const std::vector<Step> steps {
        { Qt::Key_Down, view->typeAheadRow(1) },
        { Qt::Key_Down, view->typeAheadRow(2) },
        { Qt::Key_Down, view->typeAheadRow(2) }, // the last row keeps it
        { Qt::Key_Up, view->typeAheadRow(1) },
        { Qt::Key_Up, view->typeAheadRow(0) },
        { Qt::Key_Up, view->searchField() },
        { Qt::Key_Down, view->typeAheadRow(0) },
        { Qt::Key_Down, view->typeAheadRow(1) },
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        press(steps[i].key);
        EXPECT_EQ(focused(), steps[i].expected) << "step " << i;
    }
    press(Qt::Key_Return);
    turn(0.4);
    // The same call as for a mouse click on the row, with askFirst true.
    EXPECT_EQ(coordinator->take(), QStringList { "downloadOrOpen:b1:1" });
    EXPECT_EQ(view->visibleTypeAheadRows(), 0);

    // Escape on a row closes the list and goes back to the field.
    type("cell");
    answerTitles("cell", books(3), titleAnswers["cell"].size() - 1);
    turn(0.4);
    ASSERT_EQ(view->visibleTypeAheadRows(), 3);
    press(Qt::Key_Down);
    ASSERT_EQ(focused(), view->typeAheadRow(0));
    press(Qt::Key_Escape);
    turn(0.4);
    EXPECT_EQ(view->visibleTypeAheadRows(), 0);
    EXPECT_EQ(focused(), view->searchField());
    // Escape closed the list without choosing the row that had the focus.
    EXPECT_TRUE(coordinator->take().isEmpty());
}

// The drop-down goes when the field is emptied or Escape is pressed in it,
// and does not come back with an answer still on its way for an earlier text.
TEST_F(LibraryViewTest, theTypeAheadClosesForAnEmptiedFieldOrEscapeAndStaysClosed)
{
    for (int i = 0; i < 3; ++i)
        lib.add(QString("b%1").arg(i), QString("Cell book %1").arg(i), i == 0);
    lib.publish();
    turn();
    view->view()->window()->activateWindow();
    QApplication::setActiveWindow(view->view()->window());
    // Measured before anything is typed, as the height to which the box must return in every case.
    const int collapsed = view->searchBoxHeight();
    struct Case {
        const char* name;
        bool answerFirst; // the list is up before the user acts
        std::function<void()> act;
        QString lateQuery; // the text whose answer comes afterwards
    };
    QLineEdit* field = view->searchField();
    // Erasing by letter passes through "ce" and "c" before the field is empty, so its late answer
    // is for "c", a text that may have been searched on the way. The last case presses Escape
    // while the search for "cel" is still unanswered.
    const std::vector<Case> cases {
        { "all selected and deleted", true,
            [field] {
                QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(field, Qt::Key_Delete);
            },
            "cel" },
        { "erased letter by letter", true,
            [field] {
                for (int i = 0; i < 3; ++i)
                    QTest::keyClick(field, Qt::Key_Backspace);
            },
            "c" },
        { "Escape with the list up", true, [field] { QTest::keyClick(field, Qt::Key_Escape); }, "cel" },
        { "Escape before the answer", false, [field] { QTest::keyClick(field, Qt::Key_Escape); }, "cel" },
    };
    for (const auto& c : cases) {
        titleAnswers.clear();
        type("cel");
        if (c.answerFirst) {
            answerTitles("cel", books(3), titleAnswers["cel"].size() - 1);
            turn(0.4);
            ASSERT_EQ(view->visibleTypeAheadRows(), 3) << c.name;
        }
        c.act();
        turn(0.4);
        EXPECT_EQ(view->visibleTypeAheadRows(), 0) << c.name;
        EXPECT_EQ(view->searchBoxHeight(), collapsed) << c.name;
        // find does not create an entry, so a text that was never searched is passed over and the
        // checks below still apply.
        const auto pending = titleAnswers.find(c.lateQuery);
        if (pending != titleAnswers.end() && !pending->second.empty()) {
            auto& subject = pending->second.back();
            subject.onNext(books(3));
            subject.onCompleted();
        }
        turn(0.4);
        EXPECT_EQ(view->visibleTypeAheadRows(), 0) << c.name << ": a late answer brought it back";
        EXPECT_EQ(view->searchBoxHeight(), collapsed) << c.name;
        EXPECT_EQ(QApplication::focusWidget(), field) << c.name;
        // Empties the field and lets the view settle, so the next case starts with the list
        // closed.
        field->clear();
        turn(0.4);
    }
}

TEST_F(LibraryViewTest, theDrillDownListMakesRowsInSightAndIsWalkedByKeyboard)
{
    QStringList ids;
    // Every book is added with true, so Return on a row later gives an "open" call and not a
    // download.
    for (int i = 0; i < 40; ++i) {
        lib.add(QString("b%1").arg(i), QString("Book %1").arg(i), true);
        ids << QString("b%1").arg(i);
    }
    lib.publish();
    auto sciences
        = std::make_shared<KRCategory>("Sciences", ids, std::vector<std::shared_ptr<KRCategory>> {});
    lib.model->_collections.onNext(std::make_shared<const library::BookCollection>(
        std::make_shared<library::RootKRCategory>(std::vector<std::shared_ptr<KRCategory>> { sciences }), 40,
        false, true));
    turn();
    view->setSubViewToDrillDownViewController();
    turn(0.6);
    auto* drill = view->drillDownViewController();
    ASSERT_TRUE(drill);
    QTest::mouseClick(drill->gridOrListButton(), Qt::LeftButton);
    turn(0.6);
    ASSERT_FALSE(drill->inGridView());
    auto* table = drill->bookListTableView();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->numberOfRows(), 40);
    // 40 rows of 103 points in an 800-point window: only those in sight.
    EXPECT_GT(drill->listRows().size(), 3u);
    // 800 / 103 is a little under 8 rows; the upper bound of 12 leaves some slack but is far below
    // 40.
    EXPECT_LT(drill->listRows().size(), 12u);
    ASSERT_FALSE(drill->listRows().empty());
    EXPECT_EQ(drill->listRows().front()->titleLabel()->text(), "Book 0");

    view->view()->window()->activateWindow();
    QApplication::setActiveWindow(view->view()->window());
    table->setFocus(Qt::TabFocusReason);
    turn();
    const auto press = [&](Qt::Key key) {
        // Falls back to the table when no widget has the focus, so the keys still have a target.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : table;
        QTest::keyPress(target, key);
        QTest::keyRelease(target, key);
        turn();
    };
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    // The first Down selects row 0, so three of them end on row 2.
    EXPECT_EQ(table->selectedRow(), 2);
    coordinator->take();
    press(Qt::Key_Return);
    turn(0.6);
    EXPECT_EQ(coordinator->take(), QStringList { "open:b2" });

    // Far down the list the first rows have given their views back.
    table->verticalScrollBar()->setValue(table->verticalScrollBar()->maximum());
    turn();
    EXPECT_LT(drill->listRows().size(), 12u);
    // Asked with false, a row that has scrolled out of sight gives null, while the last row, now
    // in sight, gives its view. A caller has to allow for null here.
    EXPECT_FALSE(table->viewAtRow(0, false));
    EXPECT_TRUE(table->viewAtRow(39, false));
}
