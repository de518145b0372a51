#pragma once

#include <QRectF>
#include <QString>

class QPainter;

namespace toolkit {

class Layer;

// The keyboard focus ring: a border on a focusable view's layer, shown only
// while full keyboard access is on.
struct FocusRing {
    static constexpr double width = 3;
    static constexpr double animationDuration = 0.5;
    static constexpr const char* animationKey = "color and width";
};

// Turns the ring on (animated: colour from transparent, width from 0 to 3 in
// 0.5 s, linear) or off (at once). Does nothing at all without a layer or
// without full keyboard access.
void animateFocusRing(Layer* layer, bool focused);

// The ring's off state: border cloud2Color, width 0 (no animation).
void clearFocusRing(Layer* layer);

// Draws the ring (its end state) just inside the rectangle, for focusable
// controls that paint themselves without a layer; nothing without full
// keyboard access.
void drawFocusRing(QPainter& painter, const QRectF& rect);

// Asks the screen reader to speak a text on the main window.
void announce(const QString& text);

} // namespace toolkit
