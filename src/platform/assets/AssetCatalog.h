#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

#include <optional>

class QIcon;

namespace platform {

enum class Appearance { Light, Dark };

// The application's light or dark appearance. Qt 6.4 has no colour-scheme
// query: the appearance is dark when the application palette's window colour
// is dark, unless the setting "InterfaceStyle" ("Light" or "Dark") or a
// forced appearance says otherwise.
class AppearanceState {
public:
    static Appearance current();
    // Installs a light palette and keeps the light appearance from now on.
    static void forceLight();
    // Sets or clears the forced appearance (tests, and forceLight).
    static void setForced(std::optional<Appearance> appearance);
    // Decides from a palette's window lightness.
    static Appearance fromWindowColor(const QColor& window);
};

// Images and named colours of the application, from Qt resources under
// ":/assets": images/<name>.svg or images/<name>.png, and colors.json, which
// maps a colour name to { "light": "#RRGGBB[AA]", "dark": ... }.
class AssetCatalog {
public:
    // The image of a name; a null image when the catalogue has none.
    static QImage image(const QString& name);
    // Brand images: the image of a name, or "missing_image" when it has none.
    static QImage brandImage(const QString& name);
    static bool hasImage(const QString& name);
    // The image of a name as an icon: a drawing (SVG) is rendered at every
    // size an icon is asked for; a null icon when the catalogue has none.
    static QIcon icon(const QString& name);

    // The colour of a name for the current appearance (the light variant when
    // the colour has no dark one); none when the catalogue has no such colour.
    static std::optional<QColor> color(const QString& name);
    static std::optional<QColor> color(const QString& name, Appearance appearance);
    static QStringList colorNames();

    // Replaces the named colours by those of a colors.json text (tests); an
    // empty text restores the resource file.
    static void loadColorsForTesting(const QByteArray& json);
    static void resetForTesting();
};

} // namespace platform
