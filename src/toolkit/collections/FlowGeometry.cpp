/*
 * Plain arithmetic on rectangles, with no state kept between calls. flowLayout turns item sizes
 * into a list of frames, and the other list functions measure that list, filter it into a copy, or
 * rewrite positions and alpha in place. Those that move cards depend on the order of the list: one
 * works back from its last entry, the other treats neighbouring entries as a row. The paging
 * functions derive a scroll target from the visible rectangle alone.
 */
#include "toolkit/collections/FlowGeometry.h"

#include <algorithm>
#include <set>

namespace toolkit::flow {

bool Rect::intersects(const Rect& o) const
{
    // Strict comparisons: rectangles that only touch, or have no width or height, do not
    // intersect.
    return std::max(minX(), o.minX()) < std::min(maxX(), o.maxX())
        && std::max(minY(), o.minY()) < std::min(maxY(), o.maxY());
}

std::vector<LayoutAttributes> flowLayout(
    const FlowLayoutSpec& spec, double containerWidth, double containerHeight)
{
    const bool vertical = spec.direction == ScrollDirection::Vertical;
    const EdgeInsets& in = spec.sectionInset;
    // Along = the direction lines fill in; across = the direction lines stack.
    const double alongStart = vertical ? in.left : in.top;
    const double alongEnd = vertical ? containerWidth - in.right : containerHeight - in.bottom;
    double across = vertical ? in.top : in.left;

    std::vector<LayoutAttributes> out;
    std::size_t i = 0;
    const std::size_t n = spec.itemSizes.size();
    while (i < n) {
        // Collect one line.
        std::vector<std::size_t> line;
        double along = alongStart;
        double thickness = 0;
        while (i < n) {
            const Size s = spec.itemSizes[i];
            const double length = vertical ? s.width : s.height;
            // An item too long for the container still gets a line of its own; without the empty
            // check i would never advance. With bounds 10 to 310, spacing 10 and items 100 long,
            // the third would span 230 to 330, so it wraps.
            if (!line.empty() && along + length > alongEnd)
                break;
            line.push_back(i);
            along += length + spec.minimumInteritemSpacing;
            thickness = std::max(thickness, vertical ? s.height : s.width);
            ++i;
        }
        // A second pass, because centring needs the thickness of the finished line.
        along = alongStart;
        for (std::size_t k : line) {
            const Size s = spec.itemSizes[k];
            LayoutAttributes a;
            a.item = static_cast<int>(k);
            if (vertical)
                a.frame = { along, across + (thickness - s.height) / 2, s.width, s.height };
            else
                a.frame = { across + (thickness - s.width) / 2, along, s.width, s.height };
            along += (vertical ? s.width : s.height) + spec.minimumInteritemSpacing;
            out.push_back(a);
        }
        across += thickness + spec.minimumLineSpacing;
    }
    return out;
}

Size contentSize(const std::vector<LayoutAttributes>& all, const EdgeInsets& insets)
{
    // Starting at the insets makes an empty list measure just the insets.
    double right = insets.left;
    double bottom = insets.top;
    for (const auto& a : all) {
        right = std::max(right, a.frame.maxX());
        bottom = std::max(bottom, a.frame.maxY());
    }
    return { right + insets.right, bottom + insets.bottom };
}

std::vector<LayoutAttributes> attributesInRect(const std::vector<LayoutAttributes>& all, const Rect& rect)
{
    std::vector<LayoutAttributes> out;
    for (const auto& a : all) {
        if (a.frame.intersects(rect))
            out.push_back(a);
    }
    return out;
}

Point nextPagePoint(const Rect& v, const EdgeInsets& in, double frameWidth)
{
    // A page is the visible width less both insets: from 0 with width 400 and insets of 20, the
    // target is 360.
    double x = v.minX() + v.width - in.left - in.right;
    if (x > frameWidth)
        x = frameWidth;
    return { x, v.minY() };
}

Point previousPagePoint(const Rect& v, const EdgeInsets& in)
{
    double x = v.minX() - v.width + in.left + in.right;
    if (x < 0)
        x = 0;
    return { x, v.minY() };
}

bool relayoutRightToLeft(std::vector<LayoutAttributes>& all, const EdgeInsets& in)
{
    std::set<double> widths;
    for (const auto& a : all)
        widths.insert(a.frame.width);
    // This also returns for an empty list, which back() below must not be given.
    if (widths.size() < 2)
        return false;
    const Rect last = all.back().frame;
    // The added inset cancels the first subtraction in the loop. With a last right edge of 200,
    // inset 10 and widths 100 and 60, x starts at 210 and the items land at 100 and 30.
    double x = last.minX() + last.width + in.left;
    for (auto& a : all) {
        x = x - a.frame.width - in.left;
        a.frame.x = x;
    }
    return true;
}

std::vector<LayoutAttributes> attributesMeetingHorizontally(
    const std::vector<LayoutAttributes>& all, const Rect& r)
{
    std::vector<LayoutAttributes> out;
    for (const auto& a : all) {
        if (r.minX() <= a.frame.maxX() && a.frame.minX() <= r.maxX())
            out.push_back(a);
    }
    return out;
}

void fade(std::vector<LayoutAttributes>& attributes, const Rect& R, bool fadeAway)
{
    for (auto& a : attributes) {
        const Rect& f = a.frame;
        a.alpha = 1;
        if (f.minX() >= R.minX() && f.maxX() <= R.maxX())
            continue;
        // Cards wholly outside keep alpha 1, like those wholly inside.
        if (f.minX() >= R.maxX() || f.maxX() <= R.minX())
            continue;
        // A card from 350 to 450 against a right edge of 400 shows 50 of its 100, so its alpha is
        // 0.5.
        const double visible = f.minX() >= R.minX() ? R.maxX() - f.minX() : f.maxX() - R.minX();
        if (f.width > 0 && fadeAway && visible / f.width > 0)
            a.alpha = visible / f.width;
    }
}

void alignRowTops(std::vector<LayoutAttributes>& A)
{
    const std::size_t n = A.size();
    if (n == 0)
        return;
    constexpr double rowStartBelow = 50;
    std::size_t s = 0;
    // The smallest top met so far in the row that began at index s.
    double t = A[0].frame.minY();
    for (std::size_t i = 1; i < n; ++i) {
        const bool last = i == n - 1;
        if (last || A[i].frame.minX() < rowStartBelow) {
            for (std::size_t k = s; k < i; ++k)
                A[k].frame.y = t;
            if (last && A[i].frame.minX() > rowStartBelow)
                A[i].frame.y = t;
            s = i;
            t = A[i].frame.minY();
        } else if (A[i].frame.minY() < t) {
            t = A[i].frame.minY();
        }
    }
}

} // namespace toolkit::flow
