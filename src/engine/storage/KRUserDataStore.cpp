/*
 * Keeps the recent-search lists as rows of the recent_search table, each row belonging to a user,
 * a scope and a book identifier. The public methods only choose the scope and identifier and hand
 * over to recent() or insert(), which hold all the SQL. Order comes from a seq number per list
 * rather than from a clock: insert() gives the newest text the highest seq, and recent() reads by
 * descending seq.
 */
#include "engine/storage/KRUserDataStore.h"

#include "engine/books/KRBook.h"
#include "engine/storage/SqliteDatabase.h"

using engine::SqlValue;

namespace {
// These words are stored in the scope column, so changing one would leave the lists already saved
// under the old word unreachable.
const QString kToc = QStringLiteral("toc");
const QString kFigures = QStringLiteral("figures");
const QString kBook = QStringLiteral("book");
const QString kNotebook = QStringLiteral("notebook");
} // namespace

KRUserDataStore::KRUserDataStore(std::shared_ptr<engine::SqliteDatabase> database, QString anonymousUserGuid)
    : database_(std::move(database))
    , userGuid_(std::move(anonymousUserGuid))
{
}

QStringList KRUserDataStore::recent(const QString& scope, const QString& bookId, std::int32_t count) const
{
    QStringList texts;
    // SQLite takes a negative LIMIT as no limit, so without this check a count of -1 would return
    // the whole list.
    if (count <= 0)
        return texts;
    database_->query("SELECT text FROM recent_search WHERE user_guid = ?1 AND scope = ?2 AND book_id = ?3 "
                     "ORDER BY seq DESC LIMIT ?4",
        { userGuid_, scope, bookId, static_cast<std::int64_t>(count) },
        [&](const std::vector<SqlValue>& row) {
            if (std::holds_alternative<QString>(row[0]))
                texts.append(std::get<QString>(row[0]));
        });
    return texts;
}

void KRUserDataStore::insert(const QString& scope, const QString& bookId, const QString& text)
{
    if (text.trimmed().isEmpty())
        return;
    // Reading the highest seq and writing the next one share a transaction, so no other connection
    // can take the same number in between. The result is dropped: a failed insert leaves the list
    // as it was.
    database_->transaction([&] {
        const std::vector<SqlValue> key = { userGuid_, scope, bookId };
        const auto last = database_->queryValue("SELECT COALESCE(MAX(seq), 0) FROM recent_search WHERE "
                                                "user_guid = ?1 AND scope = ?2 AND book_id = ?3",
            key);
        if (!last || !std::holds_alternative<std::int64_t>(*last))
            return false;
        const std::int64_t seq = std::get<std::int64_t>(*last) + 1;
        // A repeated text hits the conflict clause and only gets the new seq, which moves it to
        // the front. The DELETE then looks up the seq of the 51st newest row (OFFSET 50) and
        // removes it and everything older. With 50 rows or fewer the subquery yields NULL, the
        // comparison is never true and nothing is removed.
        return database_->exec(
                   "INSERT INTO recent_search(user_guid, scope, book_id, text, seq) "
                   "VALUES (?1, ?2, ?3, ?4, ?5) "
                   "ON CONFLICT(user_guid, scope, book_id, text) DO UPDATE SET seq = excluded.seq",
                   { userGuid_, scope, bookId, text, seq })
            && database_->exec(
                "DELETE FROM recent_search WHERE user_guid = ?1 AND scope = ?2 AND book_id = ?3 AND seq <= "
                "(SELECT seq FROM recent_search WHERE user_guid = ?1 AND scope = ?2 AND book_id = ?3 "
                "ORDER BY seq DESC LIMIT 1 OFFSET ?4)",
                { userGuid_, scope, bookId, static_cast<std::int64_t>(kMaximumKept) });
    });
}

QStringList KRUserDataStore::recentTocSearches(std::int32_t count) const
{
    return recent(kToc, QString(), count);
}

void KRUserDataStore::insertTocSearch(const QString& text)
{
    insert(kToc, QString(), text);
}

QStringList KRUserDataStore::recentFiguresSearches(std::int32_t count) const
{
    return recent(kFigures, QString(), count);
}

void KRUserDataStore::insertFiguresSearch(const QString& text)
{
    insert(kFigures, QString(), text);
}

QStringList KRUserDataStore::recentBookSearches(std::int32_t count, const KRBook& book) const
{
    const QString id = book.getIdentifier();
    if (id.isEmpty())
        return {};
    return recent(kBook, id, count);
}

void KRUserDataStore::insertBookSearch(const QString& text, const KRBook& book)
{
    const QString id = book.getIdentifier();
    if (id.isEmpty())
        return;
    insert(kBook, id, text);
}

QStringList KRUserDataStore::recentNotebookSearches(std::int32_t count) const
{
    return recent(kNotebook, QString(), count);
}

void KRUserDataStore::insertNotebookSearch(const QString& text)
{
    insert(kNotebook, QString(), text);
}
