/*
 * Runs the stack bench beside a real reader coordinator of a generated book and checks the stacks,
 * rows and screens it makes. The fixture wires the bench to the coordinator, a recording library
 * and a panel page; loading results then puts a new stack of ten numbered rows in that page and
 * moves the bench's counter on by ten. Other tests ask the bench directly for row controllers,
 * sizes and item equality, whose answers depend on the context passed in. Time is virtual, so a
 * test that waits for a click or a delayed search advances the clock itself.
 */
#include "reader/core/ReaderCoreTestSupport.h"

#include "developer/BenchHeaderViewController.h"
#include "developer/BenchNullScreenViewController.h"
#include "developer/ExamplePanelScreens.h"
#include "developer/StackTestCoordinator.h"
#include "platform/accessibility/Accessibility.h"
#include "popups/ButtonRows.h"
#include "popups/StackViewControllers.h"
#include "popups/TextRows.h"
#include "reader/panels/PanelPaneViewController.h"
#include "support/TestEnvironment.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/views/StoryboardInstantiation.h"
#include "windows/LibraryCoordinatorProtocol.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using developer::StackTestCoordinator;
using Context = StackTestCoordinator::DataSourceContext;
using namespace readertest;

namespace {

// A library that counts the requests to show the highlighter manager and answers the other calls
// with nothing. The count goes up whether or not the user is signed in, so a count that stays put
// proves that the bench did not call.
class RecordingLibrary : public windows::LibraryCoordinatorProtocol {
public:
    int manageHighlighters = 0;
    // Tests switch this to sign the user out without going through signOut, which does nothing
    // here.
    bool signedIn = true;
    void start() override { }
    platform::ViewController* libraryContainerViewController() const override { return nullptr; }
    void shutDown() override { }
    void showShop() override { }
    void showMyAccount() override { }
    void showHelp() override { }
    void signOut() override { }
    void updateLibrary() override { }
    void showManageHighlighters() override { ++manageHighlighters; }
    void focusLibrarySearch() override { }
    void copyURL(const std::shared_ptr<windows::BookViewModel>&) override { }
    void removeDownload(const std::shared_ptr<windows::BookViewModel>&) override { }
    void downloadOrOpenBook(const std::shared_ptr<windows::BookViewModel>&, bool) override { }
    bool validateLibraryMenuItem(QAction*) override { return false; }
    std::shared_ptr<windows::BookViewModel> selectedBook() const override { return nullptr; }
    bool isSignedIn() const override { return signedIn; }
    QStringList bookTitles() const override { return {}; }
};

// The bench in a panel page beside the reader of a generated book.
class StackTestCoordinatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        shell::AnalyticsLogger::setShared(std::make_shared<shell::AnalyticsLogger>());
        auto book = std::make_shared<RecordingBook>(openBook(true));
        bookViewModel = library::BookViewModel::make(
            book, nullptr, nullptr, nullptr, nullptr, rx::just(library::HighlighterList {}));
        reader::ReaderCoordinator::Arguments args;
        args.bookViewModel = bookViewModel;
        args.userIdentifier = QStringLiteral("bench-user");
        args.appStorageRoot = storage.root;
        args.userStorageEntity = storage.root->getOrCreateChild(QStringLiteral("bench-user"));
        args.appConfig = std::make_shared<shell::AppConfiguration>();
        // The reader gets the fixture's own page view, so a test can read in page->calls what the
        // reader asked of it.
        args.makePageView
            = [this](const std::shared_ptr<BookProtocol>&) -> std::shared_ptr<KRBookReaderProtocol> {
            return page;
        };
        readerCoordinator = reader::ReaderCoordinator::make(args);
        // A fatal failure in SetUp keeps the test body from running, so the tests may use the
        // coordinator without checking it.
        ASSERT_TRUE(readerCoordinator);
        bench.appConfig = args.appConfig;
        // The bench refers to the coordinator and the library weakly. The fixture's shared
        // pointers keep them alive, which is how a test can take the delegate away by resetting
        // readerCoordinator.
        bench.delegate = toolkit::WeakRef<::reader::ReaderCoordinatorProtocol>(
            std::static_pointer_cast<::reader::ReaderCoordinatorProtocol>(readerCoordinator));
        bench.libraryCoordinator = toolkit::WeakRef<windows::LibraryCoordinatorProtocol>(library);
        pane = toolkit::instantiateController<panels::PanelPaneViewController>(
            platform::Storyboard::named(QStringLiteral("Panels")));
        pane->view()->resize(336, 600);
        pane->setHeader(bench.topHeaderViewController());
        pane->view()->show();
        // The bench needs the page before its first load, since that is where it puts the results
        // stack.
        bench.topPanelPaneViewController = pane;
    }
    // A QPointer does not own the pane, so it is deleted here. It turns null if the pane has gone
    // already, and deleting null does nothing.
    void TearDown() override { delete pane.data(); }

    // The numbers of the debug rows the current results stack shows.
    std::vector<int> shownNumbers() const
    {
        // Stays empty when no results have been loaded, so a comparison with an expected range
        // fails instead of crashing.
        std::vector<int> numbers;
        auto* stack = bench.resultsStackViewController();
        if (!stack)
            return numbers;
        for (std::size_t n = 0; n < stack->krStack()->itemCount(); ++n) {
            auto* row = dynamic_cast<developer::ExampleExpandableViewController*>(
                stack->krStack()->viewControllerAt(n));
            // The number is the text before the first space: "17 debug" gives 17. Rows of another
            // type are skipped, but a debug row whose text starts with no number counts as 0 and
            // shows up as a mismatch.
            if (row)
                numbers.push_back(row->mainTextField->text().section(QLatin1Char(' '), 0, 0).toInt());
        }
        return numbers;
    }
    static std::vector<int> range(int from)
    {
        // Ten numbers in a row: from 7 they are 7 to 16.
        std::vector<int> out;
        for (int n = from; n < from + 10; ++n)
            out.push_back(n);
        return out;
    }

    // Declared first, so the virtual clock is there before the other members are made and goes
    // after them.
    VirtualTime time;
    Storage storage;
    std::shared_ptr<windows::BookViewModel> bookViewModel;
    std::shared_ptr<ScriptedPageView> page = std::make_shared<ScriptedPageView>();
    std::shared_ptr<reader::ReaderCoordinator> readerCoordinator;
    std::shared_ptr<RecordingLibrary> library = std::make_shared<RecordingLibrary>();
    StackTestCoordinator bench;
    QPointer<panels::PanelPaneViewController> pane;
};

} // namespace

