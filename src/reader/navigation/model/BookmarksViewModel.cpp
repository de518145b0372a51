/*
 * Turns a book's stored bookmarks into a published list of display items and reports which one is
 * selected. A subscription to the book delivers collections on the main scheduler, and each one
 * replaces the whole list. Errors set a failure flag, which a later call can use to subscribe
 * again with the same filter.
 */
#include "reader/navigation/model/BookmarksViewModel.h"

#include "log/Log.h"

namespace navigation {

QString bookmarkDateText(const QDateTime& marked)
{
    // The format overload formats in the C locale: digits only here.
    return marked.toLocalTime().toString(QStringLiteral("MM/dd/yy"));
}

QString bookmarkTimeText(const QDateTime& marked)
{
    // With AP the hours run from 01 to 12: 15:05 gives "03:05PM" and 00:07 gives "12:07AM".
    return marked.toLocalTime().toString(QStringLiteral("hh:mmAP"));
}

BookmarksViewModel::BookmarksViewModel(std::shared_ptr<BookProtocol> bookIn)
    : book(std::move(bookIn))
{
}

std::shared_ptr<BookmarksViewModel> BookmarksViewModel::make(std::shared_ptr<BookProtocol> book)
{
    std::shared_ptr<BookmarksViewModel> model(new BookmarksViewModel(std::move(book)));
    // Subscribing waits until a shared_ptr owns the model: in the constructor weak_from_this()
    // would be empty and the callbacks would drop what they receive.
    model->observeBookmarks({});
    return model;
}

BookmarkList BookmarksViewModel::makeItems(const KRBookmarkCollection& collection) const
{
    BookmarkList items;
    // One adapter serves all items of this list, and they share its ownership, so deleting through
    // an item works after this function returns.
    auto adapter = std::make_shared<KRBookmarkCollectionAdapter>(collection);
    for (const auto& token : collection.sort(0, collection.tokens())) {
        const KRBookLocation location = collection.getBookLocation(token);
        auto item = std::make_shared<BookmarkViewModel>(adapter, token.id, location);
        if (book) {
            item->pageLabel = book->getPageLabel(location);
            item->chapterTitle = book->getChapterTitle(location);
        }
        const QDateTime marked = collection.getMarkedDate(token);
        item->createdTime = bookmarkTimeText(marked);
        item->createdDate = bookmarkDateText(marked);
        items.push_back(std::move(item));
    }
    return items;
}

void BookmarksViewModel::observeBookmarks(const std::vector<KRBookTextRange>& filter)
{
    // Kept for a retry, which passes filter_ itself back in; that self-assignment leaves it
    // unchanged.
    filter_ = filter;
    // A new bag ends the subscription of an earlier filter.
    bookmarkDisposeBag_.emplace();
    if (!book)
        return;
    // A strong pointer here would form a cycle, since the model owns the bag that holds the
    // callbacks.
    const std::weak_ptr<BookmarksViewModel> weak = weak_from_this();
    bookmarkDisposeBag_->add(book->observeUserBookmarks(filter)
                                 .observeOn(rx::MainScheduler::instance())
                                 .subscribe(
                                     [weak](const KRBookmarkCollection& collection) {
                                         if (auto self = weak.lock()) {
                                             self->_loadFailed.accept(false);
                                             self->_items.accept(self->makeItems(collection));
                                         }
                                     },
                                     [weak](const rx::Error&) {
                                         LOG_ERROR("the bookmarks of the book could not be read");
                                         // The items published last stay in place; only the flag
                                         // changes.
                                         if (auto self = weak.lock())
                                             self->_loadFailed.accept(true);
                                     }));
}

void BookmarksViewModel::reobserveIfFailed()
{
    // An error ends the subscription, so recovery needs a new one; a working one is left alone.
    if (_loadFailed.value())
        observeBookmarks(filter_);
}

void BookmarksViewModel::select(int index)
{
    const auto items = _items.value();
    // Valid rows run from 0 to size - 1: with three items, 3 and -1 select nothing and log
    // nothing.
    if (index < 0 || index >= int(items.size()))
        return;
    _bookmarkSelected.accept(items[std::size_t(index)]);
    const auto metadata = book ? book->metadata() : std::nullopt;
    logEvent(shell::AnalyticsEvent::bookmark_select,
        { { QStringLiteral("qzid"), metadata ? metadata->getBookIdentifier() : QString() } });
}

} // namespace navigation
