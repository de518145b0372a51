#pragma once

// The geometry of the collection views' flow layouts, free of any widget
// so it can be checked number by number. Coordinates are
// those of the collection's document: origin top left, y down.

#include "platform/Geometry.h"

#include <optional>
#include <vector>

namespace toolkit::flow {

using Point = platform::Point;
using Size = platform::Size;

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double minX() const { return x; }
    double minY() const { return y; }
    double maxX() const { return x + width; }
    double maxY() const { return y + height; }
    double midX() const { return x + width / 2; }
    double midY() const { return y + height / 2; }
    // Shares some area with the other rectangle.
    bool intersects(const Rect& other) const;
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
    friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

enum class ScrollDirection { Vertical, Horizontal };

// Where one item goes, and how opaque it is drawn.
struct LayoutAttributes {
    int item = 0;
    Rect frame;
    double alpha = 1;
    friend bool operator==(const LayoutAttributes&, const LayoutAttributes&) = default;
};

struct FlowLayoutSpec {
    std::vector<Size> itemSizes;
    EdgeInsets sectionInset;
    double minimumInteritemSpacing = 10;
    double minimumLineSpacing = 10;
    ScrollDirection direction = ScrollDirection::Vertical;
};

// The plain flow layout of one section. Vertical: rows filled from the left
// inset within the container width, a new row when the next item would pass
// the right inset, each item centred vertically on its row. Horizontal:
// columns filled from the top inset within the container height, each item
// centred horizontally on its column.
std::vector<LayoutAttributes> flowLayout(
    const FlowLayoutSpec& spec, double containerWidth, double containerHeight);

// The document size the attributes need, with the insets at the far ends.
Size contentSize(const std::vector<LayoutAttributes>& all, const EdgeInsets& insets);

// The attributes whose frames share area with the rectangle, in item order.
std::vector<LayoutAttributes> attributesInRect(const std::vector<LayoutAttributes>& all, const Rect& rect);

// Paging of the home screen's strips: where one page forwards (never beyond
// the collection view's width) or backwards (never before 0) ends.
Point nextPagePoint(const Rect& visible, const EdgeInsets& insets, double frameWidth);
Point previousPagePoint(const Rect& visible, const EdgeInsets& insets);

// Right-to-left order of cards that differ in width: item 0 ends where the
// last item ended, each next item lies to its left with a gap of the left
// inset. Answers false (and changes nothing) when every width is the same.
bool relayoutRightToLeft(std::vector<LayoutAttributes>& all, const EdgeInsets& insets);

// The attributes of a right-to-left re-layout that meet the rectangle
// horizontally (edges inclusive), in item order.
std::vector<LayoutAttributes> attributesMeetingHorizontally(
    const std::vector<LayoutAttributes>& all, const Rect& rect);

// Cards cut by the visible area's left or right edge are drawn with the
// visible fraction of their width as alpha (when fadeAway); every other
// card at alpha 1.
void fade(std::vector<LayoutAttributes>& attributes, const Rect& visible, bool fadeAway);

// Lines up the tops of the cards of each row (a card whose minX is below 50
// starts a row) with the highest top of that row.
void alignRowTops(std::vector<LayoutAttributes>& attributes);

} // namespace toolkit::flow
