/*
 * Checks what the lanes and grids of the library show at each position, and the loading of a
 * book's image. The helpers build numbered books and assignments, a data source takes them through
 * update() or setup(), and shown() reads the result back as a list of identifiers. Expected orders
 * can therefore be written as plain string lists, for both layout directions.
 */
#include "library/LibraryTestSupport.h"

#include "library/model/BookImageModel.h"
#include "library/model/SwimLaneDataSources.h"

#include <gtest/gtest.h>

using namespace librarytest;
using namespace library;

namespace {

// Book i has the identifier "b" plus i and is on the device from index onDeviceFrom on. The
// default of 1000 lies beyond the counts used here, so it leaves every book off the device.
BookViewModelList models(int count, int onDeviceFrom = 1000)
{
    BookViewModelList list;
    for (int i = 0; i < count; ++i)
        list.push_back(makeModel(std::make_shared<ScriptedBook>(
            QString("b%1").arg(i), QString("Book %1").arg(i), i >= onDeviceFrom)));
    return list;
}

std::shared_ptr<assignments::AssignmentViewModel> assignment(
    const QString& uuid, const QString& qzid, bool archived)
{
    KRAssignmentRecord record;
    record.uuid = uuid;
    record.title = uuid;
    record.qzid = qzid;
    record.archived = archived;
    return std::make_shared<assignments::AssignmentViewModel>(record);
}

std::shared_ptr<shell::AppConfiguration> config(bool assignments)
{
    auto c = std::make_shared<shell::AppConfiguration>();
    c->assignmentsEnabled = assignments;
    return c;
}

// The book identifiers the items show, "*" for the all-assignments card.
QStringList shown(const SwimLaneDataSource& source, bool rightToLeft)
{
    // Walks the positions as a view would. The card is asked about first because it stands for no
    // book; "?" marks a position that is neither card nor book, so a gap shows up in the
    // comparison.
    QStringList out;
    for (int k = 0; k < source.itemCount(); ++k) {
        if (source.isAllAssignmentsCard(k, rightToLeft))
            out << "*";
        else if (const auto index = source.bookIndex(k, rightToLeft))
            out << source.books().at(*index)->identifier();
        else
            out << "?";
    }
    return out;
}

} // namespace

TEST(SwimLaneDataSources, CardIndexesInBothLayoutDirections)
{
    struct Case {
        const char* name;
        int books;
        QStringList leftToRight;
        QStringList rightToLeft;
    };
    // The lane leaves out the first book: three books show b1 and b2, and a single book shows
    // nothing. bookList still holds them all, as the size check confirms.
    const std::vector<Case> all {
        { "none", 0, {}, {} },
        { "one", 1, {}, {} },
        { "three", 3, { "b1", "b2" }, { "b2", "b1" } },
    };
    for (const auto& c : all) {
        AllBooksDataSource source;
        source.update({}, models(c.books));
        EXPECT_EQ(shown(source, false), c.leftToRight) << c.name;
        EXPECT_EQ(shown(source, true), c.rightToLeft) << c.name;
        EXPECT_EQ(source.bookList.size(), static_cast<std::size_t>(c.books)) << c.name;
    }

    AssignmentsDataSource lane;
    lane.appConfig = config(true);
    auto books = models(3);
    // The assignment for b1 is archived, so b1 gets no place although it is among the books.
    lane.update(
        { assignment("x", "b0", false), assignment("y", "b2", false), assignment("z", "b1", true) }, books);
    EXPECT_EQ(shown(lane, false), (QStringList { "*", "b0", "b2" }));
    EXPECT_EQ(shown(lane, true), (QStringList { "b2", "b0", "*" }));
    // With nothing but an archived assignment the all-assignments card goes too, leaving the lane
    // empty.
    lane.update({ assignment("z", "b1", true) }, books);
    EXPECT_EQ(lane.itemCount(), 0);

    DrillDownCardViewControllerDataSource grid;
    grid.setup(models(2), {}, {});
    EXPECT_EQ(shown(grid, false), (QStringList { "b0", "b1" }));
    // Unlike the lanes, the grid gives the same indexes in both directions.
    EXPECT_EQ(shown(grid, true), (QStringList { "b0", "b1" }));
    EXPECT_FALSE(grid.bookIndex(2, false));
    EXPECT_EQ(grid.itemSize(0), QSize(236, 323));
}

