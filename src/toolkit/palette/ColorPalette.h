#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

namespace toolkit {

// The application's fixed colours. Each entry is made on first use; entries
// with an asset name may be replaced once at start-up by the asset catalogue
// colour of that name (replaceAssetColor), which changes every entry listed
// under the name and nothing else.
//
// Columns: entry name, kind (Hex: text for colorFromHexString, Rgba: red,
// green, blue, alpha components, Clear), value, asset name ("" for none).
#define RD_COLOR_PALETTE(X)                                                                                  \
    X(lightBlueHighlightColor, Hex, ("#EAF7FC"), "")                                                         \
    X(defaultColor4A, Hex, ("#00A7DB"), "")                                                                  \
    X(defaultColor6A, Hex, ("#007FAD"), "")                                                                  \
    X(defaultColor7A, Hex, ("#006C94"), "")                                                                  \
    X(defaultColor8A, Hex, ("#005A75"), "")                                                                  \
    X(printAccentColor, Hex, ("#00465C"), "")                                                                \
    X(defaultColor10A, Hex, ("#003342"), "")                                                                 \
    X(assignmentProgressColor, Hex, ("#E06107"), "")                                                         \
    X(defaultColor6B, Hex, ("#CA500F"), "")                                                                  \
    X(defaultColor8B, Hex, ("#983600"), "")                                                                  \
    X(selectedTabIconTintColor, Hex, ("#91A3D4"), "")                                                        \
    X(defaultColor8C, Hex, ("#334A88"), "")                                                                  \
    X(defaultColor9C, Hex, ("#24386E"), "")                                                                  \
    X(defaultColor10C, Hex, ("#002244"), "")                                                                 \
    X(labelButtonIconTintColor, Hex, ("#35851F"), "")                                                        \
    X(accentPurpleColor, Hex, ("#684182"), "")                                                               \
    X(completeGreenColor, Hex, ("#21A921"), "")                                                              \
    X(darkPurpleColor, Hex, ("#5E3C75"), "")                                                                 \
    X(sepiaButtonColor, Hex, ("#E9DCD0"), "")                                                                \
    X(sepiaButtonTextColor, Hex, ("#4C331C"), "")                                                            \
    X(cyanButtonColor, Hex, ("#D4E9F1"), "")                                                                 \
    X(reviewBlueColor, Hex, ("#425BA1"), "")                                                                 \
    X(reviewGreenColor, Hex, ("C1EBC3"), "")                                                                 \
    X(reviewRedColor, Hex, ("FED7DA"), "")                                                                   \
    X(dayPageColor, Hex, ("#FFFFFF"), "")                                                                    \
    X(nightPageColor, Hex, ("#2F2F38"), "")                                                                  \
    X(sepiaPageColor, Hex, ("#E7DCD1"), "")                                                                  \
    X(cyanPageColor, Hex, ("#D8E8F0"), "")                                                                   \
    X(cloud1Color, Hex, ("#FAFAFA"), "ColorPaletteCloud1")                                                   \
    X(cloud2Color, Hex, ("#F6F6F6"), "ColorPaletteCloud2")                                                   \
    X(cloud3Color, Hex, ("#ECECEC"), "ColorPaletteCloud3")                                                   \
    X(cloud4Color, Hex, ("#DADADA"), "ColorPaletteCloud4")                                                   \
    X(cloud6Color, Hex, ("#757575"), "ColorPaletteCloud6")                                                   \
    X(cloud8Color, Hex, ("#525252"), "ColorPaletteCloud8")                                                   \
    X(cloud9Color, Hex, ("#3C3C3C"), "ColorPaletteCloud9")                                                   \
    X(cloud10Color, Hex, ("#1C1C1C"), "ColorPaletteCloud10")                                                 \
    X(darkGreyColor, Hex, ("#3C3C3C"), "")                                                                   \
    X(figureViewerIconColor, Hex, ("#646464"), "")                                                           \
    X(figureViewerBorderColor, Hex, ("#F6F6F6"), "")                                                         \
    X(notebookIconTintColor, Hex, ("#757575"), "")                                                           \
    X(midGreyBorderColor, Hex, ("#949494"), "")                                                              \
    X(darkSlateColor, Hex, ("#2F2F39"), "")                                                                  \
    X(ninja10CColor, Hex, ("#2F2F39"), "ColorPaletteNinja10C")                                               \
    X(cherry2DColor, Hex, ("#CC313D"), "ColorPaletteCherry2D")                                               \
    X(blackOrWhiteColor, Hex, ("#000000"), "NeutralPaletteBlackOrWhite")                                     \
    X(coverBackdropColor, Hex, ("#000000"), "")                                                              \
    X(errorTextColor, Hex, ("#FF0000"), "NeutralPaletteErrorText")                                           \
    X(searchResultBackgroundColor, Hex, ("#FFFF00"), "NeutralPaletteSearchResultBackground")                 \
    X(transparentColor, Clear, (""), "")                                                                     \
    X(selectedCardBorderColor, Hex, ("#53A3F9"), "")                                                         \
    X(focusRingColor, Hex, ("#59A9FF"), "")                                                                  \
    X(focusRingStartColor, Rgba, (0x53 / 255.0, 0xA3 / 255.0, 0xF9 / 255.0, 0.0), "")                        \
    X(librarySearchBackgroundColor, Hex, ("#F0F0F0"), "")                                                    \
    X(contentMatchHoverColor, Hex, ("#E0E0E0"), "")                                                          \
    X(blackAlpha10Color, Rgba, (0, 0, 0, 0.1), "")                                                           \
    X(blackAlpha15Color, Rgba, (0, 0, 0, 0.15), "")                                                          \
    X(blackAlpha20Color, Rgba, (0, 0, 0, 0.2), "")                                                           \
    X(blackAlpha30Color, Rgba, (0, 0, 0, 0.3), "")                                                           \
    X(blackAlpha40Color, Rgba, (0, 0, 0, 0.4), "")                                                           \
    X(blackAlpha50Color, Rgba, (0, 0, 0, 0.5), "")                                                           \
    X(blackAlpha70Color, Rgba, (0, 0, 0, 0.7), "")                                                           \
    X(dropShadowStyle2Color, Rgba, (0, 0, 0, 0.8), "NeutralPaletteDropShadowStyle2")                         \
    X(toastBackgroundColor, Rgba, (0.1, 0.11, 0.12, 0.85), "NeutralPaletteToastBackground")                  \
    X(openBookHoverTextColor, Rgba, (1, 1, 1, 0.9), "NeutralPaletteOpenBookHoverText")                       \
    X(infoButtonHoverColor, Rgba, (0.8, 0.8, 0.8, 1), "NeutralPaletteInfoButtonHover")                       \
    X(neutral2GColor, Hex, ("#FFFFFF"), "NeutralPaletteColor2G")                                             \
    X(neutral3GColor, Hex, ("#0000FF"), "NeutralPaletteColor3G")                                             \
    X(tabDividerColor, Hex, ("#AAAAAA"), "TabDivider")                                                       \
    X(tabDropShadowColor, Hex, ("#CECECE"), "TabDropShadow")                                                 \
    X(confidenceGreenColor, Hex, ("#67BE6C"), "")                                                            \
    X(confidenceRedColor, Hex, ("#ED6856"), "")                                                              \
    X(confidenceGreyColor, Hex, ("#B3B3B3"), "")

enum class PaletteColor {
#define RD_PALETTE_ENUM(name, kind, value, asset) name,
    RD_COLOR_PALETTE(RD_PALETTE_ENUM)
#undef RD_PALETTE_ENUM
};

// Parses a hexadecimal colour text: characters that are not letters or digits
// are trimmed from both ends; 8 digits are AARRGGBB, 6 RRGGBB, 3 RGB (each
// digit doubled). Reading stops at the first character that is not a
// hexadecimal digit (an "0x" prefix is read over). Any other length is
// malformed: it is logged as an error and gives the clear colour.
QColor colorFromHexString(const QString& text);

// The catalogue colour named prefix + index (for example "Theme6A" + 3), or
// the fallback when the catalogue has none or the system predates named
// colours (10.14).
QColor namedColor(const QString& prefix, int index, const QColor& fallback);

class ColorPalette {
public:
    static QColor color(PaletteColor entry);
    static QString name(PaletteColor entry);
    // The asset name of an entry, "" when it has none.
    static QString assetName(PaletteColor entry);
    static int count();

    // The asset names that entries follow, in table order, without repeats.
    static QStringList assetColorNames();
    // Sets every entry listed under the asset name to the colour; answers how
    // many entries changed.
    static int replaceAssetColor(const QString& assetName, const QColor& color);
    // Back to the table values (tests).
    static void resetForTesting();
};

#define RD_PALETTE_ACCESSOR(name, kind, value, asset)                                                        \
    inline QColor name()                                                                                     \
    {                                                                                                        \
        return ColorPalette::color(PaletteColor::name);                                                      \
    }
RD_COLOR_PALETTE(RD_PALETTE_ACCESSOR)
#undef RD_PALETTE_ACCESSOR

} // namespace toolkit
