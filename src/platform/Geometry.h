#pragma once

#include <QRect>
#include <QRectF>

#include <algorithm>

namespace platform {

// Screen and window geometry in the desktop convention of the application:
// the origin is the bottom-left corner of the primary screen and y grows
// upwards. Stored frames and placement arithmetic use these values.
struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    double width = 0;
    double height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    Point origin;
    Size size;

    Rect() = default;
    Rect(double x, double y, double w, double h)
        : origin { x, y }
        , size { w, h }
    {
    }

    double minX() const { return origin.x; }
    double minY() const { return origin.y; }
    double maxX() const { return origin.x + size.width; }
    double maxY() const { return origin.y + size.height; }
    double midX() const { return origin.x + size.width / 2; }
    double midY() const { return origin.y + size.height / 2; }
    double width() const { return size.width; }
    double height() const { return size.height; }
    bool isEmpty() const { return size.width <= 0 || size.height <= 0; }
    bool contains(const Point& p) const
    {
        return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
    }
    bool intersects(const Rect& o) const
    {
        return std::max(minX(), o.minX()) < std::min(maxX(), o.maxX())
            && std::max(minY(), o.minY()) < std::min(maxY(), o.maxY());
    }

    friend bool operator==(const Rect&, const Rect&) = default;
};

// Height of the primary screen, against which y is flipped.
double primaryScreenHeight();

// Converts between the desktop convention above and Qt's screen coordinates
// (origin top-left of the primary screen, y down).
QRectF toQtScreen(const Rect& rect);
Rect fromQtScreen(const QRectF& rect);
QRectF toQtScreen(const Rect& rect, double primaryHeight);
Rect fromQtScreen(const QRectF& rect, double primaryHeight);

} // namespace platform
