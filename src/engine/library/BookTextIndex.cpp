#include "engine/library/BookTextIndex.h"

#include "engine/books/EpubBook.h"
#include "engine/storage/SqliteDatabase.h"
#include "log/Log.h"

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

} // namespace

BookTextIndex::BookTextIndex(const QString& filePath)
    : filePath_(filePath)
    , db_(std::make_unique<SqliteDatabase>(filePath, kMigrations))
{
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
    // The words hold letters and digits only; each becomes a quoted term,
    // the last a prefix, so nothing in a query can change the shape of the
    // match.
    QStringList terms;
    for (const QString& word : words)
        terms << QLatin1Char('"') + word + QLatin1Char('"');
    terms.last() += QLatin1Char('*');
    const QString match = terms.join(QLatin1Char(' '));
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
