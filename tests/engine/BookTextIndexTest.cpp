// The full-text index's hits, whose passages are read only when a hit is
// looked at, against the hits found in the passages' texts.

#include "engine/library/BookTextIndex.h"
#include "EpubGenerator.h"
#include "engine/books/EpubBook.h"
#include "engine/library/BackgroundIndexer.h"
#include "engine/library/KRBookSearch.h"
#include "support/TestEnvironment.h"

#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Writes a book of two chapters with three paragraphs each and opens it, or returns null when
// writing fails. The words are near misses of one another: "water" also matches the start of
// "waters" and "watery" but not the end of "rainwater", and "wat" matches four words of the last
// paragraph.
std::shared_ptr<const engine::EpubBook> writeBook(const QString& path)
{
    epubgen::BookSpec spec;
    spec.title = QStringLiteral("Waters");
    spec.authors = { QStringLiteral("Rhea Brook") };
    spec.isbn = QStringLiteral("9780000000001");
    const QStringList texts[] = {
        { QStringLiteral("Water, water everywhere; the waters rise."),
            QStringLiteral("Nothing to see in this paragraph."),
            QStringLiteral("The river's water and the sea's watery edge.") },
        { QStringLiteral("Café au lait, cafés and CAFE signs by the water."),
            QStringLiteral("Rain and snow: rain falls on water, then rainwater runs."),
            QStringLiteral("Watt and wat and water and wattle.") },
    };
    for (int i = 0; i < 2; ++i) {
        epubgen::Chapter chapter;
        chapter.id = QStringLiteral("ch%1").arg(i + 1);
        chapter.title = QStringLiteral("Chapter %1").arg(i + 1);
        chapter.paragraphs = texts[i];
        spec.chapters.push_back(chapter);
    }
    if (!epubgen::writeEpub(spec, path))
        return nullptr;
    return engine::EpubBook::open(path);
}

} // namespace

// Gets the same hits in two ways: search finds them in the passages' texts, while countHits
// followed by hitsReadLazily starts from counts and fills in a hit when it is looked at.
TEST(BookTextIndex, countedHitsReadTheirPassagesLateAndEqualTheHitsFoundInTheTexts)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto book = writeBook(dir.filePath("waters.epub"));
    ASSERT_TRUE(book);
    auto index = std::make_shared<engine::BookTextIndex>(dir.filePath("BookText.sqlite"));
    // The test is about hits counted by the index itself, so it first makes sure that this index
    // can do so.
    EXPECT_TRUE(index->countsFromIndex());
    const QString id = QStringLiteral("book-1");
    index->ensureIndexed(id, QStringLiteral("1:1"), *book);
    // Another book in the same index is never counted for the first.
    index->ensureIndexed(QStringLiteral("book-2"), QStringLiteral("1:1"), *book);

    // The queries vary case, accents, word order and prefixes. "zebra" is in neither chapter and
    // has to come out empty both ways.
    const char* queries[] = { "water", "wat", "WATER", "cafe", "café", "rain water", "rain", "river s",
        "water wat", "snow rain", "zebra", "the" };
    for (const char* query : queries) {
        SCOPED_TRACE(query);
        const QStringList words = engine::searchWords(QString::fromUtf8(query));
        const auto found = index->search(id, words, book.get());
        const auto counted = index->countHits(words, { id });
        // A book without hits can be absent from the map, and at() throws for a missing key, so
        // "zebra" needs the empty list as a fallback.
        const auto passages
            = counted.count(id) ? counted.at(id) : std::vector<engine::BookTextIndex::CountedPassage> {};
        const auto lazy = index->hitsReadLazily(passages, words, book.get());
        ASSERT_EQ(lazy.size(), found.size());
        // Counting read no passage.
        for (const auto& hit : lazy)
            EXPECT_FALSE(hit.isPassageRead());
        // Looking at a hit is what reads its passage, so this loop has to come after the one that
        // found them all unread.
        for (std::size_t i = 0; i < lazy.size(); ++i) {
            EXPECT_EQ(lazy[i].location(), found[i].location()) << i;
            EXPECT_EQ(lazy[i].location().documentId(), found[i].location().documentId()) << i;
            EXPECT_EQ(lazy[i].length(), found[i].length()) << i;
            EXPECT_EQ(lazy[i].passage(), found[i].passage()) << i;
            EXPECT_TRUE(lazy[i].isPassageRead());
        }
    }
    // Only the asked-for books come back.
    const auto both = index->countHits(engine::searchWords("water"), { id, QStringLiteral("book-2") });
    // A book that was not indexed gets no entry at all, rather than an entry with a count of zero.
    EXPECT_EQ(both.size(), 2u);
    EXPECT_TRUE(index->countHits(engine::searchWords("water"), { QStringLiteral("book-3") }).empty());
}

// Hits of one passage share its text: reading it through one of them fills in the others, while
// hits of other passages stay unread.
TEST(BookTextIndex, aHitWhosePassageIsReadFirstByAnotherShareTheOneRead)
{
    QTemporaryDir dir;
    auto book = writeBook(dir.filePath("waters.epub"));
    ASSERT_TRUE(book);
    auto index = std::make_shared<engine::BookTextIndex>(dir.filePath("BookText.sqlite"));
    index->ensureIndexed(QStringLiteral("b"), QStringLiteral("s"), *book);
    const QStringList words = engine::searchWords("water");
    const auto hits = index->hitsReadLazily(index->countHits(words, { "b" }).at("b"), words, book.get());
    ASSERT_GE(hits.size(), 2u);
    // The first passage has two hits ("Water, water"): reading one reads both.
    (void)hits[0].passage();
    EXPECT_TRUE(hits[1].isPassageRead());
    // The last hit lies in another paragraph, so the read above did not touch it.
    EXPECT_FALSE(hits.back().isPassageRead());
    // The index gone, an unread passage reads as empty, at its start.
    const auto last = hits.back();
    // This is the test's one owner of the index, so the hits cannot count on it to stay alive. The
    // copied hit is still unread and has nothing left to read from.
    index.reset();
    EXPECT_TRUE(last.passage().isEmpty());
    EXPECT_EQ(last.length(), 0);
}

