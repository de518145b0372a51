#pragma once

#include "engine/books/KRBookLocation.h"
#include "engine/library/KRCategory.h"

#include "rx/Rx.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

class KRBook;
class KRBookSearchResults;
class KRImage;

namespace engine {
class BackgroundIndexer;
class BookTextIndex;
class SessionContext;
struct ServiceBook;
struct CatalogueCollection;
} // namespace engine

// Whether the service holds a newer version than the device copy.
struct KRBookVersionRecord {
    bool remoteIsNewer = false;
    bool operator==(const KRBookVersionRecord&) const = default;
};

// The signed-in user's books: those of the book service (in catalogue order)
// and the side-loaded ones, their collections and activity. One object for
// the whole process; it empties at sign-out. Main thread.
class KRLibrary : public std::enable_shared_from_this<KRLibrary> {
public:
    // Filter 0 = all books. Sort 0 catalogue order, 1 title, 2 most recent
    // activity first (then never-opened books by title). The current list at
    // once, then again after every change. category nullptr (or one that is
    // not the engine's and lists no books) = the whole library.
    rx::Observable<std::vector<std::shared_ptr<KRBook>>> getList(
        std::shared_ptr<KRCategory> category, std::int32_t filter, std::int32_t sortBy);
    // Progress 0…1, completion when the book list is fetched; fails with
    // ReactiveTessalyError 1001 offline. UserBookListUpdatedNotification
    // follows a successful refresh.
    rx::Observable<float> refresh();
    // False until the first refresh has ended (whatever its outcome).
    bool isValid() const { return valid_; }
    // Identifiers of books as they are opened; consecutive repeats dropped.
    rx::Observable<QString> observeBookActivity() const;
    // The top-level collections; one element, then completion.
    rx::Observable<std::vector<std::shared_ptr<KRCategory>>> collections();
    std::int32_t getBookCount() const;

    // Title and author search over the given books (case and accents
    // ignored, the query a substring of the title or an author); one result
    // per matching book in the order given, then completion. An empty or
    // blank query answers an empty list.
    rx::Observable<std::vector<std::shared_ptr<KRBookSearchResults>>> search(
        const QString& query, const std::vector<std::shared_ptr<KRBook>>& books);
    // Text search over those of the given books that are on the device, in
    // the full-text index: one result per book with hits, hits in book
    // order, then completion. A book not indexed yet is indexed first (off the
    // main thread, in steps); a book whose indexing was cut off (the program
    // ended) goes on in the background at low priority from where it stopped,
    // and answers with what is indexed of it meanwhile.
    rx::Observable<std::vector<std::shared_ptr<KRBookSearchResults>>> searchContent(
        const QString& query, const std::vector<std::shared_ptr<KRBook>>& books);
    // Whether books of the device are still being indexed in the background.
    bool isIndexing();

    // Text search of one book in the same index (indexed first when its copy
    // is new or changed, off the main thread): a passage matches when it
    // holds every word; each of its matches is a hit (as the content search
    // counts them), in book order, inside the ranges (empty: the whole
    // book). One element (none for a book that is not on the device), then
    // completion; fails when the index cannot be opened. With firstHitsFirst
    // the hits of the book's first passages come first, marked incomplete,
    // and the whole list after them (engine::searchBookInSteps).
    rx::Observable<std::optional<std::shared_ptr<KRBookSearchResults>>> searchBook(const QString& query,
        const std::shared_ptr<KRBook>& book, const std::vector<KRBookTextRange>& ranges,
        bool firstHitsFirst = false);

    // The web address of a place in a book on the first book-linking host of
    // the application; "" without a host.
    QString bookPageUrl(const QString& identifier, const QString& location) const;
    // The web address of a book in the service's store; "" when unknown.
    QString bookUrl(const QString& identifier) const;
    // The cover of the service copy of a book: its encoded bytes are read
    // and handed to decode on one worker (empty bytes without a cover),
    // and what decode makes arrives on the main thread. Each answer is kept
    // on the device; without the service (offline) the kept cover is read.
    rx::Observable<std::shared_ptr<KRImage>> serviceCoverImage(
        const QString& identifier, std::function<std::shared_ptr<KRImage>(const QByteArray&)> decode);

    // The identifier of the side-loaded book made from that file name; "".
    QString getBookIdForPath(const QString& fileName) const;
    std::shared_ptr<KRBook> getBook(const QString& identifier) const;
    // Rescans the side-load folder in the background; the change arrives
    // through getList and UserBookListUpdatedNotification.
    void scanForSideLoadedBooks();

    // Ours: the page view reports a book opened (recency order and
    // observeBookActivity).
    void recordBookActivity(const QString& identifier);
    // What a book calls when a page view opens it (records its activity).
    std::function<void(const QString&)> openedHandler() const;

    // Device copies of the library's books (the book streams forward here).
    // download: (progress, done) elements, the final one (1, true) after the
    // book is installed and AssetWasInstalledNotification; fails with
    // ReactiveTessalyError; disposal cancels and leaves no partial copy.
    rx::Observable<std::pair<float, bool>> download(const std::shared_ptr<KRBook>& book);
    rx::Observable<KRBookVersionRecord> versionCheck(const std::shared_ptr<KRBook>& book);
    // AssetWillBeRemovedNotification, then the copy goes.
    void deleteFromDevice(const std::shared_ptr<KRBook>& book);

    // The library of the process (the one the session made), if any.
    static std::shared_ptr<KRLibrary> current();

    explicit KRLibrary(std::shared_ptr<engine::SessionContext> context);
    // Called after each sign-in and sign-out.
    void accountChanged();

private:
    struct SideLoaded {
        QString fileName;
        std::shared_ptr<KRBook> book;
    };

    void applyServiceBooks(const std::vector<engine::ServiceBook>& books);
    void applyCollections(const std::vector<engine::CatalogueCollection>& collections);
    std::vector<std::shared_ptr<KRBook>> allBooks() const;
    std::vector<std::shared_ptr<KRBook>> listFor(
        const std::shared_ptr<KRCategory>& category, std::int32_t filter, std::int32_t sortBy) const;
    QString devicePath(const QString& identifier) const;
    QString installedVersion(const QString& identifier) const;
    void setInstalledVersion(const QString& identifier, const QString& version);
    void changed();
    void removeUnfinishedDownloads();
    void loadActivity();

    std::shared_ptr<engine::BookTextIndex> textIndex();
    // Hands the books on the device to the background indexer.
    void indexInBackground(const std::vector<std::shared_ptr<KRBook>>& books);

    std::shared_ptr<engine::SessionContext> context_;
    std::mutex indexMutex_;
    std::shared_ptr<engine::BookTextIndex> textIndex_;
    std::shared_ptr<engine::BackgroundIndexer> indexer_;
    QString textIndexUser_;
    std::vector<engine::ServiceBook> serviceBooks_;
    std::map<QString, std::shared_ptr<KRBook>> bookObjects_;
    std::vector<SideLoaded> sideLoaded_;
    std::uint64_t sideLoadScanSerial_ = 0;
    std::vector<std::shared_ptr<KRCategory>> collections_;
    std::map<QString, QDateTime> activity_;
    QString lastActivity_;
    bool valid_ = false;
    std::uint64_t version_ = 0;
    rx::BehaviorRelay<std::uint64_t> changes_ { 0 };
    rx::PublishSubject<QString> activitySubject_;
};

namespace engine {
// The identifier of a side-loaded book made from a file name.
QString sideLoadedIdentifier(const QString& fileName);
} // namespace engine
