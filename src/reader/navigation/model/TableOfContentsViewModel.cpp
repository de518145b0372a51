/*
 * Loads a book's contents through one action and spreads each delivery over the relays: a root
 * item for the tree and a flat list for the title search. make sets up the subscriptions and then
 * starts the load, so a result finds its listeners in place. bindSearch ties a panel's search
 * field to the two search methods, which work on the flat list and on the recent searches kept in
 * the user data store.
 */
#include "reader/navigation/model/TableOfContentsViewModel.h"

namespace reader {

namespace {

// Takes the tokens that tokensForLevel(3) gives and, when there are none, those of tokens(1). Each
// item gets its own token and the same collection.
TableOfContentsItemList flattenCollection(const KRTableOfContentsCollection& collection)
{
    auto tokens = collection.tokensForLevel(3);
    if (tokens.empty())
        tokens = collection.tokens(1);
    TableOfContentsItemList items;
    items.reserve(tokens.size());
    for (const auto& token : tokens)
        items.push_back(std::make_shared<TableOfContentsItemViewModel>(token, collection));
    return items;
}

} // namespace

// Members are initialised in the order of their declaration, so the store is ready for
// readRecentSearches, and _recentTOCSearches can start from the value of the filtered list
// declared before it. The load action holds its own pointer to the book and does not touch the
// model; without a book it delivers an empty collection.
TableOfContentsViewModel::TableOfContentsViewModel(
    std::shared_ptr<BookProtocol> bookIn, std::shared_ptr<UserDataStoreProtocol> store)
    : book(std::move(bookIn))
    , userDataStore(std::move(store))
    , _filteredRecentTOCSearches(readRecentSearches())
    , _recentTOCSearches(_filteredRecentTOCSearches.value())
    , loadTOCAction([book = book] {
        return book ? book->loadTableOfContents() : rx::just(KRTableOfContentsCollection());
    })
{
}

QStringList TableOfContentsViewModel::readRecentSearches() const
{
    return userDataStore ? userDataStore->recentTocSearches(recentSearchLimit) : QStringList();
}

std::shared_ptr<TableOfContentsViewModel> TableOfContentsViewModel::make(
    std::shared_ptr<BookProtocol> book, std::shared_ptr<UserDataStoreProtocol> userDataStore)
{
    std::shared_ptr<TableOfContentsViewModel> model(
        new TableOfContentsViewModel(std::move(book), std::move(userDataStore)));
    // The subscriptions sit in the model's own bag, so a strong pointer in them would keep the
    // model alive for good.
    const std::weak_ptr<TableOfContentsViewModel> weak = model;
    auto& bag = model->disposeBag;
    bag.add(model->loadTOCAction.elements().subscribe(
        rx::weakly(weak, [](TableOfContentsViewModel& self, const KRTableOfContentsCollection& collection) {
            // The failure is cleared first, so that whoever reacts to the new root no longer reads
            // the load as failed.
            self._loadFailed.accept(false);
            self._rootItem.accept(
                std::make_shared<TableOfContentsItemViewModel>(KRTableOfContentsToken(0), collection));
        })));
    bag.add(model->loadTOCAction.elements().subscribe(
        rx::weakly(weak, [](TableOfContentsViewModel& self, const KRTableOfContentsCollection& collection) {
            self._flattenedItems.accept(flattenCollection(collection));
        })));
    bag.add(model->loadTOCAction.errors().subscribe(
        rx::weakly(weak, [](TableOfContentsViewModel& self, const rx::ActionError& error) {
            // An error that only says the action was not enabled tells nothing about the contents,
            // so it leaves the flag alone.
            if (!error.isNotEnabled())
                self._loadFailed.accept(true);
        })));
    bag.add(model->loadTOCAction.executing().subscribe(rx::weakly(
        weak, [](TableOfContentsViewModel& self, bool running) { self._isLoading.accept(running); })));
    // Results and errors are handled by the subscriptions above; the empty handlers only start the
    // run.
    model->loadTOCAction.execute().subscribe(
        [](const KRTableOfContentsCollection&) {}, [](const rx::Error&) {});
    return model;
}

void TableOfContentsViewModel::reloadIfFailed()
{
    // _loadFailed stays true during a retry, so the test of _isLoading is what keeps a second one
    // from starting.
    if (!_loadFailed.value() || _isLoading.value())
        return;
    loadTOCAction.execute().subscribe([](const KRTableOfContentsCollection&) {}, [](const rx::Error&) {});
}

void TableOfContentsViewModel::bindSearch(
    rx::Observable<std::optional<QString>> input, rx::Observable<std::optional<QString>> queries)
{
    _shouldIndicateNoSearchResults.accept(false);
    _shouldShowSearchResults.accept(false);
    // The book's one contents model outlives its panels: a panel made anew
    // (its tab reopened) replaces the bindings of the one before.
    rx::DisposeBag bag;
    const std::weak_ptr<TableOfContentsViewModel> weak = weak_from_this();
    bag.add(queries.subscribe(
        rx::weakly(weak, [](TableOfContentsViewModel& self, const std::optional<QString>& query) {
            if (query && !query->isEmpty())
                self.searchTableOfContents(*query);
        })));
    bag.add(input.subscribe(
        rx::weakly(weak, [](TableOfContentsViewModel& self, const std::optional<QString>& text) {
            if (text)
                self.filterRecentSearches(*text);
        })));
    searchBindings_ = std::move(bag);
}

void TableOfContentsViewModel::searchTableOfContents(const QString& query)
{
    if (userDataStore)
        userDataStore->insertTocSearch(query);
    // Read again after the insert, so that the list reflects the query just stored.
    _recentTOCSearches.accept(readRecentSearches());
    const QString lowered = query.toLower();
    TableOfContentsItemList found;
    for (const auto& item : _flattenedItems.value()) {
        if (item->title().toLower().contains(lowered))
            found.push_back(item);
    }
    // The results go out before the flags, so that a view shown by a flag finds the new list.
    _tocSearchResults.accept(found);
    if (found.empty())
        _shouldIndicateNoSearchResults.accept(true);
    else
        _shouldShowSearchResults.accept(true);
}

void TableOfContentsViewModel::filterRecentSearches(const QString& text)
{
    // Any text reported by the field, the empty one included, hides the outcome of the last
    // search.
    _shouldIndicateNoSearchResults.accept(false);
    _shouldShowSearchResults.accept(false);
    if (text.isEmpty()) {
        _filteredRecentTOCSearches.accept(_recentTOCSearches.value());
        return;
    }
    QStringList kept;
    for (const auto& search : _recentTOCSearches.value()) {
        // Case counts here, unlike in the title search: "Ch" keeps "Chapter 2" but not "chapter
        // 2".
        if (search.startsWith(text, Qt::CaseSensitive))
            kept.push_back(search);
    }
    _filteredRecentTOCSearches.accept(kept);
}

} // namespace reader
