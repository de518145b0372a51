/*
 * Checks the SQLite storage at two levels: the tree of named nodes with typed attributes under
 * KRAppDataStore::getRoot(), and the recent searches that userDataStore() keeps for a user. Both
 * fixtures open a new database named after the running test; tests of persistence drop their
 * handles, open the same path again and compare. Another group gives open() files it must refuse.
 * Node operations report failure by their return value, while a failing open() throws
 * StorageError.
 */
#include "engine/EngineErrors.h"
#include "engine/books/KRBook.h"
#include "engine/storage/KRAppDataStore.h"
#include "engine/storage/KRStorageEntity.h"
#include "engine/storage/KRUserDataStore.h"
#include "engine/storage/SqliteDatabase.h"
#include "engine/storage/StorageSchema.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <limits>

namespace {

// Returns a path with no database file at it; for the name "newer" that is newer.sqlite in the
// storage folder. The -wal and -shm files are removed as well, because SQLite keeps part of a
// database's state there and an old log must not meet a new file.
QString freshPath(const QString& name)
{
    const QString folder = QDir(testsupport::scratchDir()).filePath(QStringLiteral("storage"));
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name + QStringLiteral(".sqlite"));
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
    return path;
}

// Gives the test name without its suite, so tests of the same name in two suites would use one
// file. It needs a running test, since current_test_info() is null outside of one.
QString testName()
{
    return QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name());
}

class KRStorageEntityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = freshPath(testName());
        store = KRAppDataStore::open(path);
        root = store->getRoot();
    }
    // Releases the root before the store, so that neither is left when the path is opened again. A
    // test that holds other node handles must reset them first.
    void reopen()
    {
        root.reset();
        store.reset();
        store = KRAppDataStore::open(path);
        root = store->getRoot();
    }

    QString path;
    std::shared_ptr<KRAppDataStore> store;
    std::shared_ptr<KRStorageEntity> root;
};

} // namespace

TEST_F(KRStorageEntityTest, RootAlwaysExists)
{
    ASSERT_TRUE(root);
    EXPECT_EQ(root->getName(), QStringLiteral("root"));
    EXPECT_EQ(root->getChildCount(), 0);
    // The expected version is the number of migrations, so adding one needs no change here.
    EXPECT_EQ(store->schemaVersion(), static_cast<int>(engine::appDataStoreMigrations().size()));
}

TEST_F(KRStorageEntityTest, RoundTripsEachType)
{
    // The quotes, the semicolon and the SQL comment would break a statement built by joining
    // strings, and the accented letter checks the encoding.
    EXPECT_TRUE(
        root->setText(QStringLiteral("t"), QStringLiteral("héllo \"world\"'; DROP TABLE entity; --")));
    EXPECT_TRUE(root->setInt(QStringLiteral("i"), -42));
    // This number has an exact binary form (0.5625 is 9/16), so a difference could only come from
    // storage.
    EXPECT_TRUE(root->setFloat(QStringLiteral("f"), 1234.5625));
    EXPECT_TRUE(root->setBool(QStringLiteral("b"), true));
    EXPECT_EQ(root->getText(QStringLiteral("t")), QStringLiteral("héllo \"world\"'; DROP TABLE entity; --"));
    EXPECT_EQ(root->getInt(QStringLiteral("i")), -42);
    EXPECT_DOUBLE_EQ(root->getFloat(QStringLiteral("f")), 1234.5625);
    EXPECT_TRUE(root->getBool(QStringLiteral("b")));
    // SQLite can keep a whole float as an integer, depending on the column, so 3.0 is checked
    // separately to come back as a float.
    EXPECT_TRUE(root->setFloat(QStringLiteral("whole"), 3.0));
    EXPECT_DOUBLE_EQ(root->getFloat(QStringLiteral("whole")), 3.0);
    // An empty text counts as stored. getText() gives the same result for a missing key, so only
    // hasAttribute() tells them apart here.
    EXPECT_TRUE(root->setText(QStringLiteral("empty"), QString()));
    EXPECT_TRUE(root->hasAttribute(QStringLiteral("empty")));
    EXPECT_EQ(root->getText(QStringLiteral("empty")), QString());
}

