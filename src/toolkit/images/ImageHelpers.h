#pragma once

#include <QColor>
#include <QImage>

namespace toolkit {

// Functions that derive a new image from another. Each answers its input
// unchanged (the same image) when the input is not valid (null).

// Every visible pixel takes the colour; the shape (alpha) stays.
QImage tintedImage(const QImage& image, const QColor& color);
// Rotated about the centre of a square of the longer side (positive degrees
// turn counter-clockwise); a non-square image is shifted along x by half the
// difference of its sides.
QImage rotatedImage(const QImage& image, double degrees);
// The white-tinted "Highlight-Unselected" asset with up to three coloured
// arcs (shares in percent, gaps of pi/10 between arcs).
QImage progressRingImage(
    int share1, const QColor& color1, int share2, const QColor& color2, int share3, const QColor& color3);
// Clipped to a rounded rectangle of radius 8.
QImage roundedCornerImage(const QImage& image);
// Mirrored left to right.
QImage mirroredImage(const QImage& image);
// Scaled into the given size (replacing what is there).
QImage resizedImage(const QImage& image, int width, int height);
// Gaussian blur of radius 15 with its soft borders cut away (a quarter of the
// shorter side on each side, the centre scaled to fill), under a 15 % black
// veil.
QImage blurredImage(const QImage& image);
// The image fitted into the size, centred over its own blurred backdrop.
QImage aspectFitImage(const QImage& image, int width, int height);

// Geometry of aspectFitImage: where the fitted image lands.
QRectF aspectFitRect(const QSizeF& image, const QSizeF& box);

} // namespace toolkit
