/*
 * Exercises the figure list view model against a generated book and an in-memory store: loading,
 * grouping by contents entry, filtering, searching, selecting a chapter, recent searches and image
 * bytes. Results come back through relays, so a test triggers an action, calls drain() to let
 * pending work finish, and then reads the relay's value. Most tests get their model from the
 * fixture already activated and drained; those about activation itself build their own. Lists are
 * compared as plain strings, so a failure shows the captions that differ.
 */
#include "reader/figures/model/FigureListViewModel.h"
#include "reader/figures/model/FigureTestBooks.h"

#include "engine/books/EpubBook.h"
#include "engine/highlights/KRCollectionUtil.h"

#include <gtest/gtest.h>

// Stays in the global namespace because gtest finds it by argument-dependent lookup on QString.
// With it, a failed list comparison prints quoted text for the strings inside.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

using namespace figures;
using namespace figurestest;

namespace {

// A figure without a caption title is represented by its caption body, so it still has a readable
// entry in the expected lists.
QStringList titles(const FigureList& figures)
{
    QStringList out;
    for (const auto& figure : figures)
        out << (figure->captionTitle().isEmpty() ? figure->captionBody() : figure->captionTitle());
    return out;
}

// Joins title and figure count, so one string checks both: "Chapter 1:2" is Chapter 1 with two
// figures.
QStringList chapterTitles(const ChapterList& chapters)
{
    QStringList out;
    for (const auto& chapter : chapters)
        out << chapter.title() + QStringLiteral(":") + QString::number(chapter.figures.size());
    return out;
}

// The book is static, written once per suite and shared, so tests must not change it. The store is
// an ordinary member, and gtest builds a new fixture for each test, so searches recorded in one
// test don't reach the next.
class FigureListViewModelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // A derived fixture counts as a suite of its own, so this runs again for it and fills the
        // same static pointer.
        book = writeAndOpen(figureBook(), QStringLiteral("figure-model"));
        book->index().wait();
    }
    static void TearDownTestSuite() { book.reset(); }

    // An empty filter means the whole book. The drain matters: without it the relays could still
    // hold their initial empty lists.
    std::shared_ptr<FigureListViewModel> active(std::vector<KRBookTextRange> filter = {})
    {
        auto model = FigureListViewModel::make(book, store, std::move(filter));
        model->setActive(true);
        drain();
        return model;
    }

    static inline std::shared_ptr<KRBook> book;
    std::shared_ptr<MemoryDataStore> store = std::make_shared<MemoryDataStore>();
};

TEST_F(FigureListViewModelTest, NothingLoadsUntilActive)
{
    // Draining before activation gives any work started by make() the chance to show up, so the
    // empty list proves that construction alone loads nothing.
    auto model = FigureListViewModel::make(book, store, {});
    drain();
    EXPECT_TRUE(model->_items.value().empty());
    model->setActive(true);
    drain();
    EXPECT_EQ(model->_items.value().size(), 4u);
}

TEST_F(FigureListViewModelTest, GroupsTheFiguresByTopLevelEntrySkippingEmptyChapters)
{
    // A book whose index is still being built answers its contents too.
    auto fresh = writeAndOpen(figureBook(), QStringLiteral("figure-model-fresh"));
    auto model = FigureListViewModel::make(fresh, store, {});
    model->setActive(true);
    drain();
    EXPECT_EQ(titles(model->_items.value()),
        QStringList({ "Figure 0.1 Opening", "Figure 1.1 Cell wall", "Figure 1.2 Mitosis",
            "Membrane proteins at work" }));
    EXPECT_EQ(chapterTitles(model->_figuresByChapter.value()),
        QStringList({ "Preface:1", "Chapter 1:2", "Chapter 3:1" }));
    // Every list builds figure models of its own.
    ASSERT_EQ(model->_figuresByChapter.value().size(), 3u);
    // Both expressions reach "Figure 1.1 Cell wall": item 0 is the Preface's figure, and chapter 1
    // in the list is "Chapter 1". The pointers differ although the figure is the same.
    EXPECT_NE(model->_items.value()[1], model->_figuresByChapter.value()[1].figures[0]);
}

TEST_F(FigureListViewModelTest, AFilterKeepsOnlyTheFiguresInsideItsRanges)
{
    const auto toc = book->tableOfContents();
    std::optional<KRBookTextRange> chapterOne;
    for (const auto& token : toc.tokens(1))
        if (toc.getTitle(token) == QLatin1String("Chapter 1"))
            chapterOne = toc.getRange(token);
    ASSERT_TRUE(chapterOne);
    auto model = active({ *chapterOne });
    EXPECT_EQ(titles(model->_items.value()), QStringList({ "Figure 1.1 Cell wall", "Figure 1.2 Mitosis" }));
    EXPECT_EQ(chapterTitles(model->_figuresByChapter.value()), QStringList({ "Chapter 1:2" }));
}

