#pragma once

#include "reader/core/model/ReaderTypes.h"

#include <QFont>
#include <QString>

namespace options {

// The font family of a chooser title by its English name; any other title
// is the default font.
reader::FontName fontNameFromTitle(const QString& title);

// The 14-point face a font's chooser item is shown in: the installed family
// nearest to its first family, else to its second (the platform's font
// matcher), else the system font.
QFont menuFont(reader::FontName font);

} // namespace options