TEST_F(KRStorageEntityTest, DefaultsWhenUnset)
{
    // A missing key is not an error for the getters: each gives the empty or zero value of its
    // type.
    EXPECT_EQ(root->getText(QStringLiteral("missing")), QString());
    EXPECT_EQ(root->getInt(QStringLiteral("missing")), 0);
    EXPECT_DOUBLE_EQ(root->getFloat(QStringLiteral("missing")), 0.0);
    EXPECT_FALSE(root->getBool(QStringLiteral("missing")));
    EXPECT_FALSE(root->hasAttribute(QStringLiteral("missing")));
}

TEST_F(KRStorageEntityTest, HasAttributeTellsStoredZeroFromUnset)
{
    EXPECT_TRUE(root->setInt(QStringLiteral("zero"), 0));
    EXPECT_TRUE(root->hasAttribute(QStringLiteral("zero")));
    // The result tells whether there was something to remove, so the second call gives false.
    EXPECT_TRUE(root->removeAttribute(QStringLiteral("zero")));
    EXPECT_FALSE(root->hasAttribute(QStringLiteral("zero")));
    EXPECT_FALSE(root->removeAttribute(QStringLiteral("zero")));
}

TEST_F(KRStorageEntityTest, OneTypePerKey)
{
    // A key holds one value of one type, and reading it as another type converts nothing: 7 reads
    // as empty text, false and 0.0. Writing text then replaces the integer, and getInt() falls
    // back to 0.
    EXPECT_TRUE(root->setInt(QStringLiteral("k"), 7));
    EXPECT_EQ(root->getText(QStringLiteral("k")), QString());
    EXPECT_FALSE(root->getBool(QStringLiteral("k")));
    EXPECT_DOUBLE_EQ(root->getFloat(QStringLiteral("k")), 0.0);
    EXPECT_TRUE(root->setText(QStringLiteral("k"), QStringLiteral("seven")));
    EXPECT_EQ(root->getInt(QStringLiteral("k")), 0);
    EXPECT_EQ(root->getText(QStringLiteral("k")), QStringLiteral("seven"));
}

TEST_F(KRStorageEntityTest, IntegersOutside32BitsAreRejected)
{
    // The limits are held in 64 bits so that max + 1, which is 2147483648, and min - 1, which is
    // -2147483649, can be formed without overflow.
    constexpr std::int64_t max = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t min = std::numeric_limits<std::int32_t>::min();
    EXPECT_TRUE(root->setInt(QStringLiteral("n"), max));
    EXPECT_EQ(root->getInt(QStringLiteral("n")), max);
    EXPECT_TRUE(root->setInt(QStringLiteral("m"), min));
    EXPECT_EQ(root->getInt(QStringLiteral("m")), min);

    EXPECT_FALSE(root->setInt(QStringLiteral("n"), max + 1));
    EXPECT_EQ(root->getInt(QStringLiteral("n")), max) << "a refused value must not replace the stored one";
    // Besides the false result, the reason can be read from the database's lastError().
    EXPECT_TRUE(store->database()->lastError().contains(QStringLiteral("32-bit")));
    EXPECT_FALSE(root->setInt(QStringLiteral("m"), min - 1));
    EXPECT_FALSE(root->setInt(QStringLiteral("new"), std::numeric_limits<std::int64_t>::max()));
    // A refused first write must not leave an empty attribute behind.
    EXPECT_FALSE(root->hasAttribute(QStringLiteral("new")));
}

