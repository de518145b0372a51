/*
 * Turns a chooser title into a font value, and a font value into the face its menu item is drawn
 * with; both fall back rather than fail.
 */
#include "reader/panels/options/FontMenu.h"

#include "platform/FontMatcher.h"
#include "toolkit/palette/FontPalette.h"

#include <QStringList>

namespace options {

namespace {

constexpr double menuFontSize = 14;

// Candidates in order of preference: menuFont takes the first one that has a nearest installed
// family, and an empty list sends it straight to the system font.
QStringList families(reader::FontName font)
{
    using reader::FontName;
    switch (font) {
    case FontName::nominal:
        return {};
    case FontName::sansSerif:
        return { "Helvetica", "Avenir-Book" };
    case FontName::oldStyle:
        return { "Palatino", "Palatino-Roman" };
    case FontName::modern:
        return { "Georgia", "Didot" };
    case FontName::humanist:
        return { "Arial", "GillSans" };
    case FontName::monospace:
        return { "Andale Mono", "Courier" };
    case FontName::openDyslexic:
        return { "OpenDyslexic-Regular" };
    }
    return {};
}

} // namespace

reader::FontName fontNameFromTitle(const QString& title)
{
    // The bounds must cover every raw value of FontName, since a font outside 0 to 6 would resolve
    // to nominal.
    for (int raw = 0; raw <= 6; ++raw) {
        const auto font = reader::fontNameFromRawValue(raw);
        if (font && reader::description(*font) == title)
            return *font;
    }
    return reader::FontName::nominal;
}

QFont menuFont(reader::FontName font)
{
    // The names are the typefaces' own; this system has their nearest
    // installed families under other names.
    for (const QString& family : families(font)) {
        const QString installed = platform::FontMatcher::nearestFamily(family);
        if (!installed.isEmpty()) {
            QFont face(installed);
            face.setFamilies({ installed });
            face.setPointSizeF(menuFontSize);
            return face;
        }
    }
    return toolkit::systemFont(menuFontSize);
}

} // namespace options
