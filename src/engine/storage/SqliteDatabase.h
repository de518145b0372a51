#pragma once

// A thin owner of one SQLite connection: cached prepared statements with
// bound parameters only, transactions, and schema migrations keyed by
// PRAGMA user_version. Used by the stores of this folder.

#include "engine/EngineErrors.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// One value bound to or read from a statement.
using SqlValue = std::variant<std::monostate, std::int64_t, double, QString>;

class SqliteDatabase {
public:
    // Opens (creating when absent) the database at filePath. An existing file
    // is first checked on a read-only connection (a SQLite database, its
    // schema version not newer than the migrations know, quick_check); only
    // then is it opened for writing, switched to WAL and brought up to date
    // with the migrations (migration i takes user_version i to i + 1).
    // Throws StorageError naming the file, with its kind, when the file
    // cannot be opened, is not a database, is damaged or has a newer schema;
    // such a file is never written to.
    SqliteDatabase(QString filePath, const std::vector<std::string>& migrations);
    ~SqliteDatabase();

    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    const QString& filePath() const { return filePath_; }
    int schemaVersion() const;

    // Runs one statement with the parameters bound in order. Returns false
    // (and logs) on failure.
    bool exec(const char* sql, const std::vector<SqlValue>& params = {});
    // Runs a query; calls row for every result row with its column values.
    bool query(const char* sql, const std::vector<SqlValue>& params,
        const std::function<void(const std::vector<SqlValue>&)>& row) const;
    // The first column of the first row, or nothing.
    std::optional<SqlValue> queryValue(const char* sql, const std::vector<SqlValue>& params = {}) const;
    std::int64_t lastInsertRowId() const;
    int changes() const;

    // Runs work inside one IMMEDIATE transaction: committed when work returns
    // true, rolled back when it returns false or throws. Nested calls join the
    // outer transaction.
    bool transaction(const std::function<bool()>& work);

    // Closes the connection; every later call fails (returns false or
    // nothing) without touching the file.
    void close();
    bool isOpen() const { return db_ != nullptr; }

    // Called at the first write that fails for want of room, permission or a
    // working disk after one that was kept, at most once a minute (so once
    // for a stretch of such failures), on the writing thread: what the write was about (one of
    // "settings", "recent searches", "highlights", "bookmarks", "reading
    // position", "print history", "flashcards", "data") and SQLite's reason.
    using WriteFailureHandler = std::function<void(const QString& what, const QString& reason)>;
    void setWriteFailureHandler(WriteFailureHandler handler) { writeFailureHandler_ = std::move(handler); }

    // While one lives, the failed writes of this thread are told to the user
    // by the caller (an editor that keeps what was typed and says so at every
    // failure): they are logged with their reason but not handed to the
    // write failure handler.
    class CallerTellsFailures {
    public:
        CallerTellsFailures();
        ~CallerTellsFailures();
        CallerTellsFailures(const CallerTellsFailures&) = delete;
        CallerTellsFailures& operator=(const CallerTellsFailures&) = delete;
    };

    // Folds the write-ahead log into the database file and empties it (at a
    // clean end). False when it could not be done completely.
    bool checkpoint();

    // Tests: a store that cannot grow beyond its present size, as on a full
    // disk (every write that needs room fails with "database or disk is full").
    bool limitSizeForTesting();

    // Records a failure found by a caller (a refused value) as the last error.
    void setLastError(QString message) const { lastError_ = std::move(message); }

    // The text of the last failure, for diagnostics.
    const QString& lastError() const { return lastError_; }

    // The connection itself, for SQLite's own hooks (tests that stop a
    // process in the middle of a statement); none once closed.
    sqlite3* handle() const { return db_; }

private:
    sqlite3_stmt* prepare(const char* sql) const;
    bool bind(sqlite3_stmt* stmt, const std::vector<SqlValue>& params) const;
    void fail(const char* what, int rc) const;
    void reportWriteFailure(const char* sql, int rc) const;
    void migrate(const std::vector<std::string>& migrations);
    [[noreturn]] void throwAndClose(const QString& message, StorageError::Kind kind);
    void checkReadOnly(const std::vector<std::string>& migrations);
    // Opens the file with the given flags, extended codes and a busy wait.
    void openConnection(int flags);
    // Runs a statement without results; a failure closes and throws
    // "<failure> (<SQLite's message>)".
    void execOrThrow(const char* sql, const char* failure);
    // The stored schema version, refused when unreadable or newer than known.
    int checkSchemaVersion(int known);

    QString filePath_;
    sqlite3* db_ = nullptr;
    mutable std::unordered_map<std::string, sqlite3_stmt*> statements_;
    mutable QString lastError_;
    int transactionDepth_ = 0;
    WriteFailureHandler writeFailureHandler_;
    mutable std::atomic<bool> writeFailing_ { false };
    mutable std::atomic<std::int64_t> lastFailureReport_ { 0 }; // ms since 1970, 0 = never
    mutable std::atomic<int> lastWriteThing_ { -1 }; // what a failing COMMIT was about
};

} // namespace engine
