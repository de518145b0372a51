#pragma once

#include "toolkit/palette/ColorPalette.h"
#include "toolkit/palette/FontPalette.h"

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QString>

namespace library::info {

inline QColor hex(const char* text)
{
    return toolkit::colorFromHexString(QString::fromLatin1(text));
}

// Shows the text in the font and colour.
inline void setStyledText(QLabel* label, const QString& text, const QFont& font, const QColor& color)
{
    if (!label)
        return;
    label->setText(text);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    label->setPalette(palette);
}

inline QFont boldFont(double size)
{
    return toolkit::systemFont(size, toolkit::SystemFontWeight::Bold);
}

// "1 Result", else the decimal count (with the locale's grouping) in "%@ results".
QString resultCountText(int count);

} // namespace library::info
