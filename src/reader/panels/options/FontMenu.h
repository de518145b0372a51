#pragma once

#include "reader/core/model/ReaderTypes.h"

#include <QFont>
#include <QString>

namespace options {

// The font family of a chooser title by its English name; any other title
// is the default font.
reader::FontName fontNameFromTitle(const QString& title);

// The 14-point face a font's chooser item is shown in: its first family,
// else its second, else the system font, as the platform's font lookup finds
// them.
QFont menuFont(reader::FontName font);

} // namespace options
