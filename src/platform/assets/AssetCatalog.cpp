/*
 * Serves images, icons and named colours from the Qt resources, and decides whether the
 * application looks light or dark. One catalogue per process holds the colours, read in full at
 * first use, and the images, added one by one as they are asked for. A colour lookup without an
 * appearance asks AppearanceState first, then picks the variant. Icons bypass the catalogue and
 * are built anew at each call.
 */
#include "platform/assets/AssetCatalog.h"

#include "log/Log.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QIcon>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QStyle>
#include <QSvgRenderer>

// Stays outside the namespace because Q_INIT_RESOURCE declares an external function, which would
// otherwise be looked for inside platform.
static void initAssetResources()
{
    Q_INIT_RESOURCE(assets);
}

namespace platform {
namespace {

struct NamedColor {
    QColor light;
    std::optional<QColor> dark;
};

struct Catalog {
    bool loaded = false;
    QHash<QString, NamedColor> colors;
    QHash<QString, QImage> images;
};

Catalog& catalog()
{
    static Catalog c;
    return c;
}

// Empty means nothing is forced and the setting or the palette decides.
std::optional<Appearance>& forced()
{
    static std::optional<Appearance> value;
    return value;
}

// Colours in the catalogue file are "#RRGGBB" or "#RRGGBBAA".
std::optional<QColor> parseCatalogColor(const QString& text)
{
    QString hex = text.trimmed();
    if (hex.startsWith(QLatin1Char('#')))
        hex.remove(0, 1);
    bool ok = false;
    const unsigned value = hex.toUInt(&ok, 16);
    // Six digits give an opaque colour, eight put alpha last: "#33669980" is red 51, green 102,
    // blue 153, alpha 128. QColor's own eight-digit text form has alpha first, so it cannot read
    // these strings.
    if (!ok || (hex.size() != 6 && hex.size() != 8))
        return std::nullopt;
    if (hex.size() == 6)
        return QColor((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
    return QColor((value >> 24) & 0xFF, (value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
}

void loadColors(Catalog& c, const QByteArray& json)
{
    // Cleared before parsing, so unreadable JSON leaves no colours rather than the old ones.
    c.colors.clear();
    QJsonParseError error {};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (!doc.isObject()) {
        LOG_ERROR("asset colours unreadable: {}", error.errorString());
        return;
    }
    const QJsonObject root = doc.object();
    for (auto it = root.begin(); it != root.end(); ++it) {
        const QJsonObject entry = it.value().toObject();
        const auto light = parseCatalogColor(entry.value(QStringLiteral("light")).toString());
        // A value that is not an object reads as an empty one and is skipped here as well.
        if (!light) {
            LOG_ERROR("asset colour {} has no light variant", it.key());
            continue;
        }
        // A missing or malformed dark text becomes an empty optional, and the light colour then
        // serves both appearances.
        c.colors.insert(
            it.key(), { *light, parseCatalogColor(entry.value(QStringLiteral("dark")).toString()) });
    }
}

Catalog& loadedCatalog()
{
    Catalog& c = catalog();
    if (!c.loaded) {
        initAssetResources();
        QFile file(QStringLiteral(":/assets/colors.json"));
        if (file.open(QIODevice::ReadOnly))
            loadColors(c, file.readAll());
        else
            LOG_ERROR("asset colours missing from the resources");
        // Set even when the file could not be opened, so the error is logged once and not at every
        // lookup.
        c.loaded = true;
    }
    return c;
}

// A PNG wins over an SVG of the same name. The SVG is drawn at its own default size; an invalid or
// absent one gives a null image.
QImage loadImage(const QString& name)
{
    const QString base = QStringLiteral(":/assets/images/") + name;
    if (QFile::exists(base + QStringLiteral(".png")))
        return QImage(base + QStringLiteral(".png"));
    if (QFile::exists(base + QStringLiteral(".svg"))) {
        QSvgRenderer renderer(base + QStringLiteral(".svg"));
        if (!renderer.isValid())
            return {};
        QImage image(renderer.defaultSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        return image;
    }
    return {};
}

} // namespace

Appearance AppearanceState::fromWindowColor(const QColor& window)
{
    // Lightness runs from 0 to 255, so 127 is dark and 128 is light.
    return window.lightness() < 128 ? Appearance::Dark : Appearance::Light;
}

// The forced appearance comes first, then the setting, then the palette. A setting with any other
// text than "Dark" or "Light" falls through to the palette.
Appearance AppearanceState::current()
{
    if (forced())
        return *forced();
    const auto style = UserDefaults::standard().stringForKey(QStringLiteral("InterfaceStyle"));
    if (style == QStringLiteral("Dark"))
        return Appearance::Dark;
    if (style == QStringLiteral("Light"))
        return Appearance::Light;
    return fromWindowColor(QGuiApplication::palette().color(QPalette::Window));
}

void AppearanceState::forceLight()
{
    forced() = Appearance::Light;
    // Without a QApplication there is no palette to install, but the forced value above still
    // holds.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QPalette light = app->style() ? app->style()->standardPalette() : QPalette();
        // The style's standard palette may itself be dark; one built from a light grey (lightness
        // 239) then replaces it.
        if (fromWindowColor(light.color(QPalette::Window)) == Appearance::Dark)
            light = QPalette(QColor(0xEF, 0xEF, 0xEF));
        QApplication::setPalette(light);
    }
}

void AppearanceState::setForced(std::optional<Appearance> appearance)
{
    forced() = appearance;
}

QImage AssetCatalog::image(const QString& name)
{
    Catalog& c = loadedCatalog();
    auto it = c.images.find(name);
    if (it == c.images.end())
        it = c.images.insert(name, loadImage(name));
    return it.value();
}

QImage AssetCatalog::brandImage(const QString& name)
{
    QImage found = image(name);
    return found.isNull() ? image(QStringLiteral("missing_image")) : found;
}

QIcon AssetCatalog::icon(const QString& name)
{
    const QString base = QStringLiteral(":/assets/images/") + name;
    if (QFile::exists(base + QStringLiteral(".png")))
        return QIcon(base + QStringLiteral(".png"));
    QSvgRenderer renderer(base + QStringLiteral(".svg"));
    if (!renderer.isValid())
        return {};
    QIcon result;
    // Pixmaps are made at these seven sizes only; QIcon serves other sizes from them.
    for (const int size : { 16, 24, 32, 48, 64, 128, 256 }) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, size, size));
        // Ends the drawing before the image is turned into a pixmap.
        painter.end();
        result.addPixmap(QPixmap::fromImage(image));
    }
    return result;
}

bool AssetCatalog::hasImage(const QString& name)
{
    return !image(name).isNull();
}

std::optional<QColor> AssetCatalog::color(const QString& name)
{
    return color(name, AppearanceState::current());
}

std::optional<QColor> AssetCatalog::color(const QString& name, Appearance appearance)
{
    const Catalog& c = loadedCatalog();
    const auto it = c.colors.constFind(name);
    if (it == c.colors.constEnd())
        return std::nullopt;
    if (appearance == Appearance::Dark && it->dark)
        return *it->dark;
    return it->light;
}

QStringList AssetCatalog::colorNames()
{
    QStringList names = loadedCatalog().colors.keys();
    // QHash keeps no order, so sorting makes the result repeatable.
    names.sort();
    return names;
}

void AssetCatalog::loadColorsForTesting(const QByteArray& json)
{
    // Loading first sets the loaded flag; otherwise the next lookup would read the resource file
    // over the test colours.
    Catalog& c = loadedCatalog();
    if (json.isEmpty()) {
        c.loaded = false;
        loadedCatalog();
        return;
    }
    loadColors(c, json);
}

void AssetCatalog::resetForTesting()
{
    // Takes the catalogue without loading it, so the next lookup does the reading. A forced
    // appearance is left as it is.
    Catalog& c = catalog();
    c.loaded = false;
    c.colors.clear();
    c.images.clear();
}

} // namespace platform
