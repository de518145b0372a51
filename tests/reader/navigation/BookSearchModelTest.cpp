/*
 * Checks the search model by itself, without windows: its state, the recent terms, the hits and
 * the rows with chapter headings. The scripted book answers a search with a subject kept under its
 * term, so a test decides when an answer or an error arrives and in which order. A test calls
 * search() first and then sends through pending. Chapters come through a relay that the tests can
 * change while results are shown. The last test uses a real text index to compare the rows and to
 * count how many passages were read.
 */
#include "reader/navigation/NavigationTestSupport.h"

#include "engine/library/BookTextIndex.h"
#include "engine/storage/KRUserDataStore.h"
#include "reader/navigation/model/BookSearchViewModel.h"
#include "reader/navigation/model/TableOfContentsItemViewModel.h"

#include <QTemporaryDir>

#include <algorithm>

using namespace navtest;
using reader::BookSearchState;
using reader::BookSearchViewModel;

namespace {

using Answer = ScriptedBook::SearchAnswer;

struct SearchModelFixture : ::testing::Test {
    // The contents are made from the book, and the relay is filled from them before the model is
    // built, so the model has chapters to work with from its first search.
    SearchModelFixture()
    {
        store = std::make_shared<MemoryDataStore>();
        book = std::make_shared<ScriptedBook>(readertest::openBook(true, "9780000006001"));
        // Nothing is answered here. A publish subject does not replay, so a test must send after
        // search() has subscribed. Searching the same term again replaces its subject.
        book->searchAnswer = [this](const QString& terms, const std::vector<KRBookTextRange>&) {
            auto subject = rx::PublishSubject<Answer>();
            pending[terms] = subject;
            return subject.asObservable();
        };
        // The chapters as the contents model flattens them.
        contents = reader::TableOfContentsViewModel::make(book, nullptr);
        chapters.accept(contents->_flattenedItems.value());
        model = BookSearchViewModel::make(book, chapters.asObservable(), store);
    }

    // Builds an answer with one hit for each place, numbered from 0 in the order given. The hit
    // length is that of the word, so 4 for "sand", and the passage reads "a sand here".
    Answer hits(const QString& word, const std::vector<KRBookLocation>& at)
    {
        std::vector<KRBookTextToken> tokens;
        int id = 0;
        for (const auto& location : at)
            tokens.emplace_back(id++, location, int(word.size()), QStringLiteral("a %1 here").arg(word));
        return std::make_shared<KRBookSearchResults>(book->identifier(), word, false, false,
            std::make_shared<KRBookTextCollection>(std::move(tokens), QStringList { word }));
    }

    readertest::Storage storage;
    std::shared_ptr<UserDataStoreProtocol> store;
    std::shared_ptr<ScriptedBook> book;
    std::shared_ptr<reader::TableOfContentsViewModel> contents;
    // Kept apart from the contents model, so that a test can swap the chapters without changing
    // the book.
    rx::BehaviorRelay<reader::TableOfContentsItemList> chapters { {} };
    std::shared_ptr<BookSearchViewModel> model;
    QHash<QString, rx::PublishSubject<Answer>> pending;
};

} // namespace

TEST_F(SearchModelFixture, TheTermIsRecordedBeforeTheSearchRuns)
{
    model->search("sand", {});
    // The search is still open here. The term is already among the recent ones, while there are no
    // results yet.
    EXPECT_EQ(model->_bookSearchState.value(), BookSearchState::searching);
    EXPECT_EQ(model->_recentBookSearches.value(), QStringList { "sand" });
    EXPECT_FALSE(model->_formattedSearchResults.value());
    // An error also ends the search. The state becomes finished, the failure is marked separately,
    // and the term stays recorded.
    pending["sand"].onError(rx::Error(std::runtime_error("gone")));
    EXPECT_EQ(model->_bookSearchState.value(), BookSearchState::finishedSearching);
    EXPECT_TRUE(model->_searchFailed.value());
    EXPECT_EQ(model->_recentBookSearches.value(), QStringList { "sand" });
}

TEST_F(SearchModelFixture, AFailureNeverShowsTheLastTermsRows)
{
    const auto start = *chapters.value().back()->location();
    model->search("water", {});
    pending["water"].onNext(hits("water", { start }));
    ASSERT_EQ(model->_formattedSearchResults.value()->hits.size(), 1u);
    model->search("sand", {});
    pending["sand"].onError(rx::Error(std::runtime_error("gone")));
    // The failed search leaves a result of its own, named "sand" and without rows, in place of the
    // one for "water".
    ASSERT_TRUE(model->_formattedSearchResults.value());
    EXPECT_EQ(model->_formattedSearchResults.value()->term, "sand");
    EXPECT_TRUE(model->_formattedSearchResults.value()->rows.empty());
    EXPECT_TRUE(model->_searchHits.value().empty());
    // The next search clears the failure.
    model->search("rain", {});
    // "rain" has not been answered yet, so it is the start of a search that clears the mark.
    EXPECT_FALSE(model->_searchFailed.value());
}

