/*
 * Finds a book in a list by object identity first, then by identifier and version.
 */
#include "windows/BookMatching.h"

#include <algorithm>

namespace windows {

bool sameBook(const std::shared_ptr<BookViewModel>& a, const std::shared_ptr<BookViewModel>& b)
{
    // Pointer equality comes first, so two nulls match and a view model without a book still
    // matches itself.
    if (a == b)
        return true;
    if (!a || !b || !a->book || !b->book)
        return false;
    return a->identifier() == b->identifier() && a->book->version() == b->book->version();
}

std::shared_ptr<BookViewModel> findBook(
    const BookViewModelList& list, const std::shared_ptr<BookViewModel>& book)
{
    const auto found = std::find_if(
        list.begin(), list.end(), [&](const auto& candidate) { return sameBook(candidate, book); });
    return found != list.end() ? *found : nullptr;
}

} // namespace windows