TEST_F(StackTestCoordinatorTest, EachLoadShowsTenNewNumbersInANewStack)
{
    // The first load shows 7 to 16 and leaves the counter at 17; the second shows 17 to 26 and
    // leaves it at 27.
    bench.debugItemNumber = 7;
    bench.loadDebugResults();
    auto* first = bench.resultsStackViewController();
    ASSERT_TRUE(first);
    EXPECT_EQ(pane->contentVC, first);
    EXPECT_EQ(shownNumbers(), range(7));
    EXPECT_EQ(
        bench.topHeaderViewController()->countLabel->text(), QStringLiteral("10 Results in Highlights"));
    EXPECT_EQ(platform::Accessibility::label(first->scrollView()).value_or(QString()),
        QStringLiteral("Notebook search results"));
    testsupport::saveScreenshot(pane->view(), QStringLiteral("developer-stack-bench"));

    bench.loadDebugResults();
    // The old stack is only compared by address here and not looked into, since its place in the
    // pane has been taken.
    EXPECT_NE(bench.resultsStackViewController(), first);
    EXPECT_EQ(pane->contentVC, bench.resultsStackViewController());
    EXPECT_EQ(shownNumbers(), range(17));
    EXPECT_EQ(bench.debugItemNumber, 27);
    EXPECT_EQ(
        bench.topHeaderViewController()->countLabel->text(), QStringLiteral("10 Results in Highlights"));
}

