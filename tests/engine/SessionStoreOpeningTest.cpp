/*
 * Checks what happens when a session starts on a store file that is damaged, too new, locked or
 * impossible to open. Each test shuts the session down first, changes the file or its folder while
 * the store is closed, then starts again and reads the reported outcome. A damaged file must be
 * set aside unchanged and replaced by a new store, while the other causes must leave things as
 * they are and give no store. The parameterised test runs one shared body over a table of such
 * states.
 */
#include "SessionTestSupport.h"

#include "engine/session/SessionContext.h"
#include "engine/storage/KRAppDataStore.h"
#include "engine/storage/KRStorageEntity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <functional>

using namespace sessiontest;
using Outcome = engine::StoreOpening::Outcome;
using Kind = engine::StorageError::Kind;

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Truncates first, so no bytes of the old store remain after shorter content. A failed assertion
// leaves only this function, and the calling test carries on.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Lists the damaged stores set aside in the folder, as bare names without a path; callers must
// join them with the folder before reading.
QStringList keptFiles(const QString& folder)
{
    return QDir(folder).entryList({ QStringLiteral("AppDataStore-damaged-*.sqlite") }, QDir::Files);
}

struct StoreState {
    const char* name;
    // Prepares the store file (the session's store was closed).
    std::function<void(const QString& storeFile)> prepare;
    Outcome outcome;
    // Compared only when the outcome is Failed; in the Replaced rows it has no effect on the
    // result.
    Kind kind;
};

class StoreOpeningTest : public testing::TestWithParam<StoreState> {
protected:
    SessionHarness h;
    QString storeFile() const { return QDir(h.storageRoot).filePath(QStringLiteral("AppDataStore.sqlite")); }
};

} // namespace

TEST_P(StoreOpeningTest, TheFileIsKeptAndTheUserCanBeToldWhatHappened)
{
    const StoreState& state = GetParam();
    ASSERT_TRUE(h.session->getAppDataStore());
    // Puts real content into the store, so the states below start from a used file. The shutdown
    // then closes it before it is changed.
    h.session->getAppDataStore()->getRoot()->setText(QStringLiteral("before"), QStringLiteral("1"));
    h.session->applicationShutdown();
    state.prepare(storeFile());
    // One state puts a folder at this path, which has no bytes to compare; before then stays empty
    // and the comparison is skipped.
    const bool wasFile = QFileInfo(storeFile()).isFile();
    const QByteArray before = wasFile ? readAll(storeFile()) : QByteArray();

    h.start();
    const engine::StoreOpening& opening = h.session->storeOpening();
    EXPECT_EQ(opening.outcome, state.outcome);
    EXPECT_EQ(opening.filePath, storeFile());
    EXPECT_EQ(opening.folder, QFileInfo(storeFile()).absolutePath());
    // This name must not be left behind whatever the outcome, whether the store was replaced or
    // could not be opened.
    EXPECT_FALSE(
        QFileInfo::exists(QDir(h.storageRoot).filePath(QStringLiteral("AppDataStore-recovered.sqlite"))));

    // Failed states are checked completely in this branch and return, so everything after it can
    // rely on a replaced store.
    if (state.outcome == Outcome::Failed) {
        EXPECT_EQ(opening.kind, state.kind);
        EXPECT_FALSE(opening.reason.isEmpty());
        EXPECT_FALSE(h.session->getAppDataStore());
        // Untouched: not renamed, not rewritten, no log started beside it.
        if (wasFile) {
            // Comparing all the bytes also catches a change that would leave the size or the name
            // alone.
            EXPECT_EQ(readAll(storeFile()), before);
        }
        EXPECT_TRUE(keptFiles(h.storageRoot).isEmpty());
        return;
    }

    // Replaced: the damaged file is kept under a timestamped name beside a new store.
    ASSERT_TRUE(h.session->getAppDataStore());
    ASSERT_FALSE(opening.keptAs.isEmpty());
    EXPECT_EQ(QFileInfo(opening.keptAs).absolutePath(), QFileInfo(storeFile()).absolutePath());
    // The file set aside must hold exactly the damaged bytes, so nothing that could still be
    // rescued is lost.
    EXPECT_EQ(readAll(opening.keptAs), before);
    EXPECT_EQ(keptFiles(h.storageRoot).size(), 1);

    // What is written to the new store is there at the next start.
    ASSERT_TRUE(
        h.session->getAppDataStore()->getRoot()->setText(QStringLiteral("after"), QStringLiteral("2")));
    h.session->applicationShutdown();
    h.start();
    // The second start must find an ordinary store. Another Replaced here would mean that the new
    // file was itself unreadable.
    EXPECT_EQ(h.session->storeOpening().outcome, Outcome::Opened);
    ASSERT_TRUE(h.session->getAppDataStore());
    EXPECT_EQ(h.session->getAppDataStore()->getRoot()->getText(QStringLiteral("after")), QStringLiteral("2"));
}

