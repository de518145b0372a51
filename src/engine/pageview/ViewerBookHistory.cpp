/*
 * Moves the back list and the anchor along with jumps, turns and scrolls.
 */
#include "engine/pageview/ViewerBookHistory.h"

#include <algorithm>

void ViewerBookHistory::left(const KRBookLocation& from)
{
    // Leaving B with the list A, B gives B, A.
    back_.erase(std::remove(back_.begin(), back_.end(), from), back_.end());
    back_.insert(back_.begin(), from);
}

void ViewerBookHistory::turned(const KRBookLocation& to)
{
    if (clearOnTurn_)
        clear();
    anchor_ = to;
}

void ViewerBookHistory::scrolled(const KRBookLocation& to)
{
    if (clearOnScroll_)
        clear();
    anchor_ = to;
}

void ViewerBookHistory::clear()
{
    // An empty list sends no event.
    if (back_.empty())
        return;
    back_.clear();
    cleared_.onNext(rx::Unit {});
}
