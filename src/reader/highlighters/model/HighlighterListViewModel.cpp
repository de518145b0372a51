#include "reader/highlighters/model/HighlighterListViewModel.h"

#include "log/Log.h"

namespace highlighters {

HighlighterListViewModel::HighlighterListViewModel(std::shared_ptr<UserProtocol> user)
    : user_(std::move(user))
{
    LOG_VERBOSE("highlighter list created");
}

} // namespace highlighters