TEST_F(FigureListViewModelTest, ABookWithoutFiguresPublishesEmptyLists)
{
    auto spec = figureBook();
    for (auto& chapter : spec.chapters)
        chapter.figures.clear();
    spec.isbn = QStringLiteral("9780000000778");
    auto plain = writeAndOpen(spec, QStringLiteral("no-figures"));
    auto model = FigureListViewModel::make(plain, store, {});
    bool itemsAnswered = false;
    // The relay replays its current value on subscribing, and that value is already an empty list.
    // Skipping it means the flag is set only by a list published after activation, which tells
    // "answered with nothing" from "never answered".
    model->_items.asObservable().skip(1).subscribe([&](const FigureList&) { itemsAnswered = true; });
    model->setActive(true);
    drain();
    EXPECT_TRUE(itemsAnswered);
    EXPECT_TRUE(model->_items.value().empty());
    EXPECT_TRUE(model->_figuresByChapter.value().empty());
}

// Empty hits stand for a search that finds nothing, after which the items must stay as they were.
struct SearchCase {
    const char* terms;
    QStringList hits;
};

class FigureSearchTest : public FigureListViewModelTest, public ::testing::WithParamInterface<SearchCase> { };

TEST_P(FigureSearchTest, MatchesEveryWordInTitleBodyOrAltText)
{
    auto model = active();
    const auto before = titles(model->_items.value());
    model->searchFigures(QString::fromUtf8(GetParam().terms));
    drain();
    QStringList grouped;
    for (const auto& chapter : model->_flattenedFiguresByChapterSectionsSearchResults.value())
        grouped << titles(chapter.figures);
    EXPECT_EQ(grouped, GetParam().hits);
    // Hits replace the items; no hits leave them.
    EXPECT_EQ(titles(model->_items.value()), GetParam().hits.isEmpty() ? before : GetParam().hits);
}

// The rows pin the matching rules. Case is ignored, words may come in another order than in the
// text, and a term matches from the start of a word: "memb" finds membrane, "embrane" finds
// nothing. One figure must match all words, so "wall mitosis" fails although each word alone has a
// hit.
INSTANTIATE_TEST_SUITE_P(Terms, FigureSearchTest,
    ::testing::Values(SearchCase { "wall", { "Figure 1.1 Cell wall" } },
        SearchCase { "CELL Wall", { "Figure 1.1 Cell wall" } },
        SearchCase { "resume", { "Figure 1.2 Mitosis" } },
        SearchCase { "daughter", { "Figure 1.2 Mitosis" } },
        SearchCase { "memb", { "Figure 0.1 Opening", "Figure 1.1 Cell wall", "Membrane proteins at work" } },
        SearchCase { "channel proteins", { "Membrane proteins at work" } }, SearchCase { "wall mitosis", {} },
        SearchCase { "", {} }, SearchCase { "embrane", {} }));

// Without a search the Preface is a group of its own. Here its hit, "Figure 0.1 Opening", is
// counted with "Figure 1.1 Cell wall", giving Chapter 1 two.
TEST_F(FigureListViewModelTest, SearchGroupsPutFrontMatterHitsIntoTheFirstChapter)
{
    auto model = active();
    model->searchFigures(QStringLiteral("membrane"));
    drain();
    EXPECT_EQ(chapterTitles(model->_flattenedFiguresByChapterSectionsSearchResults.value()),
        QStringList({ "Chapter 1:2", "Chapter 3:1" }));
}

TEST_F(FigureListViewModelTest, SearchStaysInsideTheFilter)
{
    const auto toc = book->tableOfContents();
    std::optional<KRBookTextRange> chapterThree;
    for (const auto& token : toc.tokens(1))
        if (toc.getTitle(token) == QLatin1String("Chapter 3"))
            chapterThree = toc.getRange(token);
    ASSERT_TRUE(chapterThree);
    auto model = active({ *chapterThree });
    model->searchFigures(QStringLiteral("membrane"));
    drain();
    EXPECT_EQ(titles(model->_items.value()), QStringList({ "Membrane proteins at work" }));
}

TEST_F(FigureListViewModelTest, GroupingFallsBackToTopLevelWithoutChapterEntries)
{
    // Level 3 of a book whose entries are all front matter is empty.
    const auto toc = book->tableOfContents();
    auto figures = book->figures();
    std::vector<KRTableOfContentsToken> none;
    EXPECT_TRUE(KRCollectionUtil::groupFiguresByTOC(toc, none, figures, figures.tokens()).empty());
    // Unlike the view model's chapter list, this grouping returns a group for each token passed,
    // so the four top-level entries give four groups and index 2 is Chapter 2.
    auto groups = KRCollectionUtil::groupFiguresByTOC(toc, toc.tokens(1), figures, figures.tokens());
    ASSERT_EQ(groups.size(), 4u);
    EXPECT_EQ(groups[2].figureTokens.size(), 0u); // chapter 2 keeps its empty group
}

