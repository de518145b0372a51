/*
 * Follows one highlight stream at a time and keeps its latest collection in a relay.
 */
#include "reader/notebook/model/HighlightEventsObserver.h"

namespace reader {

HighlightEventsObserver::HighlightEventsObserver(Source source)
    : source_(std::move(source))
{
}

void HighlightEventsObserver::startObserving(const std::vector<KRBookTextRange>& filter)
{
    filter_ = filter;
    // Replacing the bag first ends the old subscription, so it can't deliver beside the new one.
    // The relay keeps the last collection meanwhile.
    bag_ = std::make_unique<rx::DisposeBag>();
    if (!source_)
        return;
    bag_->add(source_(filter).subscribe(rx::weakly(
        weak_from_this(), [](HighlightEventsObserver& self, const KRHighlightCollection& collection) {
            self.highlights_.accept(collection);
        })));
}

} // namespace reader
