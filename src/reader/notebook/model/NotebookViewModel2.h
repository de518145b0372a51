#pragma once

#include "engine/highlights/KRHighlightCollection.h"
#include "engine/highlights/KRHighlighter.h"
#include "reader/navigation/model/TableOfContentsItemViewModel.h"
#include "reader/notebook/model/HighlightEventsObserver.h"
#include "reader/notebook/model/NotebookItems.h"
#include "rx/Rx.h"
#include "shell/adapters/BookProtocol.h"
#include "shell/adapters/StorageEntityProtocol.h"
#include "shell/adapters/UserDataStoreProtocol.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace reader {

// One book's notebook: its highlights as the engine delivers them, the list
// options (whose, which kind, which order; stored for the whole application),
// the chapter and highlighter filters, the chapter sections the panel shows,
// the search over them and the recent notebook searches. Main thread.
class NotebookViewModel2 : public std::enable_shared_from_this<NotebookViewModel2> {
public:
    static inline const QString storageEntityName = QStringLiteral("NotebookStorageEntityName");
    static inline const QString createdByKey = QStringLiteral("CreatedByKey");
    static inline const QString collectionTypeKey = QStringLiteral("CollectionTypeKey");
    static inline const QString sortByKey = QStringLiteral("SortByKey");
    static inline const QString onlyAssignmentKey
        = QStringLiteral("ShouldShowOnlyItemsInAssignmentNotebookKey");
    static constexpr int recentSearchLimit = 10;

    struct Inputs {
        HighlightEventsObserver::Source highlights;
        std::shared_ptr<UserDataStoreProtocol> userDataStore;
        // The application's storage root; the options live in its child
        // "NotebookStorageEntityName".
        std::shared_ptr<StorageEntityProtocol> storageEntity;
        rx::Observable<TableOfContentsItemList> tocItems = rx::just(TableOfContentsItemList());
        rx::Observable<std::vector<std::shared_ptr<KRHighlighter>>> highlighters
            = rx::just(std::vector<std::shared_ptr<KRHighlighter>>());

        static HighlightEventsObserver::Source observing(std::shared_ptr<BookProtocol> book);
    };

    static std::shared_ptr<NotebookViewModel2> make(Inputs inputs);
    // Only the highlights of a stream (no contents, options or searches).
    static std::shared_ptr<NotebookViewModel2> make(rx::Observable<KRHighlightCollection> highlights);

    // --- Highlights ---
    // The current collection (none before the first one).
    const rx::BehaviorRelay<std::optional<KRHighlightCollection>> _allHighlights { std::nullopt };
    bool waitingForInitialHighlightsToLoad() const { return waiting_; }
    std::optional<HighlightItem> highlightItem(const KRHighlightToken& token) const;
    // Writes the note onto the new highlight as soon as a collection holds
    // it; two highlights made before the next collection each keep theirs.
    void addNote(const QString& note, const KRHighlightToken& token);
    std::size_t pendingNotes() const { return pending_.size(); }
    // The notes among the search results while searching, else among the
    // filtered highlights.
    int numberOfNotes() const;
    // Limits the notebook to text ranges (an assignment's readings); empty:
    // the whole book. Restarts the highlight subscription.
    void observeRanges(const std::vector<KRBookTextRange>& ranges);
    const std::shared_ptr<HighlightEventsObserver>& highlightEventsObserver() const { return observer_; }

    // --- Options (raw values 0 to 2) ---
    const rx::BehaviorRelay<KRHighlightOwnerEnum> _createdBy { 0 };
    const rx::BehaviorRelay<KRHighlightKindEnum> _collectionType { 0 };
    const rx::BehaviorRelay<KRHighlightSortEnum> _sortBy { 0 };
    const rx::BehaviorRelay<bool> _shouldShowOnlyItemsInAssignment { true };
    rx::Observable<int> createdBy() const { return _createdBy.asObservable(); }
    rx::Observable<int> collectionType() const { return _collectionType.asObservable(); }
    rx::Observable<int> sortBy() const { return _sortBy.asObservable(); }
    // Index paths (item, section) of the options list: sections 0, 1, 2 are
    // created-by, view and sort. A later call ends the earlier binding.
    void bindFilterListSelection(rx::Observable<std::pair<int, int>> selection);

