/*
 * Runs every statement through query(), which takes a cached statement from prepare(), binds the
 * values, steps through the rows and resets the statement on the way out. The constructor checks
 * an existing file on a read-only connection, reopens it for writing and then migrates it;
 * failures there close the connection and throw StorageError. Later failures are returned as false
 * or nothing, with the text kept in lastError_. Failed steps also go to reportWriteFailure(),
 * which decides whether the write failure handler hears of them. Once db_ is null, prepare() gives
 * no statement, and so later calls fail without reaching SQLite.
 */
#include "engine/storage/SqliteDatabase.h"

#include "engine/EngineErrors.h"
#include "log/Log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace engine {

namespace {

// Returns a cached statement to its unused state on every way out of query(), including an
// exception thrown by the row callback. A statement left in mid-step would keep its read
// transaction open, and old bindings would carry over into the next use.
class Reset {
public:
    explicit Reset(sqlite3_stmt* stmt)
        : stmt_(stmt)
    {
    }
    ~Reset()
    {
        if (stmt_) {
            sqlite3_reset(stmt_);
            sqlite3_clear_bindings(stmt_);
        }
    }

private:
    sqlite3_stmt* stmt_;
};

SqlValue column(sqlite3_stmt* stmt, int i)
{
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
        return static_cast<std::int64_t>(sqlite3_column_int64(stmt, i));
    case SQLITE_FLOAT:
        return sqlite3_column_double(stmt, i);
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        // The blob pointer is fetched before the byte count, the order SQLite asks for, and
        // belongs to the statement only until the next step or reset. The QString therefore takes
        // its own copy here.
        const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, i));
        return QString::fromUtf8(data, sqlite3_column_bytes(stmt, i));
    }
    default:
        return std::monostate {};
    }
}

// What a failed SQLite call says about the file.
StorageError::Kind kindOf(int rc)
{
    // Extended result codes are switched on, and their low byte is the primary code.
    // SQLITE_IOERR_WRITE, for example, is 778, and 778 & 0xff is 10, SQLITE_IOERR.
    switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
        return StorageError::Kind::Damaged;
    case SQLITE_READONLY:
        return StorageError::Kind::ReadOnly;
    case SQLITE_FULL:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_IOERR:
    case SQLITE_NOMEM:
    case SQLITE_PROTOCOL:
    case SQLITE_INTERRUPT:
        return StorageError::Kind::Passing;
    default:
        return StorageError::Kind::Unavailable;
    }
}

// A write that failed because the disk, the file or the folder cannot take
// it (rather than a refused value).
bool isStorageFailure(int rc)
{
    // Codes such as SQLITE_BUSY or SQLITE_CONSTRAINT answer false, so a lock held elsewhere or a
    // refused value is logged by fail() but never reaches the handler.
    switch (rc & 0xff) {
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return true;
    default:
        return false;
    }
}

// What a statement stores, by the table it writes.
constexpr std::pair<const char*, const char*> kStoredThings[] = {
    { "recent_search", "recent searches" },
    { "reading_position", "reading position" },
    { "print_history", "print history" },
    { "flashcard", "flashcards" },
    { "highlight", "highlights" },
    { "bookmark", "bookmarks" },
    { "attribute", "settings" },
    { "entity", "settings" },
};
constexpr int kUnknownThing = -1;

// Finds the first table name of kStoredThings that occurs anywhere in the SQL, so the order of
// that list decides when a statement mentions several tables. The result is an index into the
// list, or kUnknownThing for text such as "BEGIN IMMEDIATE".
int storedThing(const char* sql)
{
    for (int i = 0; i < int(std::size(kStoredThings)); ++i)
        if (std::strstr(sql, kStoredThings[i].first))
            return i;
    return kUnknownThing;
}

bool startsWith(const char* sql, const char* prefix)
{
    return std::strncmp(sql, prefix, std::strlen(prefix)) == 0;
}

// A counter rather than a flag, so that nested CallerTellsFailures objects work: the handler is
// used again only when the outermost one is gone. It is shared by all databases used on the
// thread, and each object must be destroyed on the thread that created it.
thread_local int t_callerTells = 0;

} // namespace

SqliteDatabase::CallerTellsFailures::CallerTellsFailures()
{
    ++t_callerTells;
}

