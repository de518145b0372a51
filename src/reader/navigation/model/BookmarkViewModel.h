#pragma once

#include "engine/books/KRBookLocation.h"
#include "rx/Rx.h"

#include <QString>

#include <memory>
#include <optional>

namespace navigation {

// The bookmarks of one book as the bookmark menu changes them.
class BookmarkCollectionProtocol {
public:
    virtual ~BookmarkCollectionProtocol() = default;
    // Removes the bookmark of the token; an unknown token changes nothing.
    virtual void deleteBookmark(int token) = 0;
};

// One bookmark of the open book, with the texts the bookmarks panel shows.
// It is filled once and not changed afterwards.
class BookmarkViewModel : public rx::ReactiveViewModel {
public:
    BookmarkViewModel(std::shared_ptr<BookmarkCollectionProtocol> collection, int token,
        std::optional<KRBookLocation> location)
        : collection(std::move(collection))
        , token(token)
        , location(std::move(location))
    {
    }

    const std::shared_ptr<BookmarkCollectionProtocol> collection;
    const int token;
    const std::optional<KRBookLocation> location;
    QString pageLabel;
    QString chapterTitle;
    QString createdDate;
    QString createdTime;
};

// Told by the bookmark menu to move the page view to a bookmark.
class BookmarksViewControllerProtocol {
public:
    virtual ~BookmarksViewControllerProtocol() = default;
    virtual void goToBookmark(const std::shared_ptr<BookmarkViewModel>& bookmark) = 0;
};

} // namespace navigation
