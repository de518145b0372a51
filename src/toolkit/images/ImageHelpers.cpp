/*
 * Derives new images with QPainter: tinting, rotating, clipping, mirroring, resizing, blurring and
 * fitting. Most functions draw the source onto a transparent premultiplied canvas from blankImage
 * and leave the source untouched. The fitted image is built in layers: blurredImage supplies the
 * backdrop, using gaussianBlur on a reduced copy, and aspectFitRect places the sharp image above
 * it. The blur goes through QPixmap and a graphics scene, so it needs a running GUI application
 * and belongs on the GUI thread.
 */
#include "toolkit/images/ImageHelpers.h"

#include "platform/assets/AssetCatalog.h"
#include "toolkit/palette/ColorPalette.h"

#include <QGraphicsBlurEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace toolkit {
namespace {

QImage blankImage(const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // QImage leaves its pixels uninitialised, so without the fill areas that are not painted would
    // show garbage.
    image.fill(Qt::transparent);
    return image;
}

void highInterpolation(QPainter& painter)
{
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
}

// Lets a graphics scene apply the blur effect and renders the result at the image's own size. The
// blur mixes in transparency at the borders, which blurredImage later cuts away. The scene owns
// the item and the item owns the effect, so neither is deleted here.
QImage gaussianBlur(const QImage& image, double radius)
{
    QGraphicsScene scene;
    auto* item = scene.addPixmap(QPixmap::fromImage(image));
    auto* blur = new QGraphicsBlurEffect;
    blur->setBlurRadius(radius);
    blur->setBlurHints(QGraphicsBlurEffect::QualityHint);
    item->setGraphicsEffect(blur);
    QImage out = blankImage(image.size());
    QPainter painter(&out);
    const QRectF rect(QPointF(0, 0), QSizeF(image.size()));
    scene.render(&painter, rect, rect);
    return out;
}

} // namespace

QImage tintedImage(const QImage& image, const QColor& color)
{
    if (image.isNull())
        return image;
    QImage copy = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&copy);
    // SourceAtop keeps the alpha of the pixel below, so transparent pixels stay transparent. A
    // translucent colour blends with the picture instead of replacing it.
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    painter.fillRect(QRectF(QPointF(0, 0), QSizeF(image.size())), color);
    return copy;
}

QImage rotatedImage(const QImage& image, double degrees)
{
    if (image.isNull())
        return image;
    const double w = image.width();
    const double h = image.height();
    const double s = std::max(w, h);
    QImage out = blankImage(QSize(static_cast<int>(s), static_cast<int>(s)));
    QPainter painter(&out);
    highInterpolation(painter);
    // The last call acts on the image first: shift along x, move the centre to the origin, rotate,
    // move back. A 60 by 100 image gets a 100 square and a shift of 20, so it covers x 20 to 80
    // before the turn.
    QTransform t;
    t.translate(s / 2, s / 2);
    // Image coordinates grow downwards: a counter-clockwise turn is negative.
    t.rotate(-degrees);
    t.translate(-s / 2, -s / 2);
    t.translate(std::abs(w - h) / 2, 0);
    painter.setTransform(t);
    painter.drawImage(QPointF(0, 0), image, QRectF(0, 0, s, s));
    return out;
}

QImage progressRingImage(
    int share1, const QColor& color1, int share2, const QColor& color2, int share3, const QColor& color3)
{
    QImage base = tintedImage(
        platform::AssetCatalog::image(QStringLiteral("Highlight-Unselected")), neutral2GColor());
    const std::pair<int, QColor> parts[] = { { share1, color1 }, { share2, color2 }, { share3, color3 } };
    const int n = static_cast<int>(
        std::count_if(std::begin(parts), std::end(parts), [](const auto& p) { return p.first > 0; }));
    if (n == 0 || base.isNull())
        return base;
    constexpr double pi = std::numbers::pi;
    const double gap = pi / 10;
    // Angle in radians for one percent. The gaps are taken off the circle first: two shares of 50
    // get 0.018 pi per percent, so the arcs run from 0 to 162 and from 180 to 342 degrees, each
    // followed by an 18 degree gap. The shares are not normalised, so the spacing comes out even
    // only when they add up to 100. A single arc needs no gap.
    const double step = n == 1 ? 2 * pi / 100 : (2 * pi - n * gap) / 100;
    const double width = base.width();
    const double height = base.height();
    const QPointF centre(width / 2 - 1, height / 2);
    // The pen is 3 wide and reaches 1.5 beyond the radius. For a 40 pixel square the centre x is
    // 19 and the radius 17.5, so the stroke spans x 0 to 38 and is not cut off.
    const double radius = (std::min(width, height) - 5) / 2;
    const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    QPainter painter(&base);
    painter.setRenderHint(QPainter::Antialiasing);
    double a = 0;
    for (const auto& [share, color] : parts) {
        if (share <= 0)
            continue;
        const double end = share >= 100 ? 2 * pi : a + share * step;
        QPainterPath arc;
        // Qt measures arc angles in degrees, counter-clockwise from three o'clock. Moving there
        // first avoids a line from the path's origin to the arc.
        arc.arcMoveTo(box, a * 180 / pi);
        arc.arcTo(box, a * 180 / pi, (end - a) * 180 / pi);
        painter.strokePath(arc, QPen(color, 3));
        a = end + gap;
    }
    return base;
}

