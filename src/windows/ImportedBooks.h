#pragma once

#include "windows/LibraryModels.h"

#include <QString>

#include <memory>
#include <vector>

class KRBook;
class KRLibrary;

namespace windows {

// The books just imported from files (dropped, opened with the application
// or handed to it by a second start), waiting to open in their tabs once the
// library lists them. A copy that replaces a book of the same file name
// waits for the rescan that reads it: until then the library still lists the
// copy it replaced.
class ImportedBooks {
public:
    explicit ImportedBooks(std::shared_ptr<KRLibrary> library);

    // A file now in the side-load folder under that name, before the rescan.
    void expect(const QString& fileName);
    // The books of the list that were waited for and are read now, in the
    // order they were imported; each is answered once.
    BookViewModelList arrived(const BookViewModelList& list);
    bool empty() const { return expected_.empty(); }

private:
    struct Expected {
        QString fileName;
        // The library's book under that name when the copy was made, if any.
        std::weak_ptr<KRBook> before;
    };

    std::shared_ptr<KRLibrary> library_;
    std::vector<Expected> expected_;
};

} // namespace windows
