/*
 * Answers the speech controller from the page view's state and moves or underlines the page for
 * it. The state is a plain pointer, usable only while the owner exists, so each call checks the
 * owner first and does nothing or returns an empty or zero answer without it.
 */
#include "engine/pageview/ViewerBookSpeechSource.h"

#include "engine/pageview/ViewerBookViewState.h"

using namespace pageview_detail;

namespace {

class ViewerBookSpeechSource : public KRSpeechTextSource {
public:
    ViewerBookSpeechSource(ViewerBookViewController::State* state, QPointer<ViewerBookViewController> owner)
        : state_(state)
        , owner_(std::move(owner))
    {
    }
    std::int32_t blockCount() const override
    {
        if (!owner_)
            return 0;
        return static_cast<std::int32_t>(state_->speechBlocks.blocks().size());
    }
    void whenBlocksKnown(std::function<void()> ready) override
    {
        if (owner_)
            state_->speechBlocks.whenKnown(std::move(ready));
    }
    QString blockText(std::int32_t index, bool) const override
    {
        // Until the blocks are known the count is 0, so the package is not reached before it is
        // read.
        if (!owner_ || index < 0 || index >= blockCount())
            return {};
        const auto& b = state_->speechBlocks.blocks()[static_cast<std::size_t>(index)];
        // The offsets count in this same plain text, which the blocks were listed from.
        return state_->epub->documentText(b.spine).mid(b.start, b.length);
    }
    std::int32_t blockAtScrollLocation() const override
    {
        return owner_ ? state_->speechBlocks.blockAt(state_->current()) : 0;
    }
    std::int32_t blockAtLocation(const KRBookLocation& location) const override
    {
        return owner_ ? state_->speechBlocks.blockAt(location) : 0;
    }
    void scrollToBlock(std::int32_t index) override
    {
        if (!owner_ || index < 0 || index >= blockCount())
            return;
        const auto& b = state_->speechBlocks.blocks()[static_cast<std::size_t>(index)];
        const KRBookLocation target = state_->locationAt(b.spine, b.start);
        // Stay put if the block's start already shows. The end is exclusive: with 100 to 300
        // showing, a block at 100 stays and one at 300 moves the page.
        if (state_->shownSpine(b.spine) == state_->spine && state_->current() <= target
            && target < state_->shownEnd())
            return;
        const KRBookLocation before = state_->current();
        state_->show(target);
        // Only a real change of place is announced.
        if (state_->current() != before)
            state_->didNavigate.onNext(state_->current());
    }
    void highlightBlock(std::int32_t index) override
    {
        if (!owner_)
            return;
        // The index is not checked here; spoken() treats one outside the list, such as -1, as
        // none. The repaint then draws or removes the underline.
        state_->speechBlocks.setSpoken(index);
        state_->update();
    }

private:
    ViewerBookViewController::State* state_;
    QPointer<ViewerBookViewController> owner_;
};

} // namespace

std::shared_ptr<KRSpeechTextSource> makeViewerBookSpeechSource(
    ViewerBookViewController::State* state, QPointer<ViewerBookViewController> owner)
{
    return std::make_shared<ViewerBookSpeechSource>(state, std::move(owner));
}
