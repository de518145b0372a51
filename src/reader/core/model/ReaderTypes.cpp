/*
 * Maps panel types, fonts and content modes to raw numbers or display text, and raw numbers back
 * to types. The range checks and the title table rest on the declared order of the enums, so
 * reordering an enum changes what a raw value means.
 */
#include "reader/core/model/ReaderTypes.h"

#include <array>

namespace reader {

int rawValue(SplitViewControllerMasterVCType type)
{
    return static_cast<int>(type);
}

std::optional<SplitViewControllerMasterVCType> masterVCTypeFromRawValue(int raw)
{
    if (raw < 0 || raw > rawValue(SplitViewControllerMasterVCType::none))
        return std::nullopt;
    return static_cast<SplitViewControllerMasterVCType>(raw);
}

int rawValue(FontName font)
{
    return static_cast<int>(font);
}

std::optional<FontName> fontNameFromRawValue(int raw)
{
    if (raw < 0 || raw > rawValue(FontName::openDyslexic))
        return std::nullopt;
    return static_cast<FontName>(raw);
}

QString description(FontName font)
{
    // Indexed by raw value, so the order must follow FontName: 6 gives "Open Dyslexic". A font
    // added without a title here makes at() throw.
    static const std::array<const char*, 7> titles
        = { "Default font", "SansSerif", "Old Style", "Modern", "Humanist", "Monospace", "Open Dyslexic" };
    return QString::fromLatin1(titles.at(std::size_t(rawValue(font))));
}

QStringList fontTitles()
{
    QStringList titles;
    for (int raw = 0; raw <= rawValue(FontName::openDyslexic); ++raw)
        titles << description(*fontNameFromRawValue(raw));
    // The loop stays within the range fontNameFromRawValue accepts, so its result can be
    // dereferenced unchecked.
    return titles;
}

QString contentModeText(int mode)
{
    switch (mode) {
    case 0:
        return QStringLiteral("DAY");
    case 1:
        return QStringLiteral("NIGHT");
    case 2:
        return QStringLiteral("SEPIA");
    case 3:
        return QStringLiteral("CYAN");
    default:
        return QStringLiteral("UNKNOWN");
    }
}

} // namespace reader
