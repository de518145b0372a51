/*
 * Paints the round highlighter swatch in layers and maps colour numbers and colour texts to
 * localized names. The overload for a highlighter gathers its colours and sharing state and hands
 * them to the painting one, while both name lookups read the same table.
 */
#include "reader/highlighters/model/HighlighterSwatch.h"

#include "engine/highlights/KRHighlighter.h"
#include "platform/Localization.h"
#include "platform/assets/AssetCatalog.h"
#include "toolkit/images/ImageHelpers.h"
#include "toolkit/palette/ColorPalette.h"

#include <QPainter>

#include <array>

namespace highlighters {

namespace {

struct PlainColor {
    const char* name;
    const char* light;
};

// The order matters: plainColorName indexes this table by the enum's value, so 0 is Pink and 9 is
// Brown.
constexpr std::array<PlainColor, 10> plainColors = { {
    { "Pink", "#ffa0ea" },
    { "Yellow", "#f4ed75" },
    { "Green", "#a1ec80" },
    { "Blue", "#80e1fd" },
    { "Purple", "#aca6ff" },
    { "Red", "#ff7979" },
    { "Orange", "#ffc766" },
    { "Teal", "#47e6b4" },
    { "Dark Blue", "#8ac6ff" },
    { "Brown", "#e5be8b" },
} };

constexpr int side = 35;

// The canvas has its origin at the top left; every rectangle below is
// symmetric top to bottom or placed so that it reads the same either way.
QRectF flipped(double x, double y, double w, double h)
{
    // Measures y from the bottom edge. The sharing mark at y 8 with height 19 lands at 35 - 8 - 19
    // = 8, and the outer disc at 35 - 3 - 29 = 3.
    return QRectF(x, side - y - h, w, h);
}

} // namespace

QImage highlighterSwatch(
    const std::optional<QColor>& ring, const QColor& outer, const QColor& inner, bool withX, bool shared)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it is cleared before anything is drawn.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    if (ring) {
        // The pen is centred on the 33-wide circle, so the ring covers 0.5 to 34.5 and stays
        // inside the 35 pixels.
        p.setPen(QPen(*ring, 1.0));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(flipped(1, 1, 33, 33));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(outer);
    p.drawEllipse(flipped(3, 3, 29, 29));
    p.setBrush(inner);
    p.drawEllipse(flipped(4, 4, 27, 27));
    if (shared) {
        const QImage icon = platform::AssetCatalog::image(QStringLiteral("sharing_icon"));
        if (!icon.isNull()) {
            QColor tint(Qt::black);
            tint.setAlphaF(0.4f);
            p.drawImage(
                flipped(7, 8, 22, 19), toolkit::tintedImage(toolkit::resizedImage(icon, 22, 19), tint));
        }
    }
    if (withX) {
        const QImage icon = platform::AssetCatalog::image(QStringLiteral("x_medium_icon"));
        if (!icon.isNull()) {
            // The X is drawn last, over the sharing mark if there is one, and is white there
            // instead of grey.
            const QColor tint = shared ? QColor(0xFF, 0xFF, 0xFF) : QColor(0xDA, 0xDA, 0xDA);
            p.drawImage(
                flipped(7, 7, 21, 21), toolkit::tintedImage(toolkit::resizedImage(icon, 21, 21), tint));
        }
    }
    return image;
}

QImage highlighterSwatch(const std::shared_ptr<KRHighlighter>& highlighter)
{
    // No highlighter gives a null image, not an empty swatch.
    if (!highlighter)
        return {};
    return highlighterSwatch(std::nullopt, toolkit::colorFromHexString(highlighter->getDarkHexColor()),
        toolkit::colorFromHexString(highlighter->getHexColor()), false, highlighter->isShared());
}

QString plainColorName(KRHighlighterColorEnum color)
{
    // The range check keeps the index inside the table: 9 reads the last entry, 10 falls back to
    // the first.
    const auto& entry = color >= 1 && color <= 9 ? plainColors[std::size_t(color)] : plainColors[0];
    return platform::localized(QString::fromLatin1(entry.name));
}

QString plainColorName(const QString& hex)
{
    // "#ffa0ea" gives Pink, but "#FFA0EA" matches no entry and ends as Yellow.
    for (const auto& entry : plainColors)
        if (hex == QLatin1String(entry.light))
            return platform::localized(QString::fromLatin1(entry.name));
    return platform::localized(QStringLiteral("Yellow"));
}

} // namespace highlighters