INSTANTIATE_TEST_SUITE_P(States, StoreOpeningTest,
    testing::Values(StoreState { "Garbage",
                        [](const QString& file) {
                            // The log files go too, as SQLite could otherwise combine the new
                            // bytes with pages left in the old log.
                            QFile::remove(file + "-wal");
                            QFile::remove(file + "-shm");
                            QByteArray noise;
                            // Produces the same noise on each run: the first bytes are 0, 138 and
                            // 25. They do not form the header of an SQLite file, so the damage
                            // shows at the very start.
                            for (int i = 0; i < 8192; ++i)
                                noise.append(static_cast<char>((i * 7919) % 251));
                            writeAll(file, noise);
                        },
                        Outcome::Replaced, Kind::Damaged },
        StoreState { "DamagedPages",
            [](const QString& file) {
                sqlite3* db = nullptr;
                sqlite3_open(file.toUtf8().constData(), &db);
                // Leaving write-ahead logging moves everything into the one main file. The 400
                // rows of 300 random bytes add about 120000 bytes, so there is plenty of content
                // beyond the first 4096 bytes to damage.
                sqlite3_exec(db,
                    "PRAGMA journal_mode=DELETE; CREATE TABLE filler(x); WITH RECURSIVE n(i) AS (SELECT 1 "
                    "UNION ALL SELECT i + 1 FROM n WHERE i < 400) INSERT INTO filler SELECT "
                    "randomblob(300) FROM n;",
                    nullptr, nullptr, nullptr);
                sqlite3_close(db);
                QByteArray bytes = readAll(file);
                // The first 4096 bytes stay intact, so the file still has a valid SQLite header
                // and the damage lies in the later pages. A check of the header alone would accept
                // this file.
                for (qsizetype i = 4096; i < bytes.size(); ++i)
                    bytes[i] = static_cast<char>((i * 31) % 256);
                writeAll(file, bytes);
            },
            Outcome::Replaced, Kind::Damaged },
        StoreState { "NewerSchema",
            [](const QString& file) {
                sqlite3* db = nullptr;
                sqlite3_open(file.toUtf8().constData(), &db);
                // The database stays sound and only its version number is raised. Replacing it
                // would take away data that a newer program can still read, hence Failed and not
                // Replaced.
                sqlite3_exec(
                    db, "PRAGMA journal_mode=DELETE; PRAGMA user_version=99", nullptr, nullptr, nullptr);
                sqlite3_close(db);
                QFile::remove(file + "-wal");
                QFile::remove(file + "-shm");
            },
            Outcome::Failed, Kind::NewerSchema },
        StoreState { "FolderInPlaceOfTheFile",
            [](const QString& file) {
                // The file has to go before a folder can take its name. The path then exists but
                // cannot be opened as a database.
                QFile::remove(file);
                QFile::remove(file + "-wal");
                QFile::remove(file + "-shm");
                QDir().mkpath(file);
            },
            Outcome::Failed, Kind::Unavailable }),
    [](const testing::TestParamInfo<StoreState>& info) { return std::string(info.param.name); });

// A store locked by another process is busy, not damaged: it is left alone.
TEST(StoreOpeningPassingCauseTest, ABusyStoreIsNotTreatedAsDamaged)
{
    SessionHarness h;
    const QString file = QDir(h.storageRoot).filePath(QStringLiteral("AppDataStore.sqlite"));
    h.session->applicationShutdown();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &other), SQLITE_OK);
    // In write-ahead mode other connections could still read during an exclusive transaction. With
    // a rollback journal the lock below shuts them out as well.
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr), SQLITE_OK);
    // A second connection in this process stands in for the other program; SQLite applies its
    // locks between connections in the same way.
    ASSERT_EQ(
        sqlite3_exec(other, "BEGIN EXCLUSIVE; CREATE TABLE held(x);", nullptr, nullptr, nullptr), SQLITE_OK);
    h.start();
    EXPECT_EQ(h.session->storeOpening().outcome, Outcome::Failed);
    EXPECT_EQ(h.session->storeOpening().kind, Kind::Passing);
    EXPECT_TRUE(keptFiles(h.storageRoot).isEmpty());
    // Undoes the new table and gives up the lock, so the next start meets the same store with
    // nothing in its way. That it opens shows that the failed start did no harm.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    h.start();
    EXPECT_EQ(h.session->storeOpening().outcome, Outcome::Opened);
}

// A folder that cannot be made (a file in its place) gives no store and says which folder.
TEST(StoreOpeningPassingCauseTest, NoFolderForTheStore)
{
    SessionHarness h;
    // The store must be closed before its folder is deleted; otherwise the session would still
    // hold files inside it.
    h.session->applicationShutdown();
    QDir(h.storageRoot).removeRecursively();
    // A plain file now has the folder's name, so creating the folder fails and no store file can
    // be placed in it.
    writeAll(h.storageRoot, "a file where the data folder belongs");
    h.start();
    EXPECT_EQ(h.session->storeOpening().outcome, Outcome::Failed);
    EXPECT_EQ(h.session->storeOpening().kind, Kind::Unavailable);
    EXPECT_EQ(h.session->storeOpening().folder, h.storageRoot);
    EXPECT_FALSE(h.session->getAppDataStore());
    // The path now holds a file and not a folder, so it is removed as a file.
    QFile::remove(h.storageRoot);
}

// A second damaged store does not overwrite the first one kept.
TEST(StoreOpeningPassingCauseTest, EachDamagedStoreIsKeptUnderItsOwnName)
{
    SessionHarness h;
    const QString file = QDir(h.storageRoot).filePath(QStringLiteral("AppDataStore.sqlite"));
    // Round 0 fills the file with the letter a and round 1 with b, so the two kept files can be
    // told apart by content.
    for (int round = 0; round < 2; ++round) {
        h.session->applicationShutdown();
        // The start in the previous round made a new store that may have left logs of its own, so
        // they are cleared in each round.
        QFile::remove(file + "-wal");
        QFile::remove(file + "-shm");
        writeAll(file, QByteArray(4096, static_cast<char>('a' + round)));
        h.start();
        ASSERT_EQ(h.session->storeOpening().outcome, Outcome::Replaced);
    }
    const QStringList kept = keptFiles(h.storageRoot);
    // Both rounds can fall within the same second, so the kept name has to differ even when the
    // time does not.
    ASSERT_EQ(kept.size(), 2);
    // Different contents show that both originals survived, and not two copies of the later one.
    EXPECT_NE(readAll(QDir(h.storageRoot).filePath(kept[0])), readAll(QDir(h.storageRoot).filePath(kept[1])));
}
