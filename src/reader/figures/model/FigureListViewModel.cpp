/*
 * Loads a book's figures and table of contents, groups the figures by chapter, runs figure
 * searches and publishes the results through relays. Activating the list model starts both loads,
 * and the subscriptions made in setUpReactions turn their results into the flat list and the
 * chapter list. A search takes the same route and shares the flat list with the plain load, so the
 * latest load or search with hits decides what it shows. The list and figure models must be
 * created through make, since their constructors subscribe to nothing.
 */
#include "reader/figures/model/FigureListViewModel.h"

#include "engine/highlights/KRCollectionUtil.h"

namespace figures {

namespace {

template <class T> void run(rx::Observable<T> work)
{
    // Errors of the actions are not observed; the published lists stay.
    work.subscribe([](const T&) {}, [](const rx::Error&) {});
}

// Makes one new model for each token, in token order. Two calls never share models, so
// FiguresInTOCItem::hasSameFigures, which compares pointers, is false for non-empty lists from
// different calls.
FigureList figureModels(const KRFigureCollection& collection, const std::vector<KRFigureToken>& tokens)
{
    FigureList list;
    list.reserve(tokens.size());
    for (const auto& token : tokens)
        list.push_back(FigureViewModel::make(collection, token));
    return list;
}

ChapterList group(const KRTableOfContentsCollection& toc, const std::vector<KRTableOfContentsToken>& chapters,
    const KRFigureCollection& figures)
{
    ChapterList items;
    for (const auto& group : KRCollectionUtil::groupFiguresByTOC(toc, chapters, figures, figures.tokens())) {
        // Chapters without figures are left out, so a position in the result is not a position in
        // chapters.
        if (group.figureTokens.empty())
            continue;
        items.push_back({ std::make_shared<reader::TableOfContentsItemViewModel>(group.tocToken, toc),
            figureModels(figures, group.figureTokens) });
    }
    return items;
}

} // namespace

// ---- FigureThumbnailViewModel ----------------------------------------------

FigureThumbnailViewModel::FigureThumbnailViewModel(KRFigureCollection collectionIn, KRFigureToken tokenIn)
    : token(tokenIn)
    , collection(std::move(collectionIn))
    , loadImageAction([collection = collection, token = token] { return collection.loadImage(token); })
    , loadThumbnailAction(
          [collection = collection, token = token] { return collection.loadThumbnail(token); })
{
}

// ---- FigureViewModel --------------------------------------------------------

FigureViewModel::FigureViewModel(KRFigureCollection collectionIn, KRFigureToken tokenIn)
    : token(tokenIn)
    , collection(std::move(collectionIn))
    , figureImageAction([collection = collection, token = token] { return collection.loadImage(token); })
{
}

std::shared_ptr<FigureViewModel> FigureViewModel::make(KRFigureCollection collection, KRFigureToken token)
{
    auto model = std::make_shared<FigureViewModel>(std::move(collection), token);
    // The subscriptions live in the model's own disposeBag, so a strong reference in them would
    // keep the model alive for ever.
    const std::weak_ptr<FigureViewModel> weak = model;
    model->disposeBag.add(model->figureImageAction.elements().subscribe(
        rx::weakly(weak, [](FigureViewModel& self, const std::shared_ptr<KRImage>& image) {
            if (!image) {
                self._figureImageData.accept(std::nullopt);
                return;
            }
            // The loader decoded the bytes already: the tiles and the
            // viewer take its image instead of decoding them again.
            const QByteArray bytes = image->getPNGData();
            if (!bytes.isEmpty() && !image->image().isNull()) {
                self.decodedBytes_ = bytes;
                self.decoded_ = image->image();
            }
            // Published after the decoded pair is stored, so a subscriber that calls decode at
            // once gets the ready image. Empty bytes still count as held data for
            // loadImageIfNeeded.
            self._figureImageData.accept(bytes);
        })));
    model->disposeBag.add(model->didBecomeActive().subscribe(
        rx::weakly(weak, [](FigureViewModel& self, rx::Unit) { run(self.figureImageAction.execute()); })));
    // Only the published bytes are dropped; decodedBytes_ and decoded_ stay. The next activation
    // loads the image again.
    model->disposeBag.add(model->didBecomeInactive().subscribe(rx::weakly(
        weak, [](FigureViewModel& self, rx::Unit) { self._figureImageData.accept(std::nullopt); })));
    return model;
}

std::shared_ptr<FigureThumbnailViewModel> FigureViewModel::thumbnailViewModel()
{
    if (!thumbnailViewModel_)
        thumbnailViewModel_ = std::make_shared<FigureThumbnailViewModel>(collection, token);
    return thumbnailViewModel_;
}

void FigureViewModel::loadImageIfNeeded()
{
    if (!_figureImageData.value())
        run(figureImageAction.execute());
}

QImage FigureViewModel::decode(const QByteArray& bytes) const
{
    if (bytes.isEmpty())
        return QImage();
    // Compares buffer address and size, not contents: copies of a QByteArray share one buffer, so
    // the same data is recognised cheaply. Holding decodedBytes_ keeps that buffer alive, so its
    // address cannot be reused for other bytes. Equal contents in another buffer are decoded
    // again.
    if (bytes.constData() == decodedBytes_.constData() && bytes.size() == decodedBytes_.size())
        return decoded_;
    QImage image;
    if (!image.loadFromData(bytes))
        return QImage();
    decodedBytes_ = bytes;
    decoded_ = image;
    return image;
}

// ---- FigureListViewModel ----------------------------------------------------

FigureListViewModel::FigureListViewModel(std::shared_ptr<KRBook> bookIn,
    std::shared_ptr<UserDataStoreProtocol> store, std::vector<KRBookTextRange> filterIn)
    : _filteredRecentFiguresSearches(QStringList())
    , _recentFiguresSearches(QStringList())
    , loadFigures([book = bookIn](const std::vector<KRBookTextRange>& ranges) {
        // The actions are declared before book in the class and so copy bookIn before it is moved
        // from; with book declared first they would hold null. A missing book yields an empty
        // collection.
        return book ? book->loadFigures(ranges) : rx::just(KRFigureCollection());
    })
    , loadTOC([book = bookIn] {
        return book ? book->loadTableOfContents() : rx::just(KRTableOfContentsCollection());
    })
    , searchFiguresAction([book = bookIn](const SearchInput& input) {
        return book ? book->search(input.first, searchOption, input.second) : rx::just(SearchResult());
    })
    , book(std::move(bookIn))
    , userDataStore(std::move(store))
    , filter(std::move(filterIn))
{
    const QStringList recents = readRecentSearches();
    _filteredRecentFiguresSearches.accept(recents);
    _recentFiguresSearches.accept(recents);
}

std::shared_ptr<FigureListViewModel> FigureListViewModel::make(std::shared_ptr<KRBook> book,
    std::shared_ptr<UserDataStoreProtocol> userDataStore, std::vector<KRBookTextRange> filter)
{
    auto model
        = std::make_shared<FigureListViewModel>(std::move(book), std::move(userDataStore), std::move(filter));
    // Done after construction because weak_from_this gives an empty pointer until a shared_ptr
    // owns the object.
    model->setUpReactions();
    return model;
}

QStringList FigureListViewModel::readRecentSearches() const
{
    return userDataStore ? userDataStore->recentFiguresSearches(recentSearchLimit) : QStringList();
}

void FigureListViewModel::setUpReactions()
{
    const std::weak_ptr<FigureListViewModel> weak = weak_from_this();
    auto& bag = disposeBag;
    bag.add(didBecomeActive().subscribe(rx::weakly(weak, [](FigureListViewModel& self, rx::Unit) {
        run(self.loadTOC.execute());
        run(self.loadFigures.execute(self.filter));
    })));
    bag.add(loadFigures.elements().subscribe(
        rx::weakly(weak, [](FigureListViewModel& self, const KRFigureCollection& figures) {
            self._items.accept(figureModels(figures, figures.tokens()));
        })));
    // Fires once both loads have delivered, then again on each new result of either one. When a
    // second activation reloads both, the chapters are published twice, the first time from one
    // new and one old result.
    bag.add(rx::combineLatest(loadTOC.elements(), loadFigures.elements())
                .subscribe(rx::weakly(weak,
                    [](FigureListViewModel& self,
                        const std::tuple<KRTableOfContentsCollection, KRFigureCollection>& latest) {
                        self._figuresByChapter.accept(
                            groupFiguresByChapter(std::get<0>(latest), std::get<1>(latest)));
                    })));
    bag.add(searchFiguresAction.elements().subscribe(
        rx::weakly(weak, [](FigureListViewModel& self, const SearchResult& results) {
            // No hits leave the list as it was.
            if (results && *results && (*results)->getFigures()
                && !(*results)->getFigures()->tokens().empty()) {
                const auto& hits = *(*results)->getFigures();
                self._items.accept(figureModels(hits, hits.tokens()));
            }
        })));
    // Unlike the flat list above, this one is replaced whatever the search gives, so a search
    // without results empties it. Hits that arrive before the table of contents wait for it.
    bag.add(rx::combineLatest(loadTOC.elements(), searchFiguresAction.elements())
                .subscribe(rx::weakly(weak,
                    [](FigureListViewModel& self,
                        const std::tuple<KRTableOfContentsCollection, SearchResult>& latest) {
                        self._flattenedFiguresByChapterSectionsSearchResults.accept(
                            groupSearchResultsByChapter(std::get<0>(latest), std::get<1>(latest)));
                    })));
}

ChapterList FigureListViewModel::groupFiguresByChapter(
    const KRTableOfContentsCollection& toc, const KRFigureCollection& figures)
{
    return group(toc, toc.tokens(1), figures);
}

ChapterList FigureListViewModel::groupSearchResultsByChapter(
    const KRTableOfContentsCollection& toc, const SearchResult& results)
{
    // A result can be absent, a null pointer or without figures; the tests run in this order
    // because each later one dereferences what the earlier ones have checked.
    if (!results || !*results || !(*results)->getFigures())
        return {};
    // Uses level 3 entries; a book that has none is grouped by the same tokens as in
    // groupFiguresByChapter.
    auto chapters = toc.tokensForLevel(3);
    if (chapters.empty())
        chapters = toc.tokens(1);
    return group(toc, chapters, *(*results)->getFigures());
}

void FigureListViewModel::bindRecentSearches(rx::Observable<std::optional<QString>> queries)
{
    const std::weak_ptr<FigureListViewModel> weak = weak_from_this();
    disposeBag.add(queries.subscribe(
        rx::weakly(weak, [](FigureListViewModel& self, const std::optional<QString>& query) {
            // searchFigures inserts its text as well, so one query stream bound to both
            // bindRecentSearches and bindSearch reaches insertFiguresSearch twice per query.
            if (self.userDataStore)
                self.userDataStore->insertFiguresSearch(query.value_or(QString()));
            self._recentFiguresSearches.accept(self.readRecentSearches());
        })));
}

void FigureListViewModel::bindSearch(
    rx::Observable<std::optional<QString>> input, rx::Observable<std::optional<QString>> queries)
{
    const std::weak_ptr<FigureListViewModel> weak = weak_from_this();
    disposeBag.add(
        input.subscribe(rx::weakly(weak, [](FigureListViewModel& self, const std::optional<QString>& text) {
            if (text)
                self.filterRecentSearches(*text);
        })));
    disposeBag.add(
        queries.subscribe(rx::weakly(weak, [](FigureListViewModel& self, const std::optional<QString>& text) {
            // An absent query is skipped here, while a present but empty one is searched for.
            if (text)
                self.searchFigures(*text);
        })));
}

void FigureListViewModel::searchFigures(const QString& text)
{
    if (userDataStore)
        userDataStore->insertFiguresSearch(text);
    _recentFiguresSearches.accept(readRecentSearches());
    run(searchFiguresAction.execute(SearchInput(text, filter)));
}

void FigureListViewModel::filterRecentSearches(const QString& text)
{
    // Starts from the full list each time, so deleting a typed letter brings entries back. With
    // heart, heat and Heart stored, hea keeps heart and heat, and hear keeps only heart.
    const QStringList all = _recentFiguresSearches.value();
    if (text.isEmpty()) {
        _filteredRecentFiguresSearches.accept(all);
        return;
    }
    QStringList kept;
    for (const QString& recent : all)
        if (recent.indexOf(text) == 0)
            kept << recent;
    _filteredRecentFiguresSearches.accept(kept);
}

void FigureListViewModel::selectChapter(int index)
{
    const auto chapters = _figuresByChapter.value();
    // The cast turns a negative index into a large one, so one test covers both ends: with three
    // chapters, 2 passes, 3 fails, and -1 becomes 4294967295 and fails. The index counts the
    // published chapters.
    if (static_cast<unsigned>(index) >= chapters.size())
        return;
    _figuresInChapterItemSelected.accept(chapters[static_cast<std::size_t>(index)]);
}

} // namespace figures
