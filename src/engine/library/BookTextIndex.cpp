#include "engine/library/BookTextIndex.h"

#include "engine/books/EpubBook.h"
#include "engine/storage/SqliteDatabase.h"
#include "log/Log.h"

#include <sqlite3.h>

#include <QSet>

#include <algorithm>

namespace engine {
namespace {

const std::vector<std::string> kMigrations {
    "CREATE TABLE indexed_book (book_id TEXT PRIMARY KEY, stamp TEXT NOT NULL);"
    "CREATE VIRTUAL TABLE passage USING fts5(text, book_id UNINDEXED, spine UNINDEXED, start UNINDEXED,"
    " tokenize = 'unicode61 remove_diacritics 2');",
};

std::int64_t intOf(const SqlValue& value)
{
    return std::holds_alternative<std::int64_t>(value) ? std::get<std::int64_t>(value) : 0;
}

// The passage table's hit count: the distinct token positions of the text
// that any word of the query matched, read from the index's position lists.
void hitCount(const Fts5ExtensionApi* api, Fts5Context* fts, sqlite3_context* context, int, sqlite3_value**)
{
    int count = 0;
    if (api->xInstCount(fts, &count) != SQLITE_OK) {
        sqlite3_result_error(context, "the hits cannot be counted", -1);
        return;
    }
    std::vector<int> offsets;
    offsets.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        int phrase = 0;
        int column = 0;
        int offset = 0;
        if (api->xInst(fts, i, &phrase, &column, &offset) == SQLITE_OK && column == 0)
            offsets.push_back(offset);
    }
    std::sort(offsets.begin(), offsets.end());
    sqlite3_result_int(context, int(std::unique(offsets.begin(), offsets.end()) - offsets.begin()));
}

fts5_api* fts5Api(sqlite3* db)
{
    fts5_api* api = nullptr;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &statement, nullptr) == SQLITE_OK) {
        sqlite3_bind_pointer(statement, 1, static_cast<void*>(&api), "fts5_api_ptr", nullptr);
        sqlite3_step(statement);
    }
    sqlite3_finalize(statement);
    return api;
}

} // namespace

BookTextIndex::BookTextIndex(const QString& filePath)
    : filePath_(filePath)
    , db_(std::make_unique<SqliteDatabase>(filePath, kMigrations))
{
    fts5_api* api = fts5Api(db_->handle());
    hitCountRegistered_
        = api && api->xCreateFunction(api, "passage_hits", nullptr, &hitCount, nullptr) == SQLITE_OK;
    if (!hitCountRegistered_)
        LOG_WARN("the full-text index counts hits in the passages' texts");
}

QString BookTextIndex::matchExpression(const QStringList& words)
{
    // The words hold letters and digits only; each becomes a quoted term,
    // the last a prefix, so nothing in a query can change the shape of the
    // match.
    QStringList terms;
    for (const QString& word : words)
        terms << QLatin1Char('"') + word + QLatin1Char('"');
    terms.last() += QLatin1Char('*');
    return terms.join(QLatin1Char(' '));
}

std::map<QString, std::vector<BookTextIndex::CountedPassage>> BookTextIndex::countHits(
    const QStringList& words, const QStringList& bookIds) const
{
    std::map<QString, std::vector<CountedPassage>> out;
    if (words.isEmpty() || bookIds.isEmpty())
        return out;
    const QSet<QString> wanted(bookIds.begin(), bookIds.end());
    const auto text = [](const SqlValue& value) {
        return std::holds_alternative<QString>(value) ? std::get<QString>(value) : QString();
    };
    const auto add = [&](const std::vector<SqlValue>& row, int hits) {
        out[text(row[1])].push_back(
            { intOf(row[0]), std::int32_t(intOf(row[2])), std::int32_t(intOf(row[3])), hits });
    };
    {
        std::lock_guard lock(mutex_);
        if (hitCountRegistered_)
            db_->query("SELECT rowid, book_id, spine, start, passage_hits(passage) FROM passage"
                       " WHERE passage MATCH ?",
                { matchExpression(words) }, [&](const std::vector<SqlValue>& row) {
                    if (wanted.contains(text(row[1])))
                        add(row, int(intOf(row[4])));
                });
        else
            db_->query("SELECT rowid, book_id, spine, start, text FROM passage WHERE passage MATCH ?",
                { matchExpression(words) }, [&](const std::vector<SqlValue>& row) {
                    if (wanted.contains(text(row[1])))
                        add(row, int(findWordMatches(text(row[4]), words).size()));
                });
    }
    for (auto& [book, passages] : out)
        std::sort(passages.begin(), passages.end(), [](const CountedPassage& a, const CountedPassage& b) {
            return a.spine != b.spine ? a.spine < b.spine : a.start < b.start;
        });
    return out;
}

