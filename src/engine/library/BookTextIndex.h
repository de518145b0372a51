#pragma once

// The full-text index of the books on the device: one SQLite FTS5 table of
// the books' paragraphs, kept in one file per user. A book is (re)indexed
// when it is searched and its copy changed since it was indexed. Safe to use
// from any thread (one call at a time).

#include "engine/library/KRBookSearch.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <vector>

namespace engine {

class EpubBook;
class SqliteDatabase;

class BookTextIndex {
public:
    // Opens or creates the index file; throws StorageError when it cannot.
    explicit BookTextIndex(const QString& filePath);
    ~BookTextIndex();

    // Indexes the book's spine documents unless the stored stamp equals
    // stamp (the copy's size and time).
    void ensureIndexed(const QString& bookId, const QString& stamp, const EpubBook& book);
    // Forgets a book (its copy left the device).
    void remove(const QString& bookId);
    bool isIndexed(const QString& bookId, const QString& stamp) const;

    // Every match of the words in the book's passages that hold all of them,
    // in book order; empty for no words. With the book, the locations carry
    // their spine documents' identifiers.
    std::vector<KRBookTextToken> search(
        const QString& bookId, const QStringList& words, const EpubBook* book = nullptr) const;

    const QString& filePath() const { return filePath_; }

private:
    QString filePath_;
    mutable std::mutex mutex_;
    std::unique_ptr<SqliteDatabase> db_;
};

} // namespace engine
