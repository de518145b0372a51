#pragma once

// Indexes books' texts for the library's content search on a thread of its
// own at the lowest priority (nice 19), one book at a time and one step of a book at a time
// (BookTextIndex::indexStep), so that the index is never held long and a
// search answers between two steps. A book whose indexing stopped (the
// program ended) goes on from the step it reached.

#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace engine {

class BookTextIndex;
class EpubBook;

class BackgroundIndexer {
public:
    struct Book {
        QString identifier;
        // The copy's stamp and its content, asked for on the indexing thread.
        std::function<QString()> stamp;
        std::function<std::shared_ptr<const EpubBook>()> content;
    };

    explicit BackgroundIndexer(std::shared_ptr<BookTextIndex> index, int passagesPerStep = 200);
    // Stops after the step under way.
    ~BackgroundIndexer();
    BackgroundIndexer(const BackgroundIndexer&) = delete;
    BackgroundIndexer& operator=(const BackgroundIndexer&) = delete;

    // Adds books to index after those waiting (a book already waiting keeps
    // its place).
    void add(const std::vector<Book>& books);
    // Whether no book waits or is being indexed.
    bool isIdle() const;
    // Whether the book waits or is being indexed.
    bool isPending(const QString& identifier) const;
    const std::shared_ptr<BookTextIndex>& index() const { return index_; }

private:
    void run();

    std::shared_ptr<BookTextIndex> index_;
    const int passagesPerStep_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Book> waiting_;
    QString current_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace engine
