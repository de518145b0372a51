/*
 * Keeps a full-text index of books in SQLite and finds the passages, and the hits within them, for
 * a list of search words. indexStep() cuts documents into paragraphs, writes each as a row and
 * adds up word counts through the custom tokenizer, storing its place so that a later call goes on
 * from there. Searches ask the FTS5 table for passages and turn them into tokens, many of which
 * read their text later by rowid; a one-word search over several books adds up stored counts
 * instead. mutex_ is held around the queries and released before work that takes it again.
 */
#include "engine/library/BookTextIndex.h"

#include "engine/books/EpubBook.h"
#include "engine/service/BackgroundCall.h"
#include "engine/storage/SqliteDatabase.h"
#include "log/Log.h"

#include <sqlite3.h>

#include <QByteArray>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

namespace engine {
namespace {

// The entries build on one another in this order: the second drops the passage table of the first,
// and the fourth copies the term_count table that the third creates. The tokenizer reading_words
// must be known to the connection before the second runs. The second and third change what is
// stored for a book and so empty indexed_book, which makes isIndexed() false; the fourth merely
// rearranges the counts and keeps it.
const std::vector<std::string> kMigrations {
    "CREATE TABLE indexed_book (book_id TEXT PRIMARY KEY, stamp TEXT NOT NULL);"
    "CREATE VIRTUAL TABLE passage USING fts5(text, book_id UNINDEXED, spine UNINDEXED, start UNINDEXED,"
    " tokenize = 'unicode61 remove_diacritics 2');",
    // The index's words become the library's own, so that the index and the
    // word rule always agree on which passages match and how many hits they
    // hold. The books are indexed again at their next search.
    "DROP TABLE passage;"
    "DELETE FROM indexed_book;"
    "CREATE VIRTUAL TABLE passage USING fts5(text, book_id UNINDEXED, spine UNINDEXED, start UNINDEXED,"
    " tokenize = 'reading_words');",
    // Each book's words with their numbers of passages and hits, kept while
    // it is indexed, so that a word's hits are counted without the passages;
    // the rows a book's passages span; and where the indexing of a book
    // stands, so that it goes on from there after a restart. The books are
    // indexed again, to count their words.
    "CREATE TABLE term_count (term TEXT NOT NULL, book_id TEXT NOT NULL, passages INTEGER NOT NULL,"
    " hits INTEGER NOT NULL, PRIMARY KEY (term, book_id)) WITHOUT ROWID;"
    "CREATE TABLE book_rows (book_id TEXT PRIMARY KEY, first INTEGER NOT NULL, last INTEGER NOT NULL);"
    "CREATE TABLE indexing_book (book_id TEXT PRIMARY KEY, stamp TEXT NOT NULL, spine INTEGER NOT NULL,"
    " start INTEGER NOT NULL);"
    "DELETE FROM passage;"
    "DELETE FROM indexed_book;",
    // A book's word counts lie together, so that a step of its indexing
    // writes a few neighbouring pages rather than one page per word all over
    // the table; a word's counts are read book by book.
    "CREATE TABLE term_count_by_book (book_id TEXT NOT NULL, term TEXT NOT NULL, passages INTEGER NOT NULL,"
    " hits INTEGER NOT NULL, PRIMARY KEY (book_id, term)) WITHOUT ROWID;"
    "INSERT INTO term_count_by_book (book_id, term, passages, hits)"
    " SELECT book_id, term, passages, hits FROM term_count ORDER BY book_id, term;"
    "DROP TABLE term_count;"
    "ALTER TABLE term_count_by_book RENAME TO term_count;",
};

// Passages written in one transaction of an indexing step.
constexpr int passagesPerStep = 400;

// NULL and values of another type become 0, so callers need no check of their own for a missing
// number.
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
    // Two words of a query can match the same place, and that is one hit. The words cat and cat
    // give the expression "cat" "cat"*; in the text "cat catalog" the first matches at offset 0
    // and the second at 0 and 1, so the offsets 0, 0, 1 become two hits.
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

// FTS5 hands out its API through SQL: the call fts5(?1) stores it in the pointer bound to the
// parameter, and the type name must be exactly this string for that to work. Without FTS5 the
// statement does not prepare and the result stays null, which callers check; finalizing a null
// statement does nothing.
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

// The words of the passages an indexing step writes, with the numbers of
// passages that hold each and of its hits: counted as the tokenizer gives
// the passages' words to the index, so that each text is read once.
class WordCounter {
public:
    // lastPassage is the number of the passage that last raised passages. It starts at -1, which
    // matches no passage because passage_ starts at 0.
    struct Count {
        std::int64_t passages = 0;
        std::int64_t hits = 0;
        int lastPassage = -1;
    };

    // A hit counts each time, a passage once per word. For the passage "the cat the" followed by
    // the passage "the", the word "the" ends with hits 3 and passages 2, provided nextPassage() is
    // called between them; without that call the second passage would not be counted.
    void add(const QString& word)
    {
        Count& count = counts_[word];
        ++count.hits;
        if (count.lastPassage != passage_) {
            count.lastPassage = passage_;
            ++count.passages;
        }
    }
    void nextPassage() { ++passage_; }
    const QHash<QString, Count>& counts() const { return counts_; }

