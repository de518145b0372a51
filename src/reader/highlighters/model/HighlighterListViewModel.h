#pragma once

// The signed-in user's highlighters as three behaviour relays: the whole list,
// the active highlighter and the user's own highlighters. Keeps one own
// highlighter active whenever the user owns any.

#include "rx/ReactiveViewModel.h"
#include "rx/Rx.h"
#include "shell/adapters/UserProtocol.h"

#include <memory>
#include <vector>

class KRHighlighter;

namespace highlighters {

using HighlighterList = std::vector<std::shared_ptr<KRHighlighter>>;

class HighlighterListViewModel : public rx::ReactiveViewModel {
public:
    explicit HighlighterListViewModel(std::shared_ptr<UserProtocol> user);

    // Read-only for everyone but this class.
    rx::BehaviorRelay<HighlighterList> _allHighlighters { HighlighterList() };
    rx::BehaviorRelay<std::shared_ptr<KRHighlighter>> _activeHighlighter { nullptr };
    rx::BehaviorRelay<HighlighterList> _myHighlighters { HighlighterList() };

    const std::shared_ptr<UserProtocol>& user() const { return user_; }

protected:
    // Refreshes the three relays from the whole list; publishes all three.
    virtual void updateHighlighters(const HighlighterList& list);

private:
    std::shared_ptr<UserProtocol> user_;
    // Lets the stream's callback see whether the view model still exists.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace highlighters
