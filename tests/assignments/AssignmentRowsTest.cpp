// The assignment rows and the All Assignments list.

#include "library/views/ViewsTestSupport.h"

#include "assignments/AllAssignmentsViewController.h"
#include "platform/Window.h"
#include "support/TestEnvironment.h"

#include <QAccessible>
#include <QTest>

using namespace assignments;
using namespace viewstest;

namespace {

// Builds a record whose texts follow from its uuid, so the tests can spell out what they expect.
// For uuid "a" and completions { 100, 0 } the title is "Assignment a" and the readings are "a-r0"
// (Reading 1, 100) and "a-r1" (Reading 2, 0): uuids count from 0, descriptions from 1. An empty
// list gives an assignment without readings.
KRAssignmentRecord recordOf(
    const QString& uuid, const QString& book, std::vector<std::int32_t> completions, bool archived = false)
{
    KRAssignmentRecord record;
    record.uuid = uuid;
    record.title = QStringLiteral("Assignment ") + uuid;
    record.qzid = book;
    record.archived = archived;
    for (std::size_t i = 0; i < completions.size(); ++i) {
        KRReadingRecord reading;
        reading.uuid = uuid + QStringLiteral("-r%1").arg(i);
        reading.desc = QStringLiteral("Reading %1").arg(i + 1);
        reading.completion = completions[i];
        record.readings.push_back(reading);
    }
    return record;
}

// The library's coordinator as the rows see it, recording the openings.
class Coordinator : public RecordingCoordinator, public AssignmentOpeningProtocol {
public:
    // The flag is written as a digit, so archiving "a" is recorded as "archived:1:a" and
    // unarchiving "z" as "archived:0:z".
    void setAssignmentArchived(bool archived, const QString& uuid) override
    {
        calls << QStringLiteral("archived:%1:%2").arg(archived).arg(uuid);
    }
    void openAssignment(const std::shared_ptr<AssignmentViewModel>& assignment,
        std::optional<AssignmentReadingViewModel> reading, std::optional<int> index) override
    {
        // An opening without a reading is recorded with "-" and -1, so "open:a:-:-1" is the
        // assignment as a whole and "open:a:a-r1:1" its second reading. The index counts from 0.
        calls << QStringLiteral("open:%1:%2:%3")
                     .arg(assignment->identifier, reading ? reading->uuid : QStringLiteral("-"))
                     .arg(index ? *index : -1);
    }
};

// Holds one row at a time in a real window. Tests build it through item(), drive it with mouse
// clicks and the virtual clock, and read the results from the row, the recorded calls and the
// announcements.
class AssignmentRowsTest : public ::testing::Test {
protected:
    // The row leaves the window while the coordinator, the view model and the clock it was set up
    // with still exist.
    void TearDown() override { window.setContentViewController(nullptr); }
    // Each call replaces the window's content and the shown view model, so a test finishes with
    // one row before it asks for the next. The row is configured last, when its view is already in
    // a visible window, which lets the tests check isVisible() on its controls.
    InfoPanelAssignmentItem* item(const KRAssignmentRecord& record, bool expanded)
    {
        auto* row = new InfoPanelAssignmentItem;
        window.setContentViewController(row);
        window.resize(500, 400);
        window.show();
        row->view()->show();
        shown = std::make_shared<AssignmentViewModel>(record);
        row->configure(shown, coordinator, expanded, [this] { ++focusCalls; });
        return row;
    }
    QStringList announcements() const
    {
        QStringList out;
        for (const auto& a : platform::Accessibility::announcements())
            out << a.text;
        return out;
    }

    // Declared first, so it is constructed before the other members and destroyed after them.
    librarytest::VirtualTime time;
    std::shared_ptr<Coordinator> coordinator = std::make_shared<Coordinator>();
    std::shared_ptr<AssignmentViewModel> shown;
    platform::Window window;
    // Counts how often the row ran the callback handed to configure().
    int focusCalls = 0;
};

} // namespace

