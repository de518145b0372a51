// A merge of 20,000 highlights is one transaction: a process killed at any
// moment of it leaves either the whole merge or none of it.

#include "engine/highlights/HighlightStore.h"
#include "engine/storage/KRAppDataStore.h"
#include "engine/storage/SqliteDatabase.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <csignal>

namespace {

constexpr int highlightCount = 20000;
// The parent hands its child the database path and the number of callbacks to allow through these
// environment variables, since the child's command line holds gtest flags alone.
const char* const dbVariable = "RD_MERGE_CHILD_DB";
const char* const stepsVariable = "RD_MERGE_CHILD_STEPS";

// Gives -1 when the query returns no value, so a failed query cannot pass for a real count of
// zero. The value has to be an integer, as COUNT gives: std::get throws on another type.
std::int64_t count(engine::SqliteDatabase& db, const char* sql)
{
    const auto v = db.queryValue(sql);
    return v ? std::get<std::int64_t>(*v) : -1;
}

// Kills the process after a number of progress callbacks (one per 100
// virtual machine instructions).
int killAfter(void* remaining)
{
    // Points at the child's static counter. It is lowered before the test, so a budget of 1 kills
    // at the first callback, after about 100 instructions.
    auto* left = static_cast<long*>(remaining);
    if (--*left <= 0)
        std::raise(SIGKILL);
    // Zero lets SQLite go on. Any other value would interrupt the statement, which is an ordinary
    // error and not the sudden death wanted here.
    return 0;
}

} // namespace

// Run only as the child of the test below: merges "Source" into "Target".
TEST(HighlighterMergeCrashTest, DISABLED_ChildMerges)
{
    const QString path = qEnvironmentVariable(dbVariable);
    ASSERT_FALSE(path.isEmpty());
    static long steps = qEnvironmentVariable(stepsVariable).toLong();
    auto app = KRAppDataStore::open(path);
    auto store = engine::HighlightStore::create(app->database(), QStringLiteral("reader"));
    const auto list = store->highlighters();
    ASSERT_EQ(list.size(), 2u);
    // Installed after the opening and the listing, so the callbacks are spent on the merge. The
    // handler keeps the pointer to steps, which is static and so outlives each statement.
    sqlite3_progress_handler(app->database()->handle(), 100, killAfter, &steps);
    EXPECT_TRUE(store->mergeHighlighter(list[0]->getGUID(), list[1]->getGUID()));
    // Taken off before close(), so that a merge that got through is not killed while the database
    // shuts down and the child can exit with 0.
    sqlite3_progress_handler(app->database()->handle(), 0, nullptr, nullptr);
    app->close();
}

