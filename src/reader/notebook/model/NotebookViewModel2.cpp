/*
 * Turns a book's highlight stream, its table of contents and its highlighters into the sections
 * that the notebook lists show, and searches within them. The inputs land in relays for the
 * options, the chapter and highlighter filters and the latest collection. Changes to them lead to
 * recompute, which filters, groups and publishes the lists and then reruns the current search over
 * them. Models are built through make, since the bind methods need weak_from_this and a fixed
 * order. Subscriptions live in bags, and replacing a bag ends the binding it held.
 */
#include "reader/notebook/model/NotebookViewModel2.h"

#include "engine/highlights/KRCollectionUtil.h"
#include "platform/MainClock.h"

#include <algorithm>
#include <set>

namespace reader {
namespace {

// The range check comes before the cast, so a huge stored number can't be cut down into a valid
// one: 2 stays 2, while 3 and -1 become 0.
int optionValue(std::int64_t stored)
{
    // Only the three values of each option mean anything; anything else
    // (a damaged or foreign store) reads as the first.
    return stored >= 0 && stored <= 2 ? static_cast<int>(stored) : 0;
}

// An empty list counts as all on, because std::all_of is true for no elements.
template <class Relays> bool allOn(const Relays& relays)
{
    return std::all_of(relays.begin(), relays.end(), [](const auto& relay) { return relay->value(); });
}

} // namespace

// The returned source holds the book, so the book lives at least as long as the source. With a
// null book the stream never delivers, which leaves the model without a collection and recompute
// with nothing to publish.
HighlightEventsObserver::Source NotebookViewModel2::Inputs::observing(std::shared_ptr<BookProtocol> book)
{
    return [book = std::move(book)](const std::vector<KRBookTextRange>& ranges) {
        return book ? book->observeHighlights(ranges) : rx::never<KRHighlightCollection>();
    };
}

// The later initializers read inputs_, not inputs, which has been moved from by then; inputs_ must
// therefore stay declared ahead of storage_ and observer_. Without a storage entity storage_ is
// null and the options aren't kept.
NotebookViewModel2::NotebookViewModel2(Inputs inputs)
    : inputs_(std::move(inputs))
    , storage_(inputs_.storageEntity ? inputs_.storageEntity->getOrCreateChild(storageEntityName) : nullptr)
    , observer_(std::make_shared<HighlightEventsObserver>(inputs_.highlights))
{
}

// The constructor can't bind, as weak_from_this works only once a shared_ptr owns the model.
// Options, contents and highlighters come first and may deliver while they are being subscribed;
// bound_ is still false then, so recompute returns at once instead of building lists from half the
// inputs. The closing recompute uses whatever has arrived by then.
std::shared_ptr<NotebookViewModel2> NotebookViewModel2::make(Inputs inputs)
{
    std::shared_ptr<NotebookViewModel2> model(new NotebookViewModel2(std::move(inputs)));
    model->bindOptions();
    model->bindTableOfContents();
    model->bindHighlighters();
    model->bound_ = true;
    model->bindHighlights();
    model->recompute();
    return model;
}

// Every range list gets the same stream, so observeRanges subscribes again but narrows nothing.
std::shared_ptr<NotebookViewModel2> NotebookViewModel2::make(rx::Observable<KRHighlightCollection> highlights)
{
    Inputs inputs;
    inputs.highlights = [highlights](const std::vector<KRBookTextRange>&) { return highlights; };
    return make(std::move(inputs));
}

// --- Highlights ---

void NotebookViewModel2::bindHighlights()
{
    // Listening starts before observing. The second subscription below gets the relay's current
    // value at once, and that first delivery is what makes the observer subscribe to the book,
    // with a still empty range list.
    const std::weak_ptr<NotebookViewModel2> weak = weak_from_this();
    bag_.add(observer_->highlights().subscribe(rx::weakly(
        weak, [](NotebookViewModel2& self, const std::optional<KRHighlightCollection>& collection) {
            if (!collection)
                return;
            // Cleared before the relay fires, so its subscribers already see the wait as over.
            // Notes held by addNote are written during that accept, ahead of the recompute.
            self.waiting_ = false;
            self._allHighlights.accept(collection);
            self.recompute();
        })));
    // The assignment choice restarts the subscription, as a new range list
    // does; the book's own notebook always observes the whole book.
    bag_.add(_shouldShowOnlyItemsInAssignment.asObservable().subscribe(rx::weakly(weak,
        [](NotebookViewModel2& self, bool) { self.observer_->startObserving(self.observer_->filter()); })));
}

// The observer remembers the list, which is how a later change of the assignment choice restarts
// with the same ranges.
void NotebookViewModel2::observeRanges(const std::vector<KRBookTextRange>& ranges)
{
    observer_->startObserving(ranges);
}

// Looks in the latest whole collection, not in the filtered lists, so a highlight hidden by a
// filter is found too.
std::optional<HighlightItem> NotebookViewModel2::highlightItem(const KRHighlightToken& token) const
{
    const auto current = _allHighlights.value();
    if (!current || !current->contains(token))
        return std::nullopt;
    return makeHighlightItem(token, std::make_shared<const NotebookHighlightCollection>(*current));
}

// Writes the note once a collection contains the highlight. That may be at once, as the relay
// replays its current value on subscription. The wait sits in pending_ under the token's id, and
// its bag keeps the subscription alive. An empty note ends the wait without writing.
void NotebookViewModel2::addNote(const QString& note, const KRHighlightToken& token)
{
    // A later note for the same highlight replaces the one still waiting.
    pending_.erase(token.id);
    // The generation tells two waits for one id apart. Say wait 1 for id 7 has been delivered and
    // has posted finish(7, 1), and addNote then starts wait 2 for id 7: the late finish sees
    // generation 2 and leaves the new wait alone.
    const std::uint64_t generation = ++nextGeneration_;
    auto& entry = pending_[token.id];
    entry.generation = generation;
    // Shared with the callback. It stops a second write when another collection arrives before the
    // subscription is gone, and it shows below whether the delivery came during subscribing.
    auto done = std::make_shared<bool>(false);
    entry.bag.add(
        _allHighlights.asObservable().subscribe([weak = weak_from_this(), note, token, done, generation](
                                                    const std::optional<KRHighlightCollection>& collection) {
            if (*done || !collection || !collection->contains(token))
                return;
            *done = true;
            if (!note.isEmpty())
                collection->setNoteText(token, note);
            // The subscription ends after this delivery, on the next turn.
            platform::mainAsync([weak, id = token.id, generation] {
                // Erasing the entry destroys the bag that owns the running subscription, so it
                // isn't done from inside the callback.
                if (auto self = weak.lock())
                    self->finish(id, generation);
            });
        }));
    if (*done)
        finish(token.id, generation);
}

// A missing id or another generation is ignored, so finish may run twice for one wait, as it does
// when addNote is delivered during subscribing.
void NotebookViewModel2::finish(std::int32_t id, std::uint64_t generation)
{
    const auto found = pending_.find(id);
    if (found != pending_.end() && found->second.generation == generation)
        pending_.erase(found);
}

// Counts over the search results in search mode, otherwise over the filtered highlights.
int NotebookViewModel2::numberOfNotes() const
{
    const auto items = inSearchMode ? _flattenedSearchResults.value() : _flattenedFilteredHighlights.value();
    return static_cast<int>(
        std::count_if(items.begin(), items.end(), [](const HighlightItem& item) { return item.hasNote(); }));
}

// --- Options ---

void NotebookViewModel2::bindOptions()
{
    // These three share the load, save and recompute path of bindOption. The assignment choice
    // below is only loaded and saved here; bindHighlights answers its changes by observing again.
    bindOption(_createdBy, createdByKey);
    bindOption(_collectionType, collectionTypeKey);
    bindOption(_sortBy, sortByKey);
    // An entity that never stored the choice leaves the relay at its initial value.
    if (storage_ && storage_->hasAttribute(onlyAssignmentKey))
        _shouldShowOnlyItemsInAssignment.accept(storage_->getBool(onlyAssignmentKey));
    bag_.add(_shouldShowOnlyItemsInAssignment.asObservable().skip(1).subscribe(
        rx::weakly(weak_from_this(), [](NotebookViewModel2& self, bool on) {
            if (self.storage_)
                self.storage_->setBool(on, onlyAssignmentKey);
        })));
}

// Loads first and subscribes second; skip(1) then drops the replayed current value, so loading
// neither writes the option back nor recomputes. After that each accepted value is stored and the
// lists are rebuilt. Without storage the option still works, but starts from the relay's initial
// value.
void NotebookViewModel2::bindOption(const rx::BehaviorRelay<int>& relay, const QString& key)
{
    if (storage_)
        relay.accept(optionValue(storage_->getInt(key)));
    bag_.add(relay.asObservable().skip(1).subscribe(
        rx::weakly(weak_from_this(), [key](NotebookViewModel2& self, int value) {
            if (self.storage_)
                self.storage_->setInt(value, key);
            self.recompute();
        })));
}

// The pair is item first, section second: (1, 2) sets _sortBy to 1. Items outside 0 to 2 and other
// sections are dropped, so what gets stored from here is a value that optionValue reads back
// unchanged.
void NotebookViewModel2::bindFilterListSelection(rx::Observable<std::pair<int, int>> selection)
{
    auto bag = std::make_unique<rx::DisposeBag>();
    bag->add(selection.subscribe(
        rx::weakly(weak_from_this(), [](NotebookViewModel2& self, const std::pair<int, int>& path) {
            const auto [item, section] = path;
            if (item < 0 || item > 2)
                return;
            switch (section) {
            case 0:
                self._createdBy.accept(item);
                break;
            case 1:
                self._collectionType.accept(item);
                break;
            case 2:
                self._sortBy.accept(item);
                break;
            default:
                break;
            }
        })));
    // Assigning the new bag ends an earlier selection binding, so one list at a time drives the
    // options.
    filterListInputBag_ = std::move(bag);
}

// --- Chapter and highlighter filters ---

TableOfContentsItemList NotebookViewModel2::chapterItems(const TableOfContentsItemList& items)
{
    // Picks the contents entries that get a chapter filter, parents before their children. An
    // entry of this level is taken unless its kind is 0 or 2. A child is taken for kind 3, and a
    // child of another kind except 4 is searched through its own children. For example, a kind 2
    // entry with two kind 3 children yields just the children, while a kind 1 entry yields itself
    // and then the children.
    TableOfContentsItemList result;
    // Ids already taken are skipped, so an entry reached twice keeps its first place and gets one
    // filter.
    std::set<std::int32_t> seen;
    const auto add = [&](const std::shared_ptr<TableOfContentsItemViewModel>& item) {
        if (seen.insert(item->token.id).second)
            result.push_back(item);
    };
    for (const auto& item : items) {
        const int kind = item->collection.getKind(item->token);
        if (kind != 0 && kind != 2)
            add(item);
        for (const auto& child : item->children()) {
            const int childKind = child->collection.getKind(child->token);
            if (childKind == 3)
                add(child);
            if (child->collection.hasChildren(child->token) && childKind != 3 && childKind != 4)
                for (const auto& grand : chapterItems(child->children()))
                    add(grand);
        }
    }
    // Nothing was found at this level or below, so the level's own entries are taken, except kind
    // 4. The recursive calls do the same, so a nested list can fall back on its own.
    if (result.empty())
        for (const auto& item : items)
            if (item->collection.getKind(item->token) != 4)
                add(item);
    return result;
}

void NotebookViewModel2::bindTableOfContents()
{
    // Only the first non-empty contents count. Without take(1) a later delivery would rebuild the
    // filters and switch every chapter back on.
    bag_.add(inputs_.tocItems.filter([](const TableOfContentsItemList& list) { return !list.empty(); })
                 .take(1)
                 .subscribe(rx::weakly(
                     weak_from_this(), [](NotebookViewModel2& self, const TableOfContentsItemList& list) {
                         // The walk starts at the top of the contents, whatever
                         // list the book model hands over.
                         const auto top
                             = TableOfContentsItemViewModel::topLevelItems(list.front()->collection);
                         // tocItems_ goes first, since setChapterFilters ends in recompute, which
                         // groups by it.
                         self.tocItems_.accept(top.empty() ? list : top);
                         self.setChapterFilters(chapterItems(top.empty() ? list : top));
                     })));
}

// Starts over with every chapter on. The relays, _tocFilters and the second row section are built
// in one loop and share one index, which setChapter counts on; the "All Chapters" row sits apart
// in the first section.
void NotebookViewModel2::setChapterFilters(const TableOfContentsItemList& chapters)
{
    _allChaptersOn.accept(true);
    std::vector<std::shared_ptr<rx::BehaviorRelay<bool>>> relays;
    std::vector<TocFilter> filters;
    NotebookFilterOptionsSection rows;
    for (const auto& chapter : chapters) {
        relays.push_back(std::make_shared<rx::BehaviorRelay<bool>>(true));
        filters.emplace_back(chapter, true);
        rows.items.push_back(NotebookFilterRow::chapter(chapter->collection.getTitle(chapter->token)));
    }
    chapterFilters = std::move(relays);
    _tocFilters.accept(filters);
    _byChapterItems.accept({ { {}, { NotebookFilterRow::chapter(QStringLiteral("All Chapters")) } }, rows });
    recompute();
}

// Unlike the contents, the highlighters are followed for as long as the model lives. Empty lists
// are ignored and leave the filters as they were.
void NotebookViewModel2::bindHighlighters()
{
    bag_.add(
        inputs_.highlighters
            .filter([](const std::vector<std::shared_ptr<KRHighlighter>>& list) { return !list.empty(); })
            .subscribe(rx::weakly(weak_from_this(),
                [](NotebookViewModel2& self, const std::vector<std::shared_ptr<KRHighlighter>>& list) {
                    self.setHighlighterFilters(list);
                })));
}

// Rebuilds filters, relays and rows in one shared order, skipping null entries. The on or off
// choice is carried over by GUID: if A was on and B off, a new list B, A, C gives off, on, on.
void NotebookViewModel2::setHighlighterFilters(
    const std::vector<std::shared_ptr<KRHighlighter>>& highlighters)
{
    const auto current = _highlighterFilters.value();
    std::vector<HighlighterFilter> filters;
    std::vector<std::shared_ptr<rx::BehaviorRelay<bool>>> relays;
    NotebookFilterOptionsSection rows;
    for (const auto& highlighter : highlighters) {
        if (!highlighter)
            continue;
        const auto kept = std::find_if(current.begin(), current.end(), [&](const HighlighterFilter& f) {
            return f.first && f.first->getGUID() == highlighter->getGUID();
        });
        filters.push_back(kept != current.end() ? *kept : HighlighterFilter(highlighter, true));
        relays.push_back(std::make_shared<rx::BehaviorRelay<bool>>(filters.back().second));
        rows.items.push_back(
            NotebookFilterRow::highlighter(highlighter->getLabel(), QColor(highlighter->getHexColor())));
    }
    // Each call makes new relays; one fetched from highlighterFilters earlier no longer follows
    // the filters.
    highlighterFilters = relays;
    _highlighterFilters.accept(filters);
    _allHighlightersOn.accept(allOn(relays));
    _byHighlighterItems.accept(
        { { {}, { NotebookFilterRow::chapter(QStringLiteral("All Highlighters")) } }, rows });
    recompute();
}

// Changes a copy of the filters and publishes it whole, so this method rebuilds the lists once
// rather than once per chapter.
void NotebookViewModel2::setAllChapters(bool on)
{
    auto filters = _tocFilters.value();
    for (auto& f : filters)
        f.second = on;
    if (chapterFilters)
        for (const auto& relay : *chapterFilters)
            relay->accept(on);
    _tocFilters.accept(filters);
    _allChaptersOn.accept(on);
    recompute();
}

// Works as setAllChapters does, over the highlighter relays and filters.
void NotebookViewModel2::setAllHighlighters(bool on)
{
    auto filters = _highlighterFilters.value();
    for (auto& f : filters)
        f.second = on;
    if (highlighterFilters)
        for (const auto& relay : *highlighterFilters)
            relay->accept(on);
    _highlighterFilters.accept(filters);
    _allHighlightersOn.accept(on);
    recompute();
}

// An index outside the list is ignored, as is a call before the filters exist. The lists are
// rebuilt only if the value differs, so a control that repeats its state causes no recompute.
void NotebookViewModel2::setChapter(bool on, int index)
{
    if (!chapterFilters || index < 0 || index >= static_cast<int>(chapterFilters->size()))
        return;
    (*chapterFilters)[static_cast<std::size_t>(index)]->accept(on);
    auto filters = _tocFilters.value();
    if (index < static_cast<int>(filters.size()) && filters[static_cast<std::size_t>(index)].second != on) {
        filters[static_cast<std::size_t>(index)].second = on;
        _tocFilters.accept(filters);
        recompute();
    }
    // Turning one chapter off clears the "all" state; turning one on sets it only when no other is
    // off. With three chapters on, switching the second off gives false, and switching it on again
    // gives true.
    _allChaptersOn.accept(on && allOn(*chapterFilters));
}

// Follows the same steps and index rules as setChapter.
void NotebookViewModel2::setHighlighter(bool on, int index)
{
    if (!highlighterFilters || index < 0 || index >= static_cast<int>(highlighterFilters->size()))
        return;
    (*highlighterFilters)[static_cast<std::size_t>(index)]->accept(on);
    auto filters = _highlighterFilters.value();
    if (index < static_cast<int>(filters.size()) && filters[static_cast<std::size_t>(index)].second != on) {
        filters[static_cast<std::size_t>(index)].second = on;
        _highlighterFilters.accept(filters);
        recompute();
    }
    _allHighlightersOn.accept(on && allOn(*highlighterFilters));
}

// skip(1) drops the first value the control delivers, so binding a control that reports its state
// at once doesn't count as a change. Bags are kept per index: binding index 4 again ends the
// earlier binding of that row and leaves the others alone.
void NotebookViewModel2::bindChapterFilter(rx::Observable<bool> control, int index)
{
    auto bag = std::make_unique<rx::DisposeBag>();
    bag->add(control.skip(1).subscribe(rx::weakly(
        weak_from_this(), [index](NotebookViewModel2& self, bool on) { self.setChapter(on, index); })));
    tocFilterInputBags_[index] = std::move(bag);
}

// Its bags are kept apart from the chapter ones, so the same index can be bound in both lists.
void NotebookViewModel2::bindHighlighterFilter(rx::Observable<bool> control, int index)
{
    auto bag = std::make_unique<rx::DisposeBag>();
    bag->add(control.skip(1).subscribe(rx::weakly(
        weak_from_this(), [index](NotebookViewModel2& self, bool on) { self.setHighlighter(on, index); })));
    highlighterFilterInputBags_[index] = std::move(bag);
}

void NotebookViewModel2::bindAllChaptersFilter(rx::Observable<bool> control)
{
    auto bag = std::make_unique<rx::DisposeBag>();
    bag->add(control.skip(1).subscribe(
        rx::weakly(weak_from_this(), [](NotebookViewModel2& self, bool on) { self.setAllChapters(on); })));
    allChaptersInputBag_ = std::move(bag);
}

void NotebookViewModel2::bindAllHighlightersFilter(rx::Observable<bool> control)
{
    auto bag = std::make_unique<rx::DisposeBag>();
    bag->add(control.skip(1).subscribe(rx::weakly(
        weak_from_this(), [](NotebookViewModel2& self, bool on) { self.setAllHighlighters(on); })));
    allHighlightersInputBag_ = std::move(bag);
}

// --- Sections ---

void NotebookViewModel2::recompute()
{
    if (!bound_)
        return;
    const auto collection = _allHighlights.value();
    const auto tocFilters = _tocFilters.value();
    // Nothing is published without a collection or chapters, so the lists keep what they last
    // held.
    if (!collection || tocFilters.empty())
        return;
    auto tokens = collection->sort(0, collection->tokens());
    tokens = collection->filterByKind(_collectionType.value(), tokens);
    tokens = collection->filterByOwner(_createdBy.value(), tokens);

    const auto highlighterFilters = _highlighterFilters.value();
    std::vector<std::shared_ptr<KRHighlighter>> onHighlighters;
    for (const auto& [highlighter, on] : highlighterFilters)
        if (on)
            onHighlighters.push_back(highlighter);
    // With all highlighters on the step is skipped, so highlights whose highlighter isn't among
    // the filters stay in. With two of three on, the set holds just those two.
    if (onHighlighters.size() != highlighterFilters.size())
        tokens = collection->filterByHighlighterSet(onHighlighters, tokens);

    // The chapter step. The first chapter reaches back to the start of the
    // book, so that highlights in the front matter belong to it (as they do
    // in the grouping) rather than to no chapter at all.
    std::optional<KRBookLocation> firstStart;
    // Chapters that are off are looked at too. If the first chapter is off, the second must keep
    // its own start; otherwise it would draw in the front matter.
    for (const auto& filter : tocFilters) {
        const auto start = filter.first->collection.getRange(filter.first->token).start();
        if (!firstStart || start < *firstStart)
            firstStart = start;
    }
    std::vector<KRBookTextRange> ranges;
    for (const auto& [chapter, on] : tocFilters) {
        if (!on)
            continue;
        const KRBookTextRange range = chapter->collection.getRange(chapter->token);
        // firstStart has a value here, since tocFilters isn't empty. The start decides, not the
        // place in the list, so chapters that share the lowest start are all stretched.
        ranges.push_back(
            range.start() == *firstStart ? KRBookTextRange(KRBookLocation(0, 0), range.end()) : range);
    }
    tokens = collection->filterByRangeSet(ranges, tokens);

    // One wrapper is shared by all items of this pass, and collectionOf finds the engine's
    // collection through it.
    const auto shared = std::make_shared<const NotebookHighlightCollection>(*collection);
    const int sort = _sortBy.value();
    std::vector<HighlightListSection> sections;
    // Sort 2 ignores the chapters: it gives one section with no header, published even when it
    // holds no items.
    if (sort == 2) {
        HighlightListSection section;
        for (const auto& token : collection->sort(2, tokens))
            section.items.push_back(makeHighlightItem(token, shared));
        sections.push_back(std::move(section));
    } else if (const auto toc = tocItems_.value(); !toc.empty()) {
        const KRTableOfContentsCollection& contents = toc.front()->collection;
        // Grouping takes its chapters from the contents, not from the filters; the on and off
        // choices have already been applied to the tokens by range.
        auto chapterTokens = contents.tokensForLevel(3);
        if (chapterTokens.empty())
            chapterTokens = contents.tokens(1);
        auto groups = KRCollectionUtil::groupHighlightsByTOC(contents, chapterTokens, *collection, tokens);
        // Sort 1 turns the order of the chapters round; the order within a chapter comes from the
        // collection's own sort, called with the same number.
        if (sort == 1)
            std::reverse(groups.begin(), groups.end());
        for (const auto& group : groups) {
            if (group.highlightTokens.empty())
                continue;
            HighlightListSection section;
            section.header = contents.getTitle(group.tocToken);
            for (const auto& token : collection->sort(sort, group.highlightTokens))
                section.items.push_back(makeHighlightItem(token, shared));
            sections.push_back(std::move(section));
        }
    }
    // This relay must be set before the search below, as searchSections reads the sections from
    // it.
    _filteredSectionedHighlights.accept(sections);
    _flattenedFilteredHighlights.accept(flatten(sections));
    if (inSearchMode && lastSearch_) {
        const auto results = searchSections(lastSearch_->first, lastSearch_->second);
        _sectionedSearchResults.accept(results);
        _flattenedSearchResults.accept(flatten(results));
    }
}

// --- Search ---

std::vector<HighlightListSection> NotebookViewModel2::searchSections(
    const QString& query, NotebookSearchFilterEnum filter) const
{
    // An empty query matches nothing rather than everything. Query and texts are both lowered, so
    // "Whale" finds "whales". Sections without a match are left out, and the others keep their
    // header and order.
    std::vector<HighlightListSection> results;
    const QString needle = query.toLower();
    if (needle.isEmpty())
        return results;
    for (const auto& section : _filteredSectionedHighlights.value()) {
        HighlightListSection found { section.header, {} };
        for (const auto& item : section.items) {
            const auto& collection = collectionOf(item);
            const auto token = tokenOf(item);
            const bool inText = collection.getSelectionText(token).toLower().contains(needle);
            const bool inNote = collection.getNoteText(token).toLower().contains(needle);
            const bool matches = filter == NotebookSearchFilterEnum::highlights ? inText
                : filter == NotebookSearchFilterEnum::notes                     ? inNote
                                                                                : (inText || inNote);
            if (matches)
                found.items.push_back(item);
        }
        if (!found.items.empty())
            results.push_back(std::move(found));
    }
    return results;
}

// The query is remembered so that recompute can run it again when options, filters or highlights
// change. The search covers the filtered sections, so a chapter that is off gives no hits.
void NotebookViewModel2::search(const QString& query, NotebookSearchFilterEnum filter)
{
    inSearchMode = true;
    lastSearch_ = std::make_pair(query, filter);
    const auto results = searchSections(query, filter);
    _sectionedSearchResults.accept(results);
    _flattenedSearchResults.accept(flatten(results));
}

// Created on first use, so the store isn't read until the recent searches are needed; without a
// store the list is empty.
const rx::BehaviorRelay<QStringList>& NotebookViewModel2::recentRelay()
{
    if (!recent_)
        recent_.emplace(inputs_.userDataStore
                ? inputs_.userDataStore->recentNotebookSearches(recentSearchLimit)
                : QStringList());
    return *recent_;
}

rx::Observable<QStringList> NotebookViewModel2::recentNotebookSearches()
{
    return recentRelay().asObservable();
}

// Reads the list back after inserting instead of adding the text to the relay itself, which leaves
// order and repeats to the store.
void NotebookViewModel2::addRecentSearch(const QString& text)
{
    if (inputs_.userDataStore)
        inputs_.userDataStore->insertNotebookSearch(text);
    recentRelay().accept(inputs_.userDataStore
            ? inputs_.userDataStore->recentNotebookSearches(recentSearchLimit)
            : QStringList());
}

// Keeps the entries that begin with the text, and here case counts, unlike in searchSections: "Wh"
// keeps "Whales" but not "white" or "The Whale". An empty text gives the full list.
void NotebookViewModel2::filterRecentSearches(const QString& text)
{
    const QStringList all = recentRelay().value();
    if (text.isEmpty()) {
        filteredRecentSearches_.accept(all);
        return;
    }
    QStringList found;
    for (const auto& recent : all)
        if (recent.startsWith(text, Qt::CaseSensitive))
            found.push_back(recent);
    filteredRecentSearches_.accept(found);
}

// Queries go into the recent list, and typed text narrows what is shown of it. A nullopt in either
// stream is ignored. Neither stream starts a search here; that takes a call to search.
void NotebookViewModel2::bindSearch(
    rx::Observable<std::optional<QString>> input, rx::Observable<std::optional<QString>> queries)
{
    auto bag = std::make_unique<rx::DisposeBag>();
    const std::weak_ptr<NotebookViewModel2> weak = weak_from_this();
    bag->add(
        queries.subscribe(rx::weakly(weak, [](NotebookViewModel2& self, const std::optional<QString>& query) {
            if (query)
                self.addRecentSearch(*query);
        })));
    bag->add(
        input.subscribe(rx::weakly(weak, [](NotebookViewModel2& self, const std::optional<QString>& text) {
            if (text)
                self.filterRecentSearches(*text);
        })));
    // Both subscriptions share one bag, so binding new streams ends the two old ones together.
    searchTextInputBag_ = std::move(bag);
}

} // namespace reader
