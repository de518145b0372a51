#pragma once

#include "engine/library/KRBookSearch.h"

#include <QString>

#include <memory>
#include <vector>

namespace library {

class BookViewModel;

// One text hit of a content search, as the hit rows show it.
class ContentSearchHitViewModel {
public:
    ContentSearchHitViewModel(QString searchTerms, std::shared_ptr<const KRBookTextCollection> collection,
        KRBookTextToken token, std::weak_ptr<BookViewModel> bookViewModel)
        : searchTerms(std::move(searchTerms))
        , collection(std::move(collection))
        , token(std::move(token))
        , bookViewModel(std::move(bookViewModel))
    {
    }

    const QString searchTerms;
    const std::shared_ptr<const KRBookTextCollection> collection;
    const KRBookTextToken token;
    const std::weak_ptr<BookViewModel> bookViewModel;
};

// The content hits of one book, with the book's shared view model.
class BookContentSearchResultsViewModel {
public:
    BookContentSearchResultsViewModel(
        std::shared_ptr<const KRBookSearchResults> results, std::shared_ptr<BookViewModel> bookViewModel)
        : results(std::move(results))
        , bookViewModel(std::move(bookViewModel))
    {
    }

    // New hit view models at each call, one per token in order.
    std::vector<std::shared_ptr<ContentSearchHitViewModel>> hits() const;

    const std::shared_ptr<const KRBookSearchResults> results;
    const std::shared_ptr<BookViewModel> bookViewModel;
};

using ContentSearchResultList = std::vector<std::shared_ptr<BookContentSearchResultsViewModel>>;

} // namespace library