QImage roundedCornerImage(const QImage& image)
{
    if (image.isNull())
        return image;
    QImage out = blankImage(image.size());
    QPainter painter(&out);
    highInterpolation(painter);
    QPainterPath clip;
    clip.setFillRule(Qt::OddEvenFill);
    // The radius is in image pixels, so the corners look smaller when a large image is shown
    // scaled down.
    clip.addRoundedRect(QRectF(0, 0, image.width(), image.height()), 8, 8);
    painter.setClipPath(clip);
    painter.drawImage(QPointF(0, 0), image);
    return out;
}

QImage mirroredImage(const QImage& image)
{
    if (image.isNull())
        return image;
    QImage out = blankImage(image.size());
    QPainter painter(&out);
    highInterpolation(painter);
    // Flipping alone would put the picture left of the canvas. With the shift, x lands at width -
    // x.
    painter.translate(image.width(), 0);
    painter.scale(-1, 1);
    painter.drawImage(QPointF(0, 0), image);
    return out;
}

QImage resizedImage(const QImage& image, int width, int height)
{
    if (image.isNull())
        return image;
    QImage out = blankImage(QSize(width, height));
    QPainter painter(&out);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(0, 0, width, height), image);
    return out;
}

QImage blurredImage(const QImage& image)
{
    if (image.isNull())
        return image;
    const double w = image.width();
    const double h = image.height();
    // The blur is worked out on a copy of at most blurSide pixels on its
    // shorter side, with its radius scaled alike: a picture blurred that much
    // holds no detail the smaller copy lacks, and a cover's blur costs a
    // tenth of the time.
    constexpr double blurSide = 96;
    const double scale = std::min(1.0, blurSide / std::min(w, h));
    const QImage source = scale < 1
        ? image.scaled(std::max(1, int(std::lround(w * scale))), std::max(1, int(std::lround(h * scale))),
            Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        : image;
    const QImage blurred = gaussianBlur(source, 15 * scale);
    if (blurred.isNull())
        return image;
    // Taken from the real size of the copy, since rounding can make it differ slightly from scale.
    const double sx = source.width() / w;
    const double sy = source.height() / h;
    // For a 400 by 200 image scale is 0.48, the copy 192 by 96 and the blur radius 7.2. With m at
    // 50, the part read from the copy starts at 24, 24 and measures 144 by 48; it is then
    // stretched over the full 400 by 200.
    const double m = std::min(w, h) / 4;
    QImage out = blankImage(image.size());
    QPainter painter(&out);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(
        QRectF(0, 0, w, h), blurred, QRectF(m * sx, m * sy, (w - 2 * m) * sx, (h - 2 * m) * sy));
    // Source mode would replace the picture with the veil, so blending has to be switched back on
    // first.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.fillRect(QRectF(0, 0, w, h), QColor::fromRgbF(0, 0, 0, 0.15f));
    return out;
}

QRectF aspectFitRect(const QSizeF& image, const QSizeF& box)
{
    if (image.width() <= 0 || image.height() <= 0)
        return {};
    // The smaller ratio lets both sides fit, and it may exceed 1 and enlarge. A 200 by 100 image
    // in a 100 square gets 0.5, so it becomes 100 by 50 at y 25.
    const double scale = std::min(box.width() / image.width(), box.height() / image.height());
    const QSizeF size(image.width() * scale, image.height() * scale);
    return { QPointF((box.width() - size.width()) / 2, (box.height() - size.height()) / 2), size };
}

QImage aspectFitImage(const QImage& image, int width, int height)
{
    if (image.isNull())
        return image;
    QImage out = blankImage(QSize(width, height));
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The backdrop fills the whole canvas without keeping its shape and must be drawn before the
    // sharp image.
    painter.drawImage(QRectF(0, 0, width, height), blurredImage(image));
    painter.drawImage(aspectFitRect(QSizeF(image.size()), QSizeF(width, height)), image);
    return out;
}

} // namespace toolkit