namespace {

// A generated textbook with one more chapter of odd text written as XHTML:
// entities, decomposed accents, ligatures, symbols that fold to digits,
// letters outside the basic plane, and a paragraph written twice.
std::shared_ptr<const engine::EpubBook> writeOddTextbook(const QString& path)
{
    // The generated chapters around the odd one give the searches many passages to go through.
    // Returns null when the book cannot be written.
    epubgen::BookSpec spec = epubgen::textbook(6, 120'000);
    epubgen::Chapter odd;
    odd.id = QStringLiteral("odd");
    odd.title = QStringLiteral("Odd Text");
    // Put in the middle, so that chapters come before and after it. Tests look its spine index up
    // by id instead of relying on this position.
    spec.chapters.insert(spec.chapters.begin() + 2, odd);
    // The body is keyed by the chapter's id and holds markup that plain paragraphs could not. Each
    // kind of oddity has queries aimed at it below: "fish" for the ligature, "x2" for the
    // superscript, "energy*" for the operators. The repeated paragraph shows that hits are told
    // apart by place and not by text, and the one holding just a no-break space counts as blank.
    spec.rawBodies.insert(QStringLiteral("odd"),
        QString::fromUtf8(
            "<h1>Odd Text</h1>"
            "<p>Caf&eacute; &amp; caf&#xE9;s &lt;energy&gt; &#8220;Energy&#8221; energy&#8217;s"
            " ENERGY-rich cell&#8209;structure.</p>"
            "<p>Decomposed: e\u0301nergy, cafe\u0301, \u0301nergy after a mark, x\u0308\u0301yz.</p>"
            "<p>Ligatures: \uFB01sh \uFB02ow; folding twice: \u01D6ber \u00FCber uber.</p>"
            "<p>Symbols: \u2460 cell, x\u00B2, \u00BD, \u24D2ell, \U0001D404nergy, \U00020000ab.</p>"
            "<p>Operators as words: NEAR(energy cell) OR \"cell\" -structure text:energy energy*.</p>"
            "<p>The same paragraph about energy and cells.</p>"
            "<p>The same paragraph about energy and cells.</p>"
            "<p>\u00A0</p><p>Ends with energy</p>"));
    if (!epubgen::writeEpub(spec, path))
        return nullptr;
    return engine::EpubBook::open(path);
}

// The odd textbook written in a folder of its own, with a text index beside
// it that holds it under each id given, in that order.
struct IndexedOddTextbook {
    // Failures are left as a null book, because ASSERT macros cannot be used in a constructor. A
    // test has to assert that book is set before it uses the rest.
    explicit IndexedOddTextbook(const QStringList& ids)
    {
        if (!dir.isValid())
            return;
        book = writeOddTextbook(dir.filePath("odd.epub"));
        index = std::make_shared<engine::BookTextIndex>(dir.filePath("BookText.sqlite"));
        // With several ids the index holds the same text several times, so hits that leak from one
        // id to another show up as extra hits.
        if (book)
            for (const QString& id : ids)
                index->ensureIndexed(id, QStringLiteral("1"), *book);
    }

    // Declared first and so destroyed last: the index lets go of its database file before the
    // folder is removed.
    QTemporaryDir dir;
    std::shared_ptr<const engine::EpubBook> book;
    std::shared_ptr<engine::BookTextIndex> index;
};

// One hit as the texts alone give it. The location counts from the start of the spine item's text,
// not of the paragraph, and the passage is the whole paragraph.
struct ExpectedHit {
    KRBookLocation location;
    int length = 0;
    QString passage;
};

// The book's search worked out from its texts alone: a paragraph matches
// when it holds every word (the last also as a prefix); each of its matches
// inside the ranges is a hit.
std::vector<ExpectedHit> expectedHits(
    const engine::EpubBook& book, const QStringList& words, const std::vector<KRBookTextRange>& ranges)
{
    std::vector<ExpectedHit> hits;
    // With no words the check below would hold for every paragraph that is not blank, so an empty
    // query is answered here.
    if (words.isEmpty())
        return hits;
    // An empty list of ranges means no filter, not a filter that lets nothing through.
    const auto inRanges = [&](const KRBookLocation& location) {
        return ranges.empty() || std::any_of(ranges.begin(), ranges.end(), [&](const KRBookTextRange& range) {
            return range.contains(location);
        });
    };
    for (int spine = 0; spine < book.spineCount(); ++spine) {
        const QString text = book.documentText(spine);
        qsizetype start = 0;
        // Walks the text line by line. For "ab\ncd", of size 5, the lines start at 0 and 3, and
        // the next start, 6, ends the loop. Equality is let in for a last line that is empty; it
        // counts as blank and gives nothing.
        while (start <= text.size()) {
            qsizetype end = text.indexOf(QLatin1Char('\n'), start);
            if (end < 0)
                end = text.size();
            const QString paragraph = text.mid(start, end - start);
            bool all = !paragraph.trimmed().isEmpty();
            for (qsizetype w = 0; all && w < words.size(); ++w) {
                // A word other than the last matches whole words only.
                QStringList one { words[w] };
                // Only the last word of a list matches as a prefix. Adding a control character
                // behind an earlier word takes that place from it, so in "cell structure" the word
                // "cell" is not met by "cells", while "structure", tested alone, is met by
                // "structures".
                if (w + 1 < words.size())
                    one.append(QString(QChar(1)));
                all = !engine::findWordMatches(paragraph, one).empty();
            }
            if (all)
                for (const auto& [offset, length] : engine::findWordMatches(paragraph, words)) {
                    // Offsets from findWordMatches count from the paragraph's start: a match at 6
                    // in a paragraph that begins at 40 lies at 46.
                    const KRBookLocation location(
                        spine, std::int32_t(start + offset), book.spineItem(spine).idref);
                    // The ranges are applied to single hits after the paragraph has matched. A
                    // word outside the range still helps its paragraph to match; just its own hit
                    // is left out.
                    if (inRanges(location))
                        hits.push_back({ location, length, paragraph });
                }
            // Steps over the newline itself.
            start = end + 1;
        }
    }
    return hits;
}

} // namespace

// Compares searchBook with the reference above for each pair of filter and query, in number,
// order, place, length and text.
TEST(BookTextIndex, aBooksSearchReadsNoPassageAndGivesTheHitsOfItsTexts)
{
    // The second id holds the same text, so a search that mixed up the two books would give twice
    // the hits.
    IndexedOddTextbook odd({ QStringLiteral("odd"), QStringLiteral("other") });
    ASSERT_TRUE(odd.book);
    auto& book = odd.book;
    auto& index = odd.index;
    // Starts at -1 so that a missing chapter fails the assertion instead of passing for the first
    // one.
    int oddSpine = -1;
    for (int spine = 0; spine < book->spineCount(); ++spine)
        if (book->spineItem(spine).idref == QStringLiteral("odd"))
            oddSpine = spine;
    ASSERT_GE(oddSpine, 0);
    const QString oddText = book->documentText(oddSpine);
    // The offset of the first occurrence in the odd chapter, or -1 when the text is not there. The
    // filters use it as a range boundary, which is why one needle is checked before they are
    // built.
    const auto at
        = [&](const char* needle) { return std::int32_t(oddText.indexOf(QString::fromUtf8(needle))); };
    ASSERT_GT(at("ENERGY-rich"), 0);

    struct Filter {
        const char* name;
        std::vector<KRBookTextRange> ranges;
    };
    // A range may end in another spine item: from offset 0 of one item to offset 0 of the next
    // covers the first to its end. Spine 999 lies beyond the book, so that filter gives no hits
    // even for common words.
    const std::vector<Filter> filters = {
        { "the whole book", {} },
        { "the odd chapter", { { KRBookLocation(oddSpine, 0), KRBookLocation(oddSpine + 1, 0) } } },
        // Starts inside the first paragraph, after its first matches.
        { "from inside a paragraph",
            { { KRBookLocation(oddSpine, at("ENERGY-rich")), KRBookLocation(oddSpine, at("Ligatures")) } } },
        { "two ranges",
            { { KRBookLocation(0, 0), KRBookLocation(1, 200) },
                { KRBookLocation(oddSpine, at("Symbols")), KRBookLocation(oddSpine + 2, 0) } } },
        { "outside every passage", { { KRBookLocation(999, 0), KRBookLocation(1000, 0) } } },
    };
    // "cell structure" and "structure cell" differ because the last word alone may be a prefix.
    // NEAR, OR, quotes, "-", ":" and "*" have to be read as text and not as query syntax, and the
    // blank queries yield no words at all.
    const char* queries[] = { "energy", "ENERGY", "ener", "e", "cell structure", "structure cell", "cafe",
        "café", "CAFÉS", "nergy", "fish", "ﬁsh", "ǖber", "über", "uber", "u", "1", "1 cell", "x2", "cell",
        "ab", "the same", "NEAR(energy cell)", "\"cell\" -structure", "text:energy", "energy*", "OR",
        "zygote", "", "  ", "ends with energy" };
    for (const auto& filter : filters) {
        for (const char* query : queries) {
            SCOPED_TRACE(std::string(filter.name) + ": " + query);
            const QStringList words = engine::searchWords(QString::fromUtf8(query));
            const auto expected = expectedHits(*book, words, filter.ranges);
            const auto hits = index->searchBook(QStringLiteral("odd"), words, book.get(), filter.ranges);
            // Fatal, because the loops below index both lists with the same i.
            ASSERT_EQ(hits.size(), expected.size());
            // Without ranges, searching read no passage.
            for (const auto& hit : hits)
                EXPECT_TRUE(!filter.ranges.empty() || !hit.isPassageRead());
            for (std::size_t i = 0; i < hits.size(); ++i) {
                // A passage begins at or before its hit, and this is asked before the passage's
                // text is.
                EXPECT_LE(hits[i].passageStart(), expected[i].location) << i;
                // Ids are positions in the result, counted from 0 within one search.
                EXPECT_EQ(hits[i].id(), std::int32_t(i));
                EXPECT_EQ(hits[i].location(), expected[i].location) << i;
                EXPECT_EQ(hits[i].location().documentId(), expected[i].location.documentId()) << i;
                EXPECT_EQ(hits[i].length(), expected[i].length) << i;
                EXPECT_EQ(hits[i].passage(), expected[i].passage) << i;
            }
        }
    }
}

// A search bounded by a number of passages has to give the beginning of the full list: the same
// hits with the same ids, just fewer of them.
TEST(BookTextIndex, theFirstHitsOfABooksSearchBeginItsWholeListAndSayWhetherTheyAreAll)
{
    // Here "other" is indexed first, so the passages of "odd" do not stand at the front of the
    // index.
    IndexedOddTextbook odd({ QStringLiteral("other"), QStringLiteral("odd") });
    ASSERT_TRUE(odd.book);
    auto& book = odd.book;
    auto& index = odd.index;
    // A copy indexed a few passages at a time, as the background indexer
    // does, with another book indexed in between.
    for (int step = 0; step < 10000; ++step) {
        // Three passages a step. The loop ends at Done, and its bound turns indexing that makes no
        // headway into a failure at isIndexed below instead of a hang.
        const auto done = index->indexStep(QStringLiteral("stepped"), QStringLiteral("1"), *book, 3);
        ASSERT_NE(done, engine::BookTextIndex::Step::Failed);
        // After the second step the whole of another book goes in, so the passages of "stepped" do
        // not lie in one unbroken run.
        if (step == 1)
            index->ensureIndexed(QStringLiteral("between"), QStringLiteral("1"), *book);
        if (done == engine::BookTextIndex::Step::Done)
            break;
    }
    ASSERT_TRUE(index->isIndexed(QStringLiteral("stepped"), QStringLiteral("1")));
    int oddSpine = -1;
    for (int spine = 0; spine < book->spineCount(); ++spine)
        if (book->spineItem(spine).idref == QStringLiteral("odd"))
            oddSpine = spine;
    ASSERT_GE(oddSpine, 0);
    struct Case {
        // The id to search under; "odd" and "stepped" hold the same text and differ in how they
        // were indexed.
        const char* book;
        const char* query;
        std::vector<KRBookTextRange> ranges;
    };
    const std::vector<KRBookTextRange> oddChapter { { KRBookLocation(oddSpine, 0),
        KRBookLocation(oddSpine + 1, 0) } };
    const std::vector<Case> cases = {
        { "odd", "e", {} },
        { "odd", "energy", {} },
        { "odd", "cell structure", {} },
        { "odd", "zygote", {} },
        { "odd", "", {} },
        { "odd", "e", oddChapter },
        { "odd", "cell", oddChapter },
        { "stepped", "e", {} },
        { "stepped", "cell", oddChapter },
    };
    for (const auto& c : cases) {
        const QStringList words = engine::searchWords(QString::fromUtf8(c.query));
        const auto whole = index->searchBook(QString::fromUtf8(c.book), words, book.get(), c.ranges);
        // From a single passage up to a bound far beyond the book, so that both cut-off and full
        // answers are compared.
        for (const int passages : { 1, 2, 5, 40, 100000 }) {
            SCOPED_TRACE(std::string(c.book) + " \"" + c.query + "\" " + std::to_string(c.ranges.size())
                + " ranges, " + std::to_string(passages) + " passages");
            const auto first
                = index->searchBookFirst(QString::fromUtf8(c.book), words, book.get(), c.ranges, passages);
            ASSERT_LE(first.tokens.size(), whole.size());
            // Checked one way only: a complete answer has all the hits, but a search that stopped
            // at its bound may have found them all without being able to say so.
            if (first.complete) {
                EXPECT_EQ(first.tokens.size(), whole.size());
            }
            for (std::size_t i = 0; i < first.tokens.size(); ++i) {
                EXPECT_EQ(first.tokens[i].id(), whole[i].id()) << i;
                EXPECT_EQ(first.tokens[i].location(), whole[i].location()) << i;
                EXPECT_EQ(first.tokens[i].length(), whole[i].length()) << i;
                EXPECT_EQ(first.tokens[i].passage(), whole[i].passage()) << i;
            }
        }
        // A bound beyond the book's passages reads them all.
        EXPECT_TRUE(
            index->searchBookFirst(QString::fromUtf8(c.book), words, book.get(), c.ranges, 100000).complete);
    }
    // A common word over many passages: one passage leaves the rest unread.
    const auto one = index->searchBookFirst(
        QStringLiteral("odd"), engine::searchWords(QStringLiteral("e")), book.get(), {}, 1);
    // The one passage read gives hits, and the answer still says that there may be more.
    EXPECT_FALSE(one.complete);
    EXPECT_FALSE(one.tokens.empty());
}

// Checks the counts alone, without turning them into hits: the sum over a book's passages has to
// equal the number of matches found in its texts.
TEST(BookTextIndex, countedHitsEqualTheMatchesOfTheWordRuleInOddText)
{
    IndexedOddTextbook odd({ QStringLiteral("odd") });
    ASSERT_TRUE(odd.book);
    auto& book = odd.book;
    auto& index = odd.index;
    for (const char* query :
        { "energy", "e", "cafe", "nergy", "fish", "über", "u", "1", "cell", "ab", "the" }) {
        SCOPED_TRACE(query);
        const QStringList words = engine::searchWords(QString::fromUtf8(query));
        // Every match of the words in the passages that hold them all.
        const std::size_t expected = expectedHits(*book, words, {}).size();
        const auto counted = index->countHits(words, { QStringLiteral("odd") });
        std::size_t hits = 0;
        // A query without hits may leave the book out of the map; the sum then stays 0.
        if (counted.count(QStringLiteral("odd"))) {
            for (const auto& passage : counted.at(QStringLiteral("odd")))
                hits += std::size_t(passage.hits);
        }
        EXPECT_EQ(hits, expected);
    }
}

// Builds a database by hand in an old layout and opens it as an index, which must drop the old
// content and take the book in again.
TEST(BookTextIndex, anIndexOfAnEarlierVersionIsEmptiedAndItsBooksIndexedAgain)
{
    QTemporaryDir dir;
    auto book = writeBook(dir.filePath("waters.epub"));
    ASSERT_TRUE(book);
    const QString path = dir.filePath("BookText.sqlite");
    {
        // The first version's index, with one book in it.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(qPrintable(path), &db), SQLITE_OK);
        // user_version is the number SQLite keeps for the application, set here to mark the
        // layout. The passage stored is a sentence that is not in the book, so if it outlived the
        // change it would add a hit to the search at the end.
        ASSERT_EQ(sqlite3_exec(db,
                      "CREATE TABLE indexed_book (book_id TEXT PRIMARY KEY, stamp TEXT NOT NULL);"
                      "CREATE VIRTUAL TABLE passage USING fts5(text, book_id UNINDEXED, spine UNINDEXED,"
                      " start UNINDEXED, tokenize = 'unicode61 remove_diacritics 2');"
                      "INSERT INTO indexed_book VALUES ('b', 's');"
                      "INSERT INTO passage VALUES ('water under the bridge', 'b', 0, 0);"
                      "PRAGMA user_version = 1;",
                      nullptr, nullptr, nullptr),
            SQLITE_OK);
        // Closed before the index opens the same file, so that no second connection is in the way.
        sqlite3_close(db);
    }
    auto index = std::make_shared<engine::BookTextIndex>(path);
    // The book's own row has to go along with its passages. Left behind, it would claim that the
    // book is indexed while a search finds nothing.
    EXPECT_FALSE(index->isIndexed(QStringLiteral("b"), QStringLiteral("s")));
    const QStringList words = engine::searchWords("water");
    EXPECT_TRUE(index->searchBook(QStringLiteral("b"), words, book.get()).empty());
    index->ensureIndexed(QStringLiteral("b"), QStringLiteral("s"), *book);
    // An exact count rather than "some hits": a leftover of the old passage would make it one too
    // many.
    EXPECT_EQ(index->searchBook(QStringLiteral("b"), words, book.get()).size(),
        expectedHits(*book, words, {}).size());
}

namespace {

// Searches one text under two ids. A book without hits is left out of the result, so its size
// tells how many books matched.
std::vector<std::shared_ptr<KRBookSearchResults>> searchTwoBooks(const engine::BookTextIndex& index,
    const QString& query, const std::shared_ptr<const engine::EpubBook>& book)
{
    std::vector<engine::BookTextIndex::SearchedBook> books;
    // Each entry carries a function that gives the book's content, and the function holds its own
    // shared pointer, so hits can still be listed after this helper has returned.
    for (const char* id : { "book-1", "book-2" })
        books.push_back({ QString::fromLatin1(id), [book] { return book; } });
    return index.searchBooks(engine::searchWords(query), books);
}

} // namespace

// For a single word the result starts as a count per book, and the hits are made when the list
// itself is asked for.
TEST(BookTextIndex, aOneWordSearchCountsEachBooksHitsAndListsThemOnlyWhenLookedAt)
{
    QTemporaryDir dir;
    auto book = writeBook(dir.filePath("waters.epub"));
    ASSERT_TRUE(book);
    auto index = std::make_shared<engine::BookTextIndex>(dir.filePath("BookText.sqlite"));
    index->ensureIndexed(QStringLiteral("book-1"), QStringLiteral("1:1"), *book);
    index->ensureIndexed(QStringLiteral("book-2"), QStringLiteral("1:1"), *book);

    for (const char* query : { "water", "wat", "WATER", "cafe", "café", "rain", "the", "w", "zebra" }) {
        SCOPED_TRACE(query);
        const QStringList words = engine::searchWords(QString::fromUtf8(query));
        const auto found = index->search(QStringLiteral("book-1"), words, book.get());
        const auto results = searchTwoBooks(*index, QString::fromUtf8(query), book);
        // Both ids hold the same text, so either both books match or neither does, and the hits
        // found for the first serve as the expectation for both.
        ASSERT_EQ(results.size(), found.empty() ? 0u : 2u);
        for (const auto& result : results) {
            const auto hits = result->getTextHits();
            ASSERT_TRUE(hits);
            // Counted, not listed.
            EXPECT_FALSE(hits->tokens.isListed());
            // Neither size() nor hasTextHits() may make the list, which is why isListed() is asked
            // again after both.
            EXPECT_EQ(hits->tokens.size(), found.size());
            EXPECT_TRUE(result->hasTextHits());
            EXPECT_FALSE(hits->tokens.isListed());
            // Listed, the hits of the passages' texts, in book order.
            const std::vector<KRBookTextToken>& listed = hits->tokens;
            // Binding tokens to a vector above is the step that lists the hits; from there on they
            // are compared one by one.
            ASSERT_EQ(listed.size(), found.size());
            for (std::size_t i = 0; i < listed.size(); ++i) {
                EXPECT_EQ(listed[i].location(), found[i].location()) << i;
                EXPECT_EQ(listed[i].location().documentId(), found[i].location().documentId()) << i;
                EXPECT_EQ(listed[i].length(), found[i].length()) << i;
            }
        }
    }
    // A book that left the index is no longer counted.
    index->remove(QStringLiteral("book-2"));
    // The search still asks for both books, so the one result shows that the removed book's counts
    // went with it.
    EXPECT_EQ(searchTwoBooks(*index, "water", book).size(), 1u);
}

// The word counts of an index of the version before they were kept book by
// book come through the change: the books are not indexed again and a word's
// search counts what it counted before.
TEST(BookTextIndex, anIndexWhoseCountsWereKeptWordByWordKeepsThemAfterTheChange)
{
    QTemporaryDir dir;
    auto book = writeBook(dir.filePath("waters.epub"));
    ASSERT_TRUE(book);
    const QString path = dir.filePath("BookText.sqlite");
    // One-word queries, a two-word one, and "zebra", whose count of 0 has to stay 0.
    const QStringList queries { "water", "wat", "rain", "the", "zebra", "rain water" };
    std::vector<std::size_t> counted;
    {
        // Lives in a block of its own, so that the index is closed before its tables are changed
        // by hand.
        auto index = std::make_shared<engine::BookTextIndex>(path);
        index->ensureIndexed(QStringLiteral("book-1"), QStringLiteral("1:1"), *book);
        index->ensureIndexed(QStringLiteral("book-2"), QStringLiteral("1:1"), *book);
        for (const QString& query : queries) {
            std::size_t hits = 0;
            for (const auto& result : searchTwoBooks(*index, query, book))
                hits += result->getTextHits()->tokens.size();
            // The hits of both books together, in the order of the queries, to compare with after
            // the change.
            counted.push_back(hits);
        }
    }
    {
        // Back to the earlier layout: the counts keyed by word first.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(qPrintable(path), &db), SQLITE_OK);
        // Moves the real counts into a table whose key starts with the word and puts it in the
        // place of the present one. The rows are copied and not made up, so later differences come
        // from the conversion. The version number set last marks the file as having this layout.
        ASSERT_EQ(sqlite3_exec(db,
                      "CREATE TABLE old_count (term TEXT NOT NULL, book_id TEXT NOT NULL,"
                      " passages INTEGER NOT NULL, hits INTEGER NOT NULL, PRIMARY KEY (term, book_id))"
                      " WITHOUT ROWID;"
                      "INSERT INTO old_count SELECT term, book_id, passages, hits FROM term_count;"
                      "DROP TABLE term_count;"
                      "ALTER TABLE old_count RENAME TO term_count;"
                      "PRAGMA user_version = 3;",
                      nullptr, nullptr, nullptr),
            SQLITE_OK);
        sqlite3_close(db);
    }
    auto index = std::make_shared<engine::BookTextIndex>(path);
    // Still indexed under the same stamp: unlike the index of the first version above, this one is
    // converted and not emptied.
    EXPECT_TRUE(index->isIndexed(QStringLiteral("book-1"), QStringLiteral("1:1")));
    EXPECT_TRUE(index->isIndexed(QStringLiteral("book-2"), QStringLiteral("1:1")));
    for (qsizetype i = 0; i < queries.size(); ++i) {
        SCOPED_TRACE(queries[i].toStdString());
        const auto results = searchTwoBooks(*index, queries[i], book);
        std::size_t hits = 0;
        for (const auto& result : results)
            hits += result->getTextHits()->tokens.size();
        EXPECT_EQ(hits, counted[std::size_t(i)]);
        // Both books hold the same text, so a word found at all is found in two books.
        EXPECT_EQ(results.size(), counted[std::size_t(i)] ? 2u : 0u);
    }
    // A changed copy is counted again in the new layout, its old passages gone.
    index->ensureIndexed(QStringLiteral("book-2"), QStringLiteral("1:2"), *book);
    for (qsizetype i = 0; i < queries.size(); ++i) {
        SCOPED_TRACE(queries[i].toStdString());
        std::size_t hits = 0;
        for (const auto& result : searchTwoBooks(*index, queries[i], book))
            hits += result->getTextHits()->tokens.size();
        EXPECT_EQ(hits, counted[std::size_t(i)]);
    }
}

// Checks that an index survives a kill between steps: what was stored can be searched, the book
// counts as begun but not done, and finishing it gives the same hits as indexing in one go.
TEST(BookTextIndex, indexingKilledPartWayGoesOnFromItsLastStepAndMeanwhileAnswersWithWhatIsIndexed)
{
    QTemporaryDir dir;
    auto book = writeBook(dir.filePath("waters.epub"));
    ASSERT_TRUE(book);
    const QString path = dir.filePath("BookText.sqlite");
    const QString id = QStringLiteral("book-1");
    const QString stamp = QStringLiteral("1:1");
    {
        // Creates the database and closes it before the fork, because an open SQLite connection
        // must not be carried into a child process.
        engine::BookTextIndex create(path);
    }

    // A process indexes the book one passage a step and is killed after its
    // second step, while it waits to take the third.
    int stepped[2];
    // Over the first pipe the child reports a step taken, and over this one the parent lets it go
    // on. In both, [0] is the end to read from and [1] the end to write to.
    int proceed[2];
    ASSERT_EQ(::pipe(stepped), 0);
    ASSERT_EQ(::pipe(proceed), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit, so neither the test framework's ending nor the destructor of
    // dir, which would remove the folder, runs in it.
    if (child == 0) {
        // The child opens the index and the book for itself and uses neither of the parent's
        // objects.
        engine::BookTextIndex index(path);
        auto content = engine::EpubBook::open(dir.filePath("waters.epub"));
        char go = 0;
        // One passage is stored per pass, then the child writes a byte and blocks until the parent
        // answers. It therefore gets no further than the parent allows.
        while (content && index.indexStep(id, stamp, *content, 1) == engine::BookTextIndex::Step::Going) {
            if (::write(stepped[1], "s", 1) != 1 || ::read(proceed[0], &go, 1) != 1)
                break;
        }
        ::_exit(0);
    }
    char step = 0;
    // The first byte means one step is stored. The answer lets the child take the second, and
    // after the second byte it waits in read, so the kill falls between two steps and not in the
    // middle of one.
    ASSERT_EQ(::read(stepped[0], &step, 1), 1);
    ASSERT_EQ(::write(proceed[1], "g", 1), 1);
    ASSERT_EQ(::read(stepped[0], &step, 1), 1);
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Tells a killed child from one that had finished by itself, in which case the index would not
    // be part way.
    EXPECT_TRUE(WIFSIGNALED(status));
    for (int fd : { stepped[0], stepped[1], proceed[0], proceed[1] })
        ::close(fd);

    auto index = std::make_shared<engine::BookTextIndex>(path);
    // Begun and finished are told apart: the book is being indexed although no process works on
    // it, and it does not pass for indexed.
    EXPECT_TRUE(index->isIndexing(id));
    EXPECT_FALSE(index->isIndexed(id, stamp));
    // A search meanwhile answers with the two passages indexed: "Water,
    // water everywhere; the waters rise." and nothing of the second.
    const auto partial = searchTwoBooks(*index, "water", book);
    // Only book-1 was begun, so one of the two books asked for comes back.
    ASSERT_EQ(partial.size(), 1u);
    // "Water", "water" and "waters" make the three hits. The stored counts and the search through
    // the texts have to agree on them even in a part-made index.
    EXPECT_EQ(partial.front()->getTextHits()->tokens.size(), 3u);
    EXPECT_EQ(index->search(id, engine::searchWords("water"), book.get()).size(), 3u);

    // The indexing goes on from there: the same index as one made in one go.
    index->ensureIndexed(id, stamp, *book);
    EXPECT_TRUE(index->isIndexed(id, stamp));
    EXPECT_FALSE(index->isIndexing(id));
    // The reference: the same book under the same id and stamp, indexed without interruption in a
    // file of its own.
    auto whole = std::make_shared<engine::BookTextIndex>(dir.filePath("Whole.sqlite"));
    whole->ensureIndexed(id, stamp, *book);
    for (const char* query : { "water", "rain", "the", "cafe", "rain water" }) {
        SCOPED_TRACE(query);
        const QStringList words = engine::searchWords(QString::fromUtf8(query));
        const auto resumed = index->search(id, words, book.get());
        const auto made = whole->search(id, words, book.get());
        // A passage stored twice or skipped where the two runs meet would change the number of
        // hits.
        ASSERT_EQ(resumed.size(), made.size());
        for (std::size_t i = 0; i < made.size(); ++i)
            EXPECT_EQ(resumed[i].location(), made[i].location()) << i;
        const auto counted = searchTwoBooks(*index, QString::fromUtf8(query), book);
        // The counts are compared as well as the hits, as they could go wrong at the joint on
        // their own.
        ASSERT_EQ(counted.empty(), made.empty());
        // Without hits there is no result for the book, and front() must not be called on an empty
        // list.
        if (!made.empty()) {
            EXPECT_EQ(counted.front()->getTextHits()->tokens.size(),
                searchTwoBooks(*whole, query, book).front()->getTextHits()->tokens.size());
        }
    }
}

// Gives the indexer a repeated book and one without content, and then ends a second indexer early.
TEST(BackgroundIndexer, IndexesTheBooksItIsGivenOneAfterAnotherAndThenIdles)
{
    QTemporaryDir dir;
    auto book = writeBook(dir.filePath("waters.epub"));
    ASSERT_TRUE(book);
    auto index = std::make_shared<engine::BookTextIndex>(dir.filePath("BookText.sqlite"));
    std::vector<engine::BackgroundIndexer::Book> books;
    // The id book-1 comes twice, so the second entry meets a book that is already indexed or
    // waiting.
    for (const char* id : { "book-1", "book-2", "book-1" })
        books.push_back(
            { QString::fromLatin1(id), [] { return QStringLiteral("1:1"); }, [book] { return book; } });
    // A book without content is passed over.
    books.push_back({ QStringLiteral("book-3"), [] { return QStringLiteral("1:1"); },
        [] { return std::shared_ptr<const engine::EpubBook>(); } });
    {
        engine::BackgroundIndexer indexer(index, 1);
        indexer.add(books);
        // The work goes on in the background, so the test waits for it to end before it asks what
        // is pending.
        ASSERT_TRUE(testsupport::waitUntil([&] { return indexer.isIdle(); }));
        EXPECT_FALSE(indexer.isPending(QStringLiteral("book-1")));
    }
    EXPECT_TRUE(index->isIndexed(QStringLiteral("book-1"), QStringLiteral("1:1")));
    EXPECT_TRUE(index->isIndexed(QStringLiteral("book-2"), QStringLiteral("1:1")));
    // Passing over a book without content does not mark it as indexed.
    EXPECT_FALSE(index->isIndexed(QStringLiteral("book-3"), QStringLiteral("1:1")));
    EXPECT_EQ(searchTwoBooks(*index, "water", book).size(), 2u);

    // Ended while it works, it stops after the step under way; the next one
    // goes on from there.
    auto again = std::make_shared<engine::BookTextIndex>(dir.filePath("Again.sqlite"));
    {
        engine::BackgroundIndexer indexer(again, 1);
        // The indexer is destroyed right after it was given the book, so how far it got is left to
        // chance: no step, some steps or all of them. The test therefore checks the outcome after
        // ensureIndexed and not the state in between.
        indexer.add({ books[0] });
    }
    again->ensureIndexed(QStringLiteral("book-1"), QStringLiteral("1:1"), *book);
    EXPECT_EQ(again->search(QStringLiteral("book-1"), engine::searchWords("water"), book.get()).size(),
        index->search(QStringLiteral("book-1"), engine::searchWords("water"), book.get()).size());
}

// Subscribing may deliver a first answer before it returns, provided that an opened copy with the
// indexed stamp is at hand and no range is given. In the other cases the answers come later, and
// in all of them the last answer is the whole list.
TEST(BookTextIndex, aBooksSearchInStepsAnswersItsFirstHitsWhileSubscribedWhenNothingMakesItWait)
{
    // Made without ids, so the book is indexed below under a stamp that the cases can compare
    // with.
    IndexedOddTextbook odd({});
    ASSERT_TRUE(odd.book);
    auto& book = odd.book;
    auto& index = odd.index;
    const QString stamp = QStringLiteral("1");
    index->ensureIndexed(QStringLiteral("odd"), stamp, *book);
    int oddSpine = 0;
    for (int spine = 0; spine < book->spineCount(); ++spine)
        if (book->spineItem(spine).idref == QStringLiteral("odd"))
            oddSpine = spine;
    struct Case {
        const char* name;
        const char* query;
        // What the book's opened copy gives: none, or its content with a stamp.
        std::optional<QString> openedStamp;
        std::vector<KRBookTextRange> ranges;
        // Whether one answer must be there when subscribe returns.
        bool atOnce;
    };
    const std::vector<KRBookTextRange> oddChapter { { KRBookLocation(oddSpine, 0),
        KRBookLocation(oddSpine + 1, 0) } };
    // "absent" shows that finding nothing is also an answer that can come at once. The last three
    // cases each lack one condition: no opened copy, a copy whose stamp is 2 while the index holds
    // 1, and a filter.
    const std::vector<Case> cases = {
        { "indexed and free", "e", stamp, {}, true },
        { "two words", "cell structure", stamp, {}, true },
        { "absent", "zygote", stamp, {}, true },
        { "not opened", "e", std::nullopt, {}, false },
        { "another copy", "e", QStringLiteral("2"), {}, false },
        { "inside a range", "e", stamp, oddChapter, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList words = engine::searchWords(QString::fromUtf8(c.query));
        // The complete result, against which both the first and the last answer are measured.
        const auto whole = index->searchBook(QStringLiteral("odd"), words, book.get(), c.ranges);
        using Result = std::optional<std::shared_ptr<KRBookSearchResults>>;
        std::vector<Result> answers;
        bool completed = false;
        // A copy for the lambda to hold by value, so that it does not depend on the loop's
        // variable.
        const auto openedStamp = c.openedStamp;
        auto subscription = engine::searchBookInSteps(
            index, QStringLiteral("odd"), words, [book] { return book; }, c.ranges, 1,
            [book, openedStamp]() -> std::optional<engine::OpenedBook> {
                // No value stands for a book that has not been opened; the function before the
                // ranges still gives its content.
                if (!openedStamp)
                    return std::nullopt;
                return engine::OpenedBook { book, *openedStamp };
            })
                                .subscribe([&](const Result& result) { answers.push_back(result); },
                                    [](const rx::Error&) {}, [&] { completed = true; });
        // Before any turn of the main loop.
        ASSERT_EQ(answers.size(), c.atOnce ? 1u : 0u);
        if (c.atOnce) {
            // A result is an optional around a shared pointer, so both are checked before the hits
            // are used.
            ASSERT_TRUE(answers[0] && *answers[0]);
            const auto& first = (*answers[0])->getTextHits()->tokens;
            // The first answer may be shorter than the list, but it has to be its beginning, with
            // the same ids.
            ASSERT_LE(first.size(), whole.size());
            for (std::size_t i = 0; i < first.size(); ++i) {
                EXPECT_EQ(first[i].id(), whole[i].id()) << i;
                EXPECT_EQ(first[i].location(), whole[i].location()) << i;
                EXPECT_EQ(first[i].passage(), whole[i].passage()) << i;
            }
            // A first answer that says it is complete must also have ended the stream; one that is
            // not complete leaves it open for more.
            EXPECT_EQ((*answers[0])->isComplete(), completed);
        }
        // Waits for the answers that did not come while subscribing.
        ASSERT_TRUE(testsupport::waitUntil([&] { return completed; }));
        // The last answer is the whole list, in book order.
        ASSERT_FALSE(answers.empty());
        // Asserted on both levels again, since the checks below look into the result.
        ASSERT_TRUE(answers.back() && *answers.back());
        EXPECT_TRUE((*answers.back())->isComplete());
        const auto& all = (*answers.back())->getTextHits()->tokens;
        ASSERT_EQ(all.size(), whole.size());
        for (std::size_t i = 0; i < all.size(); ++i)
            EXPECT_EQ(all[i].location(), whole[i].location()) << i;
        // The callbacks write to locals of this pass, so the subscription ends before they do.
        subscription.dispose();
    }
}

// Hits answered at once carry their passages' text, unlike the hits read lazily, which come out
// empty when the index is gone.
TEST(BookTextIndex, theFirstHitsAnsweredAtOnceHoldTheirPassagesWithoutTheIndex)
{
    IndexedOddTextbook odd({ QStringLiteral("odd") });
    ASSERT_TRUE(odd.book);
    auto& book = odd.book;
    // A reference to the helper's pointer and not a second owner, so that resetting it below
    // really destroys the index.
    auto& index = odd.index;
    const QStringList words = engine::searchWords(QStringLiteral("e"));
    const auto whole = index->searchBook(QStringLiteral("odd"), words, book.get());
    ASSERT_FALSE(whole.empty());
    // The expected texts are read now, while the index is still there to read them from.
    std::vector<QString> passages;
    for (const auto& token : whole)
        passages.push_back(token.passage());
    // The stamp is part of the question: the index holds the book under 1, so asking with 2 gives
    // no answer at all, not an empty list.
    EXPECT_FALSE(
        index->searchBookFirstIfFree(QStringLiteral("odd"), QStringLiteral("2"), words, book.get(), 3))
        << "another copy is not the one indexed";
    auto first
        = index->searchBookFirstIfFree(QStringLiteral("odd"), QStringLiteral("1"), words, book.get(), 3);
    ASSERT_TRUE(first);
    // Three passages do not cover the book, so the answer is a beginning and has to say so.
    EXPECT_FALSE(first->complete);
    ASSERT_FALSE(first->tokens.empty());
    // Showing them reads nothing more from the index, which a search of the
    // whole book may hold meanwhile: here it is gone.
    index.reset();
    for (std::size_t i = 0; i < first->tokens.size(); ++i) {
        // The location is checked along with the text because a hit that could not be read would
        // fall back to the start of its passage.
        EXPECT_EQ(first->tokens[i].passage(), passages[i]) << i;
        EXPECT_EQ(first->tokens[i].location(), whole[i].location()) << i;
    }
}
