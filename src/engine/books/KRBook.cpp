/*
 * Answers questions about a book from the facts it was made with and, where those do not suffice,
 * from the file at its path. What the file tells is kept in a cache that copies of a book share
 * through a pointer, guarded by one mutex; packages are parsed and indexes built outside that
 * mutex, and waiting threads get the outcome through shared futures. Lookups of contents, labels
 * and figures use the index only when it is ready, so the first one may just start it. The image
 * and figure search streams wrap the synchronous readers in background work, while text search,
 * download, version check and removal go through the current library. Streams that capture the
 * book need it to be owned by a shared_ptr.
 */
#include "engine/books/KRBook.h"
#include "engine/books/PdfNavigation.h"
#include "engine/library/KRBookSearch.h"

#include "engine/EngineErrors.h"
#include "engine/books/BookNavigation.h"
#include "engine/books/EpubBook.h"
#include "engine/books/PackagePages.h"
#include "engine/service/ServiceErrors.h"
#include "engine/session/SessionContext.h"
#include "log/Log.h"
#include "platform/Workers.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QThreadPool>

#include <atomic>

KRBookMetadata::KRBookMetadata(const KRBookInfo& info)
    : identifier_(info.identifier)
    , title_(info.title)
    , authors_(info.authors)
    , isbn_(info.isbn)
    , publisher_(info.publisher)
    , publicationDate_(info.publicationDate)
    , language_(info.language)
{
}

// Encodes afresh on each call when no bytes were given at construction, since nothing is stored
// here. A null image gives an empty array, because saving it writes nothing.
QByteArray KRImage::getPNGData() const
{
    if (!pngData_.isEmpty())
        return pngData_;
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image_.save(&buffer, "PNG");
    return data;
}

// The empty book gets a cache too, so the methods can lock its mutex without testing the pointer.
KRBook::KRBook()
    : cache_(std::make_shared<Cache>())
{
}

KRBook::KRBook(KRBookInfo info)
    : info_(std::move(info))
    , cache_(std::make_shared<Cache>())
{
}

namespace {

KRBookInfo infoOf(
    const engine::EpubBook& content, const QString& filePath, const QString& identifier, bool sideLoaded)
{
    const engine::EpubPackageInfo& package = content.package();
    // The version and the declared kind stay unset, so isPdf() looks at the file itself for a book
    // made this way.
    KRBookInfo info;
    info.identifier = !identifier.isEmpty() ? identifier
        : !package.isbn.isEmpty()           ? package.isbn
                                            : package.identifier;
    info.title = package.title;
    info.authors = package.authors;
    info.isbn = package.isbn;
    info.publisher = package.publisher;
    info.publicationDate = package.date;
    info.language = package.language;
    info.filePath = filePath;
    info.sideLoaded = sideLoaded;
    return info;
}

} // namespace

KRBookInfo KRBook::infoFromFile(const QString& filePath, const QString& identifier, bool sideLoaded)
{
    const std::shared_ptr<const engine::EpubBook> content = engine::EpubBook::open(filePath);
    return infoOf(*content, filePath, identifier, sideLoaded);
}

std::shared_ptr<KRBook> KRBook::fromFile(const QString& filePath, const QString& identifier, bool sideLoaded)
{
    std::shared_ptr<const engine::EpubBook> content = engine::EpubBook::open(filePath);
    auto book = std::make_shared<KRBook>(infoOf(*content, filePath, identifier, sideLoaded));
    // No lock is needed, as no other thread can know the book yet. With the cache filled here,
    // content() and openContent() answer without parsing the file a second time.
    book->cache_->content = std::move(content);
    return book;
}

bool KRBook::isOnDevice() const
{
    // The disk is asked on each call, so a copy that arrives or disappears shows at once. A
    // directory at that path does not count.
    return !info_.filePath.isEmpty() && QFileInfo(info_.filePath).isFile();
}

bool KRBook::hasPageLabels() const
{
    // False also while the index is still being built; declaresPageLabels() can tell "none" from
    // "not known yet".
    const auto nav = navigation();
    return nav && !nav->pages().empty();
}

bool KRBook::hasFigures() const
{
    const auto nav = navigation();
    return nav && !nav->figures().empty();
}

int KRBook::getContentKind() const
{
    // Tested before isPdf(), which could otherwise go to the disk for a book without an
    // identifier.
    if (info_.identifier.isEmpty())
        return 0;
    return isPdf() ? kContentKindFixedLayout : kContentKindEpub;
}

