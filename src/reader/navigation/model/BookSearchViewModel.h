#pragma once

#include "engine/library/KRBookSearch.h"
#include "reader/navigation/model/SearchResults.h"
#include "reader/navigation/model/TableOfContentsItemViewModel.h"
#include "rx/ReactiveViewModel.h"
#include "rx/Rx.h"
#include "shell/adapters/BookProtocol.h"
#include "shell/adapters/UserDataStoreProtocol.h"

#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace reader {

// Where a book's search stands.
enum class BookSearchState : std::uint8_t {
    off,
    initial,
    searching,
    finishedSearching,
    selectedASearchResult,
    browsing
};

// One hit of a book search: its passage, location and located terms come
// from the hit collection when first read. The token is one of the
// collection's own tokens, which the hit keeps alive with the collection.
class SearchHitViewModel : public SearchHitViewModelProtocol {
public:
    SearchHitViewModel(QString searchTerms, std::shared_ptr<const KRBookTextCollection> collection,
        const KRBookTextToken& token);

    QString text() const override { return collection->getText(token); }
    QString searchTerms() const override { return searchTerms_; }
    KRBookLocation location() const override { return collection->getBookLocation(token); }
    KRBookLocation passageStart() const override { return token.passageStart(); }
    std::vector<LocatedTerm> textWithLocatedTerms() const override;

    const std::shared_ptr<const KRBookTextCollection> collection;
    const KRBookTextToken& token;

private:
    QString searchTerms_;
};

// The hits of a search result, one per token in order; none without text
// hits. The hits share one allocation: a search of many hits makes and frees
// them at once.
SearchHitList makeSearchHits(const std::optional<std::shared_ptr<KRBookSearchResults>>& results);

// The rows and hits of one finished search.
struct BookSearchResults {
    QString term;
    SearchHitList hits;
    std::vector<SearchResultRow> rows;
    // The search failed: no rows, and none of an earlier search.
    bool failed = false;
    // False for the first rows of a search whose whole list follows: the
    // hits of the book's first passages, the last chapter's count and the
    // number of results not known yet.
    bool complete = true;
};

// The hits of a finished search, shared with its results: a copy costs no
// more than a pointer's, however many hits there are.
class SharedSearchHits {
public:
    SharedSearchHits() = default;
    explicit SharedSearchHits(std::shared_ptr<const SearchHitList> hits)
        : hits_(std::move(hits))
    {
    }

    const SearchHitList& list() const
    {
        static const SearchHitList none;
        return hits_ ? *hits_ : none;
    }
    std::size_t size() const { return list().size(); }
    bool empty() const { return list().empty(); }
    SearchHitList::const_iterator begin() const { return list().begin(); }
    SearchHitList::const_iterator end() const { return list().end(); }
    const std::shared_ptr<SearchHitViewModelProtocol>& operator[](std::size_t index) const
    {
        return list()[index];
    }

private:
    std::shared_ptr<const SearchHitList> hits_;
};

// One book's text search: records the term among the book's recent searches,
// asks the book for the hits inside the given ranges, and publishes them
// placed under the chapter headings. A search started while one runs
// replaces it; a failure is published as such, never with earlier rows.
class BookSearchViewModel : public rx::ReactiveViewModel,
                            public std::enable_shared_from_this<BookSearchViewModel> {
public:
    static constexpr int recentSearchLimit = 10;

    // chapters: the entries the hits are placed under (the contents model's
    // flattened entries, as they load).
    static std::shared_ptr<BookSearchViewModel> make(std::shared_ptr<BookProtocol> book,
        rx::Observable<TableOfContentsItemList> chapters,
        std::shared_ptr<UserDataStoreProtocol> userDataStore);

    void search(const QString& term, const std::vector<KRBookTextRange>& filter);
    void reloadRecentSearches();

    rx::BehaviorRelay<BookSearchState> _bookSearchState { BookSearchState::off };
    rx::BehaviorRelay<QStringList> _recentBookSearches { QStringList() };
    rx::BehaviorRelay<QString> _bookSearchText { QString() };
    rx::BehaviorRelay<QString> _currentSearchTerm { QString() };
    rx::BehaviorRelay<SharedSearchHits> _searchHits { SharedSearchHits() };
    // None until a search answered, then its hits and rows (shared, never
    // changed once published): its first rows, then the whole list.
    rx::BehaviorRelay<std::shared_ptr<const BookSearchResults>> _formattedSearchResults { nullptr };
    // True after a search failed, until the next one starts.
    rx::BehaviorRelay<bool> _searchFailed { false };

    const std::shared_ptr<BookProtocol> book;
    const std::shared_ptr<UserDataStoreProtocol> userDataStore;

private:
    BookSearchViewModel(std::shared_ptr<BookProtocol> book, rx::Observable<TableOfContentsItemList> chapters,
        std::shared_ptr<UserDataStoreProtocol> userDataStore);

    rx::Observable<TableOfContentsItemList> chapters_;
    std::optional<rx::DisposeBag> searchBag_;
};

} // namespace reader
