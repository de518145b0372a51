#pragma once

#include "windows/LibraryModels.h"

#include <memory>

namespace windows {

// Whether two book view models stand for the same book. The library makes a
// new view model for a side-loaded book at every list reload, so open tabs
// match books by identifier, and by version so that a replaced copy of a
// book is another book; the same object is always the same book.
bool sameBook(const std::shared_ptr<BookViewModel>& a, const std::shared_ptr<BookViewModel>& b);

// The list's view model of the book, or none when the list does not hold it.
std::shared_ptr<BookViewModel> findBook(
    const BookViewModelList& list, const std::shared_ptr<BookViewModel>& book);

} // namespace windows
