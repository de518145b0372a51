#include "engine/pageview/ChapterPreparer.h"

#include "engine/books/EpubBook.h"
#include "engine/pageview/BookResources.h"
#include "engine/pageview/XhtmlConverter.h"
#include "engine/service/BackgroundCall.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace engine {

namespace {

// Page tables use at most this many workers at once: every core but one,
// which the main thread keeps for painting and the shown chapter, and no
// more than six: past six a whole-book change measured no faster, and
// each further worker left about 1.5 MB more in use once the work was done.
int tableWorkers()
{
    return std::clamp(QThread::idealThreadCount() - 1, 1, 6);
}

std::mutex buildHookMutex;
std::function<void(int)> buildHook;

} // namespace

void setChapterBuildHookForTesting(std::function<void(int spineIndex)> hook)
{
    std::lock_guard lock(buildHookMutex);
    buildHook = std::move(hook);
}

// The layouts under way on workers.
struct ChapterPreparer::Flights {
    std::mutex mutex;
    std::condition_variable idle;
    int running = 0;

    // Counts one layout for the life of the guard.
    struct Guard {
        explicit Guard(Flights& f)
            : flights(f)
        {
            std::lock_guard lock(flights.mutex);
            ++flights.running;
        }
        ~Guard()
        {
            std::lock_guard lock(flights.mutex);
            if (--flights.running == 0)
                flights.idle.notify_all();
        }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        Flights& flights;
    };

    void waitUntilIdle()
    {
        std::unique_lock lock(mutex);
        idle.wait(lock, [this] { return running == 0; });
    }
};

std::unique_ptr<ChapterDocument> buildChapter(
    const EpubBook& book, std::shared_ptr<BookResources> resources, int spineIndex, const ChapterStyle& style)
{
    std::function<void(int)> hook;
    {
        std::lock_guard lock(buildHookMutex);
        hook = buildHook;
    }
    if (hook)
        hook(spineIndex);
    XhtmlConverter converter(resources.get(), book.spineItem(spineIndex).path, style.font);
    // A chapter that cannot be read (damaged, or larger than the book says)
    // says so on its page rather than showing a blank one.
    static const QByteArray unreadable = "<html xmlns=\"http://www.w3.org/1999/xhtml\"><body><p>This chapter "
                                         "could not be read.</p></body></html>";
    const bool readable = !book.isDocumentUnreadable(spineIndex);
    auto converted = std::make_shared<ConvertedDocument>(
        converter.convert(readable ? book.documentHtml(spineIndex) : unreadable));
    return std::make_unique<ChapterDocument>(
        spineIndex, book.documentText(spineIndex), std::move(converted), std::move(resources), style);
}

std::vector<int> pageTableOf(const ChapterDocument& chapter)
{
    std::vector<int> starts;
    starts.reserve(static_cast<std::size_t>(chapter.pageCount()));
    for (int p = 0; p < chapter.pageCount(); ++p)
        starts.push_back(chapter.pageStartOffset(p));
    return starts;
}

ChapterPreparer::ChapterPreparer(
    std::shared_ptr<const EpubBook> book, std::shared_ptr<BookResources> resources)
    : flights_(std::make_shared<Flights>())
    , book_(std::move(book))
    , resources_(std::move(resources))
{
}

ChapterPreparer::~ChapterPreparer()
{
    cancel();
    flights_->waitUntilIdle();
}

void ChapterPreparer::prepareDocument(
    int spineIndex, const ChapterStyle& style, DocumentReady ready, std::function<void()> failed)
{
    if (documents_.count(spineIndex))
        return;
    auto book = book_;
    auto resources = resources_;
    using Result = std::shared_ptr<ChapterDocument>;
    auto flights = flights_;
    documents_[spineIndex] = runInBackground<Result>(
        [flights, book, resources, spineIndex, style](const CallToken& token) -> Result {
            const Flights::Guard inFlight(*flights);
            if (token.isCancelled())
                return nullptr;
            Result doc = buildChapter(*book, resources, spineIndex, style);
            // Made here, painted there.
            doc->moveToThread(QCoreApplication::instance()->thread());
            return doc;
        },
        [this, spineIndex, ready = std::move(ready)](Result doc) {
            documents_.erase(spineIndex);
            if (!doc)
                return;
            // The document moves out of the shared result into its one owner.
            auto owned = std::make_unique<ChapterDocument>(std::move(*doc));
            owned->arrive();
            ready(std::move(owned));
        },
        [this, spineIndex, failed = std::move(failed)](std::exception_ptr) {
            documents_.erase(spineIndex);
            if (failed)
                failed();
        },
        // A turn over a chapter's end needs the next chapter before the
        // reader gets there: it goes ahead of the page tables of the whole
        // book and of the application's other work.
        platform::WorkOrder::Ahead);
}

bool ChapterPreparer::isPreparingDocument(int spineIndex) const
{
    return documents_.count(spineIndex) > 0;
}

void ChapterPreparer::preparePageTables(
    std::vector<int> spineIndices, const ChapterStyle& style, TableReady ready, std::function<void()> done)
{
    for (auto& token : tables_)
        token->cancel();
    tables_.clear();
    tableQueue_ = std::move(spineIndices);
    nextTable_ = 0;
    tablesPending_ = static_cast<int>(tableQueue_.size());
    tablesRunning_ = 0;
    tableStyle_ = style;
    tableReady_ = std::move(ready);
    tablesDone_ = std::move(done);
    if (tablesPending_ == 0) {
        if (tablesDone_)
            tablesDone_();
        return;
    }
    for (int i = 0; i < tableWorkers(); ++i)
        startNextTable();
}

void ChapterPreparer::startNextTable()
{
    if (nextTable_ >= tableQueue_.size())
        return;
    const int spineIndex = tableQueue_[nextTable_++];
    ++tablesRunning_;
    auto book = book_;
    auto resources = resources_;
    const ChapterStyle style = tableStyle_;
    auto finished = [this, spineIndex](std::vector<int> starts, bool ok) {
        --tablesRunning_;
        --tablesPending_;
        if (ok && tableReady_)
            tableReady_(spineIndex, std::move(starts));
        startNextTable();
        if (tablesPending_ == 0) {
            tables_.clear();
            if (auto done = std::move(tablesDone_))
                done();
        }
    };
    auto flights = flights_;
    tables_.push_back(runInBackground<std::vector<int>>(
        [flights, book, resources, spineIndex, style](const CallToken& token) -> std::vector<int> {
            const Flights::Guard inFlight(*flights);
            if (token.isCancelled())
                return {};
            ChapterStyle measured = style;
            measured.measureOnly = true;
            return pageTableOf(*buildChapter(*book, resources, spineIndex, measured));
        },
        [finished](std::vector<int> starts) { finished(std::move(starts), true); },
        [finished](std::exception_ptr) { finished({}, false); }));
}

void ChapterPreparer::cancel()
{
    for (auto& [index, token] : documents_)
        token->cancel();
    documents_.clear();
    for (auto& token : tables_)
        token->cancel();
    tables_.clear();
    tableQueue_.clear();
    nextTable_ = 0;
    tablesPending_ = 0;
    tablesRunning_ = 0;
    tableReady_ = nullptr;
    tablesDone_ = nullptr;
}

} // namespace engine