TEST(SwimLaneDataSources, MyLibraryShowsDownloadedBooksFirstAfterTheMostRecent)
{
    AllBooksDataSource source;
    auto books = models(4, 2); // b2 and b3 are on the device
    source.update({}, std::nullopt);
    EXPECT_TRUE(source.bookList.empty());
    source.update({}, books);
    auto order = [&source] {
        QStringList identifiers;
        for (const auto& book : source.bookList)
            identifiers << book->identifier();
        return identifiers;
    };
    // b0 keeps the first place although it is not on the device; only the books after it are
    // sorted, downloaded ones first and otherwise in list order.
    EXPECT_EQ(order(), (QStringList { "b0", "b2", "b3", "b1" }));

    // b1 arrives on the device. New assignments alone keep the order (with
    // the new assignments); the next list puts b1 among the downloaded books.
    std::static_pointer_cast<ScriptedBook>(books[1]->book)->onDevice = true;
    source.appConfig = config(true);
    // The last argument marks an update of the assignments alone, so b1 stays last although it is
    // on the device by now.
    source.update({ assignment("u1", "b1", false) }, books, true);
    EXPECT_EQ(order(), (QStringList { "b0", "b2", "b3", "b1" }));
    EXPECT_EQ(source.assignments.size(), 1u);
    source.update({}, books);
    EXPECT_EQ(order(), (QStringList { "b0", "b1", "b2", "b3" }));
    EXPECT_TRUE(source.assignments.empty());
}

TEST(SwimLaneDataSources, PayloadsCountAssignmentsAndCarryContentHits)
{
    auto books = models(2);
    DrillDownCardViewControllerDataSource grid;
    grid.appConfig = config(true);
    grid.setup(books, {},
        { assignment("x", "b0", false), assignment("y", "b0", true), assignment("z", "b1", false) });
    // x and y both belong to b0 and y is archived, which gives 2 assignments, 1 of them
    // unarchived. z counts for b1.
    const auto first = grid.payload(0, false);
    EXPECT_EQ(first.viewModel.lock(), books[0]);
    EXPECT_EQ(first.assignmentCount, 2);
    EXPECT_EQ(first.unarchivedAssignmentCount, 1);
    EXPECT_TRUE(first.query.isEmpty());

    TitleMatchDataSource matches;
    matches.setup(books, {}, {});
    matches.query = "cell";
    auto results = std::make_shared<BookContentSearchResultsViewModel>(nullptr, books[1]);
    matches.contentMatches = { results };
    EXPECT_EQ(matches.payload(0, false).contentSearchresults, nullptr);
    EXPECT_EQ(matches.payload(0, false).query, "cell");
    EXPECT_EQ(matches.payload(1, false).contentSearchresults, results);
    matches.titleHeight = [](const QString&) { return 40; };
    // The height is 358 plus the title's 40, so 398. An index past the two books gives an invalid
    // size instead.
    EXPECT_EQ(matches.itemSize(1), QSize(236, 398));
    EXPECT_EQ(matches.itemSize(5), QSize());
}

TEST(BookImageModel, LoadsTheImageAndThumbnailIndependently)
{
    VirtualTime time;
    BookImageModel model(std::make_shared<KRBook>(), "images/none.png");
    int images = 0;
    model.loadImageAction().elements().subscribe([&](const std::shared_ptr<KRImage>& image) {
        EXPECT_FALSE(image);
        ++images;
    });
    // Both actions run but only the image action is counted, so a count of exactly 1 shows that
    // the thumbnail does not report through it. The element arrives even though there is no image;
    // it is then null.
    model.loadImageAction().execute();
    model.loadThumbnailAction().execute();
    ASSERT_TRUE(time.pump([&] { return images == 1; }));
}