TEST_F(AssignmentRowsTest, HeightsFollowTheReadings)
{
    // Three readings take 132 in the scroll view, 44 each, and 236 - 132 leaves 104 for the rest
    // of the expanded row. That is exactly the expanded height of the row without readings below.
    // Collapsed, the row is 64 high whatever expanding would add.
    auto* three = item(recordOf("a", "b", { 0, 0, 0 }), false);
    EXPECT_EQ(three->viewHeight, 64);
    EXPECT_EQ(three->viewExpandedHeight, 236);
    EXPECT_EQ(three->readingsScrollView->height(), 132);
    auto* none = item(recordOf("n", "b", {}), true);
    EXPECT_EQ(none->viewExpandedHeight, 104);
    EXPECT_EQ(none->viewHeight, 104);
    EXPECT_TRUE(none->readingRows().empty());
}

TEST_F(AssignmentRowsTest, ExpandingAndCollapsingAnimateAndAnnounce)
{
    // Announcements are kept behind static calls rather than in the fixture, so those of an
    // earlier test would otherwise show up in the exact list compared below.
    platform::Accessibility::clearAnnouncementsForTesting();
    auto* row = item(recordOf("a", "b", { 0, 0, 0 }), false);
    EXPECT_EQ(row->titleButton->toolTip(), "Assignment a, Collapsed, click to expand");
    EXPECT_EQ(
        platform::Accessibility::role(row->titleButton), platform::AccessibilityRole::DisclosureTriangle);
    EXPECT_FALSE(row->actionButton->isVisible());
    testsupport::saveScreenshot(row->view(), "info-assignments-collapsed");

    QTest::mouseClick(row->titleButton, Qt::LeftButton);
    EXPECT_FALSE(row->isExpanded) << "until the animation ends";
    // The click starts the change, and isExpanded turns only when the animation is over. The clock
    // is moved 0.35 forward for that; checks of the new state before this step would see the old
    // one.
    time.advance(0.35);
    EXPECT_TRUE(row->isExpanded);
    EXPECT_EQ(row->viewHeight, 236);
    EXPECT_TRUE(row->actionButton->isVisible());
    EXPECT_EQ(row->actionButton->text(), "Archive this assignment");
    EXPECT_EQ(row->titleButton->toolTip(), "Assignment a, Expanded, click to collapse");
    EXPECT_EQ(announcements(), QStringList({ "Expanded the Assignment a section" }));
    EXPECT_EQ(focusCalls, 1) << "the host scrolls the item into view";
    testsupport::saveScreenshot(row->view(), "info-assignments-expanded");

    QTest::mouseClick(row->titleButton, Qt::LeftButton);
    time.advance(0.35);
    EXPECT_FALSE(row->isExpanded);
    EXPECT_EQ(row->viewHeight, 64);
    // The list still holds the announcement of the expansion, so only its last entry is compared.
    EXPECT_EQ(announcements().back(), "Collapsed the Assignment a section");
}

TEST_F(AssignmentRowsTest, ClicksReachTheCoordinator)
{
    auto* row = item(recordOf("a", "b", { 100, 0 }), true);
    const auto rows = row->readingRows();
    ASSERT_EQ(rows.size(), 2u);
    // isHidden() reads the check's own flag, whereas isVisible() would also depend on the widgets
    // around it.
    EXPECT_FALSE(rows[0]->checkBoxImage->isHidden()) << "a complete reading shows its check";
    EXPECT_TRUE(rows[1]->checkBoxImage->isHidden());
    QTest::mouseClick(rows[1]->labelButton, Qt::LeftButton);
    QTest::mouseClick(row->progressCircle, Qt::LeftButton);
    QTest::mouseClick(row->actionButton, Qt::LeftButton);
    // One recorded call per click, in click order: the reading's label passes the reading and its
    // index, the ring passes neither, and the action button asks for the opposite of the record's
    // archived state.
    EXPECT_EQ(coordinator->take(), QStringList({ "open:a:a-r1:1", "open:a:-:-1", "archived:1:a" }));
}

