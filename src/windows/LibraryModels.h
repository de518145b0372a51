#pragma once

#include "assignments/model/AssignmentListViewModel.h"
#include "rx/Rx.h"
#include "shell/adapters/BookProtocol.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

class KRLibrary;

namespace windows {

// One book of the library as the screens hold it. The library keeps one view
// model per book identifier and reuses it when its list changes, so the same
// book is the same object.
class BookViewModel {
public:
    explicit BookViewModel(std::shared_ptr<BookProtocol> book)
        : book(std::move(book))
    {
    }

    // The identifier from the book's metadata (the book's own without any).
    QString identifier() const;
    // The metadata's title; empty without metadata.
    QString title() const;
    bool isOnDevice() const { return book && book->isOnDevice(); }

    std::shared_ptr<BookProtocol> book;
};

using BookViewModelList = std::vector<std::shared_ptr<BookViewModel>>;

// The signed-in user's book list: the engine's library list turned into
// book view models. Absent until the first list arrives.
class LibraryViewModel : public std::enable_shared_from_this<LibraryViewModel> {
public:
    // Without a library nothing is fed in (lists are pushed with setBooks).
    explicit LibraryViewModel(std::shared_ptr<KRLibrary> library);

    // Starts following the engine's list (once).
    void activate();
    // Replaces the list, reusing the view model of every known identifier.
    void setBooks(const std::vector<std::shared_ptr<BookProtocol>>& books);
    // Whether the list is the library's real content: an engine library
    // reports its first refresh ended; a list pushed by hand always is.
    bool hasLoaded() const;

    const std::shared_ptr<KRLibrary> library;
    rx::BehaviorSubject<std::optional<BookViewModelList>> _booksInLicense { std::nullopt };

private:
    std::vector<std::shared_ptr<BookViewModel>> known_;
    rx::DisposeBag disposeBag_;
    bool active_ = false;
};

// The assignment types live with the assignment list's model.
using AssignmentReadingViewModel = assignments::AssignmentReadingViewModel;
using AssignmentViewModel = assignments::AssignmentViewModel;
using AssignmentList = assignments::AssignmentList;
using AssignmentListViewModel = assignments::AssignmentListViewModel;

// A flashcard deck of a book; its title names the review tab.
class FlashcardDeckViewModel {
public:
    explicit FlashcardDeckViewModel(QString title)
        : title(std::move(title))
    {
    }
    QString title;
};

} // namespace windows
