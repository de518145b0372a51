#pragma once

// The data side of everything that shows a book's figures: the figures of a
// book (optionally inside an assignment's text ranges) grouped by chapter,
// figure searches grouped the same way, the user's recent figure searches,
// the chapter the user picked, and each figure's image.

#include "engine/books/KRBook.h"
#include "engine/books/KRBookCollections.h"
#include "engine/library/KRBookSearch.h"
#include "reader/navigation/model/TableOfContentsItemViewModel.h"
#include "rx/Rx.h"
#include "shell/adapters/UserDataStoreProtocol.h"

#include <QByteArray>
#include <QImage>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace figures {

// Loads a figure's image and its thumbnail on request; subscribes to nothing.
class FigureThumbnailViewModel : public rx::ReactiveViewModel {
public:
    FigureThumbnailViewModel(KRFigureCollection collection, KRFigureToken token);

    const KRFigureToken token;
    const KRFigureCollection collection;
    rx::Action<void, std::shared_ptr<KRImage>> loadImageAction;
    rx::Action<void, std::shared_ptr<KRImage>> loadThumbnailAction;
};

// One figure: its token and collection, and its full image as PNG bytes
// while the model is active.
class FigureViewModel : public rx::ReactiveViewModel, public std::enable_shared_from_this<FigureViewModel> {
public:
    static std::shared_ptr<FigureViewModel> make(KRFigureCollection collection, KRFigureToken token);

    rx::BehaviorRelay<std::optional<QByteArray>> _figureImageData { std::nullopt };
    const KRFigureToken token;
    const KRFigureCollection collection;
    rx::Action<void, std::shared_ptr<KRImage>> figureImageAction;

    // Made on the first read and kept.
    std::shared_ptr<FigureThumbnailViewModel> thumbnailViewModel();

    // Starts the image load when no image data is held yet.
    void loadImageIfNeeded();

    QString captionTitle() const { return collection.getCaptionTitle(token); }
    QString captionBody() const { return collection.getCaptionBody(token); }
    QString altText() const { return collection.getAltText(token); }
    QString imageDataPath() const { return collection.getImageDataPath(token); }
    std::optional<KRBookLocation> bookLocation() const { return collection.getBookLocation(token); }

    // The bytes decoded into an image, the last decoding kept so that a
    // tile laid out again does not decode the same bytes again; the bytes
    // the model loaded come with their image, decoded by the loader.
    QImage decode(const QByteArray& bytes) const;

    FigureViewModel(KRFigureCollection collection, KRFigureToken token);

private:
    std::shared_ptr<FigureThumbnailViewModel> thumbnailViewModel_;
    mutable QByteArray decodedBytes_;
    mutable QImage decoded_;
};

using FigureList = std::vector<std::shared_ptr<FigureViewModel>>;

// One chapter with its figures in book order.
struct FiguresInTOCItem {
    std::shared_ptr<reader::TableOfContentsItemViewModel> tocItem;
    FigureList figures;

    QString title() const { return tocItem ? tocItem->title() : QString(); }
    // The same figures (by object), position by position.
    bool hasSameFigures(const FiguresInTOCItem& other) const { return figures == other.figures; }
};

using ChapterList = std::vector<FiguresInTOCItem>;

class FigureListViewModel : public rx::ReactiveViewModel,
                            public std::enable_shared_from_this<FigureListViewModel> {
public:
    static constexpr int recentSearchLimit = 10;
    // The search option: text and figures.
    static constexpr int searchOption = 3;

    using SearchResult = std::optional<std::shared_ptr<KRBookSearchResults>>;
    using SearchInput = std::pair<QString, std::vector<KRBookTextRange>>;

    static std::shared_ptr<FigureListViewModel> make(std::shared_ptr<KRBook> book,
        std::shared_ptr<UserDataStoreProtocol> userDataStore, std::vector<KRBookTextRange> filter);

    rx::BehaviorRelay<FigureList> _items { {} };
    rx::BehaviorRelay<ChapterList> _figuresByChapter { {} };
    rx::BehaviorRelay<ChapterList> _flattenedFiguresByChapterSectionsSearchResults { {} };
    rx::BehaviorRelay<std::optional<FiguresInTOCItem>> _figuresInChapterItemSelected { std::nullopt };
    rx::BehaviorRelay<QStringList> _filteredRecentFiguresSearches;
    rx::BehaviorRelay<QStringList> _recentFiguresSearches;
    rx::Action<std::vector<KRBookTextRange>, KRFigureCollection> loadFigures;
    rx::Action<void, KRTableOfContentsCollection> loadTOC;
    rx::Action<SearchInput, SearchResult> searchFiguresAction;
    const std::shared_ptr<KRBook> book;
    const std::shared_ptr<UserDataStoreProtocol> userDataStore;
    const std::vector<KRBookTextRange> filter;

    // Records every submitted query (absent as the empty text) and reloads
    // the recent searches.
    void bindRecentSearches(rx::Observable<std::optional<QString>> queries);
    // Typed text filters the recent searches; submitted queries search.
    void bindSearch(
        rx::Observable<std::optional<QString>> input, rx::Observable<std::optional<QString>> queries);
    void searchFigures(const QString& text);
    // A literal, case-sensitive prefix test; the empty text keeps all.
    void filterRecentSearches(const QString& text);
    // Outside 0..count-1 nothing happens.
    void selectChapter(int index);

    static ChapterList groupFiguresByChapter(
        const KRTableOfContentsCollection& toc, const KRFigureCollection& figures);
    static ChapterList groupSearchResultsByChapter(
        const KRTableOfContentsCollection& toc, const SearchResult& results);

    FigureListViewModel(std::shared_ptr<KRBook> book, std::shared_ptr<UserDataStoreProtocol> userDataStore,
        std::vector<KRBookTextRange> filter);

private:
    void setUpReactions();
    QStringList readRecentSearches() const;
};

} // namespace figures
