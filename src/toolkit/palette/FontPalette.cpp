/*
 * Builds the fonts behind the palette's accessors, from the application font or from the first
 * installed family of a Helvetica-like list. Two macros expand the header's tables into one
 * function per entry. Each function holds its font in a local static, so the builder runs once, on
 * first use, and later calls hand out the same reference.
 */
#include "toolkit/palette/FontPalette.h"

#include <QFontDatabase>
#include <QGuiApplication>

namespace toolkit {

QFont systemFont(double size, SystemFontWeight weight)
{
    QFont font = QGuiApplication::font();
    // Adding 0.5 before the cast rounds a positive size to the nearest whole pixel: 12.4 gives 12,
    // 12.5 gives 13.
    font.setPixelSize(static_cast<int>(size + 0.5));
    switch (weight) {
    case SystemFontWeight::Regular:
        font.setWeight(QFont::Normal);
        break;
    case SystemFontWeight::Light:
        font.setWeight(QFont::Light);
        break;
    case SystemFontWeight::Medium:
        font.setWeight(QFont::Medium);
        break;
    case SystemFontWeight::Semibold:
        font.setWeight(QFont::DemiBold);
        break;
    case SystemFontWeight::Bold:
        font.setWeight(QFont::Bold);
        break;
    }
    return font;
}

std::optional<QFont> helveticaItalicFont(double size)
{
    // Linux desktops carry Helvetica's metric-compatible stand-ins rather
    // than the family itself.
    for (const char* family : { "Helvetica", "Nimbus Sans", "Nimbus Sans L", "Liberation Sans" }) {
        const QString name = QString::fromLatin1(family);
        // QFont accepts the name of a family that is not installed and quietly draws with another,
        // so presence is checked first.
        if (!QFontDatabase::hasFamily(name))
            continue;
        QFont font(name);
        font.setPixelSize(static_cast<int>(size + 0.5));
        font.setItalic(true);
        font.setWeight(QFont::Normal);
        return font;
    }
    return std::nullopt;
}

// The static also freezes the application font as it was at the first call: a later
// QGuiApplication::setFont does not reach an entry already used. Entries are to be called once the
// application object exists.
#define RD_FONT_DEFINITION(name, kind, size)                                                                 \
    const QFont& name()                                                                                      \
    {                                                                                                        \
        static const QFont font = systemFont(size, SystemFontWeight::kind);                                  \
        return font;                                                                                         \
    }
RD_FONT_PALETTE(RD_FONT_DEFINITION)
#undef RD_FONT_DEFINITION

#define RD_HELVETICA_DEFINITION(name, size)                                                                  \
    const std::optional<QFont>& name()                                                                       \
    {                                                                                                        \
        static const std::optional<QFont> font = helveticaItalicFont(size);                                  \
        return font;                                                                                         \
    }
RD_HELVETICA_FONTS(RD_HELVETICA_DEFINITION)
#undef RD_HELVETICA_DEFINITION

} // namespace toolkit