TEST_F(AssignmentRowsTest, TheRingFollowsTheAssignmentLiveAndArchivedOnesStayGreen)
{
    // Two readings at 99 put the ring just short of full. It must not be green yet: the colour
    // stands for completion, not for being close to it.
    auto* row = item(recordOf("a", "b", { 99, 99 }), false);
    EXPECT_FLOAT_EQ(row->progressCircle->percent, 0.99F);
    EXPECT_NE(row->progressCircle->fillColor, QColor("#21A921"));
    // A reader tab reports the last reading: the ring follows.
    shown->readings[0].completion = 100;
    shown->readings[1].completion = 100;
    // The readings are changed first and the overall percentage is accepted last, so whoever
    // reacts to the new percentage finds readings that agree with it.
    shown->overallCompletionPercent.accept(100);
    time.advance(0);
    EXPECT_FLOAT_EQ(row->progressCircle->percent, 1.0F);
    EXPECT_EQ(row->progressCircle->fillColor, QColor("#21A921"));

    // The only reading is at 0, yet the ring is full and green: for an archived assignment the
    // archived state decides the ring, not the readings.
    auto* archived = item(recordOf("z", "b", { 0 }, true), true);
    EXPECT_FLOAT_EQ(archived->progressCircle->percent, 1.0F);
    EXPECT_EQ(archived->progressCircle->fillColor, QColor("#21A921"));
    EXPECT_EQ(archived->actionButton->text(), "Unarchive this assignment");
    EXPECT_EQ(archived->titleButton->attributedTitle().attributes.foregroundColor->name(), "#757575");
    testsupport::saveScreenshot(archived->view(), "info-assignments-archived");
    QTest::mouseClick(archived->actionButton, Qt::LeftButton);
    EXPECT_EQ(coordinator->take(), QStringList({ "archived:0:z" }));
}

TEST(InfoPanelNullItemTest, ABookWithoutAssignmentsShowsTheEmptyPictureAndHowToAddSome)
{
    auto* screen = new InfoPanelNullItem;
    InfoPanelNullItem& item = *screen;
    platform::Window window;
    window.setContentViewController(screen);
    window.resize(400, 360);
    window.show();
    // Both parts are dereferenced below, so a missing one ends the test here instead of crashing
    // it.
    ASSERT_TRUE(item.nullImageView && item.helpTextField);
    EXPECT_FALSE(item.nullImageView->pixmap().isNull()) << "the assignments_null picture";
    EXPECT_EQ(item.helpTextField->text(),
        "Add reading assignments to your book by chapters, page ranges, or snippets!");
    EXPECT_TRUE(item.helpTextField->isVisible());
    testsupport::saveScreenshot(item.view(), "info-assignments-none");
    window.setContentViewController(nullptr);
}

namespace {

class AllAssignmentsTest : public ::testing::Test {
protected:
    // The configuration is handed over before the controller enters the window, and setup() comes
    // last, connecting the assignments, the books and the coordinator to a list already on screen.
    void SetUp() override
    {
        config->assignmentsEnabled = true;
        list = new AllAssignmentsViewController;
        list->setAppConfig(config);
        window.setContentViewController(list);
        window.resize(900, 900);
        window.show();
        list->setup(model, lib.model, coordinator);
    }
    void TearDown() override { window.setContentViewController(nullptr); }
    // Replaces the whole assignment list with new view models, as a refresh would. The zero
    // advance lets the list react before the caller checks it, without moving the clock forward.
    void deliver(const std::vector<KRAssignmentRecord>& records)
    {
        AssignmentList out;
        for (const auto& r : records)
            out.push_back(std::make_shared<AssignmentViewModel>(r));
        model->_assignments.accept(out);
        time.advance(0);
    }
    // Gives the titles in display order with a "+" after expanded rows, so one comparison covers
    // order, selection and expansion.
    QStringList shownTitles() const
    {
        QStringList out;
        for (auto* item : list->items())
            out << item->itemName + (item->isExpanded ? "+" : "");
        return out;
    }

    librarytest::VirtualTime time;
    std::shared_ptr<shell::AppConfiguration> config = std::make_shared<shell::AppConfiguration>();
    std::shared_ptr<Coordinator> coordinator = std::make_shared<Coordinator>();
    // Made without a service behind it; deliver() puts the assignments in directly.
    std::shared_ptr<AssignmentListViewModel> model = AssignmentListViewModel::make(nullptr);
    ScriptedLibrary lib;
    platform::Window window;
    AllAssignmentsViewController* list = nullptr;
};

} // namespace

