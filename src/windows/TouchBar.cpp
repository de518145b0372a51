/*
 * Models the touch bar's tab scrubber, copying titles from a delegate on request and passing
 * touches back to it; with no delegate the title list is empty.
 */
#include "windows/TouchBar.h"

namespace windows {

void ScrubberItem::reloadData()
{
    titles_.clear();
    const int count = delegate_ ? delegate_->numberOfItems() : 0;
    for (int i = 0; i < count; ++i)
        titles_.push_back(delegate_->titleOfItem(i));
}

void ScrubberItem::select(int index)
{
    selectedIndex = index;
    if (delegate_)
        delegate_->didSelectItem(index);
}

ScrubberItem* TouchBar::item(const QString& identifier)
{
    if (identifier != ScrubberItem::identifier)
        return nullptr;
    // Made once and kept, so later calls return the same item with its titles and selection.
    if (!scrubber_)
        scrubber_ = std::make_unique<ScrubberItem>(delegate_);
    return scrubber_.get();
}

ScrubberItem* TouchBar::existingItem(const QString& identifier) const
{
    return identifier == ScrubberItem::identifier ? scrubber_.get() : nullptr;
}

} // namespace windows
