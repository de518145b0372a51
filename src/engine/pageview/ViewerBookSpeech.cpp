/*
 * Lists the book's paragraphs on a worker and finds the one at a given location. whenKnown()
 * queues its callers and starts at most one listing at a time; known() stores the result and then
 * runs the queue. The content and reading order are fetched before the worker starts, so it does
 * not touch this object.
 */
#include "engine/pageview/ViewerBookSpeech.h"

#include "log/Log.h"

#include <algorithm>

ViewerBookSpeech::ViewerBookSpeech(Book book)
    : book_(std::move(book))
{
}

ViewerBookSpeech::~ViewerBookSpeech()
{
    cancel();
}

void ViewerBookSpeech::cancel()
{
    // Callers still queued are dropped without being run.
    if (call_)
        call_->cancel();
    waiting_.clear();
}

void ViewerBookSpeech::whenKnown(std::function<void()> ready)
{
    // A fixed-layout book counts as known with an empty list, so ready runs at once.
    if (known_ || book_.fixedLayout()) {
        known_ = true;
        if (ready)
            ready();
        return;
    }
    if (ready)
        waiting_.push_back(std::move(ready));
    auto content = book_.content();
    if (call_ || !content)
        return; // listed once the book is read
    auto order = book_.readingOrder();
    call_ = engine::runInBackground<std::vector<Block>>(
        [content, order](const engine::CallToken& token) {
            std::vector<Block> blocks;
            for (int s : order) {
                if (token.isCancelled())
                    return std::vector<Block> {};
                appendParagraphBlocks(s, content->documentText(s), blocks);
            }
            return blocks;
        },
        [this](std::vector<Block> blocks) { known(std::move(blocks)); },
        [this](std::exception_ptr) {
            LOG_WARN("The book's text could not be listed for speech");
            // A failed listing counts as known and empty: the waiting callers still run, and no
            // later call lists again.
            known({});
        });
}

void ViewerBookSpeech::known(std::vector<Block> blocks)
{
    call_.reset();
    blocks_ = std::move(blocks);
    known_ = true;
    // Emptied before the calls run, since one of them may call whenKnown() again; known_ is
    // already set, so that call is answered at once instead of growing the list being walked.
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& call : waiting)
        call();
}

void ViewerBookSpeech::appendParagraphBlocks(int spineIndex, const QString& text, std::vector<Block>& out)
{
    int start = 0;
    // "Hi", a blank line and "You" give blocks at 0 with length 2 and at 4 with length 3. The
    // newline is not counted, and the blank line is dropped.
    while (start <= text.size()) {
        int end = static_cast<int>(text.indexOf(QLatin1Char('\n'), start));
        if (end < 0)
            end = static_cast<int>(text.size());
        if (!QStringView(text).mid(start, end - start).trimmed().isEmpty())
            out.push_back({ spineIndex, start, end - start });
        start = end + 1;
    }
}

int ViewerBookSpeech::blockAt(const KRBookLocation& location) const
{
    if (blocks_.empty())
        return 0;
    const int s = book_.shownSpine(location.spineIndex());
    const int at = book_.orderIndex(s);
    int best = -1;
    // Blocks are in reading order, so the last one at or before the location wins and the walk can
    // stop at the first one past it.
    for (std::size_t i = 0; i < blocks_.size(); ++i) {
        const Block& b = blocks_[i];
        const int order = book_.orderIndex(b.spine);
        if (order < at)
            best = static_cast<int>(i);
        else if (b.spine == s && b.start <= location.offset())
            best = static_cast<int>(i);
        else if (b.spine == s && best < 0)
            return static_cast<int>(i);
        else if (order > at || (b.spine == s && b.start > location.offset()))
            break;
    }
    // The location comes before its chapter's first block, or the chapter has none: if block 7 is
    // the last one before it, the answer is 8, held to the last block.
    if (best >= 0 && blocks_[static_cast<std::size_t>(best)].spine != s)
        return std::min(best + 1, static_cast<int>(blocks_.size()) - 1);
    return std::max(0, best);
}

std::optional<ViewerBookSpeech::Block> ViewerBookSpeech::spoken() const
{
    if (spoken_ < 0 || spoken_ >= static_cast<int>(blocks_.size()))
        return std::nullopt;
    return blocks_[static_cast<std::size_t>(spoken_)];
}