    // The counter the tokenizer gives a document's words to on this thread
    // (none: the words are only indexed, as when a passage is deleted).
    static thread_local WordCounter* active;

private:
    QHash<QString, Count> counts_;
    int passage_ = 0;
};

thread_local WordCounter* WordCounter::active = nullptr;

// Counts the words the index is given on this thread while it lives.
class CountingWords {
public:
    // The counter that was active before is remembered and put back by the destructor, so scopes
    // can nest and an early return from indexStep() leaves no pointer to a dead counter behind.
    explicit CountingWords(WordCounter& counter)
        : previous_(std::exchange(WordCounter::active, &counter))
    {
    }
    ~CountingWords() { WordCounter::active = previous_; }
    CountingWords(const CountingWords&) = delete;
    CountingWords& operator=(const CountingWords&) = delete;

private:
    WordCounter* previous_;
};

// The "reading_words" tokenizer: a text's tokens are the words of the
// library's word rule (folded, combining marks left out); a query's terms,
// already folded by searchWords(), are taken as they are.
int createWordTokenizer(void*, const char**, int, Fts5Tokenizer** tokenizer)
{
    // The tokenizer has no state, so the address of one static variable serves as the handle for
    // all its users, and deleteWordTokenizer() has nothing to free.
    static int instance = 0;
    *tokenizer = reinterpret_cast<Fts5Tokenizer*>(&instance);
    return SQLITE_OK;
}

void deleteWordTokenizer(Fts5Tokenizer*) { }

int tokenizeWords(Fts5Tokenizer*, void* context, int flags, const char* text, int bytes,
    int (*addToken)(void*, int, const char*, int, int, int))
{
    if (!text || bytes <= 0)
        return SQLITE_OK;
    const QString source = QString::fromUtf8(text, bytes);
    // The word positions found in the folded text are used below as positions in the source, so
    // folding has to keep the number and order of UTF-16 units.
    const QString folded = (flags & FTS5_TOKENIZE_QUERY) ? source : engine::foldForSearch(source);
    // The UTF-8 offset of each UTF-16 offset.
    std::vector<int> offsets(std::size_t(source.size()) + 1, 0);
    // Sums up the UTF-8 width of each UTF-16 unit: "é€a" gives the offsets 0, 2, 5, 6. Each half
    // of a surrogate pair counts 2, which makes the 4 bytes of the character. The cap at bytes
    // matters for malformed input, where a replacement character of 3 bytes may stand for a single
    // byte.
    for (qsizetype i = 0; i < source.size(); ++i) {
        const char16_t u = source.at(i).unicode();
        const int width = u < 0x80 ? 1 : u < 0x800 ? 2 : QChar::isSurrogate(u) ? 2 : 3;
        offsets[std::size_t(i) + 1] = std::min(bytes, offsets[std::size_t(i)] + width);
    }
    int rc = SQLITE_OK;
    // Query words are not counted, and neither are documents tokenized while no CountingWords
    // object lives on this thread.
    WordCounter* counter = (flags & FTS5_TOKENIZE_DOCUMENT) ? WordCounter::active : nullptr;
    engine::forEachSearchWord(folded, [&](qsizetype start, qsizetype end, const QString& word) {
        // The walk over the words is not broken off here, so after an error the remaining ones are
        // passed over and the first error code is returned.
        if (rc != SQLITE_OK)
            return;
        if (counter)
            counter->add(word);
        const QByteArray token = word.toUtf8();
        rc = addToken(context, 0, token.constData(), int(token.size()), offsets[std::size_t(start)],
            offsets[std::size_t(end)]);
    });
    return rc;
}

void registerWordTokenizer(sqlite3* db)
{
    if (fts5_api* api = fts5Api(db)) {
        fts5_tokenizer tokenizer { &createWordTokenizer, &deleteWordTokenizer, &tokenizeWords };
        api->xCreateTokenizer(api, "reading_words", nullptr, &tokenizer, nullptr);
    }
}

// SQLite runs this for each connection opened in the process, not just for this index. It reports
// success even when FTS5 is absent, since an error from here would make opening the connection
// fail.
int registerOnOpen(sqlite3* db, char**, const void*)
{
    registerWordTokenizer(db);
    return SQLITE_OK;
}

} // namespace

// Must run before the index's connection is opened, because SQLite applies automatic extensions
// while opening and connections that are already open do not get them. Repeated calls do nothing.
void BookTextIndex::registerTokenizer()
{
    // Every connection gets the tokenizer, the ones that check a file before
    // it is opened for writing included.
    static std::once_flag once;
    std::call_once(once, [] { sqlite3_auto_extension(reinterpret_cast<void (*)()>(&registerOnOpen)); });
}

// The comma expression registers the tokenizer before SqliteDatabase is built, as the migrations
// create a table that names it.
BookTextIndex::BookTextIndex(const QString& filePath)
    : filePath_(filePath)
    , db_((registerTokenizer(), std::make_unique<SqliteDatabase>(filePath, kMigrations)))
{
    fts5_api* api = fts5Api(db_->handle());
    // Functions are registered per connection, so this is done on db_ itself. When it fails, the
    // searches below fetch the passages' texts and count with findWordMatches() instead; a change
    // to what counts as a hit has to be made in both ways of counting.
    hitCountRegistered_
        = api && api->xCreateFunction(api, "passage_hits", nullptr, &hitCount, nullptr) == SQLITE_OK;
    if (!hitCountRegistered_)
        LOG_WARN("the full-text index counts hits in the passages' texts");
    // The index is made again from the books whenever it is lost: a step
    // needs no wait for the disk at its commit (the write-ahead log keeps the
    // file whole), and its merges find their pages in memory.
    db_->exec("PRAGMA synchronous=NORMAL");
    // A negative cache_size is a number of KiB, so this is 16 MiB.
    db_->exec("PRAGMA cache_size=-16384");
}

QString BookTextIndex::matchExpression(const QStringList& words)
{
    // The words hold letters and digits only; each becomes a quoted term,
    // the last a prefix, so nothing in a query can change the shape of the
    // match.
    QStringList terms;
    // The words new and yor become "new" "yor"*, which FTS5 reads as both terms being required, in
    // whatever order they stand in the passage; it matches "york is new". The list must not be
    // empty, since last() needs an element; callers return early when there are no words.
    for (const QString& word : words)
        terms << QLatin1Char('"') + word + QLatin1Char('"');
    terms.last() += QLatin1Char('*');
    return terms.join(QLatin1Char(' '));
}

// Matches the words once over the whole table and sorts the rows by book, rather than running one
// query per book. Rows of books not asked for are dropped as they arrive. A book without a match
// has no entry in the map, and each entry's passages are in book order.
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
        // The null text marks the passage as one whose text is still to be read by rowid.
        out[text(row[1])].push_back(
            { intOf(row[0]), std::int32_t(intOf(row[2])), std::int32_t(intOf(row[3])), hits, QString() });
    };
    {
        std::lock_guard lock(mutex_);
        // Both branches fill the same fields; the second has to fetch each text to count its hits,
        // the first gets the count from the index.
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

// Makes one token per hit without reading a text: the hits of a passage share one
// KRBookTextPassage and differ by their ordinal. Passages with 2 and 1 hits give the ids 0, 1, 2
// with the ordinals 0, 1, 0. The readers hold the index weakly, so tokens do not keep it alive,
// and a text asked for after it has gone is empty. Without a book, or with a spine outside it, the
// document id is empty.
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
        KRBookTextPassage::Reader read;
        // Null and empty differ here: a null text was not loaded and is fetched when needed, an
        // empty one was loaded.
        if (!counted.text.isNull())
            read = [text = counted.text] { return text; };
        else
            read = [self, rowid] {
                auto index = self.lock();
                return index ? index->passageText(rowid) : QString();
            };
        auto passage = std::make_shared<const KRBookTextPassage>(
            counted.spine, counted.start, documentId, words, read);
        for (int ordinal = 0; ordinal < counted.hits; ++ordinal)
            tokens.emplace_back(id++, passage, ordinal);
    }
    return tokens;
}

