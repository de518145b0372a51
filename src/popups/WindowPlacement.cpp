/*
 * Clamps rectangles to a screen's frame, one axis at a time: the size is cut first and the origin
 * moved after, so the shift uses the final size and cannot push the opposite edge out.
 */
#include "popups/WindowPlacement.h"

#include "platform/Screen.h"

#include <algorithm>

namespace popups {

using platform::Rect;

Rect fitRectOnScreen(const Rect& rect, const Rect& s)
{
    Rect r = rect;
    r.size.width = std::min(r.width(), s.width());
    // A width of 300 at x 900 on a screen from 0 to 1000 would end at 1200, so x becomes 1000 -
    // 300 = 700.
    if (r.minX() < s.minX())
        r.origin.x = s.minX();
    else if (r.maxX() > s.maxX())
        r.origin.x = s.maxX() - r.width();
    r.size.height = std::min(r.height(), s.height());
    if (r.minY() < s.minY())
        r.origin.y = s.minY();
    else if (r.maxY() > s.maxY())
        r.origin.y = s.maxY() - r.height();
    return r;
}

Rect fitRectOnMainScreen(const Rect& rect)
{
    const auto screen = platform::Screen::main();
    if (!screen)
        return rect;
    return fitRectOnScreen(rect, screen->frame());
}

Rect centeredRectOnScreen(const platform::Size& size, const Rect& s)
{
    const Rect centred(s.minX() + (s.width() - size.width) / 2, s.minY() + (s.height() - size.height) / 2,
        size.width, size.height);
    return fitRectOnScreen(centred, s);
}

} // namespace popups