SqliteDatabase::CallerTellsFailures::~CallerTellsFailures()
{
    --t_callerTells;
}

void SqliteDatabase::reportWriteFailure(const char* sql, int rc) const
{
    if (!isStorageFailure(rc))
        return;
    // This branch leaves writeFailing_ and lastFailureReport_ alone, so a failure told by the
    // caller does not use up the one report the handler would get for a later failure elsewhere.
    if (t_callerTells > 0) {
        const int thing = storedThing(sql);
        LOG_ERROR("Storage {}: {} could not be stored ({}); the user is told by the editor", filePath_,
            thing == kUnknownThing ? "data" : kStoredThings[thing].second,
            QString::fromUtf8(db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc)));
        return;
    }
    // Once for a stretch of failures: again only after a write was kept and
    // a while has passed (on a nearly full disk some writes still fit).
    constexpr std::int64_t kQuietMs = 60 * 1000;
    const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
    const std::int64_t last = lastFailureReport_.load();
    // exchange() marks the stretch as failing even when the time rule keeps this failure quiet.
    // Say a failure is reported at 0 s, a write is kept at 10 s and another fails at 20 s: that
    // one is silent because 20000 is below 60000, and later ones stay silent until a write is kept
    // again.
    if (writeFailing_.exchange(true) || (last != 0 && now - last < kQuietMs))
        return;
    lastFailureReport_ = now;
    // A failing COMMIT was about the writes before it.
    const bool bare = startsWith(sql, "COMMIT") || startsWith(sql, "BEGIN") || startsWith(sql, "ROLLBACK");
    // query() records the subject of each writing statement in lastWriteThing_, and a COMMIT does
    // not overwrite it. A COMMIT after an insert into bookmark is therefore reported as
    // "bookmarks".
    const int thing = bare ? lastWriteThing_.load() : storedThing(sql);
    const QString what
        = thing == kUnknownThing ? QStringLiteral("data") : QString::fromLatin1(kStoredThings[thing].second);
    const QString reason = QString::fromUtf8(db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
    LOG_ERROR("Storage {}: {} could not be stored ({})", filePath_, what, reason);
    // Both report fields are already set here, so a write that fails inside the handler does not
    // call the handler again.
    if (writeFailureHandler_)
        writeFailureHandler_(what, reason);
}

bool SqliteDatabase::checkpoint()
{
    if (!db_)
        return false;
    int logFrames = 0;
    int folded = 0;
    // TRUNCATE mode succeeds only when the whole log was folded and cut to zero length. If another
    // connection still uses the log, SQLite waits for the busy timeout and then answers
    // SQLITE_BUSY, which ends as false here.
    const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &logFrames, &folded);
    if (rc != SQLITE_OK) {
        fail("checkpoint", rc);
        return false;
    }
    return true;
}