TEST_F(KRStorageEntityTest, NaNIsRefused)
{
    // SQLite stores NaN as NULL, so it could not be read back as a number. Infinity has no such
    // problem and is accepted.
    EXPECT_FALSE(root->setFloat(QStringLiteral("x"), std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(root->hasAttribute(QStringLiteral("x")));
    EXPECT_TRUE(root->setFloat(QStringLiteral("inf"), std::numeric_limits<double>::infinity()));
    EXPECT_EQ(root->getFloat(QStringLiteral("inf")), std::numeric_limits<double>::infinity());
}

TEST_F(KRStorageEntityTest, ChildrenKeepInsertionOrder)
{
    // These names are in neither rising nor falling alphabetical order, so a sort by name would
    // show.
    for (const char* name : { "zeta", "alpha", "mid" })
        ASSERT_TRUE(root->getOrCreateChild(QString::fromLatin1(name)));
    EXPECT_EQ(root->getChildCount(), 3);
    EXPECT_EQ(root->getChildByIndex(0)->getName(), QStringLiteral("zeta"));
    EXPECT_EQ(root->getChildByIndex(1)->getName(), QStringLiteral("alpha"));
    EXPECT_EQ(root->getChildByIndex(2)->getName(), QStringLiteral("mid"));
    EXPECT_EQ(root->getChildByIndex(3), nullptr);
    EXPECT_EQ(root->getChildByIndex(-1), nullptr);
    // The low 32 bits of this index are all zero. Cut down to 32 bits it would become 0 and
    // wrongly give the first child.
    EXPECT_EQ(root->getChildByIndex(std::int64_t(1) << 40), nullptr);

    // Re-creating a removed child puts it at the end.
    EXPECT_TRUE(root->removeChildByName(QStringLiteral("zeta")));
    EXPECT_FALSE(root->removeChildByName(QStringLiteral("zeta")));
    root->getOrCreateChild(QStringLiteral("zeta"));
    const auto children = root->getChildren();
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[0]->getName(), QStringLiteral("alpha"));
    EXPECT_EQ(children[1]->getName(), QStringLiteral("mid"));
    EXPECT_EQ(children[2]->getName(), QStringLiteral("zeta"));
}

TEST_F(KRStorageEntityTest, SameNameGivesSameNode)
{
    auto first = root->getOrCreateChild(QStringLiteral("BookStateEntity_1"));
    ASSERT_TRUE(first);
    first->setInt(QStringLiteral("page"), 12);
    auto second = root->getOrCreateChild(QStringLiteral("BookStateEntity_1"));
    ASSERT_TRUE(second);
    // Compares the nodes and not the pointers: two handles may be separate objects for one node,
    // and a write through one is seen through the other.
    EXPECT_EQ(*first, *second);
    EXPECT_EQ(second->getInt(QStringLiteral("page")), 12);
    EXPECT_EQ(root->getChildCount(), 1);
    EXPECT_EQ(root->getChild(QStringLiteral("nothing")), nullptr);
    EXPECT_EQ(root->getChildCount(), 1) << "getChild creates nothing";
}

TEST_F(KRStorageEntityTest, RemovingAChildRemovesItsSubtree)
{
    auto child = root->getOrCreateChild(QStringLiteral("c"));
    auto grandchild = child->getOrCreateChild(QStringLiteral("g"));
    grandchild->setText(QStringLiteral("k"), QStringLiteral("v"));
    EXPECT_TRUE(root->removeChildByName(QStringLiteral("c")));
    // The new node shares only the name with the removed one, so the old grandchild must not
    // appear under it.
    auto again = root->getOrCreateChild(QStringLiteral("c"));
    EXPECT_EQ(again->getChildCount(), 0);
    // A handle of a removed node answers defaults and refuses writes.
    EXPECT_EQ(grandchild->getText(QStringLiteral("k")), QString());
    EXPECT_FALSE(grandchild->setText(QStringLiteral("k"), QStringLiteral("again")));
    // Creating a child through a stale handle gives null, so the result has to be checked before
    // use.
    EXPECT_EQ(grandchild->getOrCreateChild(QStringLiteral("x")), nullptr);
}

TEST_F(KRStorageEntityTest, ClearRemovesAttributesAndChildren)
{
    auto history = root->getOrCreateChild(QStringLiteral("BookOpenHistoryEntity"));
    history->setText(QStringLiteral("BookOpenHistoryEntity_focusedItemISBN"), QStringLiteral("978"));
    history->getOrCreateChild(QStringLiteral("BookOpenHistoryEntity1"));
    history->getOrCreateChild(QStringLiteral("BookOpenHistoryEntity2"));
    // Empties the node from within: one attribute and two children go, and the handle stays
    // usable.
    history->clear();
    EXPECT_EQ(history->getChildCount(), 0);
    EXPECT_FALSE(history->hasAttribute(QStringLiteral("BookOpenHistoryEntity_focusedItemISBN")));
    EXPECT_EQ(root->getChildCount(), 1) << "clear keeps the node itself";
}

TEST_F(KRStorageEntityTest, EverythingSurvivesAReopen)
{
    auto window = root->getOrCreateChild(QStringLiteral("window"));
    window->setInt(QStringLiteral("window-pos-screen"), 2);
    window->setFloat(QStringLiteral("window-pos-minX"), 10.5);
    window->setBool(QStringLiteral("HideTabBarEntity"), true);
    window->setText(QStringLiteral("title"), QStringLiteral("Ünïcödé ✓"));
    // The names count down from 4 to 0, so insertion order and name order differ and a sort after
    // the reopen would be noticed.
    for (int i = 0; i < 5; ++i)
        root->getOrCreateChild(QStringLiteral("BookRecentHistoryEntity%1").arg(4 - i));
    // This handle belongs to the old store and is not covered by reopen(), so it is released here.
    window.reset();

    reopen();
    auto again = root->getChild(QStringLiteral("window"));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->getInt(QStringLiteral("window-pos-screen")), 2);
    EXPECT_DOUBLE_EQ(again->getFloat(QStringLiteral("window-pos-minX")), 10.5);
    EXPECT_TRUE(again->getBool(QStringLiteral("HideTabBarEntity")));
    EXPECT_EQ(again->getText(QStringLiteral("title")), QStringLiteral("Ünïcödé ✓"));
    ASSERT_EQ(root->getChildCount(), 6);
    // The window node is child 0, which shifts the others by one: i = 0 expects
    // BookRecentHistoryEntity4 at index 1.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(
            root->getChildByIndex(i + 1)->getName(), QStringLiteral("BookRecentHistoryEntity%1").arg(4 - i));
}

