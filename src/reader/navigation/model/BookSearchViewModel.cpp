#include "reader/navigation/model/BookSearchViewModel.h"

#include "log/Log.h"
#include "platform/MainClock.h"

#include <algorithm>

namespace reader {

SearchHitViewModel::SearchHitViewModel(QString searchTerms,
    std::shared_ptr<const KRBookTextCollection> collectionIn, const KRBookTextToken& tokenIn)
    : collection(std::move(collectionIn))
    , token(tokenIn)
    , searchTerms_(std::move(searchTerms))
{
}

std::vector<LocatedTerm> SearchHitViewModel::textWithLocatedTerms() const
{
    std::vector<LocatedTerm> segments;
    const auto locator = collection->getBookTextTermLocator();
    if (!locator)
        return segments;
    const auto records = locator->locateTermsInText(text());
    // The snippet starts at this hit: the passage before it, earlier
    // matches included, is the context of its own term, so that several
    // hits in one passage each show where they are.
    const std::size_t own = std::size_t(std::max(0, token.ordinalInPassage()));
    std::size_t first = 0;
    if (own > 0 && own + 1 < records.size()) {
        QString before;
        for (std::size_t i = 0; i < own; ++i)
            before += records[i].text + records[i].term;
        segments.push_back({ before + records[own].text, records[own].term });
        first = own + 1;
    }
    for (std::size_t i = first; i < records.size(); ++i)
        segments.push_back({ records[i].text, records[i].term });
    return segments;
}

SearchHitList makeSearchHits(const std::optional<std::shared_ptr<KRBookSearchResults>>& results)
{
    SearchHitList hits;
    if (!results || !*results)
        return hits;
    const auto collection = (*results)->getTextHits();
    if (!collection)
        return hits;
    const QString terms = (*results)->getSearchTerms();
    // One block for every hit; each hit's pointer shares the block's count.
    auto block = std::make_shared<std::vector<SearchHitViewModel>>();
    block->reserve(collection->tokens.size());
    hits.reserve(collection->tokens.size());
    for (const auto& token : collection->tokens) {
        block->emplace_back(terms, collection, token);
        hits.push_back(std::shared_ptr<SearchHitViewModelProtocol>(block, &block->back()));
    }
    return hits;
}

BookSearchViewModel::BookSearchViewModel(std::shared_ptr<BookProtocol> bookIn,
    rx::Observable<TableOfContentsItemList> chapters, std::shared_ptr<UserDataStoreProtocol> store)
    : book(std::move(bookIn))
    , userDataStore(std::move(store))
    , chapters_(std::move(chapters))
{
}

std::shared_ptr<BookSearchViewModel> BookSearchViewModel::make(std::shared_ptr<BookProtocol> book,
    rx::Observable<TableOfContentsItemList> chapters, std::shared_ptr<UserDataStoreProtocol> userDataStore)
{
    std::shared_ptr<BookSearchViewModel> model(
        new BookSearchViewModel(std::move(book), std::move(chapters), std::move(userDataStore)));
    model->reloadRecentSearches();
    return model;
}

void BookSearchViewModel::reloadRecentSearches()
{
    if (userDataStore && book)
        _recentBookSearches.accept(userDataStore->recentBookSearches(recentSearchLimit, *book));
}

void BookSearchViewModel::search(const QString& term, const std::vector<KRBookTextRange>& filter)
{
    _bookSearchState.accept(BookSearchState::searching);
    _currentSearchTerm.accept(term);
    _bookSearchText.accept(term);
    _searchFailed.accept(false);

    // A new bag drops the previous search: its late answers are ignored.
    searchBag_.emplace();
    if (!book) {
        _formattedSearchResults.accept(
            std::make_shared<const BookSearchResults>(BookSearchResults { term, {}, {} }));
        _bookSearchState.accept(BookSearchState::finishedSearching);
        return;
    }
    const std::weak_ptr<BookSearchViewModel> weak = weak_from_this();
    struct Pending {
        std::optional<SearchHitList> hits;
        std::optional<TableOfContentsItemList> chapters;
        // Whether the hits are the whole list (else its first rows).
        bool complete = true;
        // The results published last: chapters that change later place
        // the same hits again.
        std::shared_ptr<const BookSearchResults> published;
    };
    auto pending = std::make_shared<Pending>();
    const auto publish = [weak, pending, term] {
        auto self = weak.lock();
        if (!self || !pending->chapters || (!pending->hits && !pending->published))
            return;
        auto results = std::make_shared<BookSearchResults>();
        results->term = term;
        if (pending->hits) {
            results->hits = std::move(*pending->hits);
            pending->hits.reset();
        } else {
            results->hits = pending->published->hits;
        }
        results->rows = interleave(results->hits, *pending->chapters);
        results->complete = pending->complete;
        pending->published = results;
        if (!results->complete) {
            // The first rows show while the search goes on.
            self->_formattedSearchResults.accept(std::move(results));
            return;
        }
        self->_searchHits.accept(
            SharedSearchHits(std::shared_ptr<const SearchHitList>(results, &results->hits)));
        self->_formattedSearchResults.accept(std::move(results));
        self->_bookSearchState.accept(BookSearchState::finishedSearching);
    };
    searchBag_->add(chapters_.subscribe([pending, publish](const TableOfContentsItemList& chapters) {
        pending->chapters = chapters;
        publish();
    }));
    searchBag_->add(
        book->search(term, 1, filter)
            .observeOn(rx::MainScheduler::instance())
            .subscribe(
                [pending, publish](const std::optional<std::shared_ptr<KRBookSearchResults>>& results) {
                    pending->complete = !results || !*results || (*results)->isComplete();
                    pending->hits = makeSearchHits(results);
                    publish();
                },
                [weak, term](const rx::Error&) {
                    auto self = weak.lock();
                    if (!self)
                        return;
                    LOG_ERROR("the book search for '{}' failed", term.toStdString());
                    // A failure clears the rows: they never show as the
                    // answer to this term.
                    self->_searchHits.accept(SharedSearchHits());
                    self->_searchFailed.accept(true);
                    self->_formattedSearchResults.accept(
                        std::make_shared<const BookSearchResults>(BookSearchResults { term, {}, {}, true }));
                    self->_bookSearchState.accept(BookSearchState::finishedSearching);
                }));
    // The term is recorded as the search starts, so a failed search is still
    // among the recent ones: the list shows it now, after the first rows the
    // book may have answered while subscribed; the store's write, which waits
    // on the disk, is queued after their laying out.
    if (!userDataStore)
        return;
    if (!term.trimmed().isEmpty()) {
        QStringList recent = _recentBookSearches.value();
        recent.removeAll(term);
        recent.prepend(term);
        _recentBookSearches.accept(recent.mid(0, recentSearchLimit));
    }
    platform::mainAsync([weak, store = userDataStore, searched = book, term] {
        store->insertBookSearch(term, *searched);
        if (auto self = weak.lock())
            self->reloadRecentSearches();
    });
}

} // namespace reader
