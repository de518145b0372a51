/*
 * Turns the text tokens of one book's search results into hit view models that share the search
 * terms, the token collection and the book's view model.
 */
#include "library/model/BookContentSearchResultsViewModel.h"

namespace library {

std::vector<std::shared_ptr<ContentSearchHitViewModel>> BookContentSearchResultsViewModel::hits() const
{
    std::vector<std::shared_ptr<ContentSearchHitViewModel>> out;
    // Null results and results without text hits both end in an empty list.
    const auto collection = results ? results->getTextHits() : nullptr;
    if (!collection)
        return out;
    const QString terms = results->getSearchTerms();
    for (const auto& token : collection->tokens)
        out.push_back(std::make_shared<ContentSearchHitViewModel>(terms, collection, token, bookViewModel));
    return out;
}

} // namespace library