TEST_F(SearchModelFixture, ALateAnswerOfAnEarlierSearchIsDropped)
{
    const auto first = *chapters.value().front()->location();
    const auto last = *chapters.value().back()->location();
    model->search("sand", {});
    model->search("water", {});
    // The answers arrive in reverse order. The late one carries two hits and the current one
    // carries one, so the count shows which was kept.
    pending["water"].onNext(hits("water", { last }));
    pending["sand"].onNext(hits("sand", { first, last }));
    ASSERT_TRUE(model->_formattedSearchResults.value());
    EXPECT_EQ(model->_formattedSearchResults.value()->term, "water");
    EXPECT_EQ(model->_searchHits.value().size(), 1u);
}

TEST_F(SearchModelFixture, HitsGoUnderTheirChaptersAndFollowAChangeOfTheContents)
{
    const auto& list = chapters.value();
    ASSERT_GE(list.size(), 2u);
    const auto second = *list[1]->location();
    model->search("sand", {});
    // Both hits lie in the second chapter, at its start and 4 further on. That gives three rows: a
    // heading with the count 2, then hit 0 and hit 1.
    pending["sand"].onNext(
        hits("sand", { second, KRBookLocation(second.spineIndex(), second.offset() + 4) }));
    const auto rows = model->_formattedSearchResults.value()->rows;
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], reader::SearchResultRow::chapterHeading(list[1]->title(), 2));
    EXPECT_EQ(rows[2], reader::SearchResultRow::searchHit(1));
    // No new search is run. The rows are built again from the hits already there, and the heading
    // goes, leaving 2.
    chapters.accept({});
    EXPECT_EQ(model->_formattedSearchResults.value()->rows.size(), 2u) << "no headings without chapters";
}

TEST_F(SearchModelFixture, HitsReadLateGoUnderTheChaptersOfTheirPlacesAndFewAreRead)
{
    const auto real = std::dynamic_pointer_cast<KRBookAdapter>(book->real());
    ASSERT_TRUE(real);
    const auto content = real->krBook()->content();
    ASSERT_TRUE(content);
    QTemporaryDir dir;
    auto index = std::make_shared<engine::BookTextIndex>(dir.filePath("BookText.sqlite"));
    index->ensureIndexed(book->identifier(), QStringLiteral("1"), *content);
    std::vector<reader::ChapterStart> starts;
    for (const auto& item : chapters.value())
        starts.push_back({ item->location(), item->title() });
    std::size_t mostHits = 0;
    for (const QString word : { "the", "a", "of", "chapter", "figure", "zygote" }) {
        SCOPED_TRACE(word.toStdString());
        const QStringList words = engine::searchWords(word);
        // The places come from a query of their own. The model gets fresh tokens from a second
        // query below, so nothing the test does here can count as reading their passages.
        std::vector<KRBookLocation> places;
        for (const auto& token : index->searchBook(book->identifier(), words, content.get()))
            places.push_back(token.location());
        model->search(word, {});
        pending[word].onNext(std::make_shared<KRBookSearchResults>(book->identifier(), word, false, false,
            std::make_shared<KRBookTextCollection>(
                index->searchBook(book->identifier(), words, content.get()), words)));
        ASSERT_TRUE(model->_formattedSearchResults.value());
        const auto results = *model->_formattedSearchResults.value();
        // The expected rows are worked out from the bare locations and chapter starts, without the
        // model.
        EXPECT_EQ(results.rows, reader::interleave(places, starts));
        ASSERT_EQ(results.hits.size(), places.size());
        // Counts the tokens whose passage text was fetched while the model made its rows. The
        // bound depends on the number of chapters and not on the number of hits, so a long result
        // must not cause a read for each hit.
        std::size_t read = 0;
        for (const auto& hit : results.hits)
            read += std::dynamic_pointer_cast<reader::SearchHitViewModel>(hit)->token.isPassageRead() ? 1 : 0;
        // At most the hits just before a chapter's start inside their document.
        EXPECT_LE(read, starts.size());
        mostHits = std::max(mostHits, places.size());
    }
    // Guards the loop above: with just a few hits for every word, the limit on reads would hold
    // whatever the model did.
    EXPECT_GE(mostHits, 5u);
}