// The caller must hold mutex_, which lets searchBookFirstIfFree() check the stamp and run the
// query under the same lock. A limit of 0 or less means all of the book's matching passages, which
// then come without their texts.
std::vector<BookTextIndex::CountedPassage> BookTextIndex::matchingPassagesLocked(
    const QString& bookId, const QStringList& words, int limit) const
{
    std::vector<CountedPassage> passages;
    // The index holds a book's passages in book order: the first rows by
    // rowid are the book's first passages, and a bounded query stops there.
    // Those few come with their texts, so that showing them reads nothing
    // more from the index (which a search of the whole book may hold).
    const bool bounded = limit > 0;
    // The limit is an integer turned into digits, so it can be put into the SQL text directly,
    // while the words and the book id are bound as parameters.
    const QByteArray bound = bounded ? " ORDER BY rowid LIMIT " + QByteArray::number(limit) : QByteArray();
    const QByteArray counted = "SELECT rowid, spine, start, passage_hits(passage)"
        + QByteArray(bounded ? ", text" : "") + " FROM passage WHERE passage MATCH ? AND book_id = ?" + bound;
    const QByteArray texts
        = "SELECT rowid, spine, start, text FROM passage WHERE passage MATCH ? AND book_id = ?" + bound;
    const auto textOf = [](const SqlValue& value) {
        // Gives a non-null empty string when the value is no text, because a null one would mean
        // that the text was not loaded and send the reader back to the index.
        return std::holds_alternative<QString>(value) ? std::get<QString>(value) : QString(QLatin1String(""));
    };
    const auto add = [&](const std::vector<SqlValue>& row, int hits, QString text) {
        passages.push_back({ intOf(row[0]), std::int32_t(intOf(row[1])), std::int32_t(intOf(row[2])), hits,
            std::move(text) });
    };
    if (hitCountRegistered_)
        db_->query(
            counted.constData(), { matchExpression(words), bookId }, [&](const std::vector<SqlValue>& row) {
                add(row, int(intOf(row[3])), bounded ? textOf(row[4]) : QString());
            });
    else
        db_->query(
            texts.constData(), { matchExpression(words), bookId }, [&](const std::vector<SqlValue>& row) {
                QString text = textOf(row[3]);
                const int hits = int(findWordMatches(text, words).size());
                // The text was needed for counting in either case, but is kept for a bounded query
                // alone; a search of the whole book would otherwise hold the text of each matching
                // passage in memory.
                add(row, hits, bounded ? std::move(text) : QString());
            });
    std::sort(passages.begin(), passages.end(), [](const CountedPassage& a, const CountedPassage& b) {
        return a.spine != b.spine ? a.spine < b.spine : a.start < b.start;
    });
    return passages;
}

std::vector<BookTextIndex::CountedPassage> BookTextIndex::matchingPassages(
    const QString& bookId, const QStringList& words, int limit) const
{
    std::lock_guard lock(mutex_);
    return matchingPassagesLocked(bookId, words, limit);
}