bool SqliteDatabase::limitSizeForTesting()
{
    // The present page count becomes the ceiling: a file of 12 pages can get no 13th, though free
    // space inside the 12 can still be filled. The limit belongs to this connection and is not
    // stored in the file.
    const auto pages = queryValue("PRAGMA page_count");
    if (!pages || !std::holds_alternative<std::int64_t>(*pages))
        return false;
    // PRAGMA takes no bound parameters; the count is our own integer.
    const std::string pragma = "PRAGMA max_page_count=" + std::to_string(std::get<std::int64_t>(*pages));
    return sqlite3_exec(db_, pragma.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

void SqliteDatabase::checkReadOnly(const std::vector<std::string>& migrations)
{
    openConnection(SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX);
    // Opening a file does not yet read it. This first query makes SQLite load the header and the
    // schema, so a file that is not a database is found here.
    execOrThrow("SELECT count(*) FROM sqlite_master", "is not a readable database");
    // Checked before the integrity check, so a file from a newer build is named as such without
    // first scanning all of it.
    checkSchemaVersion(static_cast<int>(migrations.size()));
    sqlite3_stmt* stmt = nullptr;
    int step = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &stmt, nullptr);
    QString result;
    if (step == SQLITE_OK) {
        step = sqlite3_step(stmt);
        if (step == SQLITE_ROW)
            result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    }
    // This statement is not in the cache, so close() would not finalize it; it has to go before
    // either of the throws below.
    sqlite3_finalize(stmt);
    if (step != SQLITE_ROW && step != SQLITE_DONE && step != SQLITE_OK)
        throwAndClose(QStringLiteral("cannot be checked (%1)").arg(QString::fromUtf8(sqlite3_errstr(step))),
            kindOf(step));
    // quick_check answers a single row "ok" for a sound file and otherwise rows describing the
    // problems, so the first row is enough.
    if (result != QLatin1String("ok"))
        throwAndClose(QStringLiteral("is damaged (integrity check failed)"), StorageError::Kind::Damaged);
    // Besides freeing db_ for the writable connection, this empties the statement cache, whose
    // user_version statement belongs to the read-only connection and could not be used with the
    // next one.
    close();
}

SqliteDatabase::SqliteDatabase(QString filePath, const std::vector<std::string>& migrations)
    : filePath_(std::move(filePath))
{
    const QFileInfo info(filePath_);
    if (info.exists() && !info.isFile())
        throw StorageError(filePath_, QStringLiteral("is not a file"), StorageError::Kind::Unavailable);
    if (!QDir().mkpath(info.absolutePath()))
        throw StorageError(
            filePath_, QStringLiteral("its folder cannot be created"), StorageError::Kind::Unavailable);

    // A store that can only be read is said as such, not as an unreadable
    // database (the write-ahead log needs its folder writable too).
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    // The file itself is tested only if it existed when info was read; for a new store, write
    // access to the folder is enough.
    if (::access(folder.constData(), W_OK) != 0
        || (info.exists() && ::access(QFile::encodeName(filePath_).constData(), W_OK) != 0))
        throw StorageError(filePath_,
            QStringLiteral("can only be read (%1)").arg(QString::fromLocal8Bit(std::strerror(errno))),
            StorageError::Kind::ReadOnly);

    // Read before anything is written: a file that is not a database, is
    // damaged or comes from a newer build fails here, still untouched.
    if (info.exists() && info.size() > 0)
        checkReadOnly(migrations);

    openConnection(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX);
    execOrThrow("PRAGMA journal_mode=WAL", "cannot use write-ahead logging");
    // SQLite does not report an error when it cannot switch the journal mode; it keeps the old one
    // and returns its name. The mode is therefore read back and compared.
    const auto mode = queryValue("PRAGMA journal_mode");
    if (!mode || !std::holds_alternative<QString>(*mode)
        || std::get<QString>(*mode).compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        throwAndClose(QStringLiteral("cannot use write-ahead logging (%1)").arg(lastError_),
            StorageError::Kind::Unavailable);
    // Both settings last only as long as the connection, so they are made at every opening.
    // foreign_keys has no effect inside a transaction and must come before migrate(), which opens
    // one for each step.
    exec("PRAGMA synchronous=FULL");
    exec("PRAGMA foreign_keys=ON");
    migrate(migrations);
}

SqliteDatabase::~SqliteDatabase()
{
    close();
}

// Statements are finalized before their connection is closed. Calling this again does nothing,
// since the cache is then empty and db_ is null.
void SqliteDatabase::close()
{
    for (auto& [sql, stmt] : statements_)
        sqlite3_finalize(stmt);
    statements_.clear();
    if (db_)
        sqlite3_close_v2(db_);
    db_ = nullptr;
}

// Closes explicitly because a constructor that throws does not run its own destructor, so the
// connection would otherwise stay open.
void SqliteDatabase::throwAndClose(const QString& message, StorageError::Kind kind)
{
    close();
    LOG_ERROR("Storage {}: {}", filePath_, message);
    throw StorageError(filePath_, message, kind);
}

void SqliteDatabase::openConnection(int flags)
{
    // SQLite usually hands out a connection even when opening fails, and throwAndClose() releases
    // it.
    const int rc = sqlite3_open_v2(filePath_.toUtf8().constData(), &db_, flags, nullptr);
    if (rc != SQLITE_OK)
        throwAndClose(
            QStringLiteral("cannot be opened (%1)").arg(QString::fromUtf8(sqlite3_errstr(rc))), kindOf(rc));
    sqlite3_extended_result_codes(db_, 1);
    // Waits up to two seconds for a lock held by another connection before a statement fails with
    // SQLITE_BUSY.
    sqlite3_busy_timeout(db_, 2000);
}

void SqliteDatabase::execOrThrow(const char* sql, const char* failure)
{
    char* message = nullptr;
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
    if (rc == SQLITE_OK)
        return;
    // The message is copied first, because it is freed on the next line and the connection it came
    // from is closed before the exception is thrown.
    const QString text = QString::fromUtf8(message ? message : sqlite3_errmsg(db_));
    sqlite3_free(message);
    throwAndClose(QStringLiteral("%1 (%2)").arg(QLatin1String(failure), text), kindOf(rc));
}

int SqliteDatabase::checkSchemaVersion(int known)
{
    const int version = schemaVersion();
    if (version < 0)
        throwAndClose(QStringLiteral("its schema version cannot be read"), StorageError::Kind::Damaged);
    // With three migrations known is 3: a file at version 2 is accepted and upgraded later, while
    // one at version 4 is refused.
    if (version > known)
        throwAndClose(QStringLiteral("was written by a newer version (schema %1, this build knows %2)")
                          .arg(version)
                          .arg(known),
            StorageError::Kind::NewerSchema);
    return version;
}

// A migration is identified by its position alone. A file at version 1 with three migrations runs
// entries 1 and 2 and ends at version 3, so new steps belong at the end and existing ones must
// keep their place. If a step fails, the steps before it stay committed.
void SqliteDatabase::migrate(const std::vector<std::string>& migrations)
{
    const int known = static_cast<int>(migrations.size());
    int version = checkSchemaVersion(known);
    while (version < known) {
        const std::string& step = migrations[static_cast<std::size_t>(version)];
        const int next = version + 1;
        const bool ok = transaction([&] {
            char* message = nullptr;
            if (sqlite3_exec(db_, step.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
                lastError_ = QString::fromUtf8(message ? message : sqlite3_errmsg(db_));
                sqlite3_free(message);
                return false;
            }
            // PRAGMA takes no bound parameters; next is our own integer.
            const std::string pragma = "PRAGMA user_version=" + std::to_string(next);
            // The version number is written in the same transaction as the step, so an
            // interruption leaves either both or neither, and a step is never run twice.
            return sqlite3_exec(db_, pragma.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
        });
        if (!ok)
            throwAndClose(QStringLiteral("cannot be upgraded to schema %1 (%2)").arg(next).arg(lastError_),
                StorageError::Kind::Passing);
        LOG_DEBUG("Storage {}: schema upgraded to {}", filePath_, next);
        version = next;
    }
}

int SqliteDatabase::schemaVersion() const
{
    const auto value = queryValue("PRAGMA user_version");
    // A new database answers 0, so -1 is free to mean that the version could not be read.
    if (!value || !std::holds_alternative<std::int64_t>(*value))
        return -1;
    return static_cast<int>(std::get<std::int64_t>(*value));
}

void SqliteDatabase::fail(const char* what, int rc) const
{
    // sqlite3_errmsg describes the latest call on the connection, so this has to run before any
    // other SQLite call is made.
    lastError_ = QStringLiteral("%1: %2 (%3)")
                     .arg(QString::fromUtf8(what), QString::fromUtf8(db_ ? sqlite3_errmsg(db_) : "closed"))
                     .arg(rc);
    LOG_ERROR("Storage {}: {}", filePath_, lastError_);
}

// Keeps one statement per SQL text until close(). Changing values belong in bound parameters,
// since each different text would add another entry. A row callback must not run the SQL text that
// is calling it, because it would get the same statement in mid-step.
sqlite3_stmt* SqliteDatabase::prepare(const char* sql) const
{
    if (!db_)
        return nullptr;
    const auto found = statements_.find(sql);
    if (found != statements_.end())
        return found->second;
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        fail(sql, rc);
        return nullptr;
    }
    statements_.emplace(sql, stmt);
    return stmt;
}

bool SqliteDatabase::bind(sqlite3_stmt* stmt, const std::vector<SqlValue>& params) const
{
    // SQLite numbers parameters from 1, so the first value goes to ?1.
    int index = 1;
    for (const SqlValue& value : params) {
        int rc = SQLITE_OK;
        if (std::holds_alternative<std::int64_t>(value)) {
            rc = sqlite3_bind_int64(stmt, index, std::get<std::int64_t>(value));
        } else if (std::holds_alternative<double>(value)) {
            rc = sqlite3_bind_double(stmt, index, std::get<double>(value));
        } else if (std::holds_alternative<QString>(value)) {
            const QByteArray utf8 = std::get<QString>(value).toUtf8();
            // SQLITE_TRANSIENT makes SQLite take its own copy; utf8 is gone at the end of this
            // branch, before the statement is stepped.
            rc = sqlite3_bind_text64(stmt, index, utf8.constData(), static_cast<sqlite3_uint64>(utf8.size()),
                SQLITE_TRANSIENT, SQLITE_UTF8);
        } else {
            rc = sqlite3_bind_null(stmt, index);
        }
        if (rc != SQLITE_OK) {
            fail("bind", rc);
            return false;
        }
        ++index;
    }
    return true;
}

bool SqliteDatabase::exec(const char* sql, const std::vector<SqlValue>& params)
{
    return query(sql, params, [](const std::vector<SqlValue>&) {});
}

// The values vector is reused for every row, so a callback must copy what it wants to keep. A step
// can fail after some rows were delivered, so false does not mean that the callback was never
// called.
bool SqliteDatabase::query(const char* sql, const std::vector<SqlValue>& params,
    const std::function<void(const std::vector<SqlValue>&)>& row) const
{
    sqlite3_stmt* stmt = prepare(sql);
    if (!stmt)
        return false;
    Reset reset(stmt);
    if (!bind(stmt, params))
        return false;
    const int columns = sqlite3_column_count(stmt);
    std::vector<SqlValue> values(static_cast<std::size_t>(columns));
    // SQLite counts BEGIN IMMEDIATE as writing but COMMIT as read-only. That is why COMMIT is
    // tested by name below, and why it leaves the subject of the last write in place.
    const bool writes = !sqlite3_stmt_readonly(stmt);
    if (writes)
        lastWriteThing_ = storedThing(sql);
    for (;;) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE) {
            // Stored for good: a write outside a transaction, or a commit.
            if ((writes || startsWith(sql, "COMMIT")) && sqlite3_get_autocommit(db_))
                writeFailing_ = false;
            return true;
        }
        if (rc != SQLITE_ROW) {
            fail(sql, rc);
            reportWriteFailure(sql, rc);
            return false;
        }
        for (int i = 0; i < columns; ++i)
            values[static_cast<std::size_t>(i)] = column(stmt, i);
        row(values);
    }
}

// Nothing is returned both when the query fails and when it has no rows. A row holding SQL NULL
// gives a present value containing std::monostate, so callers check the type as well.
std::optional<SqlValue> SqliteDatabase::queryValue(const char* sql, const std::vector<SqlValue>& params) const
{
    std::optional<SqlValue> result;
    const bool ok = query(sql, params, [&](const std::vector<SqlValue>& values) {
        if (!result && !values.empty())
            result = values.front();
    });
    if (!ok)
        return std::nullopt;
    return result;
}

std::int64_t SqliteDatabase::lastInsertRowId() const
{
    return db_ ? sqlite3_last_insert_rowid(db_) : 0;
}

int SqliteDatabase::changes() const
{
    return db_ ? sqlite3_changes(db_) : 0;
}

// A nested call that answers false undoes nothing by itself; the outer work must pass the false on
// for the whole to be rolled back.
bool SqliteDatabase::transaction(const std::function<bool()>& work)
{
    if (!db_)
        return false;
    if (transactionDepth_ > 0) {
        // Joined: the outermost call commits or rolls back.
        return work();
    }
    // IMMEDIATE takes the write lock at the start, so waiting for another writer happens here,
    // before work has run, and not halfway through it.
    if (!exec("BEGIN IMMEDIATE"))
        return false;
    ++transactionDepth_;
    bool ok = false;
    try {
        ok = work();
    } catch (...) {
        // The depth is lowered before the exception travels on; otherwise every later transaction
        // would be taken for a nested one and never be committed.
        --transactionDepth_;
        exec("ROLLBACK");
        throw;
    }
    --transactionDepth_;
    // When work answers false the COMMIT is skipped and the transaction is still open. A COMMIT
    // refused with SQLITE_BUSY leaves it open too, and both cases are rolled back below.
    if (ok && exec("COMMIT"))
        return true;
    // A commit that failed for want of room has rolled back already.
    if (!sqlite3_get_autocommit(db_))
        exec("ROLLBACK");
    return false;
}

} // namespace engine
