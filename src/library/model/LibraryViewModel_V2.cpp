/*
 * Keeps one published list of book view models in step with the library, and runs refreshes,
 * collections, searches and book links around it. The triggers wired in setUp read the list again
 * through fetchBookList and updateBookMap, and publishInOrder hands the result to the followers of
 * _books. The map from book identifier to view model, _bookMap, is shared state: list reads fill
 * it, while category lists, searches and links look their books up in it and pass over those it
 * lacks. An instance comes from make, since the wiring needs an owned object. Closures hold the
 * model weakly, so a late answer finds it gone and does nothing. Links are handled once
 * processLinks has been called, and book links run one after another.
 */
#include "library/model/LibraryViewModel_V2.h"

#include "library/model/BookNotifications.h"

#include "engine/books/KRBook.h"
#include "engine/library/KRLibrary.h"
#include "engine/net/ReactiveReachability.h"
#include "engine/service/ServiceErrors.h"
#include "engine/session/EngineNotifications.h"
#include "log/Log.h"
#include "platform/Localization.h"
#include "platform/MainClock.h"

namespace library {
namespace {

// Travels through the error channel of a link chain. The text of what() is the same for all kinds,
// so startNextLink reads kind to choose between a message for the user and a log line.
struct LinkError : std::exception {
    explicit LinkError(LinkProcessingError kind)
        : kind(kind)
    {
    }
    const char* what() const noexcept override { return "book link not processed"; }
    LinkProcessingError kind;
};

using Signal = rx::Observable<rx::Unit>;

// The payload is dropped so that notifications can be merged with one another and with other
// streams as plain triggers: a reread asks the library for the whole list and needs no detail.
Signal signalOf(NotificationCenterProtocol& center, const QString& name)
{
    return center.observe(name).map([](const platform::Notification&) { return rx::Unit {}; });
}

// The end of the action's next run: subscribed before the run starts, so a
// run that ends at once is seen too.
template <class Input, class Element>
rx::Observable<rx::Unit> runToEnd(const rx::Action<Input, Element>& action, std::function<void()> start)
{
    // The work happens on subscription, with the action held by copy. For an idle action the
    // states are false, true, false: skip(1) passes over the first false, the filter drops true,
    // and the last false becomes the answer. Without the skip the idle state would count as the
    // end before anything had run.
    return rx::Observable<rx::Unit>([action, start](const rx::Observer<rx::Unit>& o) {
        rx::Disposable waiting = action.executing()
                                     .skip(1)
                                     .filter([](bool executing) { return !executing; })
                                     .take(1)
                                     .map([](bool) { return rx::Unit {}; })
                                     .subscribe(o);
        start();
        return waiting;
    });
}

} // namespace

BookActivityObserver::BookActivityObserver(const std::shared_ptr<KRLibrary>& library)
{
    // Without a library nothing is bound, but recentActivity() still gives a stream that can be
    // merged; it has no library activity to report.
    if (!library)
        return;
    library->observeBookActivity().bind(_recentActivity).disposed(disposeBag);
}

rx::Observable<QString> BookActivityObserver::recentActivity() const
{
    // Empty identifiers go before the comparison, so "a", "", "a" gives a single "a". In the other
    // order the empty one would separate the two and the second "a" would cause another list read.
    return _recentActivity.asObservable()
        .filter([](const QString& identifier) { return !identifier.isEmpty(); })
        .distinctUntilChanged();
}

// Built in two steps because weak_from_this() yields an empty pointer until a shared_ptr owns the
// object. Were setUp called from the constructor, the weak closures it creates could never lock
// the model.
std::shared_ptr<LibraryViewModel_V2> LibraryViewModel_V2::make(std::shared_ptr<KRLibrary> library,
    std::shared_ptr<UserDataStoreProtocol> userDataStore,
    std::shared_ptr<StorageEntityProtocol> userStorageEntity,
    std::shared_ptr<StorageEntityProtocol> appStorageRoot, rx::Observable<HighlighterList> highlighters,
    platform::NotificationCenter& center)
{
    std::shared_ptr<LibraryViewModel_V2> model(
        new LibraryViewModel_V2(std::move(library), std::move(userDataStore), std::move(userStorageEntity),
            std::move(appStorageRoot), std::move(highlighters)));
    model->setUp(center);
    return model;
}

// The parameter library is moved from by the first initializer, so the activity observer must take
// this->library. That also needs the member library to be declared ahead of bookActivityObserver,
// since members are initialized in declaration order.
LibraryViewModel_V2::LibraryViewModel_V2(std::shared_ptr<KRLibrary> library,
    std::shared_ptr<UserDataStoreProtocol> userDataStore,
    std::shared_ptr<StorageEntityProtocol> userStorageEntity,
    std::shared_ptr<StorageEntityProtocol> appStorageRoot, rx::Observable<HighlighterList> highlighters)
    : library(std::move(library))
    , userDataStore(std::move(userDataStore))
    , userStorageEntity(std::move(userStorageEntity))
    , appStorageRoot(std::move(appStorageRoot))
    , highlighters(std::move(highlighters))
    , bookActivityObserver(std::make_unique<BookActivityObserver>(this->library))
{
}

// The order matters: bookCenter_ is needed by the notification signals and by new view models, and
// both actions must exist before their streams are taken or a subscription calls update().
void LibraryViewModel_V2::setUp(platform::NotificationCenter& center)
{
    bookCenter_ = std::make_shared<NotificationCenterAdapter>(center);
    const std::weak_ptr<LibraryViewModel_V2> weak = weak_from_this();

    updateAction_.emplace([weak]() -> rx::Observable<float> {
        auto self = weak.lock();
        if (!self || !self->library)
            return rx::empty<float>();
        // The collections belong to the list before the refresh. Setting them to null makes the
        // next call of collections() fetch them again.
        self->_collections.onNext(nullptr);
        // Copied at the start of the run, because update() clears nextRunUnasked_ as soon as
        // execute returns, while an error of this run may come much later.
        self->runUnasked_ = self->nextRunUnasked_;
        return self->library->refresh();
    });
    fetchCollectionsAction_.emplace([weak]() -> rx::Observable<std::shared_ptr<const BookCollection>> {
        auto self = weak.lock();
        if (!self || !self->library)
            return rx::empty<std::shared_ptr<const BookCollection>>();
        // The model is locked again when the categories arrive, as it may have gone since the
        // fetch began. The book count is read at that same moment, so it belongs to the time of
        // the answer and not of the request.
        return self->library->collections().map(
            [weak](const std::vector<std::shared_ptr<KRCategory>>& categories) {
                auto model = weak.lock();
                if (!model)
                    return std::shared_ptr<const BookCollection>();
                return std::make_shared<const BookCollection>(std::make_shared<RootKRCategory>(categories),
                    model->library->getBookCount(), false, true);
            });
    });

    // Taken from the executing state and not from the elements, which are progress numbers: a
    // refresh may give many of them or none, but it has one end. The first value is the state at
    // subscription and is skipped.
    const Signal refreshEnded
        = updateAction_->executing().skip(1).filter([](bool executing) { return !executing; }).map([](bool) {
              return rx::Unit {};
          });
    const Signal listChanges = rx::merge(signalOf(*bookCenter_, UserBookListUpdatedNotification),
        bookActivityObserver->recentActivity().map([](const QString&) { return rx::Unit {}; }));
    // A book that came onto the device or left it changes what the screens
    // show of the same list (the home strip puts the books on the device
    // first): those lists are published even when equal to the last one.
    const Signal deviceChanges = rx::merge(signalOf(*bookCenter_, BookRemovedFromDeviceNotification),
        signalOf(*bookCenter_, AssetWasInstalledNotification),
        signalOf(*bookCenter_, AssetWillBeRemovedNotification));

    // A new list, or the activation: refresh while the library is not current.
    rx::combineLatest(_books.asObservable().catchErrorJustReturn(BookViewModelList {}), didBecomeActive())
        .subscribe(rx::weakly(weak,
            [](LibraryViewModel_V2& self, const auto&) {
                // A refresh that leaves the library invalid does not start this over without end:
                // the list read after it equals the published one and the validity has not
                // changed, so it is not published and this subscription is not triggered.
                if (self.library && !self.library->isValid())
                    self.update(false);
            }))
        .disposed(disposeBag);

    // The network is back: the list is fetched again (the one shown offline
    // is the last one kept on the device).
    ReactiveReachability::shared()
        .reachability()
        .skip(1)
        .filter([](bool reachable) { return reachable; })
        .observeOn(rx::MainScheduler::instance())
        .subscribe(rx::weakly(weak,
            [](LibraryViewModel_V2& self, bool) {
                // The first reachability value is skipped, as it tells the state at subscription
                // and not a return of the network. The switch to the main thread comes before
                // update(), which writes plain fields of the model.
                LOG_INFO("the network is back: the library is refreshed");
                self.update(false);
            }))
        .disposed(disposeBag);

    // Otherwise a list equal to the one published (the same view models in
    // the same order) is not published again: every screen would rebuild
    // its rows for nothing, and a refresh ends with two such lists (the
    // list-updated notification and the refresh's end). The first list
    // after the first refresh is published even so: an empty list before it
    // is no empty library yet (the screens ask the library).
    enum class Equal { skipped, published };
    auto reread = [weak](const Signal& trigger, Equal equal) {
        // With flatMapLatest a new trigger drops a read still under way, so within one of these
        // subscriptions an older answer cannot overtake a newer one.
        return trigger
            .flatMapLatest([weak](const rx::Unit&) {
                auto self = weak.lock();
                return self ? self->fetchBookList() : rx::empty<BookViewModelList>();
            })
            .subscribe(rx::weakly(weak, [equal](LibraryViewModel_V2& self, const BookViewModelList& list) {
                // Validity is compared along with the list. Say an empty list was published while
                // the library was not valid, and the refresh also ends with an empty one: current
                // is true, publishedCurrent_ is false, and the list goes out although it is equal.
                const bool current = self.library && self.library->isValid();
                if (equal == Equal::skipped && current == self.publishedCurrent_ && self.isPublished(list))
                    return;
                // Written before the list goes out: a follower may cause another read while
                // publishInOrder is still running, and that read compares against this value.
                self.publishedCurrent_ = current;
                self.publishInOrder(list);
            }));
    };
    reread(listChanges, Equal::skipped).disposed(disposeBag);
    reread(deviceChanges, Equal::published).disposed(disposeBag);
    reread(refreshEnded, Equal::skipped).disposed(disposeBag);
    reread(didBecomeActive(), Equal::skipped).disposed(disposeBag);

    // The refresh writes null into the same _collections that this binding fills, so its followers
    // see null between a refresh and the next fetched collections.
    fetchCollectionsAction_->elements().bind(_collections).disposed(disposeBag);

    updateAction_->errors()
        .subscribe(rx::weakly(weak,
            [](LibraryViewModel_V2& self, const rx::ActionError& error) {
                // A refresh nobody asked for that finds no network is no
                // news: the books kept on the device are shown.
                const auto* coded
                    = error.underlying() ? error.underlying()->as<ReactiveTessalyError>() : nullptr;
                // The code alone does not silence the error: the same lack of network after a
                // refresh the user asked for goes on to the message below. Other failures are
                // reported whoever started the run.
                if (self.runUnasked_ && coded && coded->code() == ReactiveTessalyError::NoNetworkRefresh) {
                    LOG_INFO("the library could not be refreshed offline");
                    return;
                }
                if (const auto message = updateErrorMessage(error))
                    self._errors.accept(*message);
            }))
        .disposed(disposeBag);
}

// The flag is raised just around execute, because the action's work reads it while it starts.
// Clearing it afterwards makes a run started straight on the action, as findLinkedBook does, count
// as asked for. It also keeps the flag from staying behind when execute starts no run.
void LibraryViewModel_V2::update(bool asked)
{
    nextRunUnasked_ = !asked;
    updateAction_->execute();
    nextRunUnasked_ = false;
}

// Reading has a side effect: updateBookMap adds view models and renews the bindings even when the
// caller then finds the list equal and does not publish it. One list is taken per call, so further
// lists need another trigger.
rx::Observable<BookViewModelList> LibraryViewModel_V2::fetchBookList()
{
    if (!library)
        return rx::empty<BookViewModelList>();
    const std::weak_ptr<LibraryViewModel_V2> weak = weak_from_this();
    return library->getList(nullptr, 0, 2)
        .take(1)
        .map([weak](const std::vector<std::shared_ptr<KRBook>>& books) {
            auto self = weak.lock();
            return self ? self->updateBookMap(books) : BookViewModelList {};
        })
        .catchError([weak](const rx::Error& error) {
            // The last list stays; the next trigger reads again.
            LOG_ERROR("the library's book list could not be read: {}", error.what());
            // The failure ends here as a message followed by an empty stream. Passed on as an
            // error it would end the reread subscription that asked, and later triggers would find
            // nobody listening.
            if (auto self = weak.lock())
                self->_errors.accept(
                    ErrorMessage { platform::localized(QStringLiteral("Library Update Failed")),
                        platform::localized(QStringLiteral("Your book list could not be read.")) });
            return rx::empty<BookViewModelList>();
        });
}

// Gives no message when the action error carries no underlying error. A missing network gets its
// advice in the first field; the other failures share one general title. The second field is empty
// in both.
std::optional<ErrorMessage> LibraryViewModel_V2::updateErrorMessage(const rx::ActionError& error)
{
    if (!error.underlying())
        return std::nullopt;
    const auto* coded = error.underlying()->as<ReactiveTessalyError>();
    if (coded && coded->code() == ReactiveTessalyError::NoNetworkRefresh)
        return ErrorMessage {
            platform::localized(QStringLiteral("Please connect to a network and try again.")), QString()
        };
    return ErrorMessage { platform::localized(QStringLiteral("Library Update Failed")), QString() };
}

// All view models share the one bookCenter_ adapter made in setUp, so this must not run before it.
std::shared_ptr<BookViewModel> LibraryViewModel_V2::makeBookViewModel(
    std::shared_ptr<BookProtocol> book) const
{
    return BookViewModel::make(
        std::move(book), userDataStore, userStorageEntity, appStorageRoot, bookCenter_, highlighters);
}

// Null books are left out, so the result can be shorter than the input and positions in the two
// need not match.
BookViewModelList LibraryViewModel_V2::updateBookMap(const std::vector<std::shared_ptr<KRBook>>& books)
{
    std::vector<std::shared_ptr<BookProtocol>> adapted;
    adapted.reserve(books.size());
    for (const auto& book : books)
        if (book)
            adapted.push_back(std::make_shared<KRBookAdapter>(book));
    return updateBookMap(adapted);
}

// Reusing view models keeps their state and lets lists be compared by pointer. Reading A, B twice
// gives the same two pointers and so an equal list. If B is side-loaded, the second read gives a
// new view model for it, the lists differ, and the bindings are made again.
BookViewModelList LibraryViewModel_V2::updateBookMap(const std::vector<std::shared_ptr<BookProtocol>>& books)
{
    BookViewModelList result;
    result.reserve(books.size());
    for (const auto& book : books) {
        if (!book)
            continue;
        const QString identifier = book->identifier();
        const auto found = _bookMap.constFind(identifier);
        // A known book keeps the view model made for it earlier, and the book object just passed
        // in is not used. Side-loaded books get a fresh one, which replaces the entry in the map.
        if (found != _bookMap.cend() && !(*found)->book->isSideLoaded()) {
            result.push_back(*found);
            continue;
        }
        auto model = makeBookViewModel(book);
        // Books that leave the list are not taken out of the map here, so one that comes back
        // finds its former view model unless it is side-loaded.
        _bookMap.insert(identifier, model);
        result.push_back(std::move(model));
    }

    // The same view models in the same order keep their bindings.
    if (managedBooksBag && result == boundBooks_)
        return result;
    boundBooks_ = result;
    // The old bindings must go before the new ones are made. A view model that stays in the list
    // would otherwise be bound twice, and one error of its book would be reported twice.
    managedBooksBag.reset();
    managedBooksBag.emplace();
    const std::weak_ptr<LibraryViewModel_V2> weak = weak_from_this();
    for (const auto& model : result) {
        model->_error.asObservable().bind(_errors).disposed(*managedBooksBag);
        // The library's own stream moves these questions to the main thread
        // (downloadWithCellularDataRequests), once for all books.
        model->_shouldAskUserToDownloadWithCellularData.asObservable()
            .bind(_downloadWithCellularDataRequests)
            .disposed(*managedBooksBag);
        // The closure is stored in the view model's own stream. A strong pointer in it would make
        // the view model keep itself alive for as long as the binding lasts.
        const std::weak_ptr<BookViewModel> book = model;
        model->openRequests.asObservable()
            .subscribe(rx::weakly(weak,
                [book](LibraryViewModel_V2& self, const rx::Unit&) {
                    // The null link tells followers that the selection came from the book itself;
                    // selections from bookLinkChain carry their link.
                    self._bookSelected.onNext({ book.lock(), nullptr });
                }))
            .disposed(*managedBooksBag);
    }
    return result;
}

bool LibraryViewModel_V2::isPublished(const BookViewModelList& list) const
{
    // Reading the value can throw. That counts as not published, so the caller hands the list out
    // and does not skip it by mistake.
    try {
        const std::optional<BookViewModelList> shown = _books.value();
        return shown && *shown == list;
    } catch (...) {
        return false;
    }
}

// Takes the same path through the map as a list read, but without the comparison the rereads make:
// an equal list is handed out too.
void LibraryViewModel_V2::publish(const std::vector<std::shared_ptr<BookProtocol>>& books)
{
    publishInOrder(updateBookMap(books));
}

// A follower's work can read the list again while a list is handed out (an
// imported book opens as the list that holds it arrives, and its activity
// reorders the list). Handed out at once, the newer list would reach the
// later followers first and the older one after it, and they would keep the
// older: the newer waits until every follower has the one being handed out.
void LibraryViewModel_V2::publishInOrder(BookViewModelList list)
{
    // There is one waiting place and the newest list takes it. If lists 2 and 3 arrive while 1 is
    // being handed out, 3 replaces 2 and the followers get 1, then 3.
    if (publishing_) {
        pendingList_ = std::move(list);
        return;
    }
    publishing_ = true;
    _books.onNext(std::move(list));
    while (pendingList_) {
        // Moved out and cleared before it is handed out, because a follower may put a newer list
        // in the same place meanwhile. Clearing it afterwards would lose that list; this way the
        // loop finds it on its next turn.
        BookViewModelList next = std::move(*pendingList_);
        pendingList_.reset();
        _books.onNext(std::move(next));
    }
    publishing_ = false;
}

rx::Observable<std::shared_ptr<BookViewModel>> LibraryViewModel_V2::downloadWithCellularDataRequests() const
{
    return _downloadWithCellularDataRequests.asObservable().observeOn(rx::MainScheduler::instance());
}

// Answers from the published list and not from the library, so searches cover what the screens
// have been given. It is empty before the first list and when the value cannot be read. View
// models without a KRBook are left out.
std::vector<std::shared_ptr<KRBook>> LibraryViewModel_V2::currentBooks() const
{
    std::vector<std::shared_ptr<KRBook>> books;
    std::optional<BookViewModelList> list;
    try {
        list = _books.value();
    } catch (...) {
        return books;
    }
    if (!list)
        return books;
    books.reserve(list->size());
    for (const auto& model : *list)
        if (auto book = model->krBook())
            books.push_back(std::move(book));
    return books;
}

QStringList LibraryViewModel_V2::bookTitlesWithIdentifiers() const
{
    QStringList titles;
    for (const auto& book : currentBooks()) {
        const auto metadata = book->getMetadata();
        // A book titled "Atlas" with identifier "42" gives "Atlas (42)". Without metadata the
        // title is empty and the entry is " (42)", so the identifier is kept in either case.
        titles << (metadata ? metadata->getTitle() : QString()) + QStringLiteral(" (") + book->getIdentifier()
                + QLatin1Char(')');
    }
    return titles;
}

// An active model passes the link on at once. Otherwise the link waits for the next activation,
// and take(1) keeps it from being handed on again at later ones.
rx::Observable<std::shared_ptr<KRLink>> LibraryViewModel_V2::whenActive(std::shared_ptr<KRLink> link) const
{
    if (active())
        return rx::just(link);
    return didBecomeActive().take(1).map([link](const rx::Unit&) { return link; });
}

// --- collections ----------------------------------------------------------

rx::Observable<std::shared_ptr<const BookCollection>> LibraryViewModel_V2::collections()
{
    // A null value means not fetched yet, or dropped by a refresh, and starts a fetch. The stream
    // is returned without waiting: a caller can receive null first and the collections afterwards.
    // If the value cannot be read nothing is fetched, and an error in the stream becomes null.
    try {
        if (!_collections.value())
            fetchCollectionsAction_->execute();
    } catch (...) {
    }
    return _collections.asObservable().catchErrorJustReturn(nullptr).observeOn(rx::MainScheduler::instance());
}

// Creates no view models: a book of the category appears once a list read has put it in the map,
// and then with the same view model the main list shows. Side-loaded books are left out. Without a
// library the answer is one empty list.
rx::Observable<BookViewModelList> LibraryViewModel_V2::books(const std::shared_ptr<KRCategory>& category)
{
    if (!library)
        return rx::just(BookViewModelList {});
    const std::weak_ptr<LibraryViewModel_V2> weak = weak_from_this();
    return library->getList(category, 0, 2).map([weak](const std::vector<std::shared_ptr<KRBook>>& books) {
        BookViewModelList result;
        auto self = weak.lock();
        if (!self)
            return result;
        for (const auto& book : books) {
            if (!book || book->isSideLoaded())
                continue;
            if (const auto found = self->_bookMap.constFind(book->getIdentifier());
                found != self->_bookMap.cend())
                result.push_back(*found);
        }
        return result;
    });
}

// --- search -----------------------------------------------------------------

rx::Observable<BookViewModelList> LibraryViewModel_V2::titleSearch(const QString& query)
{
    // The override comes before the library check, so it answers even for a model without a
    // library.
    if (titleSearchOverride)
        return titleSearchOverride(query);
    if (!library)
        return rx::just(BookViewModelList {});
    const std::weak_ptr<LibraryViewModel_V2> weak = weak_from_this();
    return library->search(query, currentBooks())
        .map([weak](const std::vector<std::shared_ptr<KRBookSearchResults>>& results) {
            BookViewModelList list;
            auto self = weak.lock();
            if (!self)
                return list;
            for (const auto& result : results) {
                // Results that match neither title nor author are passed over here; matches in the
                // text are the business of contentSearch.
                if (!result || !(result->isTitleHit() || result->isAuthorHit()))
                    continue;
                if (const auto found = self->_bookMap.constFind(result->getBookIdentifier());
                    found != self->_bookMap.cend())
                    list.push_back(*found);
            }
            return list;
        });
}

rx::Observable<ContentSearchResultList> LibraryViewModel_V2::contentSearch(
    const QString& query, const std::vector<std::shared_ptr<KRBook>>& books, bool requireHits)
{
    // Logged before the override and the library are looked at, so a search counts even when its
    // answer is empty or replaced.
    logEvent(shell::AnalyticsEvent::search_scope_library);
    if (contentSearchOverride)
        return contentSearchOverride(query);
    if (!library && !contentSearchEngine)
        return rx::just(ContentSearchResultList {});
    // The answer is mapped off the main thread over a copy of the map made
    // here, on the main thread, while list updates go on writing the map.
    const std::weak_ptr<LibraryViewModel_V2> weak = weak_from_this();
    // QHash is implicitly shared, so the copy costs little. When the main thread next writes
    // _bookMap the two separate, and this search goes on with the books as they were when it
    // began.
    const QHash<QString, std::shared_ptr<BookViewModel>> map = _bookMap;
    return (contentSearchEngine ? contentSearchEngine(query, books) : library->searchContent(query, books))
        .observeOn(rx::BackgroundScheduler())
        .map([weak, map, requireHits](const std::vector<std::shared_ptr<KRBookSearchResults>>& results) {
            ContentSearchResultList list;
            // The pointer is tested and not locked, because a lock here could be the last owner
            // and the model would then be destroyed on the background thread.
            if (weak.expired())
                return list;
            for (const auto& result : results) {
                if (!result || !result->getTextHits())
                    continue;
                // A result whose hit list exists but is empty is dropped for the whole-library
                // search, which passes true, and kept for the search in a single book, which
                // passes false.
                if (requireHits && !result->hasTextHits())
                    continue;
                if (const auto found = map.constFind(result->getBookIdentifier()); found != map.cend())
                    list.push_back(std::make_shared<BookContentSearchResultsViewModel>(result, *found));
            }
            return list;
        })
        .observeOn(rx::MainScheduler::instance());
}

// Made on first use, when the model surely has an owner for weak_from_this(). Later calls return
// the same action, which is what lets a new search abandon the one before it. The query travels
// with the matches, so a follower can tell which text they answer.
const LatestAction<QString, LibraryViewModel_V2::TitleMatches>& LibraryViewModel_V2::searchActionWithQuery()
{
    if (!searchActionWithQuery_) {
        const std::weak_ptr<LibraryViewModel_V2> weak = weak_from_this();
        searchActionWithQuery_.emplace([weak](const QString& query) -> rx::Observable<TitleMatches> {
            auto self = weak.lock();
            if (!self)
                return rx::empty<TitleMatches>();
            return self->titleSearch(query).map([query](const BookViewModelList& list) {
                return TitleMatches { query, list };
            });
        });
    }
    return *searchActionWithQuery_;
}

// Searches the same way as searchActionWithQuery() but is an action of its own, so a run of one
// does not abandon a run of the other. Its answer is the bare list.
const LatestAction<QString, BookViewModelList>& LibraryViewModel_V2::searchAndExecuteAction()
{
    if (!searchAndExecuteAction_) {
        const std::weak_ptr<LibraryViewModel_V2> weak = weak_from_this();
        searchAndExecuteAction_.emplace([weak](const QString& query) -> rx::Observable<BookViewModelList> {
            auto self = weak.lock();
            return self ? self->titleSearch(query) : rx::empty<BookViewModelList>();
        });
    }
    return *searchAndExecuteAction_;
}

const LatestAction<QString, ContentSearchResultList>& LibraryViewModel_V2::contentSearchAction()
{
    if (!contentSearchAction_) {
        const std::weak_ptr<LibraryViewModel_V2> weak = weak_from_this();
        contentSearchAction_.emplace([weak](const QString& query) -> rx::Observable<ContentSearchResultList> {
            auto self = weak.lock();
            // The books are collected when a search is executed, not when the action is made, so a
            // search after a list change covers the new list.
            return self ? self->contentSearch(query, self->currentBooks(), true)
                        : rx::empty<ContentSearchResultList>();
        });
    }
    return *contentSearchAction_;
}

const LatestAction<LibraryViewModel_V2::BookQuery, ContentSearchResultList>&
LibraryViewModel_V2::bookContentSearchAction()
{
    if (!bookContentSearchAction_) {
        const std::weak_ptr<LibraryViewModel_V2> weak = weak_from_this();
        bookContentSearchAction_.emplace(
            [weak](const BookQuery& input) -> rx::Observable<ContentSearchResultList> {
                auto self = weak.lock();
                // Without a book, or without its KRBook, the run ends with no element: the
                // executing state returns to false and followers keep the results they last
                // received.
                if (!self || !input.second)
                    return rx::empty<ContentSearchResultList>();
                auto book = input.second->krBook();
                if (!book)
                    return rx::empty<ContentSearchResultList>();
                return self->contentSearch(input.first, { book }, false);
            });
    }
    return *bookContentSearchAction_;
}

// --- links ------------------------------------------------------------------

void LibraryViewModel_V2::processLinks(std::function<rx::Observable<bool>()> askToDownload)
{
    // Starts link handling over. Dropping the bag also drops a chain that is still running, and
    // its finished step then never comes. The queue and linkRunning_ must therefore be reset by
    // hand; a flag left true would keep startNextLink from starting any further link.
    bookLinkBag.reset();
    bookLinkBag.emplace();
    askToDownload_ = std::move(askToDownload);
    pendingLinks_.clear();
    linkRunning_ = false;
    const std::weak_ptr<LibraryViewModel_V2> weak = weak_from_this();

    links.asObservable()
        .filter([](const std::shared_ptr<KRLink>& link) { return link != nullptr; })
        .flatMap([weak](const std::shared_ptr<KRLink>& link) {
            // Joined with flatMap and not flatMapLatest, so that of two links arriving while the
            // model is inactive the second does not displace the first: both go on at the next
            // activation.
            auto self = weak.lock();
            return self ? self->whenActive(link) : rx::empty<std::shared_ptr<KRLink>>();
        })
        .subscribe(rx::weakly(weak,
            [](LibraryViewModel_V2& self, const std::shared_ptr<KRLink>& link) {
                self.activeLink.onNext(link);
            }))
        .disposed(*bookLinkBag);

    // Book links one at a time, so that their questions never overlap.
    activeLink.asObservable()
        .filter([](const std::shared_ptr<KRLink>& link) { return link && link->isBookRequest(); })
        .subscribe(rx::weakly(weak,
            [](LibraryViewModel_V2& self, const std::shared_ptr<KRLink>& link) {
                self.pendingLinks_.push_back(link);
                self.startNextLink();
            }))
        .disposed(*bookLinkBag);

    activeLink.asObservable()
        .filter([](const std::shared_ptr<KRLink>& link) { return link && link->isLibraryRequest(); })
        .subscribe(rx::weakly(weak,
            [](LibraryViewModel_V2& self, const std::shared_ptr<KRLink>& link) {
                // A search link without terms publishes none, so the terms last given stay as they
                // are, and the link still counts as processed.
                if (link->isSearchRequest() && !link->getSearchTerms().isEmpty())
                    self._libraryTerms.onNext(link->getSearchTerms());
                // A link can be a book and a library request at once. Its end is then left to
                // startNextLink, which reports it when the book part is over.
                if (!link->isBookRequest())
                    self.linkDone(link);
            }))
        .disposed(*bookLinkBag);
}

void LibraryViewModel_V2::linkDone(const std::shared_ptr<KRLink>& link)
{
    // A processed link leaves `links`, so that a later processing does not
    // run it again.
    const std::weak_ptr<LibraryViewModel_V2> weak = weak_from_this();
    // Posted to a later turn because this can run while links is still delivering the same link; a
    // value sent from inside that delivery would be nested in it.
    platform::mainAsync([weak, link] {
        if (auto self = weak.lock()) {
            try {
                // By the time this runs a newer link may have arrived. The comparison leaves that
                // one in place and clears the value just for the link that was processed.
                if (self->links.value() == link)
                    self->links.onNext(nullptr);
            } catch (...) {
            }
        }
    });
}

void LibraryViewModel_V2::startNextLink()
{
    // Called on each arrival and at the end of each chain, so it must be harmless to call at any
    // time. It does nothing while a chain runs, with an empty queue, or before processLinks has
    // made the bag.
    if (linkRunning_ || pendingLinks_.empty() || !bookLinkBag)
        return;
    const std::shared_ptr<KRLink> link = pendingLinks_.front();
    // The link is taken off and the flag set before the chain is subscribed, because a chain can
    // end at once. Its finished step would otherwise find the same link still in front, and the
    // flag set afterwards would stay true.
    pendingLinks_.pop_front();
    linkRunning_ = true;
    const std::weak_ptr<LibraryViewModel_V2> weak = weak_from_this();
    auto finished = [weak, link] {
        if (auto self = weak.lock()) {
            // The flag must fall before startNextLink is called, which returns at once while it is
            // true and would leave the rest of the queue waiting.
            self->linkRunning_ = false;
            self->linkDone(link);
            self->startNextLink();
        }
    };
    bookLinkChain(link)
        .take(1)
        .subscribe(
            rx::weakly(weak,
                [](LibraryViewModel_V2& self, const BookSelection& selection) {
                    self._bookSelected.onNext(selection);
                }),
            [weak, finished](const rx::Error& error) {
                if (auto self = weak.lock()) {
                    const auto* failure = error.as<LinkError>();
                    // A missing book is the case the user is told about. A refused download was
                    // the user's own answer and goes to the log, as do unexpected errors, and the
                    // queue moves on after all three.
                    if (failure && failure->kind == LinkProcessingError::bookNotInLibrary)
                        self->_errors.accept(
                            ErrorMessage { platform::localized(QStringLiteral("BookLinkOpenErrorTitle")),
                                platform::localized(QStringLiteral("BookLinkOpenErrorMsg")) });
                    else if (failure)
                        LOG_INFO("user rejected download");
                    else
                        LOG_ERROR("Unexpected error terminated book link chain");
                }
                // An error takes the place of completion, so the step is given to both endings and
                // one of them runs it. A chain that ends without a selection completes and passes
                // through it as well.
                finished();
            },
            finished)
        .disposed(*bookLinkBag);
}

rx::Observable<std::shared_ptr<BookViewModel>> LibraryViewModel_V2::findLinkedBook(
    const std::shared_ptr<KRLink>& link)
{
    using Model = std::shared_ptr<BookViewModel>;
    // The search has three outcomes. A book with a view model gives that model; a book in the list
    // without one ends the stream with no element; a book still missing after one refresh gives
    // the bookNotInLibrary error.
    if (!library)
        return rx::error<Model>(LinkError(LinkProcessingError::bookNotInLibrary));
    const std::weak_ptr<LibraryViewModel_V2> weak = weak_from_this();
    const QString isbn = link->getIsbn(nullptr);
    // The book of the list and its view model; none without one.
    auto lookUp = [weak, isbn](bool lastTry) {
        auto self = weak.lock();
        if (!self)
            return rx::empty<std::optional<Model>>();
        return self->library->getList(nullptr, 0, 0)
            .take(1)
            .map([weak, isbn](const std::vector<std::shared_ptr<KRBook>>& books) -> std::optional<Model> {
                for (const auto& book : books) {
                    const auto metadata = book ? book->getMetadata() : std::nullopt;
                    // The optional result keeps two cases apart: a null model means the book is in
                    // the list but has no view model, while nullopt means no book matched. The
                    // second alone leads to a refresh.
                    if (!metadata || metadata->getBookIdentifier() != isbn)
                        continue;
                    auto self = weak.lock();
                    const auto found = self ? self->_bookMap.constFind(metadata->getBookIdentifier())
                                            : QHash<QString, Model>::const_iterator();
                    // The model is tested first: when it has gone, the iterator is a default one
                    // that belongs to no map and must be neither compared nor read.
                    return self && found != self->_bookMap.cend() ? *found : Model();
                }
                return std::nullopt;
            })
            .flatMap([lastTry](const std::optional<Model>& found) {
                // On the first try a missing book is passed on as nullopt, which starts the
                // refresh. On the last try the same answer becomes the error, so there is no third
                // look.
                if (!found && lastTry)
                    return rx::error<std::optional<Model>>(LinkError(LinkProcessingError::bookNotInLibrary));
                return rx::just(found);
            });
    };
    return lookUp(false).flatMap([weak, lookUp](const std::optional<Model>& found) -> rx::Observable<Model> {
        if (found)
            return *found ? rx::just(*found) : rx::empty<Model>();
        // Not in the list: refresh once, a second later, and look again.
        return rx::timer(1.0, rx::MainScheduler::instance())
            .flatMap([weak](const rx::Unit&) {
                auto self = weak.lock();
                if (!self)
                    return rx::empty<rx::Unit>();
                // Run on the action itself and not through update(), so the refresh counts as
                // asked for and a missing network is reported to the user who followed the link.
                const auto action = self->updateAction();
                return runToEnd(action, [action] { action.execute(); });
            })
            .flatMap([lookUp](const rx::Unit&) { return lookUp(true); })
            .flatMap([](const std::optional<Model>& again) {
                // The lookup itself makes no view model. For a book that came with the refresh it
                // relies on the list read that setUp starts at the refresh's end.
                return again && *again ? rx::just(*again) : rx::empty<Model>();
            });
    });
}

rx::Observable<LibraryViewModel_V2::BookSelection> LibraryViewModel_V2::bookLinkChain(
    const std::shared_ptr<KRLink>& link)
{
    const std::weak_ptr<LibraryViewModel_V2> weak = weak_from_this();
    return findLinkedBook(link).flatMap([weak, link](const std::shared_ptr<BookViewModel>& model) {
        // A book on the device needs no question and is selected at once, with the link kept
        // beside it so that followers know what it asked for.
        if (model->isOnDevice())
            return rx::just(BookSelection { model, link });
        auto self = weak.lock();
        // With nobody to ask, nothing is downloaded: the chain ends without a selection and the
        // next link gets its turn.
        if (!self || !self->askToDownload_)
            return rx::empty<BookSelection>();
        return self->askToDownload_().take(1).flatMap([model, link](bool yes) {
            if (!yes)
                return rx::error<BookSelection>(LinkError(LinkProcessingError::bookDownloadRefused));
            // The selection waits for the end of the download run and does not look at its result,
            // so it does not by itself say that the book is on the device. The closure holds the
            // view model strongly, which keeps it alive until then even if the list drops it.
            const auto action = model->downloadAction();
            return runToEnd(action, [action] { action.execute(false); }).map([model, link](const rx::Unit&) {
                return BookSelection { model, link };
            });
        });
    });
}

} // namespace library