TEST(HighlighterMergeCrashTest, AKilledMergeLeavesAllOrNothing)
{
    const QString dir = QDir(testsupport::scratchDir()).filePath(QStringLiteral("merge-crash"));
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    const QString seed = QDir(dir).filePath(QStringLiteral("seed.sqlite"));
    {
        auto app = KRAppDataStore::open(seed);
        auto store = engine::HighlightStore::create(app->database(), QStringLiteral("reader"));
        store->ensureDefaultHighlighters({ "Source", "Target" }, { 5, 2 });
        const QString source = store->highlighters().front()->getGUID();
        auto db = app->database();
        // One transaction holds all the inserts. Books repeat every 7 rows, ranges of 4 characters
        // start 10 apart and so do not overlap, and each third row has a note.
        ASSERT_TRUE(db->transaction([&] {
            for (int i = 0; i < highlightCount; ++i)
                if (!db->exec(
                        "INSERT INTO highlight(user_guid, book_id, start_spine, start_offset, end_spine, "
                        "end_offset, selection_text, note, highlighter_guid, published_by, modified) "
                        "VALUES ('reader', ?, 0, ?, 0, ?, 'word', ?, ?, '', '2026-01-01T00:00:00.000Z')",
                        { QStringLiteral("book-%1").arg(i % 7), std::int64_t(i * 10),
                            std::int64_t(i * 10 + 4), i % 3 ? QString() : QStringLiteral("note %1").arg(i),
                            source }))
                    return false;
            return true;
        }));
        // Moves the write-ahead log into the main file. The runs below copy seed.sqlite alone, so
        // rows still in the log would be missing from the copies.
        db->exec("PRAGMA wal_checkpoint(TRUNCATE)");
        app->close();
    }

    int killed = 0;
    // Set by the first child that survives, which ends the loop. The budgets are 1, 4, 7, 10, 13,
    // 16 and then grow by about two thirds: 27, 45, 75.
    bool completed = false;
    // Kill moments from the first instructions to past the commit.
    for (long steps = 1; !completed && steps < 100000000;
         steps = steps < 16 ? steps + 3 : steps * 2 - steps / 3) {
        SCOPED_TRACE(steps);
        const QString path = QDir(dir).filePath(QStringLiteral("run.sqlite"));
        // A killed run leaves its log files behind, and SQLite must not apply them to the new
        // copy. The main file has to go too, because QFile::copy does not overwrite.
        for (const char* suffix : { "", "-wal", "-shm" })
            QFile::remove(path + QLatin1String(suffix));
        ASSERT_TRUE(QFile::copy(seed, path));

        QProcess child;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(dbVariable), path);
        env.insert(QString::fromLatin1(stepsVariable), QString::number(steps));
        child.setProcessEnvironment(env);
        // The child is this same program, narrowed to the one disabled test.
        child.start(QCoreApplication::applicationFilePath(),
            { QStringLiteral("--gtest_filter=HighlighterMergeCrashTest.DISABLED_ChildMerges"),
                QStringLiteral("--gtest_also_run_disabled_tests") });
        ASSERT_TRUE(child.waitForFinished(120000));
        if (child.exitStatus() == QProcess::CrashExit)
            ++killed;
        else {
            // A child that ended by itself must have passed. A failed expectation there stops the
            // test and is not counted as a kill.
            ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
            completed = true;
        }

        auto reopened = KRAppDataStore::open(path);
        auto& db = *reopened->database();
        // A sound database gives the single row 'ok'; a damaged one gives rows that describe the
        // damage.
        ASSERT_EQ(count(db, "SELECT COUNT(*) FROM pragma_quick_check WHERE quick_check = 'ok'"), 1);
        EXPECT_EQ(count(db, "SELECT COUNT(*) FROM highlight"), highlightCount);
        EXPECT_EQ(count(db, "SELECT COUNT(DISTINCT id) FROM highlight"), highlightCount);
        // Rows 0, 3, 6 and so on carry a note: (20000 + 2) / 3 = 6667. A NULL note is not counted
        // either, as NULL <> '' is not true.
        EXPECT_EQ(count(db, "SELECT COUNT(*) FROM highlight WHERE note <> ''"), (highlightCount + 2) / 3);
        // The join leaves out a highlight whose highlighter is gone, so an orphaned row makes the
        // total fall short below.
        const auto inSource = count(db,
            "SELECT COUNT(*) FROM highlight h JOIN highlighter g ON g.guid = h.highlighter_guid WHERE "
            "g.label = 'Source'");
        const auto inTarget = count(db,
            "SELECT COUNT(*) FROM highlight h JOIN highlighter g ON g.guid = h.highlighter_guid WHERE "
            "g.label = 'Target'");
        const auto sources = count(db, "SELECT COUNT(*) FROM highlighter WHERE label = 'Source'");
        // The Source row tells which outcome to expect. A half-done merge fails both ways: Source
        // still there with fewer than 20,000 highlights, or gone with some not in Target.
        if (sources == 1) {
            EXPECT_EQ(inSource, highlightCount) << "nothing of the merge";
        } else {
            EXPECT_EQ(sources, 0);
            EXPECT_EQ(inTarget, highlightCount) << "the whole merge";
        }
        if (completed) {
            EXPECT_EQ(sources, 0);
        }
        reopened->close();
    }
    EXPECT_TRUE(completed) << "the merge finished once it was not stopped";
    // Nine kills mean that budgets up to 75 callbacks, about 7,500 instructions, all ran out
    // inside the merge.
    EXPECT_GT(killed, 8) << "the child was stopped at many moments";
}
