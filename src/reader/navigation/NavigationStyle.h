#pragma once

#include "toolkit/views/AttributedString.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

namespace navigation {

// The colours the navigation panels write their texts in.
inline const QColor textGrey { 0x52, 0x52, 0x52 };
inline const QColor textDark { 0x1C, 0x1C, 0x1C };
inline const QColor textLight { 0x75, 0x75, 0x75 };
inline const QColor rowWhite { 0xFF, 0xFF, 0xFF };

// A chapter's title for the phrases that already say "Chapter": a title that
// begins with the word itself ("Chapter 1") loses it, so that a reader does
// not hear it twice.
inline QString chapterTitleForPhrase(const QString& title)
{
    static const QString word = QStringLiteral("Chapter ");
    const QString trimmed = title.trimmed();
    if (trimmed.startsWith(word, Qt::CaseInsensitive) && trimmed.size() > word.size())
        return trimmed.mid(word.size()).trimmed();
    return title;
}

inline toolkit::AttributedString styled(const QString& text, const QFont& font, const QColor& color,
    std::optional<Qt::Alignment> alignment = std::nullopt, bool truncatesTail = false)
{
    toolkit::AttributedString result;
    result.string = text;
    result.attributes.font = font;
    result.attributes.foregroundColor = color;
    result.attributes.alignment = alignment;
    result.attributes.truncatesTail = truncatesTail;
    return result;
}

} // namespace navigation
