#pragma once

#include "rx/ReactiveViewModel.h"
#include "rx/Rx.h"
#include "shell/adapters/UserProtocol.h"

#include <memory>
#include <vector>

class KRHighlighter;

namespace highlighters {

// The user's highlighters as the engine reports them (empty until it does).
class HighlighterListViewModel : public rx::ReactiveViewModel {
public:
    explicit HighlighterListViewModel(std::shared_ptr<UserProtocol> user);

    rx::BehaviorRelay<std::vector<std::shared_ptr<KRHighlighter>>> _allHighlighters {
        std::vector<std::shared_ptr<KRHighlighter>>()
    };

private:
    rx::DisposeBag bag_;
};

} // namespace highlighters
