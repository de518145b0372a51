#pragma once

#include "toolkit/collections/CollectionView.h"
#include "toolkit/collections/HomeScreenStrips.h"
#include "toolkit/views/Protocols.h"

namespace toolkit {

// The layout of the home screen's horizontal strips of cards: pages with an
// animation, fades the cards cut by the visible area's edges, keeps the
// order of cards of different widths under a right-to-left interface, and
// lets the home screen update the strip's scroll buttons after every pass.
class PagedItemsFlowLayout : public CollectionViewFlowLayout {
    Q_OBJECT
public:
    static constexpr double pageAnimationDuration = 1.0;

    explicit PagedItemsFlowLayout(QObject* parent = nullptr);

    // Held weakly: the home screen owns the strip that owns this layout.
    WeakRef<PagedItemsFlowLayoutProtocol> delegate;
    // true = the My Library strip, false = the Assignments strip.
    Context context;
    bool fadeAway = true;

    virtual void scrollToNextPage();
    virtual void scrollToPreviousPage();
    virtual std::vector<flow::LayoutAttributes> layoutAttributesForAllItems();

    bool shouldInvalidateLayoutForBoundsChange(const flow::Rect&) override { return true; }
    std::vector<flow::LayoutAttributes> layoutAttributesForElementsInRect(const flow::Rect& rect) override;

private:
    void scrollTo(const flow::Point& point);
};

// The layout of wrapping grids of cards of different heights: the cards of
// each row share the row's highest top instead of being centred on it.
class TopAlignedFlowLayout : public CollectionViewFlowLayout {
    Q_OBJECT
public:
    using CollectionViewFlowLayout::CollectionViewFlowLayout;

    std::vector<flow::LayoutAttributes> layoutAttributesForElementsInRect(const flow::Rect& rect) override;
};

} // namespace toolkit