// Finds all passages first and applies the ranges afterwards, with mutex_ released in between, as
// hitsInRanges() may call passageText(), which locks it.
std::vector<KRBookTextToken> BookTextIndex::searchBook(const QString& bookId, const QStringList& words,
    const EpubBook* book, const std::vector<KRBookTextRange>& ranges) const
{
    if (words.isEmpty())
        return {};
    return hitsInRanges(matchingPassages(bookId, words, 0), words, book, ranges);
}

// Expects passages found with a limit one above the number asked for. For 20 passages the limit is
// 21: if 21 arrive, the last is dropped and complete becomes false; with 20 or fewer nothing is
// left to find. The ranges are applied after that, so tokens can be empty while complete is false,
// which does not mean that the book has no hits in them.
BookTextIndex::FirstHits BookTextIndex::firstHitsOf(std::vector<CountedPassage> found,
    const QStringList& words, const EpubBook* book, const std::vector<KRBookTextRange>& ranges,
    int passages) const
{
    FirstHits first;
    if (found.size() > std::size_t(std::max(passages, 1))) {
        found.pop_back();
        first.complete = false;
    }
    first.tokens = hitsInRanges(found, words, book, ranges);
    return first;
}

BookTextIndex::FirstHits BookTextIndex::searchBookFirst(const QString& bookId, const QStringList& words,
    const EpubBook* book, const std::vector<KRBookTextRange>& ranges, int passages) const
{
    if (words.isEmpty())
        return {};
    // One passage more than asked tells whether any is left.
    return firstHitsOf(
        matchingPassages(bookId, words, std::max(passages, 1) + 1), words, book, ranges, passages);
}

// Answers without waiting, or returns nullopt when the mutex is taken or the book is not fully
// indexed with this stamp. An engaged result with no tokens is therefore a real answer, while
// nullopt tells the caller to go the slower way.
std::optional<BookTextIndex::FirstHits> BookTextIndex::searchBookFirstIfFree(const QString& bookId,
    const QString& stamp, const QStringList& words, const EpubBook* book, int passages) const
{
    if (words.isEmpty())
        return FirstHits {};
    std::vector<CountedPassage> found;
    {
        std::unique_lock lock(mutex_, std::try_to_lock);
        if (!lock.owns_lock())
            return std::nullopt;
        const auto stored = db_->queryValue("SELECT stamp FROM indexed_book WHERE book_id = ?", { bookId });
        // A book still being indexed has no row here, and a changed copy has another stamp; in
        // both cases the rows would not give the right first hits.
        if (!stored || !std::holds_alternative<QString>(*stored) || std::get<QString>(*stored) != stamp)
            return std::nullopt;
        found = matchingPassagesLocked(bookId, words, std::max(passages, 1) + 1);
    }
    // Without ranges no passage is read here: each holds its text already.
    return firstHitsOf(std::move(found), words, book, {}, passages);
}

// Without ranges each passage's stored hit count is enough. With ranges, a passage wholly inside
// one is treated the same way, one outside them all is skipped, and one that may cross an edge has
// its text searched so that each match can be tested by itself. Call it with mutex_ released,
// because reading a text takes the lock.
std::vector<KRBookTextToken> BookTextIndex::hitsInRanges(const std::vector<CountedPassage>& passages,
    const QStringList& words, const EpubBook* book, const std::vector<KRBookTextRange>& ranges) const
{
    std::vector<KRBookTextToken> tokens;
    const std::weak_ptr<const BookTextIndex> self = weak_from_this();
    if (ranges.empty()) {
        std::size_t total = 0;
        for (const CountedPassage& counted : passages)
            total += std::size_t(std::max(counted.hits, 0));
        tokens.reserve(total);
    }
    std::int32_t id = 0;
    for (const CountedPassage& counted : passages) {
        const bool inBook = book && counted.spine >= 0 && counted.spine < book->spineCount();
        const QString documentId = inBook ? book->spineItem(counted.spine).idref : QString();
        const KRBookLocation start(counted.spine, counted.start, documentId);
        if (!ranges.empty()) {
            // The passage lies between its start and its document's end.
            const KRBookLocation end(counted.spine,
                inBook ? std::int32_t(book->documentText(counted.spine).size())
                       : std::numeric_limits<std::int32_t>::max());
            // In a document of 1000 characters with a range from 100 to 500, a passage starting at
            // 600 is outside. One starting at 200 is neither inside nor outside, as its end is
            // taken to be 1000, so its matches are tested singly. If the range went on to 1000,
            // the passage would be inside and its text would not be read.
            const bool inside = std::any_of(ranges.begin(), ranges.end(),
                [&](const KRBookTextRange& range) { return range.start() <= start && end <= range.end(); });
            const bool outside = std::all_of(ranges.begin(), ranges.end(),
                [&](const KRBookTextRange& range) { return range.end() <= start || end <= range.start(); });
            if (outside)
                continue;
            if (!inside) {
                // Across a range's edge: its matches inside a range.
                const QString text = counted.text.isNull() ? passageText(counted.rowid) : counted.text;
                // Counts the matches outside the ranges too, so that the ordinal remains the
                // match's place in its passage: if just the third match lies in a range, its token
                // gets ordinal 2.
                int ordinal = 0;
                for (const auto& [offset, length] : findWordMatches(text, words)) {
                    const KRBookLocation location(counted.spine, counted.start + offset, documentId);
                    if (std::any_of(ranges.begin(), ranges.end(),
                            [&](const KRBookTextRange& range) { return range.contains(location); }))
                        tokens.emplace_back(id++, location, length, text, ordinal);
                    ++ordinal;
                }
                continue;
            }
        }
        const std::int64_t rowid = counted.rowid;
        KRBookTextPassage::Reader read;
        if (!counted.text.isNull())
            read = [text = counted.text] { return text; };
        else
            read = [self, rowid] {
                auto index = self.lock();
                return index ? index->passageText(rowid) : QString();
            };
        auto passage = std::make_shared<const KRBookTextPassage>(
            counted.spine, counted.start, documentId, words, read);
        for (int ordinal = 0; ordinal < counted.hits; ++ordinal)
            tokens.emplace_back(id++, passage, ordinal);
    }
    return tokens;
}