TEST_F(AllAssignmentsTest, BooksInLibraryOrderWithTheirCountsAndTheArchivedCheckBox)
{
    lib.add("b1", "Cells");
    lib.add("b2", "Statistics");
    lib.add("b3", "Maps");
    lib.publish();
    time.advance(0);
    // The assignments' order differs from the library's.
    deliver({ recordOf("s1", "b2", { 0 }), recordOf("c1", "b1", { 0 }), recordOf("c2", "b1", { 0 }, true),
        recordOf("m1", "b3", { 0 }, true), recordOf("x", "elsewhere", { 0 }) });
    // A heading counts only unarchived assignments: Cells has c1 and c2 but shows 1, and Maps,
    // whose m1 is archived, shows 0. The title button counts the rows listed, archived ones
    // included, hence 4 below. The fifth assignment belongs to a book the library does not have
    // and appears nowhere.
    EXPECT_EQ(list->headings(), QStringList({ "Cells (1)", "Statistics (1)", "Maps (0)" }));
    EXPECT_EQ(
        shownTitles(), QStringList({ "Assignment c1+", "Assignment c2+", "Assignment s1", "Assignment m1" }))
        << "the first book expanded";
    EXPECT_EQ(list->titleButton->text(), "Assignments (4)");
    testsupport::saveScreenshot(list->view(), "all-assignments-archived-on");

    QTest::mouseClick(list->showArchivedCheckbox, Qt::LeftButton);
    // With archived assignments hidden, Maps has no row left and loses its heading too. The title
    // drops to 2, and c1 keeps its expansion, unlike after the reload further down.
    EXPECT_EQ(list->headings(), QStringList({ "Cells (1)", "Statistics (1)" }));
    EXPECT_EQ(shownTitles(), QStringList({ "Assignment c1+", "Assignment s1" }));
    EXPECT_EQ(list->titleButton->text(), "Assignments (2)");
    testsupport::saveScreenshot(list->view(), "all-assignments-archived-off");

    // A rebuild after that collapses everything.
    list->reloadAssignments();
    EXPECT_EQ(shownTitles(), QStringList({ "Assignment c1", "Assignment s1" }));

    QTest::mouseClick(list->titleButton, Qt::LeftButton);
    EXPECT_TRUE(coordinator->take().contains("showLibraryTab"));
}

// What a screen reader reads of each row: the same control for every row,
// named with the assignment's title, and whether it is open.
TEST_F(AllAssignmentsTest, EveryRowReadsAsOneControlWithItsState)
{
    lib.add("b1", "Cells");
    lib.add("b2", "Statistics");
    lib.publish();
    time.advance(0);
    deliver({ recordOf("c1", "b1", { 0 }), recordOf("c2", "b1", { 0 }), recordOf("s1", "b2", { 0, 0 }) });
    struct Read {
        QAccessible::Role role;
        QString name;
        bool expandable;
        bool expanded;
        bool collapsed;
    };
    auto read = [](InfoPanelAssignmentItem* item) {
        // The question goes to the title button, since that is the control standing for the row.
        // Without an accessible interface the result has NoRole, which fails the role check
        // instead of dereferencing null.
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(item->titleButton);
        if (!face)
            return Read { QAccessible::NoRole, QString(), false, false, false };
        const QAccessible::State state = face->state();
        return Read { face->role(), face->text(QAccessible::Name), bool(state.expandable),
            bool(state.expanded), bool(state.collapsed) };
    };
    const auto items = list->items();
    ASSERT_EQ(items.size(), 3u);
    // The first book's rows start expanded and the second book's collapsed, so both states are
    // read before any click.
    const std::vector<std::pair<QString, bool>> wanted { { "Assignment c1", true }, { "Assignment c2", true },
        { "Assignment s1", false } };
    const QAccessible::Role role = read(items[0]).role;
    EXPECT_EQ(role, QAccessible::ButtonDropDown);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Read r = read(items[i]);
        EXPECT_EQ(r.role, role) << i;
        EXPECT_EQ(r.name, wanted[i].first) << i;
        EXPECT_TRUE(r.expandable) << i;
        // Expanded and collapsed are separate flags, so a row could claim both or neither;
        // checking each against the wanted state rules that out.
        EXPECT_EQ(r.expanded, wanted[i].second) << i;
        EXPECT_EQ(r.collapsed, !wanted[i].second) << i;
    }
    // A click opens the third row: it reads as expanded, with the same role.
    QTest::mouseClick(items[2]->titleButton, Qt::LeftButton);
    time.advance(0.35);
    // The same row pointers serve before and after the clicks, so this reads the very control that
    // was collapsed a moment ago.
    const Read opened = read(items[2]);
    EXPECT_EQ(opened.role, role);
    EXPECT_TRUE(opened.expanded);
    EXPECT_FALSE(opened.collapsed);
    QTest::mouseClick(items[0]->titleButton, Qt::LeftButton);
    time.advance(0.35);
    const Read closed = read(items[0]);
    EXPECT_EQ(closed.role, role);
    EXPECT_FALSE(closed.expanded);
    EXPECT_TRUE(closed.collapsed);
}