TEST_F(KRStorageEntityTest, UsesWriteAheadLog)
{
    root->setInt(QStringLiteral("x"), 1);
    // Must run while the store is open, because SQLite normally deletes this file when the last
    // connection closes.
    EXPECT_TRUE(QFileInfo::exists(path + QStringLiteral("-wal")));
}

TEST_F(KRStorageEntityTest, ClosedStoreAnswersDefaults)
{
    root->setInt(QStringLiteral("x"), 5);
    // The root handle outlives the close. It must then answer with defaults and refuse changes,
    // although the value is still in the file.
    store->close();
    EXPECT_EQ(root->getInt(QStringLiteral("x")), 0);
    EXPECT_FALSE(root->setInt(QStringLiteral("x"), 6));
    EXPECT_EQ(root->getOrCreateChild(QStringLiteral("c")), nullptr);
    reopen();
    // The value is 5 and not 6: the earlier write was kept and the refused one left no trace.
    EXPECT_EQ(root->getInt(QStringLiteral("x")), 5);
}

TEST(KRAppDataStoreTest, DefaultFileLivesInTheApplicationDataFolder)
{
    const QString path = KRAppDataStore::defaultFilePath();
    // Shows that the test environment has moved the application data folder into the scratch
    // folder.
    EXPECT_TRUE(path.startsWith(testsupport::scratchDir()));
    auto store = KRAppDataStore::open(path);
    EXPECT_TRUE(QFileInfo::exists(path));
}