// Lists a book's matching passages up to and including lastRow. If the book spans the rows 100 to
// 180 and lastRow is 150, the rows 100 to 150 are searched. For a book without a row in book_rows,
// first stays 0 and last stays -1, so the result is empty.
std::vector<BookTextIndex::CountedPassage> BookTextIndex::bookPassages(
    const QString& bookId, const QStringList& words, std::int64_t lastRow) const
{
    std::vector<CountedPassage> passages;
    std::lock_guard lock(mutex_);
    std::int64_t first = 0;
    std::int64_t last = -1;
    db_->query("SELECT first, last FROM book_rows WHERE book_id = ?", { bookId },
        [&](const std::vector<SqlValue>& row) {
            first = intOf(row[0]);
            last = std::min(intOf(row[1]), lastRow);
        });
    if (last < first)
        return passages;
    // The rows the book spans narrow the match; the book's identifier keeps
    // it exact.
    const QString match = matchExpression(words);
    if (hitCountRegistered_)
        db_->query("SELECT rowid, spine, start, passage_hits(passage) FROM passage"
                   " WHERE passage MATCH ? AND rowid BETWEEN ? AND ? AND book_id = ?",
            { match, first, last, bookId }, [&](const std::vector<SqlValue>& row) {
                passages.push_back({ intOf(row[0]), std::int32_t(intOf(row[1])), std::int32_t(intOf(row[2])),
                    int(intOf(row[3])), QString() });
            });
    else
        db_->query("SELECT rowid, spine, start, text FROM passage"
                   " WHERE passage MATCH ? AND rowid BETWEEN ? AND ? AND book_id = ?",
            { match, first, last, bookId }, [&](const std::vector<SqlValue>& row) {
                const QString text
                    = std::holds_alternative<QString>(row[3]) ? std::get<QString>(row[3]) : QString();
                passages.push_back({ intOf(row[0]), std::int32_t(intOf(row[1])), std::int32_t(intOf(row[2])),
                    int(findWordMatches(text, words).size()), QString() });
            });
    std::sort(passages.begin(), passages.end(), [](const CountedPassage& a, const CountedPassage& b) {
        return a.spine != b.spine ? a.spine < b.spine : a.start < b.start;
    });
    return passages;
}

// Gives each book's number of hits from term_count alone and leaves the passages for later. For
// the word cat the sum takes in cat, cats and catalog but not cau, as the prefix match of the
// passages does. CROSS JOIN makes SQLite go through the books first and then look up each one's
// range of terms by the primary key (book_id, term). Results follow the order of the books given,
// and books without hits are left out.
std::vector<std::shared_ptr<KRBookSearchResults>> BookTextIndex::searchBooksByWordCounts(
    const QString& word, const std::vector<SearchedBook>& books) const
{
    std::vector<std::shared_ptr<KRBookSearchResults>> results;
    std::map<QString, std::int64_t> hits;
    std::int64_t lastRow = 0;
    {
        // The counts and the last row are read together: a book's hits listed
        // later stop at that row, so that they are the ones counted even
        // while the book's indexing goes on.
        std::lock_guard lock(mutex_);
        const auto top = db_->queryValue("SELECT rowid FROM passage ORDER BY rowid DESC LIMIT 1");
        // With an empty passage table this is 0.
        lastRow = top ? intOf(*top) : 0;
        // Every word the search word starts (the last word of a search is a
        // prefix), looked up in each book's counts; U+10FFFF sorts after every
        // other character.
        db_->query("SELECT b.book_id, sum(t.hits) FROM book_rows AS b CROSS JOIN term_count AS t"
                   " ON t.book_id = b.book_id AND t.term >= ?1 AND t.term < ?1 || char(1114111)"
                   " GROUP BY b.book_id",
            { word }, [&](const std::vector<SqlValue>& row) {
                if (std::holds_alternative<QString>(row[0]))
                    hits[std::get<QString>(row[0])] = intOf(row[1]);
            });
    }
    const QStringList words { word };
    const std::weak_ptr<const BookTextIndex> self = weak_from_this();
    for (const auto& book : books) {
        const auto found = hits.find(book.identifier);
        if (found == hits.end() || found->second <= 0)
            continue;
        const QString bookId = book.identifier;
        const auto content = book.content;
        // Handed over without being run, so neither the passages nor the book's content are
        // touched here. It holds the index weakly and gives an empty list once that is gone. The
        // lock taken by bookPassages() has been released before content() is called, which may
        // take a while.
        auto list = [self, bookId, words, content, lastRow] {
            auto index = self.lock();
            if (!index)
                return std::vector<KRBookTextToken> {};
            const auto passages = index->bookPassages(bookId, words, lastRow);
            const auto opened = content ? content() : nullptr;
            return index->hitsReadLazily(passages, words, opened.get());
        };
        results.push_back(std::make_shared<KRBookSearchResults>(bookId, word, false, false,
            std::make_shared<KRBookTextCollection>(std::size_t(found->second), std::move(list), words)));
    }
    return results;
}

