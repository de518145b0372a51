#pragma once

// A book of the library: the facts the catalogue (or the file) gives, and,
// when a copy is on the device, what its EPUB says. The empty book answers
// "", false and 0 everywhere and never touches the disk.

#include "engine/books/KRBookCollections.h"
#include "engine/books/KRBookLocation.h"
#include "engine/library/KRLibrary.h"

#include "rx/Rx.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "rx/Rx.h"

class KRLink;
class KRHighlightCollection;
class KRBookmarkCollection;

namespace engine {
class EpubBook;
class BookNavigation;
class HighlightStore;
class PrintPageServer;
} // namespace engine

// What is known of a book without opening it (ours).
struct KRBookInfo {
    QString identifier; // the engine key; also the metadata's book identifier
    QString title;
    QStringList authors;
    QString isbn;
    QString publisher;
    QString publicationDate; // shown as given
    QString language;
    QString version;
    QString filePath; // the device copy; "" when there is none
    bool sideLoaded = false;
    // The kind the book service declares (PDF or not); unset for books of
    // the device, whose file tells.
    std::optional<bool> pdf;
};

// The metadata record of a book.
class KRBookMetadata {
public:
    explicit KRBookMetadata(const KRBookInfo& info);

    QString getBookIdentifier() const { return identifier_; }
    QString getTitle() const { return title_; }
    // All authors, joined with ", ".
    QString getAuthor() const { return authors_.join(QStringLiteral(", ")); }
    QStringList getAuthors() const { return authors_; }
    QString getIsbn() const { return isbn_; }
    QString getPublisher() const { return publisher_; }
    QString getPublicationDate() const { return publicationDate_; }
    QString getLanguage() const { return language_; }

private:
    QString identifier_;
    QString title_;
    QStringList authors_;
    QString isbn_;
    QString publisher_;
    QString publicationDate_;
    QString language_;
};

// An image read from a book.
class KRImage {
public:
    explicit KRImage(QImage image)
        : image_(std::move(image))
    {
    }
    // With its PNG bytes made already (off the main thread) (ours).
    KRImage(QImage image, QByteArray pngData)
        : image_(std::move(image))
        , pngData_(std::move(pngData))
    {
    }
    const QImage& image() const { return image_; }
    QByteArray getPNGData() const;

private:
    QImage image_;
    QByteArray pngData_;
};

// One page of a print job: the address that answers GET with its image.
struct KRPrintPageRecord {
    QString url;
};

// A printed range of a book, by its page labels.
struct KRPrintRangeHistoryRecord {
    QString from;
    QString to;
    bool operator==(const KRPrintRangeHistoryRecord&) const = default;
};

class KRBook : public std::enable_shared_from_this<KRBook> {
public:
    // The content kinds (getContentKind).
    static constexpr int kContentKindFixedLayout = 0;
    static constexpr int kContentKindEpub = 1;

    // The empty book.
    KRBook();
    explicit KRBook(KRBookInfo info);
    // A book made from an EPUB file: opens it at once (throws BookOpenError)
    // and takes the facts from its package. identifier "" means the package's
    // ISBN, else its unique identifier.
    static std::shared_ptr<KRBook> fromFile(
        const QString& filePath, const QString& identifier = QString(), bool sideLoaded = false);
    // The facts of an EPUB file, from its package alone; nothing is kept open
    // (throws BookOpenError).
    static KRBookInfo infoFromFile(
        const QString& filePath, const QString& identifier = QString(), bool sideLoaded = false);

    QString getIdentifier() const { return info_.identifier; }
    bool isSideLoaded() const { return info_.sideLoaded; }
    // Whether the device copy's file exists.
    bool isOnDevice() const;
    bool hasPageLabels() const;
    bool hasFigures() const;
    // 1 for an EPUB book (reflowable or fixed layout), 0 for a PDF (told by
    // the file's content) and for the empty book.
    int getContentKind() const;
    // Whether the device copy is a PDF (ours).
    bool isPdf() const;
    std::optional<KRBookMetadata> getMetadata() const;
    QString getVersion() const { return info_.version; }
    const KRBookInfo& info() const { return info_; }
    const QString& filePath() const { return info_.filePath; }

    // The parsed device copy, opened on first use and kept. Null when there
    // is none or it cannot be read (the reason is logged).
    std::shared_ptr<const engine::EpubBook> content() const;
    // As content(), but throws BookOpenError: NotOnDevice when the book has no
    // device copy, FileMissing when its file is absent, else the parse error.
    // Any number of threads may call it at once: the package is read once,
    // the others waiting for that reading, and nothing else of the book
    // waits behind it.
    std::shared_ptr<const engine::EpubBook> openContent() const;
    // The parsed device copy when it has been opened already, else null;
    // never reads. Throws what the last reading threw when it failed and
    // the file is unchanged since (ours).
    std::shared_ptr<const engine::EpubBook> openedContent() const;