TEST(KRAppDataStoreTest, GarbageFileGivesAClearErrorAndStaysUntouched)
{
    const QString path = freshPath(QStringLiteral("garbage"));
    QByteArray garbage;
    // A formula gives the same bytes on each run, such as 0 for i = 0 and 7919 % 251 = 138 for i =
    // 1. The leading zero byte already rules out the header text of an SQLite file.
    for (int i = 0; i < 8192; ++i)
        garbage.append(static_cast<char>((i * 7919) % 251));
    {
        // The inner scope closes the file, so its bytes are written out before open() reads them.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(garbage);
    }
    try {
        KRAppDataStore::open(path);
        // FAIL() records the failure and returns from the test, so the handler below sees only
        // what open() throws.
        FAIL() << "a garbage file must not open";
    } catch (const engine::StorageError& error) {
        EXPECT_EQ(error.filePath(), path);
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(path));
        EXPECT_FALSE(error.message().isEmpty());
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), garbage);
    // The refused open must not leave a side file next to the user's file either.
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-wal")));
}

TEST(KRAppDataStoreTest, DamagedDatabaseIsRefusedAndKept)
{
    const QString path = freshPath(QStringLiteral("damaged"));
    {
        auto store = KRAppDataStore::open(path);
        auto root = store->getRoot();
        // 300 texts of 200 characters make 60000 characters, far more than the three pages of 4096
        // bytes asserted below, so there are pages after the first to damage.
        for (int i = 0; i < 300; ++i)
            root->getOrCreateChild(QStringLiteral("child-%1").arg(i))
                ->setText(QStringLiteral("k"), QString(200, 'x'));
    }
    // The store is closed by now. Without side files, the main file alone decides what the next
    // open() sees.
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
    QByteArray bytes;
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        bytes = file.readAll();
        ASSERT_GT(bytes.size(), 3 * 4096);
        // Overwrite the pages after the first with noise; the header stays valid.
        for (qsizetype i = 4096; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>((i * 31) % 256);
        // readAll() leaves the position at the end, so without this step the noise would be
        // appended instead of replacing the pages.
        file.seek(0);
        file.write(bytes);
    }
    // The header still looks right, so open() has to examine more than the first page to notice
    // the damage.
    EXPECT_THROW(KRAppDataStore::open(path), engine::StorageError);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
}

TEST(KRAppDataStoreTest, NewerSchemaIsRefused)
{
    const QString path = freshPath(QStringLiteral("newer"));
    // The returned store is dropped at the end of this statement, which leaves a valid database
    // that the raw connection below can change.
    KRAppDataStore::open(path);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    // user_version is the header field that SQLite leaves to the application. The test needs 99 to
    // stay above the number of migrations.
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version=99", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    try {
        KRAppDataStore::open(path);
        FAIL() << "a newer schema must not open";
    } catch (const engine::StorageError& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("newer")));
    }
}

TEST(KRAppDataStoreTest, FolderInPlaceOfTheFileIsAnError)
{
    const QString path = freshPath(QStringLiteral("folder"));
    // A folder left from an earlier run is no problem: QFile::remove() in freshPath() does not
    // delete it, and mkpath() succeeds if it exists.
    QDir().mkpath(path);
    EXPECT_THROW(KRAppDataStore::open(path), engine::StorageError);
}

namespace {

// Opens a new store and takes the search lists of one user, guid-1, on which most checks run.
class KRUserDataStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = freshPath(testName());
        store = KRAppDataStore::open(path);
        user = store->userDataStore(QStringLiteral("guid-1"));
    }
    QString path;
    std::shared_ptr<KRAppDataStore> store;
    std::shared_ptr<KRUserDataStore> user;
};

} // namespace

TEST_F(KRUserDataStoreTest, NewestFirstAndMovedToFrontOnRepeat)
{
    user->insertTocSearch(QStringLiteral("cells"));
    user->insertTocSearch(QStringLiteral("membranes"));
    user->insertTocSearch(QStringLiteral("energy"));
    // The repeated term moves to the front instead of being stored twice, so three entries remain.
    user->insertTocSearch(QStringLiteral("cells"));
    EXPECT_EQ(user->recentTocSearches(10),
        (QStringList { QStringLiteral("cells"), QStringLiteral("energy"), QStringLiteral("membranes") }));
    EXPECT_EQ(
        user->recentTocSearches(2), (QStringList { QStringLiteral("cells"), QStringLiteral("energy") }));
    EXPECT_TRUE(user->recentTocSearches(0).isEmpty());
    // A negative LIMIT means no limit in SQLite, so a count of -3 passed on as it is would return
    // the whole list.
    EXPECT_TRUE(user->recentTocSearches(-3).isEmpty());
}