// Results come in the order of the books given, without those that have no hits. Several words
// have to meet in the same passage, which the counts per word cannot tell, so they go through the
// full-text match; a single word takes the shorter way.
std::vector<std::shared_ptr<KRBookSearchResults>> BookTextIndex::searchBooks(
    const QStringList& words, const std::vector<SearchedBook>& books) const
{
    std::vector<std::shared_ptr<KRBookSearchResults>> results;
    if (words.isEmpty() || books.empty())
        return results;
    if (words.size() == 1)
        return searchBooksByWordCounts(words.front(), books);
    QStringList identifiers;
    for (const auto& book : books)
        identifiers << book.identifier;
    const auto counted = countHits(words, identifiers);
    const QString terms = words.join(QLatin1Char(' '));
    for (const auto& book : books) {
        const auto found = counted.find(book.identifier);
        if (found == counted.end() || found->second.empty())
            continue;
        // Asked for after the check above, so that books without hits are not opened.
        const auto content = book.content ? book.content() : nullptr;
        auto tokens = hitsReadLazily(found->second, words, content.get());
        if (tokens.empty())
            continue;
        results.push_back(std::make_shared<KRBookSearchResults>(book.identifier, terms, false, false,
            std::make_shared<KRBookTextCollection>(std::move(tokens), words)));
    }
    return results;
}

// The text is empty when the row no longer exists, as after the book was removed or indexed
// afresh, so a token made earlier can end up without a text.
QString BookTextIndex::passageText(std::int64_t rowid) const
{
    std::lock_guard lock(mutex_);
    const auto value = db_->queryValue("SELECT text FROM passage WHERE rowid = ?", { rowid });
    return value && std::holds_alternative<QString>(*value) ? std::get<QString>(*value) : QString();
}

BookTextIndex::~BookTextIndex() = default;

// True when the whole book was indexed from a copy with this stamp. A book in the middle of
// indexing has no row in indexed_book yet and counts as not indexed.
bool BookTextIndex::isIndexed(const QString& bookId, const QString& stamp) const
{
    std::lock_guard lock(mutex_);
    const auto stored = db_->queryValue("SELECT stamp FROM indexed_book WHERE book_id = ?", { bookId });
    return stored && std::holds_alternative<QString>(*stored) && std::get<QString>(*stored) == stamp;
}

// Stays until the book is done or a step fails, and the failure is not reported to the caller.
// Each step locks mutex_ for itself, so searches from other threads can get in between.
void BookTextIndex::ensureIndexed(const QString& bookId, const QString& stamp, const EpubBook& book)
{
    if (isIndexed(bookId, stamp))
        return;
    while (indexStep(bookId, stamp, book, passagesPerStep) == Step::Going) { }
}

