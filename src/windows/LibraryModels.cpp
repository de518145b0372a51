/*
 * Publishes the library's book list as view models that keep their identity from one list to the
 * next. Activation subscribes to the library, wraps the books it reports and passes them to
 * setBooks, which reuses known view models. The accessors at the top prefer a book's metadata and
 * fall back when it has none.
 */
#include "windows/LibraryModels.h"

#include "engine/library/KRLibrary.h"
#include "log/Log.h"

#include <algorithm>

namespace windows {

QString BookViewModel::identifier() const
{
    if (!book)
        return {};
    if (const auto metadata = book->metadata())
        return metadata->getBookIdentifier();
    return book->identifier();
}

QString BookViewModel::title() const
{
    if (!book)
        return {};
    if (const auto metadata = book->metadata())
        return metadata->getTitle();
    // A book not on the device yet has no metadata: the catalogue's title.
    if (const auto* adapted = dynamic_cast<const KRBookAdapter*>(book.get()))
        return adapted->book()->info().title;
    return {};
}

LibraryViewModel::LibraryViewModel(std::shared_ptr<KRLibrary> library)
    : library(std::move(library))
{
}

void LibraryViewModel::activate()
{
    // Later calls do nothing, so the subscriptions are made once; without a library the model
    // stays inactive.
    if (active_ || !library)
        return;
    active_ = true;
    // The subscriptions live in the model's own bag, so a strong reference in their callbacks
    // would keep the model alive through itself.
    const std::weak_ptr<LibraryViewModel> weak = weak_from_this();
    library->refresh()
        .subscribe(nullptr,
            [](const rx::Error& error) { LOG_ERROR("the library could not be refreshed: {}", error.what()); })
        .disposed(disposeBag_);
    library->getList(nullptr, 0, 0)
        .observeOn(rx::MainScheduler::instance())
        .subscribe(rx::weakly(weak,
                       [](LibraryViewModel& self, const std::vector<std::shared_ptr<KRBook>>& books) {
                           std::vector<std::shared_ptr<BookProtocol>> adapted;
                           for (const auto& book : books)
                               if (book)
                                   adapted.push_back(KRBookAdapter::wrap(book));
                           self.setBooks(adapted);
                       }),
            rx::weakly(weak,
                [](LibraryViewModel& self, const rx::Error& error) {
                    LOG_ERROR("the library's book list failed: {}", error.what());
                    self._booksInLicense.onError(error);
                }))
        .disposed(disposeBag_);
}

void LibraryViewModel::setBooks(const std::vector<std::shared_ptr<BookProtocol>>& books)
{
    BookViewModelList list;
    for (const auto& book : books) {
        if (!book)
            continue;
        const QString identifier = book->identifier();
        // A match keeps its view model and only swaps the book inside, so whoever holds the view
        // model sees the new book. Nothing is dropped from known_ here: a book that leaves the
        // list and returns gets the same view model back.
        auto found = std::find_if(known_.begin(), known_.end(),
            [&](const auto& model) { return model->book && model->book->identifier() == identifier; });
        if (found == known_.end()) {
            known_.push_back(std::make_shared<BookViewModel>(book));
            list.push_back(known_.back());
        } else {
            (*found)->book = book;
            list.push_back(*found);
        }
    }
    _booksInLicense.onNext(list);
}

bool LibraryViewModel::hasLoaded() const
{
    // Having no library counts as loaded, so a caller does not wait for one.
    return !library || library->isValid();
}

} // namespace windows