TEST_F(StackTestCoordinatorTest, WithoutAReaderNoDebugRowIsMade)
{
    // A bench of its own, without the delegate that the fixture's bench has. Both ways to fail
    // give null and differ in the message, so the output is captured to tell them apart.
    StackTestCoordinator lone;
    const std::any item = std::make_shared<StackTestCoordinator::DebugDataItem>(3);
    testing::internal::CaptureStdout();
    EXPECT_EQ(lone.makeItemViewController(item, Context::FakeSearchResultsContext, false, nullptr), nullptr);
    // A double is none of the item types the bench knows, so this fails on the type and not on the
    // missing delegate.
    EXPECT_EQ(lone.makeItemViewController(3.5, Context::RecentSearchesContext, false, nullptr), nullptr);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("no delegate"), std::string::npos);
    EXPECT_NE(out.find("unknown item type in stack"), std::string::npos);
}

TEST_F(StackTestCoordinatorTest, AQueryRowSearchesAgainASecondLater)
{
    bench.loadDebugResults();
    auto* header = bench.makeItemViewController(StackTestCoordinator::TopHeader,
        Context::RecentSearchesContext, false, bench.resultsStackViewController()->krStack().get());
    auto* title = dynamic_cast<popups::TextOnlyViewController*>(header);
    ASSERT_TRUE(title);
    EXPECT_EQ(title->mainTextField()->text(), QStringLiteral("Recent Searches"));
    // The bench hands over a raw pointer that the test has to delete; the query row below goes
    // into a unique_ptr for the same reason.
    delete header;

    std::unique_ptr<platform::ViewController> made(
        bench.makeItemViewController(QStringLiteral("mitochondria"), Context::RecentSearchesContext, false,
            bench.resultsStackViewController()->krStack().get()));
    auto* query = dynamic_cast<popups::OneButtonViewController*>(made.get());
    ASSERT_TRUE(query);
    EXPECT_EQ(query->mainTextField()->text(), QStringLiteral("mitochondria"));
    query->view()->resize(320, 37);
    query->view()->show();
    // The row holds the click back for a while. The loop below moves the clock by 10 at a time and
    // stops at the step that fills the search field, so the wait for the search is measured from
    // close to its start. The bound of 2000 ends the loop if the click is never taken.
    QTest::mouseClick(query->view(), Qt::LeftButton);
    // A single click counts once no second click can follow.
    for (int waited = 0; waited < 2000 && bench.topHeaderViewController()->searchField()->text().isEmpty();
         waited += 10)
        time.clock.advanceBy(10);
    EXPECT_EQ(bench.topHeaderViewController()->searchField()->text(), QStringLiteral("mitochondria"));
    EXPECT_TRUE(bench.topHeaderViewController()->cancelButton()->isVisibleTo(
        bench.topHeaderViewController()->view()));
    EXPECT_TRUE(pane->loadingView->isVisibleTo(pane->view()));
    // Taken after the query is accepted but before its search runs, so it is also the first number
    // the new results will show.
    const int before = bench.debugItemNumber;
    // 990 is just short of the second the search waits, so nothing may have loaded yet; 20 more
    // make 1010 and pass it.
    time.clock.advanceBy(990);
    EXPECT_EQ(bench.debugItemNumber, before);
    time.clock.advanceBy(20);
    EXPECT_EQ(bench.debugItemNumber, before + 10);
    EXPECT_EQ(shownNumbers(), range(before));
    // The loading view that came up with the query goes away once the results are in.
    EXPECT_FALSE(pane->loadingView->isVisibleTo(pane->view()));
}