TEST_F(KRUserDataStoreTest, CaseSensitiveAndBlankIgnored)
{
    user->insertNotebookSearch(QStringLiteral("Cell"));
    user->insertNotebookSearch(QStringLiteral("cell"));
    // Empty and all-space terms are dropped without an error, so just the two spellings that
    // differ by case are left.
    user->insertNotebookSearch(QString());
    user->insertNotebookSearch(QStringLiteral("   "));
    EXPECT_EQ(
        user->recentNotebookSearches(10), (QStringList { QStringLiteral("cell"), QStringLiteral("Cell") }));
}

TEST_F(KRUserDataStoreTest, KeepsAtMostFifty)
{
    // Of the terms 0 to 59 the ten oldest, 0 to 9, are dropped, which leaves 59 down to 10. Asking
    // for 100 shows that the store makes the cut and not the argument.
    for (int i = 0; i < 60; ++i)
        user->insertFiguresSearch(QStringLiteral("term %1").arg(i));
    const QStringList all = user->recentFiguresSearches(100);
    ASSERT_EQ(all.size(), KRUserDataStore::kMaximumKept);
    EXPECT_EQ(all.first(), QStringLiteral("term 59"));
    EXPECT_EQ(all.last(), QStringLiteral("term 10"));
}

TEST_F(KRUserDataStoreTest, ScopesUsersAndBooksAreSeparate)
{
    KRBookInfo infoA;
    infoA.identifier = QStringLiteral("9781000000010");
    KRBookInfo infoB;
    infoB.identifier = QStringLiteral("9781000000027");
    const KRBook bookA(infoA);
    const KRBook bookB(infoB);
    // Every insert in this test uses a different term, so an entry that slips into another list
    // shows up as an extra one.
    user->insertBookSearch(QStringLiteral("mitochondria"), bookA);
    user->insertBookSearch(QStringLiteral("median"), bookB);
    user->insertTocSearch(QStringLiteral("toc only"));
    auto other = store->userDataStore(QStringLiteral("guid-2"));
    // The book is the same as above, so only the user keeps these two lists apart.
    other->insertBookSearch(QStringLiteral("someone else"), bookA);

    EXPECT_EQ(user->recentBookSearches(10, bookA), QStringList { QStringLiteral("mitochondria") });
    EXPECT_EQ(user->recentBookSearches(10, bookB), QStringList { QStringLiteral("median") });
    EXPECT_EQ(user->recentTocSearches(10), QStringList { QStringLiteral("toc only") });
    EXPECT_TRUE(user->recentNotebookSearches(10).isEmpty());
    EXPECT_EQ(other->recentBookSearches(10, bookA), QStringList { QStringLiteral("someone else") });

    // The empty book has no list and never reaches the store.
    const KRBook empty;
    user->insertBookSearch(QStringLiteral("ignored"), empty);
    EXPECT_TRUE(user->recentBookSearches(10, empty).isEmpty());
}

TEST_F(KRUserDataStoreTest, SurvivesAReopen)
{
    user->insertTocSearch(QStringLiteral("one"));
    user->insertTocSearch(QStringLiteral("two"));
    // The user's lists are released before the store, so nothing in memory can answer for the
    // file.
    user.reset();
    store.reset();
    store = KRAppDataStore::open(path);
    user = store->userDataStore(QStringLiteral("guid-1"));
    // The order has to come from the database too: the later term is still first after the reopen.
    EXPECT_EQ(user->recentTocSearches(10), (QStringList { QStringLiteral("two"), QStringLiteral("one") }));
}