    // The whole-book index (contents, page labels, figures with their
    // locations), built once on a worker thread; the first call starts it.
    // Holds null when nothing is on the device or the book cannot be read.
    std::shared_future<std::shared_ptr<const engine::BookNavigation>> index() const;
    // The index, waited for: built here if its worker has not begun yet, so
    // a worker that waits never waits for one queued behind it.
    std::shared_ptr<const engine::BookNavigation> waitForIndex() const;
    bool isIndexed() const;
    // Whether the book has page labels, told without its index (which may
    // not be built yet): every page of a PDF has one (its own or its
    // number); an EPUB has them when its package lists its pages. Never
    // waits: nothing while the package is still to be read (or being read).
    std::optional<bool> declaresPageLabels() const;
    // The same once the package is read, read on a worker when need be: one
    // element on the main thread, then completion. A book whose package
    // cannot be read declares none.
    rx::Observable<bool> loadDeclaresPageLabels() const;

    // The synchronous parts of loadTableOfContents, loadPageLabels and
    // loadFigures (ours); empty collections when nothing is on the device.
    // These, hasPageLabels, hasFigures and the label and chapter lookups
    // answer from the index and never parse on the caller's thread: until
    // the index is ready they answer empty (and start it).
    KRTableOfContentsCollection tableOfContents() const;
    KRPageLabelCollection pageLabels(const std::vector<KRBookTextRange>& filter = {}) const;
    KRFigureCollection figures(const std::vector<KRBookTextRange>& filter = {}) const;

    // getPageLabelForLocation: "" when the book has no labels.
    QString getPageLabelForLocation(const KRBookLocation& location) const;
    // getChapterTitleForLocation: "" when there is none.
    QString getChapterTitleForLocation(const KRBookLocation& location) const;

    // createRange:end:kind:exclusive: kind 0 CFI (getCFI texts), 1 page label,
    // 2 page index (0-based into the page list). For labels and indexes the
    // range ends where the page after end starts, or where end starts when
    // exclusive; for CFIs it ends at end. Nothing when an end cannot be
    // resolved or the kind is unknown.
    std::optional<KRBookTextRange> createRange(
        const QString& start, const QString& end, int kind, bool exclusive) const;

    // The synchronous parts of the image loads (ours). Paths are inside the
    // book and confined to it; null for a refused, missing or undecodable one.
    std::shared_ptr<KRImage> coverImage() const;
    std::shared_ptr<KRImage> image(const QString& path) const;
    // The image scaled down to fit maxSide × maxSide (never up).
    std::shared_ptr<KRImage> thumbnail(const QString& path, int maxSide = 256) const;

    // The one cover size the application asks for (300 × 400 pixels at most).
    static constexpr int kCoverImageSize = 12;
    // The cover, read off the main thread: from the device copy, else the
    // service's copy; one element (null without a cover), then completion.
    rx::Observable<std::shared_ptr<KRImage>> loadCoverImage(int size = kCoverImageSize) const;
    // An image inside the book, and its thumbnail, read off the main thread
    // (confined paths as image()); one element, then completion.
    rx::Observable<std::shared_ptr<KRImage>> loadImage(const QString& path) const;
    // Ours, for tests: how many full images all books have read so far.
    static std::uint64_t imageReadsForTesting();
    rx::Observable<std::shared_ptr<KRImage>> loadThumbnail(const QString& path) const;

    // The web address of the book in the service's store; "" without one.
    QString getBookUrl() const;

    // The web address of a page: an https address on the first book-linking
    // host that names the book and the location, which createLink accepts
    // back and resolveLink maps to the same location; "" without a library,
    // a host or an identifier.
    QString getBookUrlForLocation(const KRBookLocation& location) const;
    // The citation of the page at the location, and of the whole book, in a
    // style (1 MLA, 2 APA, 3 Harvard, 4 Vancouver), from the book's facts,
    // its page label and address; never empty when the book has a title.
    QString getAttribution(const KRBookLocation& location, std::int32_t format) const;
    QString getAttribution(std::int32_t format) const;

    // The device copy, through the library of the process (see KRLibrary):
    // download progress, the version check and removal. Without a library the
    // streams fail with ReactiveTessalyError and removal does nothing.
    rx::Observable<std::pair<float, bool>> download(bool force = false);
    rx::Observable<KRBookVersionRecord> versionCheck(bool force = false);
    void deleteFromDevice();

    // resolveLink: the location a book link names (its CFI), for a link to
    // this book; nothing otherwise.
    std::optional<KRBookLocation> resolveLink(const KRLink& link) const;
    // One element, then completion; built on a worker. Labels: nothing for a
    // book without them.
    rx::Observable<std::optional<KRPageLabelCollection>> loadPageLabels(
        const std::vector<KRBookTextRange>& filter = {}) const;
    rx::Observable<KRTableOfContentsCollection> loadTableOfContents(
        const std::vector<KRBookTextRange>& ranges = {}) const;
    // The figures inside the ranges (empty: the whole book), in book order,
    // able to load their images; built on a worker. One element, then
    // completion (an empty collection when nothing is on the device).
    rx::Observable<KRFigureCollection> loadFigures(const std::vector<KRBookTextRange>& filter = {}) const;
    // The figures whose caption title, caption body or alternative text holds
    // every word of the terms (the text search's word rule), inside the
    // ranges, in book order; no words give no figures (ours).
    KRFigureCollection searchFigures(
        const QString& terms, const std::vector<KRBookTextRange>& filter = {}) const;

