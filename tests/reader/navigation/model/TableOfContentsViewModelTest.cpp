/*
 * Checks the contents view model over a generated book whose loads can be made to fail, with
 * recent searches kept in memory. The fixture owns the book, the store and two relays that play
 * the part of a panel's search field. `make()` builds the model and binds the relays, so a test
 * that needs failing loads or stored searches sets them up before calling it. After that a test
 * drives the relays and reads the model's values straight away, with no waiting in between.
 */
#include "reader/navigation/model/TableOfContentsViewModel.h"

#include "EpubGenerator.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace reader;

namespace {

// The file is written only when it is absent, so the tests sharing a scratch directory share one
// copy. Waiting for the index before returning means callers can read the contents at once.
std::shared_ptr<KRBook> sampleKRBook()
{
    const QString path = QDir(testsupport::scratchDir()).filePath(QStringLiteral("contents-sample.epub"));
    if (!QFile::exists(path)) {
        QString error;
        // `EXPECT_TRUE` rather than `ASSERT_TRUE`, because the fatal form needs a function that
        // returns void.
        EXPECT_TRUE(epubgen::writeEpub(epubgen::sampleBook(), path, epubgen::Breakage::None, &error))
            << error.toStdString();
    }
    auto book = KRBook::fromFile(path, QStringLiteral("9780000000017"));
    book->index().wait();
    return book;
}

// The sample book whose contents load fails the given number of times first.
class ContentsBook : public KRBookAdapter {
public:
    // The base is initialised first and takes a copy of the pointer; only then is it moved into
    // `book_`. Moving it in the base initialiser would leave `book_` null.
    explicit ContentsBook(std::shared_ptr<KRBook> book)
        : KRBookAdapter(book)
        , book_(std::move(book))
    {
    }
    // A failure is used up by the call itself, not by a subscription, and failed calls count as
    // loads too. With `failures` at 1, the first call returns an error and the second returns the
    // contents, leaving `loads` at 2.
    rx::Observable<KRTableOfContentsCollection> loadTableOfContents() const override
    {
        ++loads;
        if (failures > 0) {
            --failures;
            return rx::error<KRTableOfContentsCollection>(
                std::make_exception_ptr(std::runtime_error("contents unreadable")));
        }
        return rx::just(book_->tableOfContents());
    }
    // Mutable because the overridden method that changes both counters is const.
    mutable int failures = 0;
    mutable int loads = 0;

private:
    std::shared_ptr<KRBook> book_;
};

// Recent searches newest first, without repeats.
class MemoryUserData : public UserDataStoreProtocol {
public:
    QStringList recentTocSearches(std::int32_t count) const override { return toc.mid(0, count); }
    // Removing before prepending moves a repeated search to the front: inserting "b" into {"a",
    // "b"} gives {"b", "a"}. `inserts` counts calls, so it grows even when the list does not.
    void insertTocSearch(const QString& text) override
    {
        toc.removeAll(text);
        toc.prepend(text);
        ++inserts;
    }
    QStringList recentFiguresSearches(std::int32_t) const override { return {}; }
    void insertFiguresSearch(const QString&) override { }
    QStringList recentBookSearches(std::int32_t, const BookProtocol&) const override { return {}; }
    void insertBookSearch(const QString&, const BookProtocol&) override { }
    QStringList recentNotebookSearches(std::int32_t) const override { return {}; }
    void insertNotebookSearch(const QString&) override { }
    QStringList toc;
    int inserts = 0;
};

QStringList titles(const TableOfContentsItemList& items)
{
    QStringList out;
    for (const auto& item : items)
        out << item->title();
    return out;
}

class ContentsModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        book = std::make_shared<ContentsBook>(sampleKRBook());
        store = std::make_shared<MemoryUserData>();
    }
    // Kept apart from `SetUp()` so that a test can change `book` or `store` before the model reads
    // them.
    void make()
    {
        model = TableOfContentsViewModel::make(book, store);
        model->bindSearch(input.asObservable(), queries.asObservable());
    }
    // As the panel commits a search: the text, then the query.
    void commit(const QString& text)
    {
        // An empty text reaches the input as an empty string but the query as `nullopt`, so
        // clearing a search is not a search for "".
        input.accept(text);
        queries.accept(text.isEmpty() ? std::nullopt : std::optional<QString>(text));
    }

    std::shared_ptr<ContentsBook> book;
    std::shared_ptr<MemoryUserData> store;
    std::shared_ptr<TableOfContentsViewModel> model;
    rx::BehaviorRelay<std::optional<QString>> input { std::nullopt };
    rx::BehaviorRelay<std::optional<QString>> queries { std::nullopt };
};

} // namespace

