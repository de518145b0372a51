#include "reader/highlighters/model/HighlighterListViewModel.h"

#include "engine/highlights/KRHighlighter.h"
#include "log/Log.h"

namespace highlighters {

HighlighterListViewModel::HighlighterListViewModel(std::shared_ptr<UserProtocol> user)
    : user_(std::move(user))
{
    if (!user_)
        return;
    std::weak_ptr<int> alive = alive_;
    disposeBag.add(user_->observeHighlighters().subscribe([this, alive](const HighlighterList& list) {
        if (alive.lock())
            updateHighlighters(list);
    }));
}

void HighlighterListViewModel::updateHighlighters(const HighlighterList& list)
{
    std::shared_ptr<KRHighlighter> active;
    HighlighterList mine;
    for (const auto& highlighter : list) {
        if (!highlighter)
            continue;
        if (highlighter->isActive())
            active = highlighter;
        if (!highlighter->isSubscribed())
            mine.push_back(highlighter);
    }
    if (!active && !mine.empty()) {
        LOG_INFO("no active highlighter: activating the first own one");
        active = mine.front();
        active->makeActive();
    }
    _allHighlighters.accept(list);
    _activeHighlighter.accept(active);
    _myHighlighters.accept(mine);
}

} // namespace highlighters
