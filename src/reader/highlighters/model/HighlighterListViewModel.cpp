/*
 * Relays the user's highlighter stream into a list on the main scheduler; without a user, or after
 * an error, the list keeps what it had.
 */
#include "reader/highlighters/model/HighlighterListViewModel.h"

#include "log/Log.h"

namespace highlighters {

HighlighterListViewModel::HighlighterListViewModel(std::shared_ptr<UserProtocol> user)
{
    LOG_VERBOSE("highlighter list created");
    if (!user)
        return;
    // The callback holds a copy of the relay and not this.
    const auto relay = _allHighlighters;
    user->observeHighlighters()
        .observeOn(rx::MainScheduler::instance())
        .subscribe([relay](const std::vector<std::shared_ptr<KRHighlighter>>& list) { relay.accept(list); },
            [](const rx::Error& error) { LOG_INFO("no highlighters: {}", error.what()); })
        .disposed(bag_);
}

} // namespace highlighters