bool KRBook::isPdf() const
{
    if (info_.pdf)
        return *info_.pdf;
    // Held across the file check, so a second thread waits for the answer instead of checking too.
    // The mutex is not recursive: callers must not hold it when they call isPdf().
    std::lock_guard lock(cache_->mutex);
    if (cache_->pdf)
        return *cache_->pdf;
    // A file not there yet tells nothing: the answer is kept only once the
    // copy is on the device.
    if (!QFileInfo::exists(info_.filePath))
        return false;
    // Once set, the answer stays for the life of the cache and is shared by all copies of the
    // book.
    cache_->pdf = engine::isPdfFile(info_.filePath);
    return *cache_->pdf;
}

std::optional<KRBookMetadata> KRBook::getMetadata() const
{
    if (info_.identifier.isEmpty())
        return std::nullopt;
    return KRBookMetadata(info_);
}

std::shared_ptr<const engine::EpubBook> KRBook::openContent() const
{
    if (info_.filePath.isEmpty())
        throw BookOpenError(BookOpenError::Case::NotOnDevice,
            QStringLiteral("the book \"%1\" is not on the device").arg(info_.identifier));
    // Each caller gets a future, but only the one that registered the reading also gets the job.
    // That caller parses on its own thread before get(); the others block in get(). If the parse
    // fails, get() throws the same error to all of them.
    auto [future, mine] = contentOpening();
    if (mine)
        readPackage(*mine);
    return future.get();
}

std::pair<std::shared_future<std::shared_ptr<const engine::EpubBook>>,
    std::shared_ptr<KRBook::ContentOpening>>
KRBook::contentOpening() const
{
    // The package is read outside the cache's lock, so that nothing else of
    // the book waits behind a slow or hostile one; a second caller meanwhile
    // waits for the same reading rather than starting its own.
    std::lock_guard lock(cache_->mutex);
    // A promise fulfilled on the spot lets openContent() treat a parsed package like one being
    // read. The future keeps the value after the local promise is gone.
    if (cache_->content) {
        std::promise<std::shared_ptr<const engine::EpubBook>> done;
        done.set_value(cache_->content);
        return { done.get_future().share(), nullptr };
    }
    if (cache_->opening)
        return { cache_->opening->future, nullptr };
    // Registered under the same lock that found no content and no reading, so two threads cannot
    // both become the reader. An earlier failure is not consulted: openContent() tries a broken
    // file again, where content() would answer null while the file is unchanged.
    auto opening = std::make_shared<ContentOpening>();
    opening->future = opening->promise.get_future().share();
    cache_->opening = opening;
    return { opening->future, opening };
}

void KRBook::readPackage(ContentOpening& opening) const
{
    const QFileInfo file(info_.filePath);
    try {
        auto content = engine::EpubBook::open(info_.filePath);
        {
            // Storing the content and clearing the opening belong in one locked step. Between the
            // two, another thread would find neither and start a second parse.
            std::lock_guard lock(cache_->mutex);
            cache_->content = content;
            cache_->failedStamp.reset();
            cache_->failure = nullptr;
            cache_->opening.reset();
        }
        // Fulfilled after the cache is up to date and its lock released, so a woken waiter that
        // asks the book again finds the content.
        opening.promise.set_value(std::move(content));
    } catch (...) {
        {
            // The file's size and modification time are kept with the error, so later calls can
            // tell whether the same broken file is still there. Clearing the opening lets a later
            // openContent() start anew.
            std::lock_guard lock(cache_->mutex);
            cache_->failedStamp = std::make_pair(file.size(), file.lastModified());
            cache_->failure = std::current_exception();
            cache_->opening.reset();
        }
        // Without this the threads waiting on the shared future would not learn the real error.
        opening.promise.set_exception(std::current_exception());
    }
}

std::shared_ptr<const engine::EpubBook> KRBook::openedContent() const
{
    std::exception_ptr failure;
    {
        std::lock_guard lock(cache_->mutex);
        // Gives the package when it is parsed, and null when nothing has been read or no failure
        // is on record.
        if (cache_->content || !cache_->failedStamp || !cache_->failure)
            return cache_->content;
        const QFileInfo file(info_.filePath);
        // A failure counts only for the file it came from: if a 1000-byte file failed and 2000
        // bytes are there now, the stamps differ and the answer is null, as for a book not read
        // yet.
        if (*cache_->failedStamp == std::make_pair(file.size(), file.lastModified()))
            failure = cache_->failure;
    }
    if (failure)
        std::rethrow_exception(failure);
    return nullptr;
}

