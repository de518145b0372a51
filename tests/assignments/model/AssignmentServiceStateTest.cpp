/*
 * Checks which assignments the local book service gives the demo accounts, and that changes to
 * them are stored. Each test opens a service on the default catalogue folder, skips itself when
 * the catalogue is absent, signs in and passes the session token to the later calls. Assignments
 * come back as a list, which the tests search by title or walk from end to end. One test opens a
 * second service on the same folder to see what the first one left behind.
 */
#include "engine/service/LocalBookService.h"

#include <QFile>

#include <set>

#include <gtest/gtest.h>

namespace {

// The path is joined at compile time from RD_ASSIGNMENT_TESTS_DIR. Trimming drops a line break at
// the end of the file, which would otherwise count as part of the password. A file that cannot be
// opened gives a null string, so the trouble shows only in what the caller does with it.
QString demoPassword()
{
    QFile file(QStringLiteral(RD_ASSIGNMENT_TESTS_DIR "/../../../resources/demo/demo-password"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).trimmed();
}

// The result points into list, so list has to outlive it. Of two equal titles the first wins, and
// no match gives null.
const engine::CatalogueAssignment* find(
    const std::vector<engine::CatalogueAssignment>& list, const QString& title)
{
    for (const auto& a : list)
        if (a.title == title)
            return &a;
    return nullptr;
}

} // namespace

TEST(AssignmentServiceState, TheDemoClassHasItsAssignmentsAtTheirProgress)
{
    engine::LocalBookService service(engine::LocalBookService::defaultCatalogueFolder());
    if (!service.catalogue().exists())
        GTEST_SKIP() << "the demo catalogue has not been assembled in this build";
    const auto session = service.signIn(QStringLiteral("demo"), demoPassword());
    const auto list = service.assignments(session.token);
    // The table below has five different titles that must all be found, so this count also rules
    // out an assignment the table does not name.
    ASSERT_EQ(list.size(), 5u);
    struct Row {
        const char* title;
        const char* book;
        bool archived;
        std::vector<int> completions;
    };
    const Row rows[] = {
        { "Cells: the first two chapters", "9781000000010", false, { 100, 0 } },
        { "Membranes and transport", "9781000000010", false, { 0 } },
        { "Energy in the cell", "9781000000010", true, { 0 } },
        { "Describing data", "9781000000027", false, { 100, 100, 50 } },
        { "The spheres of the Earth", "9781000000041", false, { 100 } },
    };
    for (const Row& row : rows) {
        const auto* a = find(list, QString::fromUtf8(row.title));
        ASSERT_TRUE(a) << row.title;
        EXPECT_EQ(a->qzid, row.book);
        EXPECT_EQ(a->archived, row.archived);
        // Comparing whole vectors checks the number and order of the readings too: { 100, 100, 50
        // } needs exactly three, with 50 on the last.
        std::vector<int> completions;
        for (const auto& r : a->readings)
            completions.push_back(r.completion);
        EXPECT_EQ(completions, row.completions) << row.title;
    }
}

TEST(AssignmentServiceState, ProgressAndArchivingAreKeptAcrossRestarts)
{
    const QString folder = engine::LocalBookService::defaultCatalogueFolder();
    // Both ids are copied to the outer scope because the list they come from ends with the inner
    // block.
    QString assignment;
    QString reading;
    {
        // This service is destroyed at the end of the block, before the second one opens the
        // folder, so what is read later cannot come from its memory.
        engine::LocalBookService service(folder);
        if (!service.catalogue().exists())
            GTEST_SKIP() << "the demo catalogue has not been assembled in this build";
        const auto session = service.signIn(QStringLiteral("demo"), demoPassword());
        const auto first = service.assignments(session.token);
        const auto* a = find(first, QStringLiteral("Membranes and transport"));
        ASSERT_TRUE(a);
        assignment = a->uuid;
        reading = a->readings.at(0).uuid;
        service.setReadingProgress(session.token, assignment, reading, 100);
        service.setAssignmentArchived(session.token, assignment, true);
        // Clamped.
        const auto* b = find(first, QStringLiteral("Describing data"));
        ASSERT_TRUE(b);
        service.setReadingProgress(session.token, b->uuid, b->readings.at(2).uuid, 250);
    }
    engine::LocalBookService again(folder);
    const auto session = again.signIn(QStringLiteral("demo"), demoPassword());
    const auto list = again.assignments(session.token);
    const auto* a = find(list, QStringLiteral("Membranes and transport"));
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->archived);
    EXPECT_EQ(a->readings.at(0).completion, 100);
    EXPECT_EQ(find(list, QStringLiteral("Describing data"))->readings.at(2).completion, 100);

    // Another account of the catalogue sees none of it.
    const auto single = again.signIn(QStringLiteral("single"), demoPassword());
    EXPECT_TRUE(again.assignments(single.token).empty());
    // Unknown readings are refused and change nothing.
    EXPECT_ANY_THROW(again.setReadingProgress(session.token, assignment, QStringLiteral("nope"), 100));
}

TEST(AssignmentServiceState, TheClassAccountHasSixBooksWithAssignments)
{
    engine::LocalBookService service(engine::LocalBookService::defaultCatalogueFolder());
    if (!service.catalogue().exists())
        GTEST_SKIP() << "the demo catalogue has not been assembled in this build";
    const auto session = service.signIn(QStringLiteral("demo-class"), demoPassword());
    // A set, so the count below is of different books.
    std::set<QString> library;
    for (const auto& book : service.books(session.token)) {
        library.insert(book.id);
        // Every book of the account can be downloaded: its file is there.
        EXPECT_GT(book.size, 0) << book.id.toStdString();
    }
    EXPECT_EQ(library.size(), 7u);
    const auto list = service.assignments(session.token);
    // Counts books, not assignments: two open assignments of one book add one entry, and a book
    // whose assignments are all archived adds none. With 7 books in the library and 6 here,
    // exactly one book has no open assignment.
    std::set<QString> withUnarchived;
    int archived = 0;
    for (const auto& a : list) {
        EXPECT_TRUE(library.count(a.qzid)) << a.title.toStdString();
        EXPECT_FALSE(a.readings.empty()) << a.title.toStdString();
        if (a.archived)
            ++archived;
        else
            withUnarchived.insert(a.qzid);
    }
    // More than five books: the home screen's Assignments header opens the
    // drill-down.
    EXPECT_EQ(withUnarchived.size(), 6u);
    EXPECT_EQ(archived, 1);
    EXPECT_TRUE(withUnarchived.count(QStringLiteral("9781000000065")));
    EXPECT_TRUE(withUnarchived.count(QStringLiteral("9781000000072")));
}