std::vector<KRBookTextToken> BookTextIndex::hitsReadLazily(
    const std::vector<CountedPassage>& passages, const QStringList& words, const EpubBook* book) const
{
    std::vector<KRBookTextToken> tokens;
    const std::weak_ptr<const BookTextIndex> self = weak_from_this();
    std::int32_t id = 0;
    for (const CountedPassage& counted : passages) {
        const QString documentId = book && counted.spine >= 0 && counted.spine < book->spineCount()
            ? book->spineItem(counted.spine).idref
            : QString();
        const std::int64_t rowid = counted.rowid;
        auto passage = std::make_shared<const KRBookTextPassage>(
            counted.spine, counted.start, documentId, words, [self, rowid] {
                auto index = self.lock();
                return index ? index->passageText(rowid) : QString();
            });
        for (int ordinal = 0; ordinal < counted.hits; ++ordinal)
            tokens.emplace_back(id++, passage, ordinal);
    }
    return tokens;
}

QString BookTextIndex::passageText(std::int64_t rowid) const
{
    std::lock_guard lock(mutex_);
    const auto value = db_->queryValue("SELECT text FROM passage WHERE rowid = ?", { rowid });
    return value && std::holds_alternative<QString>(*value) ? std::get<QString>(*value) : QString();
}

BookTextIndex::~BookTextIndex() = default;

bool BookTextIndex::isIndexed(const QString& bookId, const QString& stamp) const
{
    std::lock_guard lock(mutex_);
    const auto stored = db_->queryValue("SELECT stamp FROM indexed_book WHERE book_id = ?", { bookId });
    return stored && std::holds_alternative<QString>(*stored) && std::get<QString>(*stored) == stamp;
}

void BookTextIndex::ensureIndexed(const QString& bookId, const QString& stamp, const EpubBook& book)
{
    if (isIndexed(bookId, stamp))
        return;
    std::lock_guard lock(mutex_);
    const bool stored = db_->transaction([&] {
        if (!db_->exec("DELETE FROM passage WHERE book_id = ?", { bookId }))
            return false;
        for (int spine = 0; spine < book.spineCount(); ++spine) {
            const QString text = book.documentText(spine);
            qsizetype start = 0;
            while (start < text.size()) {
                qsizetype end = text.indexOf(QLatin1Char('\n'), start);
                if (end < 0)
                    end = text.size();
                const QString paragraph = text.mid(start, end - start);
                if (!paragraph.trimmed().isEmpty()
                    && !db_->exec("INSERT INTO passage (text, book_id, spine, start) VALUES (?, ?, ?, ?)",
                        { paragraph, bookId, std::int64_t(spine), std::int64_t(start) }))
                    return false;
                start = end + 1;
            }
        }
        return db_->exec("INSERT INTO indexed_book (book_id, stamp) VALUES (?, ?)"
                         " ON CONFLICT(book_id) DO UPDATE SET stamp = excluded.stamp",
            { bookId, stamp });
    });
    if (!stored)
        LOG_ERROR("the text of book {} could not be indexed: {}", bookId, db_->lastError());
}

void BookTextIndex::remove(const QString& bookId)
{
    std::lock_guard lock(mutex_);
    db_->transaction([&] {
        return db_->exec("DELETE FROM passage WHERE book_id = ?", { bookId })
            && db_->exec("DELETE FROM indexed_book WHERE book_id = ?", { bookId });
    });
}

std::vector<KRBookTextToken> BookTextIndex::search(
    const QString& bookId, const QStringList& words, const EpubBook* book) const
{
    std::vector<KRBookTextToken> tokens;
    if (words.isEmpty())
        return tokens;
    const QString match = matchExpression(words);
    struct Row {
        std::int64_t spine;
        std::int64_t start;
        QString text;
    };
    std::vector<Row> rows;
    {
        std::lock_guard lock(mutex_);
        db_->query("SELECT spine, start, text FROM passage WHERE passage MATCH ? AND book_id = ?",
            { match, bookId }, [&](const std::vector<SqlValue>& row) {
                rows.push_back({ intOf(row[0]), intOf(row[1]),
                    std::holds_alternative<QString>(row[2]) ? std::get<QString>(row[2]) : QString() });
            });
    }
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        return a.spine != b.spine ? a.spine < b.spine : a.start < b.start;
    });
    std::int32_t id = 0;
    for (const Row& row : rows) {
        const auto spine = static_cast<std::int32_t>(row.spine);
        const QString documentId
            = book && spine >= 0 && spine < book->spineCount() ? book->spineItem(spine).idref : QString();
        for (const auto& [offset, length] : findWordMatches(row.text, words))
            tokens.emplace_back(id++,
                KRBookLocation(spine, static_cast<std::int32_t>(row.start + offset), documentId), length,
                row.text);
    }
    return tokens;
}

} // namespace engine
