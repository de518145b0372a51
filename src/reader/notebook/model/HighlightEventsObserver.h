#pragma once

#include "engine/highlights/KRHighlightCollection.h"
#include "rx/Rx.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace reader {

// The latest highlight collection of one book, optionally only of some text
// ranges, kept from the book's highlight stream. One subscription at a time.
class HighlightEventsObserver : public std::enable_shared_from_this<HighlightEventsObserver> {
public:
    // The book's highlight stream for a list of ranges (empty: the whole book).
    using Source = std::function<rx::Observable<KRHighlightCollection>(const std::vector<KRBookTextRange>&)>;

    explicit HighlightEventsObserver(Source source);

    // None until the first collection arrives.
    rx::Observable<std::optional<KRHighlightCollection>> highlights() const
    {
        return highlights_.asObservable();
    }
    std::optional<KRHighlightCollection> current() const { return highlights_.value(); }
    // Ends the current subscription and observes the ranges.
    void startObserving(const std::vector<KRBookTextRange>& filter);
    const std::vector<KRBookTextRange>& filter() const { return filter_; }

private:
    Source source_;
    std::vector<KRBookTextRange> filter_;
    rx::BehaviorRelay<std::optional<KRHighlightCollection>> highlights_ { std::nullopt };
    std::unique_ptr<rx::DisposeBag> bag_ = std::make_unique<rx::DisposeBag>();
};

} // namespace reader
