// The paragraph blocks read aloud.

#include "engine/pageview/ViewerBookViewState.h"

using namespace pageview_detail;

auto ViewerBookViewController::State::whenSpeechBlocksKnown(std::function<void()> ready) -> void
{
    if (speechBlocksKnown || pdf) {
        speechBlocksKnown = true;
        if (ready)
            ready();
        return;
    }
    if (ready)
        speechBlocksWaiting.push_back(std::move(ready));
    if (speechBlocksCall || !epub)
        return; // listed once the book is read
    auto book = epub;
    auto order = readingOrder;
    speechBlocksCall = engine::runInBackground<std::vector<SpeechBlock>>(
        [book, order](const engine::CallToken& token) {
            std::vector<SpeechBlock> blocks;
            for (int s : order) {
                if (token.isCancelled())
                    return std::vector<SpeechBlock> {};
                appendParagraphBlocks(s, book->documentText(s), blocks);
            }
            return blocks;
        },
        [this](std::vector<SpeechBlock> blocks) {
            speechBlocksCall.reset();
            speechBlocks = std::move(blocks);
            speechBlocksKnown = true;
            auto waiting = std::move(speechBlocksWaiting);
            speechBlocksWaiting.clear();
            for (auto& call : waiting)
                call();
        },
        [this](std::exception_ptr) {
            LOG_WARN("The book's text could not be listed for speech");
            speechBlocksCall.reset();
            speechBlocksKnown = true;
            auto waiting = std::move(speechBlocksWaiting);
            speechBlocksWaiting.clear();
            for (auto& call : waiting)
                call();
        });
}

auto ViewerBookViewController::State::appendParagraphBlocks(
    int spineIndex, const QString& text, std::vector<SpeechBlock>& out) -> void
{
    int start = 0;
    while (start <= text.size()) {
        int end = static_cast<int>(text.indexOf(QLatin1Char('\n'), start));
        if (end < 0)
            end = static_cast<int>(text.size());
        if (!QStringView(text).mid(start, end - start).trimmed().isEmpty())
            out.push_back({ spineIndex, start, end - start });
        start = end + 1;
    }
}

auto ViewerBookViewController::State::blockAt(const KRBookLocation& location) -> int
{
    if (speechBlocks.empty())
        return 0;
    const int s = shownSpine(location.spineIndex());
    int best = -1;
    for (std::size_t i = 0; i < speechBlocks.size(); ++i) {
        const SpeechBlock& b = speechBlocks[i];
        if (orderIndex(b.spine) < orderIndex(s))
            best = static_cast<int>(i);
        else if (b.spine == s && b.start <= location.offset())
            best = static_cast<int>(i);
        else if (b.spine == s && best < 0)
            return static_cast<int>(i);
        else if (orderIndex(b.spine) > orderIndex(s) || (b.spine == s && b.start > location.offset()))
            break;
    }
    if (best >= 0 && speechBlocks[static_cast<std::size_t>(best)].spine != s)
        return std::min(best + 1, static_cast<int>(speechBlocks.size()) - 1);
    return std::max(0, best);
}
