#pragma once

// The full-text index of the books on the device: one SQLite FTS5 table of
// the books' paragraphs, kept in one file per user. A book is (re)indexed
// when it is searched and its copy changed since it was indexed. Safe to use
// from any thread (one call at a time).

#include "engine/library/KRBookSearch.h"
#include "rx/Rx.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace engine {

class EpubBook;
class SqliteDatabase;

class BookTextIndex : public std::enable_shared_from_this<BookTextIndex> {
public:
    // Opens or creates the index file; throws StorageError when it cannot.
    explicit BookTextIndex(const QString& filePath);
    ~BookTextIndex();

    // Indexes the book's spine documents unless the stored stamp equals
    // stamp (the copy's size and time), in steps as indexStep() takes them.
    void ensureIndexed(const QString& bookId, const QString& stamp, const EpubBook& book);
    // One step of a book's indexing: at most `passages` more passages, with
    // their words' counts and the place reached, in one transaction (the
    // index is held for that step only). A copy whose indexing stopped part
    // way (the program ended) goes on from where its last step ended; another
    // copy starts again. Done once the book is indexed.
    enum class Step { Going, Done, Failed };
    Step indexStep(const QString& bookId, const QString& stamp, const EpubBook& book, int passages);
    // Whether a book's indexing has begun and not ended.
    bool isIndexing(const QString& bookId) const;
    // Forgets a book (its copy left the device).
    void remove(const QString& bookId);
    bool isIndexed(const QString& bookId, const QString& stamp) const;

    // Every match of the words in the book's passages that hold all of them,
    // in book order; empty for no words. With the book, the locations carry
    // their spine documents' identifiers.
    std::vector<KRBookTextToken> search(
        const QString& bookId, const QStringList& words, const EpubBook* book = nullptr) const;

    // A book's search: every match in the passages that hold every word,
    // inside the ranges (anywhere when there are none), in book order, as
    // the content search of the library counts them. Only passages that
    // cross a range's edge are read here; the others when their hits are
    // first looked at.
    std::vector<KRBookTextToken> searchBook(const QString& bookId, const QStringList& words,
        const EpubBook* book, const std::vector<KRBookTextRange>& ranges = {}) const;
    // The first hits of searchBook(), read from the book's first passages
    // that hold every word (at most `passages` of them, in book order): the
    // same hits, with the same identifiers, as the whole search begins with.
    // Complete when no passage was left unread.
    struct FirstHits {
        std::vector<KRBookTextToken> tokens;
        bool complete = true;
    };
    FirstHits searchBookFirst(const QString& bookId, const QStringList& words, const EpubBook* book,
        const std::vector<KRBookTextRange>& ranges, int passages) const;
    // searchBookFirst() over the whole book, answered only when it waits for
    // nothing: no other call holds the index and the book is indexed from the
    // copy of this stamp. None otherwise. The hits' passages come read.
    std::optional<FirstHits> searchBookFirstIfFree(const QString& bookId, const QString& stamp,
        const QStringList& words, const EpubBook* book, int passages) const;