    // Searches the book's text in the library's full-text index (option 1:
    // every word, the last also as a prefix, case and accents ignored),
    // inside the ranges (empty: the whole book): every match a hit, in book
    // order. One element, then completion; fails without a library or an
    // index. Option bit 2 searches the figures too
    // (searchFigures; the hits in getFigures); option 2 alone needs no
    // library.
    rx::Observable<std::optional<std::shared_ptr<KRBookSearchResults>>> search(
        const QString& terms, std::int32_t option, const std::vector<KRBookTextRange>& filter = {}) const;

    // The signed-in user's highlights and bookmarks of this book: the current
    // snapshot soon after subscription, a new one after every change. Empty
    // filter = whole book. A book without user data emits one empty snapshot;
    // the empty book completes at once.
    rx::Observable<KRHighlightCollection> observeHighlights(
        const std::vector<KRBookTextRange>& filter = {}) const;
    rx::Observable<KRBookmarkCollection> observeUserBookmarks(
        const std::vector<KRBookTextRange>& filter = {}) const;
    // The user's store the streams above read (set by the library that made
    // the book) (ours).
    void setUserData(std::shared_ptr<engine::HighlightStore> store) { userData_ = std::move(store); }
    const std::shared_ptr<engine::HighlightStore>& userData() const { return userData_; }

    // The print pages the print data points at (set by the library) (ours).
    void setPrintPages(std::shared_ptr<engine::PrintPageServer> pages) { printPages_ = std::move(pages); }
    // One record per page from the label from to the label to (each label's
    // first page), in print order, then completion; records the range in the
    // print history. Fails with 1014 for an unknown label, an inverted range
    // or more than 200 pages, with 1002 when no print service answers.
    rx::Observable<std::vector<KRPrintPageRecord>> loadPrintData(
        const QString& from, const QString& to) const;
    // The print job over these page addresses has ended (printed, failed or
    // cancelled): its pages are served no more (ours).
    void endPrintJob(const QStringList& pageUrls) const;
    // The user's printed ranges of this book, newest first, then completion.
    rx::Observable<std::vector<KRPrintRangeHistoryRecord>> getPrintHistory() const;
    // Called when a page view opens the book (the library records the
    // activity) (ours).
    void setOpenedHandler(std::function<void(const QString& identifier)> handler)
    {
        opened_ = std::move(handler);
    }
    void bookOpened() const
    {
        if (opened_)
            opened_(getIdentifier());
    }

private:
    std::shared_ptr<const engine::BookNavigation> navigation() const;
    std::optional<KRBookLocation> resolveEnd(const QString& text, int kind, bool isEnd, bool exclusive) const;

    // Building the index, once, on whichever thread comes to it first.
    struct IndexJob {
        std::once_flag once;
        std::promise<std::shared_ptr<const engine::BookNavigation>> promise;
        std::shared_future<std::shared_ptr<const engine::BookNavigation>> future;
        // Dropped once run: it holds the book, and so this job.
        std::function<std::shared_ptr<const engine::BookNavigation>()> build;
        void run();
    };

    // Reading the package, once, for whichever threads ask meanwhile.
    struct ContentOpening {
        std::promise<std::shared_ptr<const engine::EpubBook>> promise;
        std::shared_future<std::shared_ptr<const engine::EpubBook>> future;
    };

    // The reading of the package to wait for, and, when this caller is the
    // first, the one it is to run itself (readPackage).
    std::pair<std::shared_future<std::shared_ptr<const engine::EpubBook>>, std::shared_ptr<ContentOpening>>
    contentOpening() const;
    void readPackage(ContentOpening& opening) const;

    struct Cache {
        std::mutex mutex;
        std::shared_ptr<const engine::EpubBook> content;
        std::shared_ptr<ContentOpening> opening;
        std::shared_ptr<IndexJob> index;
        // The file state of the last failed open, so an unchanged broken file
        // is not parsed again.
        std::optional<std::pair<qint64, QDateTime>> failedStamp;
        std::exception_ptr failure; // what that open threw
        std::optional<bool> pdf;
    };

    KRBookInfo info_;
    std::shared_ptr<Cache> cache_;
    std::shared_ptr<engine::HighlightStore> userData_;
    // Weak: the session owns the page server, whose jobs hold copies of books.
    std::weak_ptr<engine::PrintPageServer> printPages_;
    std::function<void(const QString&)> opened_;
};
