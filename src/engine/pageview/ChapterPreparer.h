#pragma once

// Lays chapters out away from the main thread: whole documents for the
// neighbours of the shown chapter (handed over to the main thread, ready to
// paint), and page tables (the page starts only) for every other chapter.
// Results arrive on the main thread; cancel() drops whatever is still
// running, so no result of an older layout arrives later. The destructor also
// waits for the layouts already under way (at most one chapter each), so
// none outlives the page view.

#include "engine/pageview/ChapterDocument.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace engine {

class BookResources;
class CallToken;
class EpubBook;

// One spine document converted and laid out with a style, on the calling
// thread.
std::unique_ptr<ChapterDocument> buildChapter(const EpubBook& book, std::shared_ptr<BookResources> resources,
    int spineIndex, const ChapterStyle& style);

// Runs before each chapter is laid out, on the thread that lays it out
// (tests hold layouts back or see where they ran); nullptr for none.
void setChapterBuildHookForTesting(std::function<void(int spineIndex)> hook);

// The engine offsets where the pages of a laid-out chapter start.
std::vector<int> pageTableOf(const ChapterDocument& chapter);

class ChapterPreparer {
public:
    using DocumentReady = std::function<void(std::unique_ptr<ChapterDocument>)>;
    using TableReady = std::function<void(int spineIndex, std::vector<int> pageStarts)>;

    ChapterPreparer(std::shared_ptr<const EpubBook> book, std::shared_ptr<BookResources> resources);
    ~ChapterPreparer();
    ChapterPreparer(const ChapterPreparer&) = delete;
    ChapterPreparer& operator=(const ChapterPreparer&) = delete;

    // Lays one chapter out on a worker; ready gets it on the main thread
    // (failed, when given, is told instead when the layout threw). Nothing
    // happens when the same chapter is already being prepared.
    void prepareDocument(
        int spineIndex, const ChapterStyle& style, DocumentReady ready, std::function<void()> failed = {});
    bool isPreparingDocument(int spineIndex) const;

    // The page tables of the chapters given, in that order, a few workers at
    // a time; done runs once after the last one arrived.
    void preparePageTables(std::vector<int> spineIndices, const ChapterStyle& style, TableReady ready,
        std::function<void()> done);
    bool isPreparingPageTables() const { return tablesPending_ > 0; }

    // Drops every piece of work still running.
    void cancel();

private:
    void startNextTable();
    struct Flights;

    std::shared_ptr<Flights> flights_;
    std::shared_ptr<const EpubBook> book_;
    std::shared_ptr<BookResources> resources_;
    std::map<int, std::shared_ptr<CallToken>> documents_;
    std::vector<std::shared_ptr<CallToken>> tables_;
    std::vector<int> tableQueue_;
    std::size_t nextTable_ = 0;
    int tablesPending_ = 0;
    int tablesRunning_ = 0;
    ChapterStyle tableStyle_;
    TableReady tableReady_;
    std::function<void()> tablesDone_;
};

} // namespace engine
