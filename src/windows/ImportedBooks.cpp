/*
 * Holds imported file names until the library has read their files, then answers the matching view
 * models. Each name is kept with the book the library had for it at import, and every list handed
 * in is checked against that record.
 */
#include "windows/ImportedBooks.h"

#include "engine/library/KRLibrary.h"

#include <algorithm>

namespace windows {

ImportedBooks::ImportedBooks(std::shared_ptr<KRLibrary> library)
    : library_(std::move(library))
{
}

void ImportedBooks::expect(const QString& fileName)
{
    if (!library_)
        return;
    std::shared_ptr<KRBook> before;
    if (const QString identifier = library_->getBookIdForPath(fileName); !identifier.isEmpty())
        before = library_->getBook(identifier);
    // A name imported again before its first copy was read waits once.
    std::erase_if(expected_, [&](const Expected& e) { return e.fileName == fileName; });
    // The old book is held weakly; once it has expired it reads as null below, and any current
    // book then counts as new.
    expected_.push_back({ fileName, before });
}

BookViewModelList ImportedBooks::arrived(const BookViewModelList& list)
{
    BookViewModelList found;
    if (!library_)
        return found;
    std::erase_if(expected_, [&](const Expected& e) {
        const QString identifier = library_->getBookIdForPath(e.fileName);
        if (identifier.isEmpty())
            return false;
        const std::shared_ptr<KRBook> current = library_->getBook(identifier);
        // Not rescanned yet: the library still holds the copy it had.
        if (!current || current == e.before.lock())
            return false;
        // The list may lag behind the library, so the version must match too; otherwise the name
        // waits for the next list.
        const auto book = std::find_if(list.begin(), list.end(), [&](const auto& candidate) {
            return candidate && candidate->book && candidate->identifier() == identifier
                && candidate->book->version() == current->getVersion();
        });
        if (book == list.end())
            return false;
        found.push_back(*book);
        return true;
    });
    return found;
}

} // namespace windows
