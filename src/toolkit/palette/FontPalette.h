/*
 * Lists the application's fixed fonts in two macro tables and turns them into accessor
 * declarations, so that an entry's name, weight and size are written in one place. A table takes a
 * macro as its argument and applies it to each row; here that yields declarations, and
 * FontPalette.cpp expands the same rows into definitions. The accessors return const references to
 * fonts that live until the program ends, while the two builder functions return a font by value.
 * A new font therefore needs just a new row.
 */
#pragma once

#include <QFont>

#include <optional>

namespace toolkit {

// The application's fixed fonts, each made once on first use and never
// changed. Sizes are in points of the view coordinate system (one point is
// one logical pixel). The Helvetica italic entries are none when no such
// font (nor a metric-compatible stand-in) is installed.
//
// Columns: entry name, kind, size.
#define RD_FONT_PALETTE(X)                                                                                   \
    X(systemFont8, Regular, 8)                                                                               \
    X(systemFont11, Regular, 11)                                                                             \
    X(systemFont12, Regular, 12)                                                                             \
    X(lightSystemFont12, Light, 12)                                                                          \
    X(boldSystemFont12, Bold, 12)                                                                            \
    X(systemFont13, Regular, 13)                                                                             \
    X(lightSystemFont13, Light, 13)                                                                          \
    X(mediumSystemFont13, Medium, 13)                                                                        \
    X(semiboldSystemFont13, Semibold, 13)                                                                    \
    X(boldSystemFont13, Bold, 13)                                                                            \
    X(systemFont14, Regular, 14)                                                                             \
    X(boldSystemFont14, Bold, 14)                                                                            \
    X(systemFont15, Regular, 15)                                                                             \
    X(lightSystemFont15, Light, 15)                                                                          \
    X(systemFont16, Regular, 16)                                                                             \
    X(lightSystemFont16, Light, 16)                                                                          \
    X(semiboldSystemFont16, Semibold, 16)                                                                    \
    X(boldSystemFont16, Bold, 16)                                                                            \
    X(mediumSystemFont16, Medium, 16)                                                                        \
    X(systemFont17, Regular, 17)                                                                             \
    X(lightSystemFont17, Light, 17)                                                                          \
    X(systemFont18, Regular, 18)                                                                             \
    X(semiboldSystemFont18, Semibold, 18)                                                                    \
    X(boldSystemFont18, Bold, 18)                                                                            \
    X(systemFont20, Regular, 20)                                                                             \
    X(lightSystemFont20, Light, 20)                                                                          \
    X(boldSystemFont20, Bold, 20)                                                                            \
    X(systemFont22, Regular, 22)                                                                             \
    X(lightSystemFont22, Light, 22)                                                                          \
    X(systemFont23, Regular, 23)                                                                             \
    X(systemFont24, Regular, 24)                                                                             \
    X(semiboldSystemFont24, Semibold, 24)                                                                    \
    X(boldSystemFont24, Bold, 24)                                                                            \
    X(boldSystemFont26, Bold, 26)                                                                            \
    X(mediumSystemFont30, Medium, 30)                                                                        \
    X(boldSystemFont36, Bold, 36)                                                                            \
    X(semiboldSystemFont38, Semibold, 38)                                                                    \
    X(systemFont40, Regular, 40)                                                                             \
    X(systemFont52, Regular, 52)                                                                             \
    X(boldSystemFont58, Bold, 58)                                                                            \
    X(systemFont64, Regular, 64)                                                                             \
    X(systemFont74, Regular, 74)

// These rows have no kind column, since the builder sets the normal weight itself, so the macro
// passed in takes two parameters instead of three. The accessors made from them return an
// optional, which a caller must test before using the font. A row added at the end needs a
// backslash on the line before it, or the table stops there.
#define RD_HELVETICA_FONTS(X)                                                                                \
    X(helveticaItalicFont13, 13)                                                                             \
    X(helveticaItalicFont14, 14)                                                                             \
    X(helveticaItalicFont16, 16)

// The kind column above names these values without the enum's name; the definition macro writes
// SystemFontWeight:: in front, so a row with an unlisted kind does not compile. A value added here
// also needs a case in the switch of systemFont, which has no default: without one the font would
// keep the weight of the application font.
enum class SystemFontWeight { Regular, Light, Medium, Semibold, Bold };

// The system font of a size and weight (a new font each call; the palette
// entries keep theirs).
QFont systemFont(double size, SystemFontWeight weight = SystemFontWeight::Regular);
// "Helvetica" italic of a size at the normal weight, or a stand-in family
// that matches its metrics; none when neither is installed.
std::optional<QFont> helveticaItalicFont(double size);

// Each row passes three arguments, so the macro takes three although a declaration needs the name
// alone. The row X(boldSystemFont12, Bold, 12) becomes const QFont& boldSystemFont12(); and a
// change to a row's weight or size leaves its declaration as it was.
#define RD_FONT_ACCESSOR(name, kind, size) const QFont& name();
// Expanded inside the namespace, so the accessors are toolkit::systemFont13() and so on. A name
// listed twice passes here, because a function may be declared repeatedly, but fails in
// FontPalette.cpp as a second definition.
RD_FONT_PALETTE(RD_FONT_ACCESSOR)
#undef RD_FONT_ACCESSOR

#define RD_HELVETICA_ACCESSOR(name, size) const std::optional<QFont>& name();
RD_HELVETICA_FONTS(RD_HELVETICA_ACCESSOR)
#undef RD_HELVETICA_ACCESSOR

} // namespace toolkit
