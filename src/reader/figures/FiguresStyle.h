#pragma once

// Colours, fonts and small text helpers the figures views share.

#include "platform/Localization.h"
#include "toolkit/palette/Theme.h"

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QString>

namespace figures {

inline QColor hex(const char* value)
{
    return QColor(QString::fromLatin1(value));
}

inline QFont systemFont(double size, bool bold = false)
{
    QFont font;
    font.setPointSizeF(size);
    font.setBold(bold);
    return font;
}

inline void styleLabel(QLabel* label, const QColor& color, const QFont& font)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    label->setFont(font);
}

// The label's text colour by role: it follows the reading theme.
inline void styleLabel(QLabel* label, toolkit::ColorRole role, const QFont& font)
{
    toolkit::setTextRole(label, role);
    label->setFont(font);
}

// The label's text colour: its own by day, the role's at night.
inline void styleLabel(QLabel* label, toolkit::ColorRole role, const QColor& day, const QFont& font)
{
    toolkit::onThemeColor(
        label, role, day,
        [label](const QColor& color) {
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, color);
            label->setPalette(palette);
        },
        QStringLiteral("labelText"));
    label->setFont(font);
}

// A thin line's colour: its own by day, the role's at night.
inline void styleLine(QWidget* line, const QColor& day)
{
    toolkit::onThemeColor(
        line, toolkit::ColorRole::Separator, day,
        [line](const QColor& color) { line->setStyleSheet(QStringLiteral("color: %1;").arg(color.name())); },
        QStringLiteral("lineColor"));
}

inline QString loc(const char* key)
{
    return platform::localized(QString::fromUtf8(key));
}

// "Chapter %@, 1 figure" or "Chapter %@, %d figures".
inline QString chapterLabel(const QString& title, std::size_t count)
{
    if (count == 1)
        return loc("Chapter %@, 1 figure").replace(QStringLiteral("%@"), title);
    return loc("Chapter %@, %d figures")
        .replace(QStringLiteral("%@"), title)
        .replace(QStringLiteral("%d"), QString::number(count));
}

inline QString figuresCount(std::size_t count)
{
    return loc("%d Figures").replace(QStringLiteral("%d"), QString::number(count));
}

} // namespace figures