// Writes up to the given number of passages with their word counts and the new place in one
// transaction, so that these agree with each other whenever indexing stops. Going means that more
// is left, Done that the book is indexed with this stamp. The number must be at least 1, as a step
// that writes nothing would return Going from the same place again.
BookTextIndex::Step BookTextIndex::indexStep(
    const QString& bookId, const QString& stamp, const EpubBook& book, int passages)
{
    std::lock_guard lock(mutex_);
    Step step = Step::Failed;
    const bool stored = db_->transaction([&] {
        const auto indexed = db_->queryValue("SELECT stamp FROM indexed_book WHERE book_id = ?", { bookId });
        if (indexed && std::holds_alternative<QString>(*indexed) && std::get<QString>(*indexed) == stamp) {
            step = Step::Done;
            return true;
        }
        // Where an earlier step of this copy stopped, else from the start.
        int spine = 0;
        qsizetype start = 0;
        bool resumed = false;
        db_->query("SELECT spine, start FROM indexing_book WHERE book_id = ? AND stamp = ?",
            { bookId, stamp }, [&](const std::vector<SqlValue>& row) {
                spine = int(intOf(row[0]));
                start = qsizetype(intOf(row[1]));
                resumed = true;
            });
        // No place stored for this stamp means a new or changed copy, so whatever an earlier one
        // left goes first; otherwise the added counts would pile up on the old ones.
        // deletePassages() comes before the others because it needs the book's entry in book_rows.
        if (!resumed
            && !(deletePassages(bookId) && db_->exec("DELETE FROM term_count WHERE book_id = ?", { bookId })
                && db_->exec("DELETE FROM book_rows WHERE book_id = ?", { bookId })
                && db_->exec("DELETE FROM indexed_book WHERE book_id = ?", { bookId })))
            return false;

        WordCounter words;
        std::int64_t first = std::numeric_limits<std::int64_t>::max();
        std::int64_t last = 0;
        int written = 0;
        // The limit counts written passages, so blank paragraphs are passed over without using it
        // up. The step may stop in the middle of a document, with start at the next paragraph.
        while (spine < book.spineCount() && written < passages) {
            const QString text = book.documentText(spine);
            while (start < text.size() && written < passages) {
                // Each line is a passage. In "ab\n\ncd" the first runs from 0 to 2, the empty one
                // at 3 is left out, and the last starts at 4 and ends at the text's size, 6; start
                // then becomes 7, past the end, and the document is finished. The stored start is
                // the offset in the document's text, to which searches add a match's offset.
                qsizetype end = text.indexOf(QLatin1Char('\n'), start);
                if (end < 0)
                    end = text.size();
                const QString paragraph = text.mid(start, end - start);
                if (!paragraph.trimmed().isEmpty()) {
                    {
                        // The words as the index's tokenizer makes them.
                        const CountingWords counting(words);
                        if (!db_->exec(
                                "INSERT INTO passage (text, book_id, spine, start) VALUES (?, ?, ?, ?)",
                                { paragraph, bookId, std::int64_t(spine), std::int64_t(start) }))
                            return false;
                    }
                    // Comes after the insert, during which the tokenizer counted this passage's
                    // words, and before the next one, so that each passage has its own number.
                    words.nextPassage();
                    const std::int64_t rowid = db_->lastInsertRowId();
                    first = std::min(first, rowid);
                    last = std::max(last, rowid);
                    ++written;
                }
                start = end + 1;
            }
            // Also moves past empty documents. When the limit is reached exactly at a document's
            // end, the stored place is the start of the next one.
            if (start >= text.size()) {
                ++spine;
                start = 0;
            }
        }
        // In the table's order, so that the writes go from page to page.
        const auto& counts = words.counts();
        QStringList terms = counts.keys();
        terms.sort();
        std::vector<SqlValue> row { bookId, QString(), std::int64_t(0), std::int64_t(0) };
        for (const QString& term : terms) {
            const WordCounter::Count count = counts.value(term);
            row[1] = term;
            row[2] = count.passages;
            row[3] = count.hits;
            // Adds to the counts of earlier steps: 3 passages with 5 hits and then 2 with 2 make 5
            // passages with 7 hits. A passage is written in one step and not split between two, so
            // none is counted twice.
            if (!db_->exec(
                    "INSERT INTO term_count (book_id, term, passages, hits) VALUES (?, ?, ?, ?)"
                    " ON CONFLICT(book_id, term) DO UPDATE SET passages = passages + excluded.passages,"
                    " hits = hits + excluded.hits",
                    row))
                return false;
        }
        // Widens the span kept so far: the rows 501 to 700 and then 701 to 900 become 501 to 900.
        // With nothing written, first and last still hold their starting values and must not be
        // stored.
        if (written > 0
            && !db_->exec("INSERT INTO book_rows (book_id, first, last) VALUES (?, ?, ?)"
                          " ON CONFLICT(book_id) DO UPDATE SET first = min(first, excluded.first),"
                          " last = max(last, excluded.last)",
                { bookId, first, last }))
            return false;
        // The stored place and the mark of a finished book change in the same transaction, so the
        // book does not count as being indexed and as done at once. A book with an empty spine is
        // done right away.
        if (spine >= book.spineCount()) {
            step = Step::Done;
            return db_->exec("DELETE FROM indexing_book WHERE book_id = ?", { bookId })
                && db_->exec("INSERT INTO indexed_book (book_id, stamp) VALUES (?, ?)"
                             " ON CONFLICT(book_id) DO UPDATE SET stamp = excluded.stamp",
                    { bookId, stamp });
        }
        step = Step::Going;
        return db_->exec("INSERT INTO indexing_book (book_id, stamp, spine, start) VALUES (?, ?, ?, ?)"
                         " ON CONFLICT(book_id) DO UPDATE SET stamp = excluded.stamp, spine = excluded.spine,"
                         " start = excluded.start",
            { bookId, stamp, std::int64_t(spine), std::int64_t(start) });
    });
    // step may already say Done or Going when a later statement fails, so the outcome of the
    // transaction decides.
    if (!stored) {
        LOG_ERROR("the text of book {} could not be indexed: {}", bookId, db_->lastError());
        return Step::Failed;
    }
    return step;
}

// Expects the caller to hold mutex_ and to run it inside a transaction. It returns true when the
// book has no span, as there is nothing to delete then, and false when a statement fails. Another
// book's rows can lie within the span if the two were indexed in turns, hence the comparison of
// book_id as well.
bool BookTextIndex::deletePassages(const QString& bookId)
{
    // Only the rows the book spans are looked at: the book's identifier is no
    // column the index can find rows by.
    std::optional<std::pair<std::int64_t, std::int64_t>> rows;
    if (!db_->query("SELECT first, last FROM book_rows WHERE book_id = ?", { bookId },
            [&](const std::vector<SqlValue>& row) { rows.emplace(intOf(row[0]), intOf(row[1])); }))
        return false;
    return !rows
        || db_->exec("DELETE FROM passage WHERE rowid BETWEEN ? AND ? AND book_id = ?",
            { rows->first, rows->second, bookId });
}

// Tells whether a place is stored for a book begun but not finished, whatever its stamp; it is
// read from the database, so it holds after a restart too, even while no step is running.
bool BookTextIndex::isIndexing(const QString& bookId) const
{
    std::lock_guard lock(mutex_);
    return db_->queryValue("SELECT 1 FROM indexing_book WHERE book_id = ?", { bookId }).has_value();
}