TEST_F(ContentsModel, LoadsTheTreeAndTheChapterList)
{
    make();
    EXPECT_FALSE(model->_isLoading.value());
    EXPECT_FALSE(model->_loadFailed.value());
    // Fatal on purpose: the lines below dereference the root item.
    ASSERT_TRUE(model->_rootItem.value());
    EXPECT_EQ(model->_rootItem.value()->token.id, 0);
    // The flat list holds the chapters alone, although the tree also has a preface and numbered
    // sections, as the description below shows.
    EXPECT_EQ(titles(model->_flattenedItems.value()),
        QStringList(
            { "Chapter 1: Grains of Sand", "Chapter 2: Drops of Water", "Chapter 3: Putting It Together" }));

    // Children are made once; a flat item equals the tree item of its entry.
    const auto& root = *model->_rootItem.value();
    const auto& first = root.children();
    // Comparing addresses shows that `children()` hands out the same list on each call, so
    // pointers to its items stay usable between calls.
    EXPECT_EQ(&first, &root.children());
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.front().get(), root.children().front().get());
    bool found = false;
    for (const auto& item : TableOfContentsItemViewModel::flattened(first)) {
        // Equality goes by value here, while the pointers differ. Code that looks up a flat item
        // in the tree must therefore compare the items, not their addresses.
        if (*item == *model->_flattenedItems.value().front()) {
            found = true;
            EXPECT_NE(item.get(), model->_flattenedItems.value().front().get());
        }
    }
    EXPECT_TRUE(found);

    const QString text = root.description();
    // Each level adds a tab: the preface has one, Chapter 1 two and section 1.1 three.
    EXPECT_TRUE(text.contains(QStringLiteral("\n\tPreface:\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\t\tChapter 1: Grains of Sand:\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\t\t\t1.1 Where sand comes from:\n"))) << text.toStdString();
}

TEST_F(ContentsModel, SearchesTitlesAndKeepsRecentSearches)
{
    make();
    struct Case {
        QString query;
        QStringList expected;
    };
    // Case is ignored, and the query must occur as one unbroken run anywhere in the title. "DROPS
    // of" finds "Drops of Water", while "grsand" finds nothing in "Grains of Sand".
    const std::vector<Case> cases = {
        { "chapter",
            { "Chapter 1: Grains of Sand", "Chapter 2: Drops of Water", "Chapter 3: Putting It Together" } },
        { "DROPS of", { "Chapter 2: Drops of Water" } },
        { "grsand", {} }, // skipped letters do not match
        { "together", { "Chapter 3: Putting It Together" } },
    };
    for (const auto& c : cases) {
        commit(c.query);
        EXPECT_EQ(titles(model->_tocSearchResults.value()), c.expected) << c.query.toStdString();
        EXPECT_EQ(model->_shouldShowSearchResults.value(), !c.expected.isEmpty());
        EXPECT_EQ(model->_shouldIndicateNoSearchResults.value(), c.expected.isEmpty());
        // A query is recorded whether or not it found anything, which is why four cases give four
        // inserts below.
        EXPECT_EQ(model->_recentTOCSearches.value().front(), c.query);
    }
    EXPECT_EQ(store->inserts, 4);

    // An empty commit searches nothing and records nothing.
    commit(QString());
    EXPECT_EQ(store->inserts, 4);
    // Having no query is not the same as a query without matches, so the notice stays hidden.
    EXPECT_FALSE(model->_shouldIndicateNoSearchResults.value());

    // Recent searches filter case-sensitively, at the start only.
    input.accept(QStringLiteral("DR"));
    // Only the input changes here, not the query: typing narrows the recent searches without
    // searching or recording. "of" occurs inside "DROPS of" but does not begin it, so it is
    // filtered out further down.
    EXPECT_EQ(model->_filteredRecentTOCSearches.value(), QStringList({ "DROPS of" }));
    input.accept(QStringLiteral("dr"));
    EXPECT_TRUE(model->_filteredRecentTOCSearches.value().isEmpty());
    input.accept(QStringLiteral("of"));
    EXPECT_TRUE(model->_filteredRecentTOCSearches.value().isEmpty());
    input.accept(QString());
    EXPECT_EQ(model->_filteredRecentTOCSearches.value(), model->_recentTOCSearches.value());

    // At most ten recent searches.
    for (int i = 0; i < 12; ++i)
        commit(QStringLiteral("term %1").arg(i));
    // By now the store has taken 4 + 12 = 16 different searches. The model keeps the newest ten,
    // "term 11" back to "term 2".
    EXPECT_EQ(model->_recentTOCSearches.value().size(), 10);
    EXPECT_EQ(model->_recentTOCSearches.value().front(), QStringLiteral("term 11"));
}

