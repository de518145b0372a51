#pragma once

#include "engine/highlights/KRBookmarkCollection.h"
#include "reader/navigation/model/BookmarkViewModel.h"
#include "rx/ReactiveViewModel.h"
#include "rx/Rx.h"
#include "shell/adapters/BookProtocol.h"
#include "shell/analytics/AnalyticsLogger.h"

#include <QDateTime>

#include <memory>
#include <optional>
#include <vector>

namespace navigation {

using BookmarkList = std::vector<std::shared_ptr<BookmarkViewModel>>;

// The bookmark collection of one snapshot, as the bookmark rows delete from
// it.
class KRBookmarkCollectionAdapter : public BookmarkCollectionProtocol {
public:
    explicit KRBookmarkCollectionAdapter(KRBookmarkCollection collection)
        : collection(std::move(collection))
    {
    }
    void deleteBookmark(int token) override { collection.remove(KRBookmarkToken { token }); }

    const KRBookmarkCollection collection;
};

// The texts a bookmark row shows of the moment it was made: "MM/dd/yy" and
// "hh:mma" (01 to 12, "AM"/"PM" right after the minutes), in local time,
// whatever the system's locale calls the day halves.
QString bookmarkDateText(const QDateTime& marked);
QString bookmarkTimeText(const QDateTime& marked);

// The user's bookmarks in one open book, as the engine reports them, with the
// texts the bookmarks panel shows, and the bookmark chosen last.
class BookmarksViewModel : public rx::ReactiveViewModel,
                           public shell::AnalyticsLoggable,
                           public std::enable_shared_from_this<BookmarksViewModel> {
public:
    // Observes the whole book at once.
    static std::shared_ptr<BookmarksViewModel> make(std::shared_ptr<BookProtocol> book);

    // Observes the bookmarks inside the ranges (empty: the whole book); the
    // newest call wins.
    void observeBookmarks(const std::vector<KRBookTextRange>& filter);
    // Observes again after the stream failed; a live stream is left.
    void reobserveIfFailed();
    // Records the bookmark at the row as the chosen one and reports it; an
    // index outside the list does nothing.
    void select(int index);

    rx::BehaviorRelay<BookmarkList> _items { BookmarkList() };
    rx::BehaviorRelay<std::shared_ptr<BookmarkViewModel>> _bookmarkSelected { nullptr };
    // True once the bookmark stream failed, until a later one delivers.
    rx::BehaviorRelay<bool> _loadFailed { false };

    const std::shared_ptr<BookProtocol> book;

private:
    explicit BookmarksViewModel(std::shared_ptr<BookProtocol> book);
    BookmarkList makeItems(const KRBookmarkCollection& collection) const;

    std::vector<KRBookTextRange> filter_;
    std::optional<rx::DisposeBag> bookmarkDisposeBag_;
};

} // namespace navigation