TEST_F(FigureListViewModelTest, SelectChapterIgnoresIndexesOutside)
{
    // Three chapters are listed, so valid indexes are 0 to 2; 3 is just past the end. Index 1 is
    // "Chapter 1" because the Preface takes 0.
    auto model = active();
    model->selectChapter(3);
    model->selectChapter(-1);
    EXPECT_FALSE(model->_figuresInChapterItemSelected.value());
    model->selectChapter(1);
    ASSERT_TRUE(model->_figuresInChapterItemSelected.value());
    EXPECT_EQ(model->_figuresInChapterItemSelected.value()->title(), QStringLiteral("Chapter 1"));
}

TEST_F(FigureListViewModelTest, RecentSearchesFilterByLiteralPrefix)
{
    store->figures = { "cell", "Cell wall", "mitosis" };
    auto model = active();
    // The prefix is case-sensitive, so "cell" is left out. A null string lifts the filter again.
    model->filterRecentSearches(QStringLiteral("Cell"));
    EXPECT_EQ(model->_filteredRecentFiguresSearches.value(), QStringList({ "Cell wall" }));
    model->filterRecentSearches(QString());
    EXPECT_EQ(model->_filteredRecentFiguresSearches.value(), QStringList({ "cell", "Cell wall", "mitosis" }));
}

TEST_F(FigureListViewModelTest, SubmittedQueriesAreRecordedAndAbsentOnesRecordedEmpty)
{
    auto model = active();
    rx::BehaviorRelay<std::optional<QString>> input { std::nullopt };
    rx::BehaviorRelay<std::optional<QString>> queries { std::nullopt };
    model->bindSearch(input.asObservable(), queries.asObservable());
    model->bindRecentSearches(queries.asObservable());
    // The relay starts with nullopt and delivers it on binding, which is recorded at once as an
    // empty string. The later checks show that neither this nor a blank query ends up among the
    // stored searches.
    EXPECT_EQ(store->inserted, QStringList({ QString() }));
    queries.accept(QStringLiteral("wall"));
    drain();
    EXPECT_EQ(store->figures, QStringList({ "wall" }));
    EXPECT_EQ(model->_recentFiguresSearches.value(), QStringList({ "wall" }));
    EXPECT_EQ(titles(model->_items.value()), QStringList({ "Figure 1.1 Cell wall" }));
    queries.accept(QStringLiteral("   "));
    drain();
    EXPECT_EQ(store->figures, QStringList({ "wall" }));
}

TEST_F(FigureListViewModelTest, FigureImagesLoadWhenActiveAndDropWhenInactive)
{
    auto model = active();
    auto figure = model->_items.value().front();
    figure->setActive(true);
    drain();
    ASSERT_TRUE(figure->_figureImageData.value());
    // The image handed out with the bytes is the bytes' own picture.
    const QByteArray bytes = *figure->_figureImageData.value();
    const QImage decoded = figure->decode(bytes);
    ASSERT_FALSE(decoded.isNull());
    // QImage equality also depends on the pixel format, so both sides are converted to the same
    // one before comparing.
    EXPECT_EQ(decoded.convertToFormat(QImage::Format_ARGB32),
        QImage::fromData(bytes).convertToFormat(QImage::Format_ARGB32));
    // Equal cache keys mean the second call returned the same image data instead of decoding the
    // bytes again.
    EXPECT_EQ(figure->decode(bytes).cacheKey(), decoded.cacheKey());
    figure->setActive(false);
    // No drain here: the bytes must be gone as soon as setActive(false) returns.
    EXPECT_FALSE(figure->_figureImageData.value());
    std::shared_ptr<KRImage> thumb;
    auto thumbnails = figure->thumbnailViewModel();
    EXPECT_EQ(thumbnails, figure->thumbnailViewModel());
    thumbnails->loadThumbnailAction.execute().subscribe(
        [&](const std::shared_ptr<KRImage>& image) { thumb = image; });
    drain();
    ASSERT_TRUE(thumb);
    EXPECT_LE(thumb->image().width(), 256);
}

// A PNG figure's bytes are the book's own, not an encoding of its picture.
TEST_F(FigureListViewModelTest, PngFiguresHandTheBooksBytesThrough)
{
    auto model = active();
    for (const auto& figure : model->_items.value()) {
        // Loads the bytes without activating the figure.
        figure->loadImageIfNeeded();
        drain();
        ASSERT_TRUE(figure->_figureImageData.value());
        const auto stored = book->content()->readResource(figure->imageDataPath());
        ASSERT_TRUE(stored);
        EXPECT_EQ(*figure->_figureImageData.value(), *stored) << figure->imageDataPath().toStdString();
        EXPECT_EQ(figure->decode(*stored).convertToFormat(QImage::Format_ARGB32),
            QImage::fromData(*stored).convertToFormat(QImage::Format_ARGB32));
    }
}

} // namespace