std::shared_ptr<const engine::EpubBook> KRBook::content() const
{
    if (info_.filePath.isEmpty())
        return nullptr;
    {
        // This lock must end before openContent() below, which takes the same mutex in
        // contentOpening() and would deadlock.
        std::lock_guard lock(cache_->mutex);
        if (cache_->content)
            return cache_->content;
        // An unchanged file that failed before gives null without another parse; a new size or
        // modification time lets the open go ahead.
        if (cache_->failedStamp) {
            const QFileInfo file(info_.filePath);
            if (*cache_->failedStamp == std::make_pair(file.size(), file.lastModified()))
                return nullptr;
        }
    }
    try {
        // Only BookOpenError becomes null. Other exceptions reach the caller; when the index is
        // being built, IndexJob::run() catches them.
        return openContent();
    } catch (const BookOpenError&) {
        return nullptr; // logged where it was raised
    }
}

void KRBook::IndexJob::run()
{
    // The worker and waitForIndex() may both come here. One builds, the other blocks until it has
    // finished, and later calls return at once, so the promise is set exactly once.
    std::call_once(once, [this] {
        // The job owns build, build owns a copy of the book, and the book's cache owns the job.
        // Moving the function into a local breaks that cycle when the lambda ends; the explicit
        // reset is there because a moved-from function need not be empty.
        auto work = std::move(build);
        build = nullptr;
        std::shared_ptr<const engine::BookNavigation> navigation;
        // Nothing may escape: call_once would count the job as not run and the promise would stay
        // unset, leaving threads waiting on the future. A failed build publishes null instead.
        try {
            if (work)
                navigation = work();
        } catch (...) {
            LOG_ERROR("A book could not be indexed");
        }
        promise.set_value(std::move(navigation));
    });
}

std::shared_future<std::shared_ptr<const engine::BookNavigation>> KRBook::index() const
{
    std::lock_guard lock(cache_->mutex);
    if (cache_->index)
        return cache_->index->future;
    auto job = std::make_shared<IndexJob>();
    job->future = job->promise.get_future().share();
    cache_->index = job;
    // Without a file no build is set, so run() publishes null at once. Running it under the lock
    // works because an empty job never touches the cache.
    if (info_.filePath.isEmpty()) {
        job->run();
        return job->future;
    }
    // The job holds a copy of this record (same cache), so the index
    // outlives the caller's book if need be; running it lets go of the copy.
    const KRBook self = *this;
    // Set before the lock is released, so a thread that picks the job up from the cache in
    // waitForIndex() cannot run it without its build function.
    job->build = [self]() -> std::shared_ptr<const engine::BookNavigation> {
        if (self.isPdf())
            return engine::pdfNavigation(self.filePath());
        if (const auto book = self.content()) {
            try {
                return std::make_shared<engine::BookNavigation>(*book);
            } catch (const std::exception& error) {
                LOG_ERROR("Book {}: cannot index it: {}", self.filePath(), error.what());
            }
        }
        return nullptr;
    };
    // The mutex is still held here and the build takes it in isPdf() and content(), so the job has
    // to run on another thread, which waits until this method returns.
    platform::startWorker([job] { job->run(); });
    return job->future;
}

std::shared_ptr<const engine::BookNavigation> KRBook::waitForIndex() const
{
    // Called first because it makes sure a job is in the cache. It locks the mutex itself, so the
    // job is fetched under a separate lock afterwards.
    auto future = index();
    std::shared_ptr<IndexJob> job;
    {
        std::lock_guard lock(cache_->mutex);
        job = cache_->index;
    }
    // Builds on this thread if the worker has not begun, waits if it is busy, and does nothing if
    // the job is done.
    if (job)
        job->run();
    return future.get();
}

