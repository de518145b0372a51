// The assignments drill-down inside the library view: opened from the home
// screen's Assignments header, its cards and header count, unarchiving,
// back by click and by key, a card's click, revealing a book and the
// accessibility roles.

#include "AssignmentScreenTestSupport.h"

#include "assignments/AssignmentsDrillDownViewController.h"
#include "assignments/BookAndAssignmentViewController.h"
#include "assignments/BooksAndAssignmentsViewController.h"
#include "library/views/LibraryViewController.h"

#include <QApplication>
#include <QTest>

using assignments::AssignmentsDrillDownViewController;
using library::LibraryViewController;
using platform::Accessibility;
using platform::AccessibilityRole;
using namespace viewstest;

namespace {

using assignmentstest::assignmentFor;

// Each test starts from one library view on its home screen, with eight books b0 to b7 published
// and the standard records already delivered. Records reach the view through the relay, so a test
// can replace them while the drill-down is open and watch the same screen react.
class AssignmentsDrillDownTest : public assignmentstest::AssignmentScreenTest {
protected:
    void SetUp() override
    {
        AssignmentScreenTest::SetUp();
        assignments::registerStoryboardScenes();
        coordinator->library = lib.model;
        for (int i = 0; i < 8; ++i) {
            auto book = lib.add(QStringLiteral("b%1").arg(i), QStringLiteral("Book %1").arg(i), i == 0);
            book->cover = coverImage(QColor::fromHsv(i * 40, 150, 210));
        }
        view = new LibraryViewController;
        view->delegate = coordinator;
        view->setAppConfig(config);
        present(view, 1200, 900);
        view->setLibraryViewModel(lib.model);
        // The relay is bound while it still holds an empty list, so the first records arrive as a
        // change after the books are published, by the same path assign() uses later in the tests.
        view->bindAssignments(list.asObservable());
        activate(view);
        lib.publish();
        // Six books with assignments (the header becomes a button); a
        // second one for b1, an archived one for b6 and one of a book
        // outside the library.
        assign(standard());
    }
    // Gives nine records in a fixed order: index 0 to 5 are a0 to a5 on b0 to b5, 6 is the second
    // one of b1, 7 the one of b6 and 8 the one of an unknown book. Tests rely on these places, so
    // new records belong at the end. Passing false leaves b6's record unarchived, which makes b6 a
    // seventh card.
    static std::vector<KRAssignmentRecord> standard(bool sixthArchived = true)
    {
        std::vector<KRAssignmentRecord> records;
        for (int i = 0; i < 6; ++i)
            records.push_back(assignmentFor(QStringLiteral("a%1").arg(i), QStringLiteral("b%1").arg(i)));
        records.push_back(assignmentFor("second", "b1"));
        records.push_back(assignmentFor("old", "b6", sixthArchived));
        records.push_back(assignmentFor("elsewhere", "nowhere"));
        return records;
    }
    // Replaces the whole list rather than adding to it. The turn afterwards lets the view take the
    // change in before the caller checks it.
    void assign(const std::vector<KRAssignmentRecord>& records)
    {
        list.accept(assignmentstest::assignmentList(records));
        turn();
    }
    // Null if the view has no home screen or holds one of another type, so a test asserts on it
    // before going further.
    assignments::BooksAndAssignmentsViewController* home() const
    {
        return dynamic_cast<assignments::BooksAndAssignmentsViewController*>(
            view->booksAndAssignmentsViewController());
    }
    // Null while no drill-down is open. The tests use this both to find the screen and to see that
    // it has gone after a step back.
    AssignmentsDrillDownViewController* drillDown() const
    {
        return dynamic_cast<AssignmentsDrillDownViewController*>(view->assignmentsDrillDownViewController());
    }
    // Opens the drill-down as a user would, by a click on the home screen's header. That header is
    // a button only from six books upwards; with fewer, or with no home screen, the result is null
    // and the caller's assertion stops the test before a click goes astray.
    AssignmentsDrillDownViewController* open()
    {
        auto* screen = home();
        if (!screen || !screen->assignmentsHeaderButton->isVisible())
            return nullptr;
        QTest::mouseClick(screen->assignmentsHeaderButton, Qt::LeftButton);
        turn();
        return drillDown();
    }
    // Reads the identifiers from the cards themselves, in card order, so it checks what is shown
    // and not what was sent. A card without a model is skipped, so the list can be shorter than
    // the row of cards.
    QStringList shownBooks() const
    {
        QStringList ids;
        for (auto* card : view->cards())
            if (auto model = card->viewModel())
                ids << model->identifier();
        return ids;
    }

