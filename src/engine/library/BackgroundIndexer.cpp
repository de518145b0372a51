/*
 * Works through a queue of books on one thread, which runs from construction until the destructor
 * joins it. add() puts books in waiting_ and wakes the thread; run() takes the front one, notes it
 * in current_ and calls indexStep() while the answer is Going. mutex_ guards waiting_, current_
 * and stopping_ and is released while a book is opened or indexed, so add() and the status queries
 * need not wait for a step.
 */
#include "engine/library/BackgroundIndexer.h"

#include "engine/books/EpubBook.h"
#include "engine/library/BookTextIndex.h"
#include "log/Log.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>

namespace engine {
namespace {

// The thread yields to everything else of the desktop. Not SCHED_IDLE: a
// step holds the index, and a search waiting on it must not wait for a thread
// that never runs while the machine is busy.
void lowerPriority()
{
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 19);
}

} // namespace

// A step of zero passages would return Going without getting further, and run() would repeat it
// endlessly, hence the minimum of 1. thread_ comes last because run() uses the other members at
// once.
BackgroundIndexer::BackgroundIndexer(std::shared_ptr<BookTextIndex> index, int passagesPerStep)
    : index_(std::move(index))
    , passagesPerStep_(std::max(1, passagesPerStep))
    , thread_([this] { run(); })
{
}

BackgroundIndexer::~BackgroundIndexer()
{
    {
        // Set under the lock so that the thread cannot check its condition, miss the change and
        // then sleep through the wake-up.
        std::lock_guard lock(mutex_);
        stopping_ = true;
        waiting_.clear();
    }
    wake_.notify_all();
    thread_.join();
}

void BackgroundIndexer::add(const std::vector<Book>& books)
{
    {
        std::lock_guard lock(mutex_);
        for (const Book& book : books) {
            if (book.identifier.isEmpty() || book.identifier == current_)
                continue;
            const bool queued = std::any_of(waiting_.begin(), waiting_.end(),
                [&](const Book& waiting) { return waiting.identifier == book.identifier; });
            if (!queued)
                waiting_.push_back(book);
        }
    }
    wake_.notify_all();
}

bool BackgroundIndexer::isIdle() const
{
    std::lock_guard lock(mutex_);
    return waiting_.empty() && current_.isEmpty();
}

bool BackgroundIndexer::isPending(const QString& identifier) const
{
    std::lock_guard lock(mutex_);
    return current_ == identifier || std::any_of(waiting_.begin(), waiting_.end(), [&](const Book& waiting) {
        return waiting.identifier == identifier;
    });
}

void BackgroundIndexer::run()
{
    lowerPriority();
    for (;;) {
        Book book;
        {
            std::unique_lock lock(mutex_);
            // Reached after each book, whether it was indexed, skipped with continue or failed.
            current_.clear();
            wake_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
            if (stopping_)
                return;
            book = waiting_.front();
            // Leaving the queue and becoming current_ happen under one lock, so isPending() sees
            // no gap between them.
            waiting_.pop_front();
            current_ = book.identifier;
        }
        try {
            const QString stamp = book.stamp ? book.stamp() : QString();
            if (index_->isIndexed(book.identifier, stamp))
                continue;
            const auto content = book.content ? book.content() : nullptr;
            if (!content)
                continue;
            BookTextIndex::Step step = BookTextIndex::Step::Going;
            while (step == BookTextIndex::Step::Going) {
                {
                    std::lock_guard lock(mutex_);
                    if (stopping_)
                        return;
                }
                // Failed ends the loop just as Done does; the book has left the queue and is tried
                // again when it is next added.
                step = index_->indexStep(book.identifier, stamp, *content, passagesPerStep_);
            }
        } catch (const std::exception& e) {
            LOG_ERROR("the text of book {} could not be indexed: {}", book.identifier, e.what());
        }
    }
}

} // namespace engine
