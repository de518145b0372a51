#pragma once

#include "library/model/BookCollection.h"
#include "library/model/BookContentSearchResultsViewModel.h"
#include "library/model/BookViewModel.h"
#include "library/model/LatestAction.h"

#include "engine/session/KRLink.h"
#include "platform/NotificationCenter.h"
#include "rx/Rx.h"
#include "shell/ErrorMessage.h"
#include "shell/analytics/AnalyticsLogger.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class KRBook;
class KRLibrary;

namespace library {

// Forwards the library's book activity, empty identifiers and repeats left
// out. It does not keep the library.
class BookActivityObserver {
public:
    explicit BookActivityObserver(const std::shared_ptr<KRLibrary>& library);
    rx::Observable<QString> recentActivity() const;

    rx::PublishSubject<QString> _recentActivity;
    rx::DisposeBag disposeBag;
};

// Why an incoming book link was not handed on.
enum class LinkProcessingError { bookNotInLibrary, bookDownloadRefused };

// The signed-in user's library: the book list read from the engine, one
// shared BookViewModel per book identifier (kept across list updates), the
// refresh, the searches, the collections and incoming book links. Made by
// the user view model on first use and kept until sign-out.
class LibraryViewModel_V2 : public rx::ReactiveViewModel,
                            public shell::AnalyticsLoggable,
                            public std::enable_shared_from_this<LibraryViewModel_V2> {
public:
    using BookSelection = std::pair<std::shared_ptr<BookViewModel>, std::shared_ptr<KRLink>>;
    using TitleMatches = std::pair<QString, BookViewModelList>;
    using BookQuery = std::pair<QString, std::shared_ptr<BookViewModel>>;

    // Without a library (tests of the screens above) the list is only what
    // is published by hand.
    static std::shared_ptr<LibraryViewModel_V2> make(std::shared_ptr<KRLibrary> library,
        std::shared_ptr<UserDataStoreProtocol> userDataStore,
        std::shared_ptr<StorageEntityProtocol> userStorageEntity,
        std::shared_ptr<StorageEntityProtocol> appStorageRoot,
        rx::Observable<HighlighterList> highlighters = rx::just(HighlighterList {}),
        platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter());

    // Search terms of an incoming search link.
    rx::PublishSubject<QString> _libraryTerms;
    std::optional<rx::DisposeBag> bookLinkBag;
    rx::PublishSubject<BookSelection> _bookSelected;
    rx::Observable<BookSelection> bookSelected() const { return _bookSelected.asObservable(); }
    rx::PublishSubject<std::shared_ptr<BookViewModel>> _downloadWithCellularDataRequests;
    rx::Observable<std::shared_ptr<BookViewModel>> downloadWithCellularDataRequests() const;

    // Book identifier → the one view model of that book.
    QHash<QString, std::shared_ptr<BookViewModel>> _bookMap;
    // The published list: none until the first read, then the shared view
    // models in the engine's order. Other screens know it as _booksInLicense.
    rx::BehaviorSubject<std::optional<BookViewModelList>> _books { std::nullopt };
    rx::BehaviorSubject<std::optional<BookViewModelList>>& _booksInLicense = _books;
    rx::PublishRelay<ErrorMessage> _errors;

    // The library refresh: progress values while it runs.
    const rx::Action<void, float>& updateAction() const { return *updateAction_; }
    // Runs the refresh; asked: the user asked for it (an offline failure of
    // a refresh of the library's own is not told).
    void update(bool asked);

    // Title and author search (the query echoed with the matches, or the
    // matches alone), content search over the list and inside one book. A
    // search executed while one runs supersedes it.
    const LatestAction<QString, TitleMatches>& searchActionWithQuery();
    const LatestAction<QString, BookViewModelList>& searchAndExecuteAction();
    const LatestAction<QString, ContentSearchResultList>& contentSearchAction();
    const LatestAction<BookQuery, ContentSearchResultList>& bookContentSearchAction();

    // Incoming links: the latest one (none once it was processed), and the
    // links released for processing.
    rx::BehaviorSubject<std::shared_ptr<KRLink>> links { nullptr };
    rx::PublishSubject<std::shared_ptr<KRLink>> activeLink;
    // Replaces any earlier processing. askToDownload asks whether to download
    // a linked book that is not on the device.
    void processLinks(std::function<rx::Observable<bool>()> askToDownload);

    // Collections: the tree (none until fetched, and again after each
    // refresh); reading it starts a fetch when there is none.
    rx::BehaviorSubject<std::shared_ptr<const BookCollection>> _collections { nullptr };
    rx::Observable<std::shared_ptr<const BookCollection>> collections();
    const rx::Action<void, std::shared_ptr<const BookCollection>>& fetchCollectionsAction() const
    {
        return *fetchCollectionsAction_;
    }
    // The shared view models of a category's books (side-loaded ones and
    // books without a view model left out).
    rx::Observable<BookViewModelList> books(const std::shared_ptr<KRCategory>& category);

    // The engine books of the current list, in order; empty before the first.
    std::vector<std::shared_ptr<KRBook>> currentBooks() const;
    // "<title> (<identifier>)" for each of them.
    QStringList bookTitlesWithIdentifiers() const;
    // The link at once when active, else at the next activation.
    rx::Observable<std::shared_ptr<KRLink>> whenActive(std::shared_ptr<KRLink> link) const;

    // Maps a list to the shared view models (new, reused, side-loaded made
    // anew) and rebinds their errors, questions and open requests.
    BookViewModelList updateBookMap(const std::vector<std::shared_ptr<KRBook>>& books);
    BookViewModelList updateBookMap(const std::vector<std::shared_ptr<BookProtocol>>& books);
    // Maps and publishes a list (what every read does).
    void publish(const std::vector<std::shared_ptr<BookProtocol>>& books);

    // The message of a failed refresh; none when the refresh was refused
    // because one runs.
    static std::optional<ErrorMessage> updateErrorMessage(const rx::ActionError& error);

    // Title and content searches that replace the engine's when set (the
    // screens' tests drive their answers).
    std::function<rx::Observable<BookViewModelList>(const QString&)> titleSearchOverride;
    std::function<rx::Observable<ContentSearchResultList>(const QString&)> contentSearchOverride;
    // The engine's content search of the books, in place of the library's
    // (a library without a session, as the benchmarks build it).
    std::function<rx::Observable<std::vector<std::shared_ptr<KRBookSearchResults>>>(
        const QString&, const std::vector<std::shared_ptr<KRBook>>&)>
        contentSearchEngine;

    const std::shared_ptr<KRLibrary> library;
    const std::shared_ptr<UserDataStoreProtocol> userDataStore;
    const std::shared_ptr<StorageEntityProtocol> userStorageEntity;
    const std::shared_ptr<StorageEntityProtocol> appStorageRoot;
    const rx::Observable<HighlighterList> highlighters;
    std::unique_ptr<BookActivityObserver> bookActivityObserver;
    std::optional<rx::DisposeBag> managedBooksBag;

private:
    LibraryViewModel_V2(std::shared_ptr<KRLibrary> library,
        std::shared_ptr<UserDataStoreProtocol> userDataStore,
        std::shared_ptr<StorageEntityProtocol> userStorageEntity,
        std::shared_ptr<StorageEntityProtocol> appStorageRoot, rx::Observable<HighlighterList> highlighters);
    void setUp(platform::NotificationCenter& center);
    rx::Observable<BookViewModelList> fetchBookList();
    // Whether the list is the one published last (the same view models in
    // the same order).
    bool isPublished(const BookViewModelList& list) const;
    std::shared_ptr<BookViewModel> makeBookViewModel(std::shared_ptr<BookProtocol> book) const;
    rx::Observable<BookViewModelList> titleSearch(const QString& query);
    rx::Observable<ContentSearchResultList> contentSearch(
        const QString& query, const std::vector<std::shared_ptr<KRBook>>& books, bool requireHits);
    void startNextLink();
    rx::Observable<BookSelection> bookLinkChain(const std::shared_ptr<KRLink>& link);
    rx::Observable<std::shared_ptr<BookViewModel>> findLinkedBook(const std::shared_ptr<KRLink>& link);
    void linkDone(const std::shared_ptr<KRLink>& link);

    std::optional<rx::Action<void, float>> updateAction_;
    std::optional<rx::Action<void, std::shared_ptr<const BookCollection>>> fetchCollectionsAction_;
    std::optional<LatestAction<QString, TitleMatches>> searchActionWithQuery_;
    std::optional<LatestAction<QString, BookViewModelList>> searchAndExecuteAction_;
    std::optional<LatestAction<QString, ContentSearchResultList>> contentSearchAction_;
    std::optional<LatestAction<BookQuery, ContentSearchResultList>> bookContentSearchAction_;
    std::shared_ptr<NotificationCenterProtocol> bookCenter_;
    std::function<rx::Observable<bool>()> askToDownload_;
    BookViewModelList boundBooks_;
    // Hands a list to the followers of _books after the one being handed
    // out, when a follower's work reads the list again meanwhile.
    void publishInOrder(BookViewModelList list);
    bool publishing_ = false;
    std::optional<BookViewModelList> pendingList_;
    // Whether the library was current (its first refresh ended) when the
    // last list was read and published.
    bool publishedCurrent_ = false;
    // Whether the next run, and the one running, were started by the
    // library itself rather than asked for.
    bool nextRunUnasked_ = false;
    bool runUnasked_ = false;
    std::deque<std::shared_ptr<KRLink>> pendingLinks_;
    bool linkRunning_ = false;
};

} // namespace library