bool KRBook::isIndexed() const
{
    // Asking also starts the index. True means the build has ended, even if it ended with null.
    const auto future = index();
    return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

std::optional<bool> KRBook::declaresPageLabels() const
{
    if (info_.filePath.isEmpty())
        return false;
    if (isPdf())
        return true;
    // The callable only looks at a package already parsed, and may throw the failure kept from the
    // last reading.
    return engine::packageListsPages([this] { return openedContent(); });
}

std::shared_ptr<const engine::BookNavigation> KRBook::navigation() const
{
    const auto future = index();
    // Null stands both for an index still being built and for one that failed; the lookups built
    // on this treat the two alike.
    if (future.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return nullptr;
    return future.get();
}

KRTableOfContentsCollection KRBook::tableOfContents() const
{
    return KRTableOfContentsCollection(navigation());
}

KRPageLabelCollection KRBook::pageLabels(const std::vector<KRBookTextRange>& filter) const
{
    return KRPageLabelCollection(navigation(), filter);
}

KRFigureCollection KRBook::figures(const std::vector<KRBookTextRange>& filter) const
{
    return KRFigureCollection(navigation(), filter);
}

QString KRBook::getPageLabelForLocation(const KRBookLocation& location) const
{
    const auto nav = navigation();
    return nav ? nav->pageLabelFor(location) : QString();
}

QString KRBook::getChapterTitleForLocation(const KRBookLocation& location) const
{
    const auto nav = navigation();
    return nav ? nav->chapterTitleFor(location) : QString();
}

std::optional<KRBookLocation> KRBook::resolveEnd(
    const QString& text, int kind, bool isEnd, bool exclusive) const
{
    const auto nav = navigation();
    const bool pdf = isPdf();
    const auto book = pdf ? nullptr : content();
    if (!nav || (!book && !pdf))
        return std::nullopt;
    if (kind == 0) {
        auto location = KRBookLocation::fromCFI(text);
        // The spine index must lie below this count: an EPUB with 12 spine items accepts 0 to 11.
        // A PDF has no spine to ask, so the end of its index sets the bound. For this kind isEnd
        // and exclusive change nothing.
        const int count = book ? book->spineCount() : nav->wholeBook().end().spineIndex();
        if (!location || location->spineIndex() >= count)
            return std::nullopt;
        return location;
    }
    if (kind != 1 && kind != 2)
        return std::nullopt;
    const auto& pages = nav->pages();
    int index = -1;
    if (kind == 1) {
        // Labels are compared exactly and the first match wins: if two pages are labelled "5", the
        // earlier one is taken.
        for (std::size_t i = 0; i < pages.size(); ++i) {
            if (pages[i].label == text) {
                index = static_cast<int>(i);
                break;
            }
        }
    } else {
        bool ok = false;
        // White space around the number is ignored, so " 7 " gives 7, while "7a" fails and becomes
        // -1.
        index = text.trimmed().toInt(&ok);
        if (!ok)
            index = -1;
    }
    // Catches an unknown label, a bad or negative number, a number past the list, and a page whose
    // place in the book is not known.
    if (index < 0 || index >= static_cast<int>(pages.size()) || !pages[std::size_t(index)].location)
        return std::nullopt;
    if (!isEnd || exclusive)
        return pages[std::size_t(index)].location;
    // Inclusive end: up to where the next located page starts.
    for (std::size_t i = std::size_t(index) + 1; i < pages.size(); ++i) {
        // Pages without a location, or starting at the same place, are passed over. If pages 3 and
        // 4 start together and 5 further on, an inclusive end at 3 gives the start of 5, so the
        // range is not empty.
        if (pages[i].location && *pages[std::size_t(index)].location < *pages[i].location)
            return pages[i].location;
    }
    // No later page starts further on, so the last page runs to the end of the book.
    return nav->wholeBook().end();
}

std::optional<KRBookTextRange> KRBook::createRange(
    const QString& start, const QString& end, int kind, bool exclusive) const
{
    // Only the end depends on exclusive. With labels "10" to "12" and a page 13 that starts
    // further on, the range runs from the start of 10 to the start of 13, or to the start of 12
    // when exclusive.
    const auto from = resolveEnd(start, kind, false, exclusive);
    const auto to = resolveEnd(end, kind, true, exclusive);
    if (!from || !to)
        return std::nullopt;
    return KRBookTextRange(*from, *to);
}

namespace {

std::shared_ptr<KRImage> decode(const std::optional<QByteArray>& data, const QString& path)
{
    if (!data)
        return nullptr;
    QBuffer buffer;
    buffer.setData(*data);
    buffer.open(QIODevice::ReadOnly);
    // The reader gets neither a format nor a file name, so the bytes alone decide how they are
    // decoded; the path serves only the log.
    QImageReader reader(&buffer);
    QImage image = reader.read();
    if (image.isNull()) {
        LOG_DEBUG("Image {} cannot be decoded: {}", path, reader.errorString());
        return nullptr;
    }
    return std::make_shared<KRImage>(std::move(image));
}

} // namespace

std::shared_ptr<KRImage> KRBook::coverImage() const
{
    // Decided first, because content() reads the file as an EPUB package.
    if (isPdf()) {
        QImage cover = engine::pdfCoverImage(info_.filePath);
        return cover.isNull() ? nullptr : std::make_shared<KRImage>(std::move(cover));
    }
    const auto book = content();
    if (!book || book->package().coverImagePath.isEmpty())
        return nullptr;
    return decode(book->readResource(book->package().coverImagePath), book->package().coverImagePath);
}

namespace {
std::atomic<std::uint64_t>& imageReads()
{
    // Atomic because images are loaded on several threads at once.
    static std::atomic<std::uint64_t> reads { 0 };
    return reads;
}
} // namespace

std::uint64_t KRBook::imageReadsForTesting()
{
    return imageReads().load();
}

std::shared_ptr<KRImage> KRBook::image(const QString& path) const
{
    // Counted before anything is opened, so a path that turns out to be missing counts as well.
    ++imageReads();
    const auto book = content();
    if (!book)
        return nullptr;
    return decode(book->readResource(path), path);
}

std::shared_ptr<KRImage> KRBook::thumbnail(const QString& path, int maxSide) const
{
    auto full = image(path);
    // A maxSide of 0 or less means no scaling, and the full image is returned.
    if (!full || maxSide <= 0)
        return full;
    const QImage& source = full->image();
    // An image that already fits is returned as the same object. With maxSide 256, one of 1024 ×
    // 512 becomes 256 × 128.
    if (source.width() <= maxSide && source.height() <= maxSide)
        return full;
    return std::make_shared<KRImage>(
        source.scaled(maxSide, maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

namespace {

rx::Error noLibrary()
{
    return rx::Error(
        ReactiveTessalyError(ReactiveTessalyError::NotSignedIn, QStringLiteral("Nobody is signed in.")));
}

// Runs load off the main thread and delivers its image on the main thread.
rx::Observable<std::shared_ptr<KRImage>> loadInBackground(std::function<std::shared_ptr<KRImage>()> load)
{
    return engine::backgroundStream<std::shared_ptr<KRImage>, std::shared_ptr<KRImage>>(
        [load](const engine::CallToken&) { return load(); },
        [](std::shared_ptr<KRImage> image, const rx::Observer<std::shared_ptr<KRImage>>& o) {
            // A null image is delivered as an element too, so subscribers get one answer before
            // completion.
            o.onNext(image);
            o.onCompleted();
        });
}

std::shared_ptr<KRImage> scaledCover(std::shared_ptr<KRImage> image)
{
    constexpr int kWidth = 300;
    constexpr int kHeight = 400;
    // The box is upright, so the tighter side decides: 1200 × 1600 becomes 300 × 400, but 600 ×
    // 400 becomes 300 × 200.
    if (!image || (image->image().width() <= kWidth && image->image().height() <= kHeight))
        return image;
    return std::make_shared<KRImage>(
        image->image().scaled(kWidth, kHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

} // namespace

rx::Observable<std::shared_ptr<KRImage>> KRBook::loadCoverImage(int) const
{
    // Gives null when no shared_ptr owns the book, as with a copy on the stack; the stream then
    // emits one null image. Otherwise the captured pointer keeps the book alive until the worker
    // is done.
    auto self = std::const_pointer_cast<const KRBook>(weak_from_this().lock());
    if (!self)
        return rx::just(std::shared_ptr<KRImage>());
    if (isOnDevice())
        return loadInBackground([self] { return scaledCover(self->coverImage()); });
    // The service is not asked about a book without an identifier or one that was side-loaded.
    if (info_.identifier.isEmpty() || info_.sideLoaded)
        return rx::just(std::shared_ptr<KRImage>());
    auto library = KRLibrary::current();
    if (!library)
        return rx::just(std::shared_ptr<KRImage>());
    // The service's covers are large: decoded and scaled on the worker that
    // reads them.
    return library->serviceCoverImage(info_.identifier, [](const QByteArray& bytes) {
        QImage image;
        if (!image.loadFromData(bytes))
            return std::shared_ptr<KRImage>();
        return scaledCover(std::make_shared<KRImage>(image));
    });
}

rx::Observable<std::shared_ptr<KRImage>> KRBook::loadImage(const QString& path) const
{
    auto self = std::const_pointer_cast<const KRBook>(weak_from_this().lock());
    if (!self)
        return rx::just(std::shared_ptr<KRImage>());
    return loadInBackground([self, path] { return self->image(path); });
}

rx::Observable<std::shared_ptr<KRImage>> KRBook::loadThumbnail(const QString& path) const
{
    auto self = std::const_pointer_cast<const KRBook>(weak_from_this().lock());
    if (!self)
        return rx::just(std::shared_ptr<KRImage>());
    return loadInBackground([self, path] { return self->thumbnail(path); });
}

QString KRBook::getBookUrl() const
{
    auto library = KRLibrary::current();
    return library && !info_.sideLoaded ? library->bookUrl(info_.identifier) : QString();
}

rx::Observable<std::optional<std::shared_ptr<KRBookSearchResults>>> KRBook::search(
    const QString& terms, std::int32_t option, const std::vector<KRBookTextRange>& filter) const
{
    using Result = std::optional<std::shared_ptr<KRBookSearchResults>>;
    auto library = KRLibrary::current();
    auto self = std::const_pointer_cast<KRBook>(weak_from_this().lock());
    // Text is searched when bit 1 is set or bit 2 is not: options 0 and 1 search text, 2 figures
    // only, 3 both.
    const bool text = (option & 1) != 0 || (option & 2) == 0;
    const bool figures = (option & 2) != 0;
    // A search that includes figures may go on without a library, as those come from the book
    // itself.
    if (!self || (!figures && !library))
        return rx::error<Result>(rx::Error(ReactiveTessalyError(
            ReactiveTessalyError::StorageFailure, QStringLiteral("The book cannot be searched."))));
    // The reader's text search shows its first rows before the whole list.
    if (!figures)
        return library->searchBook(terms, self, filter, true);
    // The figure hits first, on a worker; then the text hits when asked for.
    auto figureHits = engine::backgroundStream<KRFigureCollection, KRFigureCollection>(
        [self, terms, filter](const engine::CallToken&) { return self->searchFigures(terms, filter); },
        [](KRFigureCollection hits, const rx::Observer<KRFigureCollection>& o) {
            o.onNext(hits);
            o.onCompleted();
        });
    return figureHits.flatMap([self, library, text, terms, filter](const KRFigureCollection& hits) {
        // Puts the figures into the result object itself; an empty result passes through
        // untouched.
        const auto attach = [hits](Result result) {
            if (result && *result)
                (*result)->setFigures(hits);
            return result;
        };
        // Figures alone were asked for, or there is no library to search the text: an empty text
        // result carries the figures, with the search words joined by single spaces.
        if (!text || !library) {
            const QString echoed = engine::searchWords(terms).join(QLatin1Char(' '));
            return rx::just(attach(
                Result(std::make_shared<KRBookSearchResults>(self->getIdentifier(), echoed, false, false,
                    std::make_shared<KRBookTextCollection>(
                        std::vector<KRBookTextToken> {}, engine::searchWords(terms))))));
        }
        // The error is turned into an empty result before map, which fills it in and attaches the
        // figures. In the other order an error would bypass map and the figure hits would be lost.
        return library->searchBook(terms, self, filter)
            .catchErrorJustReturn(Result())
            .map([attach, self, terms](Result result) {
                // A book the text search cannot answer still gets its figures.
                if (!result || !*result)
                    result = Result(std::make_shared<KRBookSearchResults>(self->getIdentifier(),
                        engine::searchWords(terms).join(QLatin1Char(' ')), false, false,
                        std::make_shared<KRBookTextCollection>(
                            std::vector<KRBookTextToken> {}, engine::searchWords(terms))));
                return attach(result);
            });
    });
}

rx::Observable<std::pair<float, bool>> KRBook::download(bool)
{
    auto library = KRLibrary::current();
    return library ? library->download(weak_from_this().lock())
                   : rx::error<std::pair<float, bool>>(noLibrary());
}

rx::Observable<KRBookVersionRecord> KRBook::versionCheck(bool)
{
    auto library = KRLibrary::current();
    return library ? library->versionCheck(weak_from_this().lock())
                   : rx::error<KRBookVersionRecord>(noLibrary());
}

void KRBook::deleteFromDevice()
{
    // This method leaves the cache alone, so a package already parsed is still returned by
    // content(), while isOnDevice() asks the disk again.
    if (auto library = KRLibrary::current())
        library->deleteFromDevice(weak_from_this().lock());
}