// The passages go first, since their rows are found through book_rows. Tokens handed out earlier
// get an empty text if they ask the index for it after this.
void BookTextIndex::remove(const QString& bookId)
{
    std::lock_guard lock(mutex_);
    db_->transaction([&] {
        return deletePassages(bookId) && db_->exec("DELETE FROM term_count WHERE book_id = ?", { bookId })
            && db_->exec("DELETE FROM book_rows WHERE book_id = ?", { bookId })
            && db_->exec("DELETE FROM indexing_book WHERE book_id = ?", { bookId })
            && db_->exec("DELETE FROM indexed_book WHERE book_id = ?", { bookId });
    });
}

// Reads the texts of all matching passages at once and finds the hits in them, so its tokens carry
// their location and text and need nothing more from the index. The texts are searched after the
// lock is released.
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
    // Ids run through the whole result, while ordinals start again at 0 in each passage. A match
    // at offset 5 of a passage that starts at 120 is located at 125.
    std::int32_t id = 0;
    for (const Row& row : rows) {
        const auto spine = static_cast<std::int32_t>(row.spine);
        const QString documentId
            = book && spine >= 0 && spine < book->spineCount() ? book->spineItem(spine).idref : QString();
        int ordinal = 0;
        for (const auto& [offset, length] : findWordMatches(row.text, words))
            tokens.emplace_back(id++,
                KRBookLocation(spine, static_cast<std::int32_t>(row.start + offset), documentId), length,
                row.text, ordinal++);
    }
    return tokens;
}

// Emits the hits of the first passages and then, if more are left, the result of a full search,
// which holds the first hits again and so replaces the earlier result instead of adding to it. An
// empty optional means that prepare() gave no book, and the stream ends after it. When the first
// result is complete, the second search is not run.
rx::Observable<std::optional<std::shared_ptr<KRBookSearchResults>>> searchBookInSteps(
    std::shared_ptr<const BookTextIndex> index, QString bookId, QStringList words,
    std::function<std::shared_ptr<const EpubBook>()> prepare, std::vector<KRBookTextRange> ranges,
    int firstPassages, std::function<std::optional<OpenedBook>()> opened)
{
    using Result = std::optional<std::shared_ptr<KRBookSearchResults>>;
    const QString terms = words.join(QLatin1Char(' '));
    const auto answer = [bookId, terms, words](std::vector<KRBookTextToken> tokens, bool complete) {
        auto results = std::make_shared<KRBookSearchResults>(
            bookId, terms, false, false, std::make_shared<KRBookTextCollection>(std::move(tokens), words));
        results->setComplete(complete);
        return Result(std::move(results));
    };
    const auto first = [index, bookId, words, prepare, ranges, firstPassages, answer](const CallToken&) {
        const auto content = prepare();
        if (!content)
            return Result();
        auto hits = index->searchBookFirst(bookId, words, content.get(), ranges, firstPassages);
        return answer(std::move(hits.tokens), hits.complete);
    };
    const auto whole = [index, bookId, words, prepare, ranges, answer](const CallToken& token) {
        const auto content = prepare();
        // Checked after prepare(), which may take long, so that a search cancelled meanwhile does
        // not go through the whole book.
        if (!content || token.isCancelled())
            return Result();
        return answer(index->searchBook(bookId, words, content.get(), ranges), true);
    };
    // The first step at once, when it waits for nothing; none otherwise.
    const auto firstAtOnce
        = [index, bookId, words, ranges, firstPassages, opened, answer]() -> std::optional<Result> {
        // Ranges rule this way out because testing them may read texts from the index and wait for
        // its lock. The outer optional tells whether there was an answer at all; when it is empty,
        // the same step is run in the background.
        if (!opened || !ranges.empty())
            return std::nullopt;
        const auto book = opened();
        if (!book || !book->content)
            return std::nullopt;
        auto hits
            = index->searchBookFirstIfFree(bookId, book->stamp, words, book->content.get(), firstPassages);
        if (!hits)
            return std::nullopt;
        return answer(std::move(hits->tokens), hits->complete);
    };
    return rx::create<Result>([first, whole, firstAtOnce](const rx::Observer<Result>& observer) {
        // Both steps' tokens, read and written on the main thread only.
        auto calls = std::make_shared<std::vector<std::shared_ptr<CallToken>>>();
        const auto failed = [observer](std::exception_ptr failure) { observer.onError(rx::Error(failure)); };
        // Takes the first result on both ways, at once or from the background, and decides whether
        // the full search follows. An answer without a book and a complete one both end the stream
        // here.
        const auto answered = [observer, whole, calls, failed](const Result& firstHits) {
            observer.onNext(firstHits);
            if (!firstHits || !*firstHits || (*firstHits)->isComplete()) {
                observer.onCompleted();
                return;
            }
            calls->push_back(runInBackground<Result>(
                whole,
                [observer](Result all) {
                    observer.onNext(all);
                    observer.onCompleted();
                },
                failed));
        };
        std::optional<Result> now;
        try {
            now = firstAtOnce();
        } catch (...) {
            // The worker tries again, and says why when it fails too.
            now.reset();
        }
        if (now)
            answered(*now);
        else
            calls->push_back(runInBackground<Result>(first, answered, failed));
        // Cancels the calls started so far; if the first result came at once and was complete, the
        // list is empty and there is nothing to do.
        return rx::Disposable([calls] {
            for (const auto& call : *calls)
                call->cancel();
        });
    });
}

} // namespace engine