    rx::BehaviorRelay<library::AssignmentList> list { library::AssignmentList {} };
    LibraryViewController* view = nullptr;
};

} // namespace

TEST_F(AssignmentsDrillDownTest, theAssignmentsHeaderOpensTheBooksWithUnarchivedAssignments)
{
    ASSERT_TRUE(home());
    // The home header also counts a book whose one assignment is archived: b0 to b5 and b6 make 7,
    // while the drill-down opened from it shows 6.
    EXPECT_EQ(home()->assignmentsHeaderButton->toolTip().toStdString(),
        "7 books with assignments, Collapsed, click to expand");
    auto* drill = open();
    ASSERT_TRUE(drill);
    EXPECT_EQ(view->currentSubViewController(), drill);
    EXPECT_TRUE(view->isDrilledDown());
    // The home screen is kept while the drill-down covers it: home() still finds it, and only its
    // view is hidden.
    EXPECT_FALSE(home()->view()->isVisible());
    // Books in library order, each once; the header counts books, not
    // assignments; the archived-only book and the book elsewhere are left out.
    EXPECT_EQ(shownBooks(), (QStringList { "b0", "b1", "b2", "b3", "b4", "b5" }));
    EXPECT_EQ(drill->headerLeftButton->text(), "Assignments (6)");
    EXPECT_LT(drill->headerLeftButton->width(), drill->view()->width() / 2) << "the button hugs its title";
    EXPECT_EQ(drill->headerLeftButton->toolTip(), "6 books with assignments, Expanded, click to collapse");
    EXPECT_EQ(Accessibility::help(drill->headerLeftButton), drill->headerLeftButton->toolTip());
    // Eight of the nine records are held here while the header says 6, so the size of this list is
    // no measure of the number of cards.
    EXPECT_EQ(drill->assignments.size(), 8u);
    // The card of the book with two counts both.
    auto* second = drill->cardsCollectionView->cardAt(1);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->card()->assignmentButton()->text(), "2");
    // Shown: the header button has the keyboard focus.
    EXPECT_EQ(QApplication::focusWidget(), drill->headerLeftButton.data());
    // The condition is never true, so the pump does not end early and the screen has the whole
    // time to draw before the picture is taken.
    time.pump([] { return false; }, 100);
    testsupport::saveScreenshot(view->view(), "assignments-drilldown");
    // The ground between and below the cards is the screen's light grey,
    // not the toolkit's default.
    const QImage shown = drill->cardsCollectionView->grab().toImage();
    auto* last = drill->cardsCollectionView->cardAt(5);
    ASSERT_TRUE(last);
    const QRect lastCard(last->mapTo(drill->cardsCollectionView, QPoint(0, 0)), last->size());
    // Samples 40 pixels under the last card, but no lower than 10 above the picture's bottom edge.
    // With a height of 700 and a card ending at 680, min(690, 720) gives row 690, still inside the
    // picture.
    const QPoint below(shown.width() / 2, std::min(shown.height() - 10, lastCard.bottom() + 40));
    EXPECT_EQ(shown.pixelColor(below).name().toStdString(), "#f6f6f6")
        << "at " << below.x() << "," << below.y();
}