TEST_F(ContentsModel, AFailedLoadIsToldAndRetried)
{
    // Set before `make()`, since the first load happens while the model is being made.
    book->failures = 1;
    make();
    EXPECT_TRUE(model->_loadFailed.value());
    EXPECT_FALSE(model->_isLoading.value());
    EXPECT_FALSE(model->_rootItem.value());
    EXPECT_TRUE(model->_flattenedItems.value().empty());
    commit(QStringLiteral("chapter"));
    // Searching without loaded contents is allowed and simply reports no results.
    EXPECT_TRUE(model->_shouldIndicateNoSearchResults.value());

    model->reloadIfFailed();
    // One load from `make()` and one from the retry.
    EXPECT_EQ(book->loads, 2);
    EXPECT_FALSE(model->_loadFailed.value());
    ASSERT_TRUE(model->_rootItem.value());
    EXPECT_EQ(model->_flattenedItems.value().size(), 3u);

    // A loaded model is not loaded again.
    model->reloadIfFailed();
    EXPECT_EQ(book->loads, 2);
}

TEST_F(ContentsModel, RecentSearchesAreReadAtCreation)
{
    // Filled directly, past `insertTocSearch()`, to stand for searches stored earlier.
    store->toc = { "cell", "membrane" };
    make();
    EXPECT_EQ(model->_recentTOCSearches.value(), QStringList({ "cell", "membrane" }));
    EXPECT_EQ(model->_filteredRecentTOCSearches.value(), QStringList({ "cell", "membrane" }));
}

// The book keeps one contents model while its tab's panel is made anew at
// every reopening: only the panel bound last searches, and a closed panel's
// field neither searches nor is held by the model.
TEST_F(ContentsModel, APanelBoundAgainReplacesTheBindingsOfTheOneBefore)
{
    make();
    rx::BehaviorRelay<std::optional<QString>> newInput { std::nullopt };
    rx::BehaviorRelay<std::optional<QString>> newQueries { std::nullopt };
    model->bindSearch(newInput.asObservable(), newQueries.asObservable());

    commit(QStringLiteral("Sand"));
    // `commit()` still feeds the first pair of relays. "Sand" would match Chapter 1, so an old
    // binding left in place would show up here as an insert and a result.
    EXPECT_EQ(store->inserts, 0);
    EXPECT_TRUE(model->_tocSearchResults.value().empty());

    newInput.accept(QStringLiteral("Water"));
    newQueries.accept(QStringLiteral("Water"));
    EXPECT_EQ(store->inserts, 1);
    EXPECT_EQ(titles(model->_tocSearchResults.value()), QStringList({ "Chapter 2: Drops of Water" }));
}
