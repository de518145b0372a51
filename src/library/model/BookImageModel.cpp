/*
 * Ties one image path of a book to the two actions that load it.
 */
#include "library/model/BookImageModel.h"

namespace library {

// A null book becomes an empty KRBook, so the actions need no check. They capture the members
// because the parameters have been moved from.
BookImageModel::BookImageModel(std::shared_ptr<KRBook> book, QString path)
    : book(book ? std::move(book) : std::make_shared<KRBook>())
    , path(std::move(path))
    , loadImage_([book = this->book, path = this->path]() { return book->loadImage(path); })
    , loadThumbnail_([book = this->book, path = this->path]() { return book->loadThumbnail(path); })
{
}

} // namespace library