    // A passage that holds all the words of a search, with the number of
    // its hits.
    struct CountedPassage {
        std::int64_t rowid = 0;
        std::int32_t spine = 0;
        std::int32_t start = 0;
        int hits = 0;
        // The passage's text when it was read with the match (else null).
        QString text;
    };
    // Every passage of the books that holds all the words, per book in book
    // order, with its hits counted from the index's positions alone: no
    // passage text is read. One query for all the books.
    std::map<QString, std::vector<CountedPassage>> countHits(
        const QStringList& words, const QStringList& bookIds) const;
    // The hits of search(), counted as countHits() does; each reads its
    // passage (through the index, which it keeps alive) when first asked
    // for its place, length or text.
    std::vector<KRBookTextToken> hitsReadLazily(const std::vector<CountedPassage>& passages,
        const QStringList& words, const EpubBook* book = nullptr) const;
    // The content search of indexed books: per book with hits, in the
    // books' order, its hits counted from the index (one query for all the
    // books) and read lazily. Books without hits are left out. A one-word
    // search counts from the books' word counts and lists a book's hits when
    // they are first looked at; a book still being indexed answers with what
    // is indexed.
    struct SearchedBook {
        QString identifier;
        // Opens the book's content (asked for only when it has hits).
        std::function<std::shared_ptr<const EpubBook>()> content;
    };
    std::vector<std::shared_ptr<KRBookSearchResults>> searchBooks(
        const QStringList& words, const std::vector<SearchedBook>& books) const;
    // The text of a passage ("" when it is gone).
    QString passageText(std::int64_t rowid) const;
    // Whether hits are counted from the index (else they are found in the
    // passages' texts).
    bool countsFromIndex() const { return hitCountRegistered_; }

    const QString& filePath() const { return filePath_; }

    // Makes the index's tokenizer known to every SQLite connection opened
    // from now on (done by the first index opened).
    static void registerTokenizer();

private:
    static QString matchExpression(const QStringList& words);
    // Deletes the book's passages (inside a transaction, the lock held).
    bool deletePassages(const QString& bookId);
    // The book's passages that hold all the words with their hits, in book
    // order; at most `limit` of them in the index's order when it is above 0,
    // then with their texts. The lock is held by the caller.
    std::vector<CountedPassage> matchingPassagesLocked(
        const QString& bookId, const QStringList& words, int limit) const;
    std::vector<CountedPassage> matchingPassages(
        const QString& bookId, const QStringList& words, int limit) const;
    // The first `passages` passages' hits and whether more are left.
    FirstHits firstHitsOf(std::vector<CountedPassage> found, const QStringList& words, const EpubBook* book,
        const std::vector<KRBookTextRange>& ranges, int passages) const;
    // The hits of the passages (in book order) inside the ranges.
    std::vector<KRBookTextToken> hitsInRanges(const std::vector<CountedPassage>& passages,
        const QStringList& words, const EpubBook* book, const std::vector<KRBookTextRange>& ranges) const;
    // The book's passages that hold all the words, up to the given row, with
    // their hits, in book order.
    std::vector<CountedPassage> bookPassages(
        const QString& bookId, const QStringList& words, std::int64_t lastRow) const;
    std::vector<std::shared_ptr<KRBookSearchResults>> searchBooksByWordCounts(
        const QString& word, const std::vector<SearchedBook>& books) const;

    QString filePath_;
    bool hitCountRegistered_ = false;
    mutable std::mutex mutex_;
    std::unique_ptr<SqliteDatabase> db_;
};

// A book whose content is open already, with the stamp of its copy.
struct OpenedBook {
    std::shared_ptr<const EpubBook> content;
    QString stamp;
};

// A book's search answered in two steps: first the hits of its first
// passages (the first screenful of a result list), marked incomplete when
// passages were left, then, unless the first answer was complete, the whole
// list. The first step is answered at once, while subscribing, when it waits
// for nothing: opened (asked on the subscribing thread) gives the book's
// content without reading it, the book is indexed from that copy, the index
// is free and no range restricts the search. Else it runs on a worker, as
// the whole list always does. prepare runs on the worker before each step
// there: it gives the book's content, indexed, or none for a book that
// cannot be searched (answered with no results). Disposing cancels what is
// left.
inline constexpr int firstSearchPassages = 40;
rx::Observable<std::optional<std::shared_ptr<KRBookSearchResults>>> searchBookInSteps(
    std::shared_ptr<const BookTextIndex> index, QString bookId, QStringList words,
    std::function<std::shared_ptr<const EpubBook>()> prepare, std::vector<KRBookTextRange> ranges,
    int firstPassages = firstSearchPassages, std::function<std::optional<OpenedBook>()> opened = {});

} // namespace engine