TEST_F(AllAssignmentsTest, NothingWithoutBooksOrAssignments)
{
    // The assignments arrive before the books here. They are kept: publishing the book is enough
    // to show the row, with no second delivery. An empty delivery afterwards clears the rows and
    // the count.
    deliver({ recordOf("c1", "b1", { 0 }) });
    EXPECT_TRUE(list->items().empty()) << "the book list has not arrived";
    lib.add("b1", "Cells");
    lib.publish();
    time.advance(0);
    EXPECT_EQ(list->items().size(), 1u);
    deliver({});
    EXPECT_TRUE(list->items().empty());
    EXPECT_EQ(list->titleButton->text(), "Assignments (0)");
}

// Rows that were shown before are set up again by each rebuild: every row
// shows and opens its own assignment, and nothing left over stays in view.
TEST_F(AllAssignmentsTest, ARebuiltListShowsEachAssignmentAsIfNew)
{
    lib.add("b1", "Cells");
    lib.add("b2", "Statistics");
    lib.publish();
    time.advance(0);
    // The three assignments differ in their number of readings (2, 1 and 3), so a row that kept
    // anything from its former assignment would give itself away. The percentages come out as (100
    // + 0) / 2 = 50, a full ring for the archived c2 despite its 0, and 50 again.
    deliver({ recordOf("c1", "b1", { 100, 0 }), recordOf("c2", "b1", { 0 }, true),
        recordOf("s1", "b2", { 50, 50, 50 }) });
    struct Shown {
        QString title;
        int readings;
        QString action;
        float percent;
    };
    auto shownRows = [&] {
        std::vector<Shown> out;
        for (auto* item : list->items())
            out.push_back({ item->itemName, int(item->readingRows().size()), item->actionButton->text(),
                item->progressCircle->percent });
        return out;
    };
    auto expect = [&](const std::vector<Shown>& wanted) {
        const auto rows = shownRows();
        // A fatal assertion inside a lambda leaves the lambda, not the test. It keeps the loop
        // from indexing past the shorter list.
        ASSERT_EQ(rows.size(), wanted.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].title, wanted[i].title) << i;
            EXPECT_EQ(rows[i].readings, wanted[i].readings) << i;
            EXPECT_EQ(rows[i].action, wanted[i].action) << i;
            EXPECT_FLOAT_EQ(rows[i].percent, wanted[i].percent) << i;
        }
        // items() lists only the rows in use, so leftovers are looked for among the child
        // controllers. After c2 is hidden, two rows may be visible, however many row controllers
        // remain.
        int visibleRows = 0;
        for (auto* child : list->childControllers())
            if (auto* row = qobject_cast<InfoPanelAssignmentItem*>(child); row && row->view()->isVisible())
                ++visibleRows;
        EXPECT_EQ(visibleRows, int(wanted.size())) << "rows left over are out of view";
    };
    const std::vector<Shown> all { { "Assignment c1", 2, "Archive this assignment", 0.5F },
        { "Assignment c2", 1, "Unarchive this assignment", 1.0F },
        { "Assignment s1", 3, "Archive this assignment", 0.5F } };
    expect(all);
    QTest::mouseClick(list->showArchivedCheckbox, Qt::LeftButton);
    expect({ all[0], all[2] });
    // The second row is now the statistics one: it opens that assignment.
    coordinator->take();
    QTest::mouseClick(list->items()[1]->progressCircle, Qt::LeftButton);
    EXPECT_EQ(coordinator->take(), QStringList { "open:s1:-:-1" });
    QTest::mouseClick(list->showArchivedCheckbox, Qt::LeftButton);
    expect(all);
    // Position 1 has now held c2, s1 and c2 again. The click must open the assignment shown there
    // at present, not one an earlier setup connected.
    QTest::mouseClick(list->items()[1]->progressCircle, Qt::LeftButton);
    EXPECT_EQ(coordinator->take(), QStringList { "open:c2:-:-1" });
    EXPECT_EQ(list->headings(), QStringList({ "Cells (1)", "Statistics (1)" }));
}
