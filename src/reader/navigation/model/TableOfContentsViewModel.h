#pragma once

#include "reader/navigation/model/TableOfContentsItemViewModel.h"
#include "rx/Action.h"
#include "rx/ReactiveViewModel.h"
#include "rx/Rx.h"
#include "shell/adapters/BookProtocol.h"
#include "shell/adapters/UserDataStoreProtocol.h"

#include <QStringList>

#include <memory>
#include <optional>

namespace reader {

// One book's table of contents as the engine loads it: the tree under the
// root entry, the flat list of chapters, a title search over that list and
// the user's recent contents searches. Shared by every consumer of the book.
class TableOfContentsViewModel : public rx::ReactiveViewModel,
                                 public std::enable_shared_from_this<TableOfContentsViewModel> {
public:
    static constexpr int recentSearchLimit = 10;

    // Starts the load before returning.
    static std::shared_ptr<TableOfContentsViewModel> make(
        std::shared_ptr<BookProtocol> book, std::shared_ptr<UserDataStoreProtocol> userDataStore);

    // input: the search text as the panel reports it (the committed text, or
    // the empty string on focus and cancel); queries: the committed searches.
    void bindSearch(
        rx::Observable<std::optional<QString>> input, rx::Observable<std::optional<QString>> queries);

    // Loads again after a failed load; a loaded or loading model is left.
    void reloadIfFailed();

    const std::shared_ptr<BookProtocol> book;
    const std::shared_ptr<UserDataStoreProtocol> userDataStore;

    rx::BehaviorRelay<bool> _isLoading { false };
    rx::BehaviorRelay<TableOfContentsItemList> _flattenedItems { {} };
    rx::BehaviorRelay<std::shared_ptr<TableOfContentsItemViewModel>> _rootItem { nullptr };
    rx::BehaviorRelay<TableOfContentsItemList> _tocSearchResults { {} };
    rx::BehaviorRelay<QStringList> _filteredRecentTOCSearches;
    rx::BehaviorRelay<QStringList> _recentTOCSearches;
    rx::BehaviorRelay<bool> _isSearchExperienceActive { false };
    rx::BehaviorRelay<bool> _shouldShowSearchResults { false };
    rx::BehaviorRelay<bool> _shouldIndicateNoSearchResults { false };
    // True after a load failed, until a later load delivers.
    rx::BehaviorRelay<bool> _loadFailed { false };
    rx::PublishSubject<std::optional<KRBookLocation>> _viewInReaderRequests;

    rx::Action<void, KRTableOfContentsCollection> loadTOCAction;

private:
    TableOfContentsViewModel(
        std::shared_ptr<BookProtocol> book, std::shared_ptr<UserDataStoreProtocol> store);
    void searchTableOfContents(const QString& query);
    void filterRecentSearches(const QString& text);
    QStringList readRecentSearches() const;

    rx::DisposeBag searchBindings_; // the search field of the panel bound last
};

} // namespace reader