TEST_F(AssignmentsDrillDownTest, theGridFollowsArchivingAndUnarchiving)
{
    auto* drill = open();
    ASSERT_TRUE(drill);
    struct Case {
        const char* name;
        std::vector<KRAssignmentRecord> records;
        QStringList books;
    };
    std::vector<KRAssignmentRecord> allArchived = standard();
    for (auto& record : allArchived)
        record.archived = true;
    // Index 1 is a1, so b1 keeps its unarchived second record and must stay in the grid. b6 is
    // unarchived here too, hence seven books in that case.
    std::vector<KRAssignmentRecord> b1Archived = standard(false);
    b1Archived[1].archived = true;
    // The cases run one after another on the same open screen, so each starts from what the one
    // before left. The last one therefore also shows that an emptied grid fills again.
    const Case cases[] = {
        { "unarchiving adds the card", standard(false), { "b0", "b1", "b2", "b3", "b4", "b5", "b6" } },
        { "one of two still counts", b1Archived, { "b0", "b1", "b2", "b3", "b4", "b5", "b6" } },
        { "all archived", allArchived, {} },
        { "none at all", {}, {} },
        { "back to six", standard(), { "b0", "b1", "b2", "b3", "b4", "b5" } },
    };
    for (const Case& c : cases) {
        assign(c.records);
        EXPECT_EQ(shownBooks(), c.books) << c.name;
        const int n = static_cast<int>(c.books.size());
        EXPECT_EQ(drill->headerLeftButton->text(), QStringLiteral("Assignments (%1)").arg(n)) << c.name;
        EXPECT_EQ(drill->headerLeftButton->toolTip(),
            QStringLiteral("%1 books with assignments, Expanded, click to collapse").arg(n))
            << c.name;
        // The same object must still be there: neither a changed list nor an empty one may close
        // the drill-down or put a new one in its place.
        EXPECT_EQ(drill, drillDown()) << c.name;
    }
    // A book leaving the library leaves the grid.
    lib.books.erase(lib.books.begin() + 2);
    // Index 2 is b2. Its record a2 stays in the list, so the fall from 6 to 5 comes from the
    // library alone.
    lib.publish();
    turn();
    EXPECT_EQ(shownBooks(), (QStringList { "b0", "b1", "b3", "b4", "b5" }));
    EXPECT_EQ(drill->headerLeftButton->text(), "Assignments (5)");
}

TEST_F(AssignmentsDrillDownTest, backByClickOrKeyReturnsHomeFocusedAndStartsAfreshNextTime)
{
    for (const bool byKey : { false, true }) {
        // A QPointer turns null once its object is destroyed, which lets the end of the round tell
        // a released screen from one merely taken out of view.
        QPointer<AssignmentsDrillDownViewController> drill = open();
        ASSERT_TRUE(drill) << byKey;
        if (byKey) {
            // keyClick delivers to the widget it is given, whatever holds the focus. The focus is
            // therefore checked first, or the key would prove nothing about a user at the
            // keyboard.
            ASSERT_EQ(QApplication::focusWidget(), drill->headerLeftButton.data());
            QTest::keyClick(drill->headerLeftButton, Qt::Key_Space);
        } else {
            QTest::mouseClick(drill->headerLeftButton, Qt::LeftButton);
        }
        turn();
        EXPECT_EQ(view->currentSubViewController(), home()) << byKey;
        EXPECT_FALSE(view->isDrilledDown()) << byKey;
        EXPECT_FALSE(view->assignmentsDrillDownViewController()) << byKey;
        EXPECT_TRUE(home()->view()->isVisible()) << byKey;
        EXPECT_EQ(QApplication::focusWidget(), home()->continueReadingButton.data()) << byKey;
        // Objects given to deleteLater wait for a deferred delete event. Sending those events now
        // makes the release happen before the pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(drill) << "the drill-down is released";
    }
    // Without full keyboard access the focus is left alone.
    platform::Accessibility::setFullKeyboardAccessEnabledForTesting(false);
    auto* drill = open();
    ASSERT_TRUE(drill);
    QTest::mouseClick(drill->headerLeftButton, Qt::LeftButton);
    turn();
    EXPECT_NE(QApplication::focusWidget(), home()->continueReadingButton.data());
}

