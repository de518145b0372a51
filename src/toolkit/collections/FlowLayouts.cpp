/*
 * Adapts the base flow layout by post-processing the attributes it returns, leaving the arithmetic
 * to the flow functions. For a horizontal strip a pass goes from base attributes through
 * right-to-left placement to fading, then notifies the delegate. Paging reads the visible
 * rectangle and animates to the computed point.
 */
#include "toolkit/collections/FlowLayouts.h"

namespace toolkit {

PagedItemsFlowLayout::PagedItemsFlowLayout(QObject* parent)
    : CollectionViewFlowLayout(parent)
{
}

void PagedItemsFlowLayout::scrollTo(const flow::Point& point)
{
    if (CollectionView* view = collectionView())
        view->animateScrollPoint(point, pageAnimationDuration);
}

void PagedItemsFlowLayout::scrollToNextPage()
{
    if (CollectionView* view = collectionView())
        scrollTo(flow::nextPagePoint(view->visibleRect(), sectionInset, view->frame().width));
}

void PagedItemsFlowLayout::scrollToPreviousPage()
{
    if (CollectionView* view = collectionView())
        scrollTo(flow::previousPagePoint(view->visibleRect(), sectionInset));
}

std::vector<flow::LayoutAttributes> PagedItemsFlowLayout::layoutAttributesForAllItems()
{
    std::vector<flow::LayoutAttributes> out;
    CollectionView* view = collectionView();
    if (!view)
        return out;
    const int n = view->numberOfItemsInSection(0);
    for (int i = 0; i < n; ++i) {
        // Items for which the layout has no attributes are left out.
        if (auto a = layoutAttributesForItem({ 0, i }))
            out.push_back(*a);
    }
    return out;
}

std::vector<flow::LayoutAttributes> PagedItemsFlowLayout::layoutAttributesForElementsInRect(
    const flow::Rect& r)
{
    auto attributes = CollectionViewFlowLayout::layoutAttributesForElementsInRect(r);
    CollectionView* view = collectionView();
    if (!view || view->numberOfSections() == 0)
        return attributes;
    if (view->numberOfItemsInSection(0) > 0 && scrollDirection != flow::ScrollDirection::Vertical) {
        if (view->isRightToLeft()) {
            // Every item is needed, not just those in r, since positions are counted back from the
            // last one. If all widths match, the base attributes stay.
            auto all = layoutAttributesForAllItems();
            if (flow::relayoutRightToLeft(all, sectionInset))
                attributes = flow::attributesMeetingHorizontally(all, r);
        }
        const flow::Rect visible = view->visibleRect();
        // While the visible rectangle is still empty, the requested one stands in for it.
        const flow::Rect R = visible.width != 0 && visible.height != 0 ? visible : r;
        // Fading comes after the re-layout because alpha depends on the final positions.
        flow::fade(attributes, R, fadeAway);
    }
    if (auto home = delegate.lock()) {
        // The pointer form of any_cast gives null instead of throwing, so a context without a bool
        // updates neither strip.
        if (const bool* myLibrary = std::any_cast<bool>(&context)) {
            if (*myLibrary)
                home->updateMyLibraryScrollButtons();
            else
                home->updateAssignmentsScrollButtons();
        }
    }
    return attributes;
}

std::vector<flow::LayoutAttributes> TopAlignedFlowLayout::layoutAttributesForElementsInRect(
    const flow::Rect& rect)
{
    auto attributes = CollectionViewFlowLayout::layoutAttributesForElementsInRect(rect);
    // The base class has centred each card on its row; only the y values change here.
    flow::alignRowTops(attributes);
    return attributes;
}

} // namespace toolkit
