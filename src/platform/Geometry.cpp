/*
 * Flips rectangles between y-up and y-down coordinates by mirroring them against the primary
 * screen's height; the same subtraction serves both directions.
 */
#include "platform/Geometry.h"

#include <QGuiApplication>
#include <QScreen>

namespace platform {

double primaryScreenHeight()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().height() : 0.0;
}

QRectF toQtScreen(const Rect& rect, double primaryHeight)
{
    // The upper edge becomes y: with height 1000, y 100 and height 200 give 700.
    return QRectF(rect.minX(), primaryHeight - rect.maxY(), rect.width(), rect.height());
}

Rect fromQtScreen(const QRectF& rect, double primaryHeight)
{
    return Rect(rect.x(), primaryHeight - rect.y() - rect.height(), rect.width(), rect.height());
}

QRectF toQtScreen(const Rect& rect)
{
    return toQtScreen(rect, primaryScreenHeight());
}

Rect fromQtScreen(const QRectF& rect)
{
    return fromQtScreen(rect, primaryScreenHeight());
}

} // namespace platform
