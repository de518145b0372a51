#pragma once

// The paragraph blocks a book is read aloud by (the non-blank lines of each
// chapter's plain text, in reading order), listed on a worker when speech is
// first wanted, and the block being spoken.

#include "engine/books/EpubBook.h"
#include "engine/books/KRBookLocation.h"
#include "engine/service/BackgroundCall.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ViewerBookSpeech {
public:
    struct Block {
        int spine = 0;
        int start = 0;
        int length = 0;
    };

    // What it reads of the page view, when it lists and when it looks up.
    struct Book {
        // The book's package; none while it is being read.
        std::function<std::shared_ptr<const engine::EpubBook>()> content;
        // A fixed-layout book (PDF) has no blocks.
        std::function<bool()> fixedLayout;
        // The spine indices shown, in reading order.
        std::function<std::vector<int>()> readingOrder;
        // A spine index's place in the reading order.
        std::function<int(int)> orderIndex;
        // The spine document a location shows in.
        std::function<int(int)> shownSpine;
    };

    explicit ViewerBookSpeech(Book book);
    ~ViewerBookSpeech();
    ViewerBookSpeech(const ViewerBookSpeech&) = delete;
    ViewerBookSpeech& operator=(const ViewerBookSpeech&) = delete;

    // Lists the blocks on a worker (once); ready runs on the main thread
    // once they are known, at once when they already are. A book still
    // being read lists them once it is (call again then).
    void whenKnown(std::function<void()> ready);
    // Calls wait for the blocks.
    bool waiting() const { return !waiting_.empty(); }
    // Drops the listing and the calls waiting for it.
    void cancel();

    const std::vector<Block>& blocks() const { return blocks_; }
    // The block a location is in (the next one when it is between blocks).
    int blockAt(const KRBookLocation& location) const;

    // The block being spoken, underlined on the page; -1: none.
    void setSpoken(int index) { spoken_ = index; }
    std::optional<Block> spoken() const;

    // The non-blank lines of a document's plain text.
    static void appendParagraphBlocks(int spineIndex, const QString& text, std::vector<Block>& out);

private:
    void known(std::vector<Block> blocks);

    Book book_;
    std::vector<Block> blocks_;
    bool known_ = false;
    std::shared_ptr<engine::CallToken> call_;
    std::vector<std::function<void()>> waiting_;
    int spoken_ = -1;
};
