// The full-text index's counted hits, whose passages are read only when a
// hit is looked at, against the hits found in the passages' texts.

#include "engine/library/BookTextIndex.h"
#include "EpubGenerator.h"
#include "engine/books/EpubBook.h"
#include "engine/library/KRBookSearch.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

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

TEST(BookTextIndex, countedHitsReadTheirPassagesLateAndEqualTheHitsFoundInTheTexts)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto book = writeBook(dir.filePath("waters.epub"));
    ASSERT_TRUE(book);
    auto index = std::make_shared<engine::BookTextIndex>(dir.filePath("BookText.sqlite"));
    EXPECT_TRUE(index->countsFromIndex());
    const QString id = QStringLiteral("book-1");
    index->ensureIndexed(id, QStringLiteral("1:1"), *book);
    // Another book in the same index is never counted for the first.
    index->ensureIndexed(QStringLiteral("book-2"), QStringLiteral("1:1"), *book);

    const char* queries[] = { "water", "wat", "WATER", "cafe", "café", "rain water", "rain", "river s",
        "water wat", "snow rain", "zebra", "the" };
    for (const char* query : queries) {
        SCOPED_TRACE(query);
        const QStringList words = engine::searchWords(QString::fromUtf8(query));
        const auto found = index->search(id, words, book.get());
        const auto counted = index->countHits(words, { id });
        const auto passages
            = counted.count(id) ? counted.at(id) : std::vector<engine::BookTextIndex::CountedPassage> {};
        const auto lazy = index->hitsReadLazily(passages, words, book.get());
        ASSERT_EQ(lazy.size(), found.size());
        // Counting read no passage.
        for (const auto& hit : lazy)
            EXPECT_FALSE(hit.isPassageRead());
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
    EXPECT_EQ(both.size(), 2u);
    EXPECT_TRUE(index->countHits(engine::searchWords("water"), { QStringLiteral("book-3") }).empty());
}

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
    EXPECT_FALSE(hits.back().isPassageRead());
    // The index gone, an unread passage reads as empty, at its start.
    const auto last = hits.back();
    index.reset();
    EXPECT_TRUE(last.passage().isEmpty());
    EXPECT_EQ(last.length(), 0);
}