TEST_F(AssignmentsDrillDownTest, aCardClickDoesWhatABookCardDoes)
{
    auto* drill = open();
    ASSERT_TRUE(drill);
    // The states are set on the models, so the two clicks below differ only in where the book is:
    // b0 on the device, b3 in the cloud.
    lib.model_("b0")->_downloadState.accept(library::DownloadState::bookOnDevice);
    lib.model_("b3")->_downloadState.accept(library::DownloadState::bookInCloud);
    turn();
    // Throws away what was recorded while the screen was opened, so the comparison at the end
    // holds the three clicks alone.
    coordinator->take();
    auto* onDevice = drill->cardsCollectionView->cardAt(0);
    auto* inCloud = drill->cardsCollectionView->cardAt(3);
    ASSERT_TRUE(onDevice && inCloud);
    QTest::mouseClick(onDevice->card()->bookView(), Qt::LeftButton, {}, QPoint(20, 260));
    turn(1.0);
    QTest::mouseClick(inCloud->card()->bookView(), Qt::LeftButton, {}, QPoint(20, 260));
    turn(1.0);
    QTest::mouseClick(inCloud->card()->infoButton(), Qt::LeftButton);
    // The book on the device opens directly, the cloud book goes through the download route, and
    // the info button asks for the Details part of the panel.
    EXPECT_EQ(coordinator->take(), (QStringList { "open:b0", "downloadOrOpen:b3:0", "info:b3:Details:0:" }));
}

TEST_F(AssignmentsDrillDownTest, aRevealedBookIsScrolledToAndFocused)
{
    // Enough books for the grid to scroll.
    for (int i = 8; i < 30; ++i)
        lib.add(QStringLiteral("b%1").arg(i), QStringLiteral("Book %1").arg(i));
    lib.add("lonely", "No Assignments");
    lib.publish();
    std::vector<KRAssignmentRecord> records;
    for (int i = 0; i < 30; ++i)
        records.push_back(assignmentFor(QStringLiteral("a%1").arg(i), QStringLiteral("b%1").arg(i)));
    assign(records);
    // Opened only after the longer list is in. That list replaces the standard one, so b6 and b7
    // count as well and the 30 records give 30 cards, with the lonely book left out.
    auto* drill = open();
    ASSERT_TRUE(drill);
    EXPECT_EQ(drill->headerLeftButton->text(), "Assignments (30)");
    EXPECT_EQ(drill->cardsScrollView->visibleRect().y, 0);
    view->focusOnBook(lib.model_("b27"));
    turn();
    EXPECT_GT(drill->cardsScrollView->visibleRect().y, 0);
    // Cards keep the library's order and the new books were added behind b7, so b27 is the card at
    // index 27.
    auto* card = drill->cardsCollectionView->cardAt(27);
    ASSERT_TRUE(card);
    // The window's own focus widget is asked for, as it is known even when the window is not the
    // active one.
    QWidget* focused = view->view()->window()->focusWidget();
    EXPECT_TRUE(card->isAncestorOf(focused) || focused == card);
    // A book not in the grid changes nothing.
    const double y = drill->cardsScrollView->visibleRect().y;
    // The screen is now scrolled and a card has the focus, so a jump back to the top or a lost
    // focus would both show.
    view->focusOnBook(lib.model_("lonely"));
    turn();
    EXPECT_EQ(drill->cardsScrollView->visibleRect().y, y);
    EXPECT_EQ(view->view()->window()->focusWidget(), focused);
}

TEST_F(AssignmentsDrillDownTest, hiddenFromAccessibilityTheControlsLoseTheirRoles)
{
    auto* drill = open();
    ASSERT_TRUE(drill);
    view->hideContentFromAccessibility();
    EXPECT_EQ(Accessibility::role(drill->headerLeftButton), AccessibilityRole::None);
    EXPECT_EQ(Accessibility::role(drill->cardsScrollView), AccessibilityRole::None);
    // Each control must get back its own role, a button and a scroll area, and not one shared
    // default.
    view->restoreContentAccessibility();
    EXPECT_EQ(Accessibility::role(drill->headerLeftButton), AccessibilityRole::Button);
    EXPECT_EQ(Accessibility::role(drill->cardsScrollView), AccessibilityRole::ScrollArea);
}