TEST_F(StackTestCoordinatorTest, ItemSizesFollowTheContext)
{
    // The context is a std::any because the last case passes a string, which is no context at all
    // and gets the fallback height of 10 with a message.
    struct Case {
        std::any context;
        QSizeF size;
    };
    const Case cases[] = {
        { Context::FakeFlashcardContext, { 0, 32 } },
        { Context::FakeFigureContext, { 150, 150 } },
        { Context::FakeSearchResultsContext, { 0, 32 } },
        { Context::RecentSearchesContext, { 0, 37 } },
        { QStringLiteral("other"), { 0, 10 } },
    };
    testing::internal::CaptureStdout();
    for (const auto& c : cases)
        EXPECT_EQ(bench.itemSize({}, c.context), c.size);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("invalid context"), std::string::npos);

    // Same items: integers of recent searches by value, debug items by
    // number; the list holds the very object.
    auto a = std::make_shared<StackTestCoordinator::DebugDataItem>(4);
    // Two objects with the same number, to tell equality by number from identity.
    auto b = std::make_shared<StackTestCoordinator::DebugDataItem>(4);
    EXPECT_TRUE(bench.isSameItem(Context::FakeSearchResultsContext, a, b));
    EXPECT_TRUE(bench.isSameItem(Context::RecentSearchesContext, 2, 2));
    // Recent searches are compared as integers, so a debug item is not even the same as itself in
    // that context.
    EXPECT_FALSE(bench.isSameItem(Context::RecentSearchesContext, a, a));
    EXPECT_TRUE(bench.containsItem(a, { b, a }, Context::FakeFigureContext));
    // Here b does not stand in for a, although isSameItem above takes the two for the same item.
    EXPECT_FALSE(bench.containsItem(a, { b }, Context::FakeFigureContext));
    EXPECT_TRUE(bench.containsItem(5, { 1, 5 }, Context::RecentSearchesContext));
}

TEST_F(StackTestCoordinatorTest, TheFigureContextMakesTiles)
{
    // Loading first gives the bench a results stack to pass along with the item.
    bench.loadDebugResults();
    std::unique_ptr<platform::ViewController> made(
        bench.makeItemViewController(std::make_shared<StackTestCoordinator::DebugDataItem>(12),
            Context::FakeFigureContext, false, bench.resultsStackViewController()->krStack().get()));
    auto* tile = dynamic_cast<developer::ExampleFixedSizeViewController*>(made.get());
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->debugLabel->text(), QStringLiteral("12 Imagine this had real content, perhaps a figure"));
}

TEST_F(StackTestCoordinatorTest, TheEmptyResultScreenOpensTheHighlighterManager)
{
    auto* screen = bench.noMatchesInSegmentNullScreenViewController();
    EXPECT_EQ(screen->titleLabel()->text(), QStringLiteral("Nothing here!"));
    EXPECT_EQ(screen->instructionsLabel()->text(),
        QStringLiteral("Try a different search term or check your filters."));
    // The size is asserted because the checks below index the buttons; segment 1, the selected
    // one, is "Notes".
    ASSERT_EQ(screen->segmentButtons().size(), 2);
    EXPECT_EQ(screen->segmentButtons().at(1)->text(), QStringLiteral("Notes"));
    EXPECT_EQ(screen->selectedSegment(), 1);
    EXPECT_EQ(screen->segmentButtons().at(0)->width(), 146);
    pane->setContent(screen);
    // Without this the loading view could cover the screen in the picture.
    pane->showLoading(false);
    testsupport::saveScreenshot(pane->view(), QStringLiteral("developer-stack-bench-empty"));

    // Forgets what the reader asked of the page during setup, so that clearTextSelection can only
    // come from the click.
    page->calls.clear();
    QTest::mouseClick(screen->actionButton(), Qt::LeftButton);
    EXPECT_TRUE(page->calls.contains(QStringLiteral("clearTextSelection")));
    EXPECT_EQ(library->manageHighlighters, 1);

    // Signed out, the same click must leave the count at 1.
    library->signedIn = false;
    QTest::mouseClick(screen->actionButton(), Qt::LeftButton);
    EXPECT_EQ(library->manageHighlighters, 1);

    readerCoordinator.reset(); // no delegate: nothing happens
    // Signed in again, so that the missing delegate is the one reason left for the count to stay
    // at 1.
    library->signedIn = true;
    QTest::mouseClick(screen->actionButton(), Qt::LeftButton);
    EXPECT_EQ(library->manageHighlighters, 1);
}