    // --- Chapter and highlighter filters ---
    using TocFilter = std::pair<std::shared_ptr<TableOfContentsItemViewModel>, bool>;
    using HighlighterFilter = std::pair<std::shared_ptr<KRHighlighter>, bool>;
    const rx::BehaviorRelay<std::vector<TocFilter>> _tocFilters { std::vector<TocFilter>() };
    const rx::BehaviorRelay<std::vector<HighlighterFilter>> _highlighterFilters {
        std::vector<HighlighterFilter>()
    };
    std::optional<std::vector<std::shared_ptr<rx::BehaviorRelay<bool>>>> chapterFilters;
    std::optional<std::vector<std::shared_ptr<rx::BehaviorRelay<bool>>>> highlighterFilters;
    const rx::BehaviorRelay<bool> _allChaptersOn { true };
    const rx::BehaviorRelay<bool> _allHighlightersOn { true };
    const rx::BehaviorRelay<std::vector<NotebookFilterOptionsSection>> _byChapterItems {
        std::vector<NotebookFilterOptionsSection> { {} }
    };
    const rx::BehaviorRelay<std::vector<NotebookFilterOptionsSection>> _byHighlighterItems {
        std::vector<NotebookFilterOptionsSection> { {} }
    };
    void setAllChapters(bool on);
    void setAllHighlighters(bool on);
    void setChapter(bool on, int index);
    void setHighlighter(bool on, int index);
    // Check-box streams start with the box's state, which is not taken.
    void bindChapterFilter(rx::Observable<bool> control, int index);
    void bindHighlighterFilter(rx::Observable<bool> control, int index);
    void bindAllChaptersFilter(rx::Observable<bool> control);
    void bindAllHighlightersFilter(rx::Observable<bool> control);
    // The chapters of a contents list the filter offers.
    static TableOfContentsItemList chapterItems(const TableOfContentsItemList& items);

    // --- Sections ---
    const rx::BehaviorRelay<std::vector<HighlightListSection>> _filteredSectionedHighlights {
        std::vector<HighlightListSection>()
    };
    const rx::BehaviorRelay<std::vector<HighlightItem>> _flattenedFilteredHighlights {
        std::vector<HighlightItem>()
    };
    rx::Observable<std::vector<HighlightListSection>> filteredSectionedHighlights() const
    {
        return _filteredSectionedHighlights.asObservable();
    }

    // --- Search ---
    bool inSearchMode = false;
    const rx::BehaviorRelay<std::vector<HighlightListSection>> _sectionedSearchResults {
        std::vector<HighlightListSection>()
    };
    const rx::BehaviorRelay<std::vector<HighlightItem>> _flattenedSearchResults {
        std::vector<HighlightItem>()
    };
    rx::Observable<std::vector<HighlightListSection>> sectionedSearchResults() const
    {
        return _sectionedSearchResults.asObservable();
    }
    // Searches the current sections; the results then follow the sections
    // (a deleted highlight leaves, a changed note shows) while searching.
    void search(const QString& query, NotebookSearchFilterEnum filter);
    // Committed queries are recorded; typed texts narrow the recent list.
    void bindSearch(
        rx::Observable<std::optional<QString>> input, rx::Observable<std::optional<QString>> queries);
    void addRecentSearch(const QString& text);
    void filterRecentSearches(const QString& text);
    rx::Observable<QStringList> recentNotebookSearches();
    rx::Observable<QStringList> filteredRecentNotebookSearches() const
    {
        return filteredRecentSearches_.asObservable();
    }
    // Holds a panel's own binding of committed queries.
    std::unique_ptr<rx::DisposeBag> _recentSearchSelectionBag;

private:
    explicit NotebookViewModel2(Inputs inputs);
    void bindOptions();
    void bindOption(const rx::BehaviorRelay<int>& relay, const QString& key);
    void bindTableOfContents();
    void bindHighlighters();
    void bindHighlights();
    void setChapterFilters(const TableOfContentsItemList& chapters);
    void setHighlighterFilters(const std::vector<std::shared_ptr<KRHighlighter>>& highlighters);
    void recompute();
    std::vector<HighlightListSection> searchSections(
        const QString& query, NotebookSearchFilterEnum filter) const;
    const rx::BehaviorRelay<QStringList>& recentRelay();
    void finish(std::int32_t id, std::uint64_t generation);

    Inputs inputs_;
    std::shared_ptr<StorageEntityProtocol> storage_;
    std::shared_ptr<HighlightEventsObserver> observer_;
    rx::BehaviorRelay<TableOfContentsItemList> tocItems_ { TableOfContentsItemList() };
    bool waiting_ = true;
    bool bound_ = false;
    std::optional<std::pair<QString, NotebookSearchFilterEnum>> lastSearch_;
    std::optional<rx::BehaviorRelay<QStringList>> recent_;
    rx::BehaviorRelay<QStringList> filteredRecentSearches_ { QStringList() };

    std::unique_ptr<rx::DisposeBag> filterListInputBag_;
    std::unique_ptr<rx::DisposeBag> allChaptersInputBag_;
    std::unique_ptr<rx::DisposeBag> allHighlightersInputBag_;
    std::map<int, std::unique_ptr<rx::DisposeBag>> tocFilterInputBags_;
    std::map<int, std::unique_ptr<rx::DisposeBag>> highlighterFilterInputBags_;
    std::unique_ptr<rx::DisposeBag> searchTextInputBag_;

    struct Pending {
        std::uint64_t generation = 0;
        rx::DisposeBag bag;
    };
    std::map<std::int32_t, Pending> pending_;
    std::uint64_t nextGeneration_ = 0;
    rx::DisposeBag bag_;
};

} // namespace reader
