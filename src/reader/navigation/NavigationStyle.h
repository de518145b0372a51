#pragma once

#include "toolkit/palette/ColorRole.h"
#include "toolkit/views/AttributedString.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

namespace navigation {

// The colours the navigation panels write their texts in, by role: each
// follows the reading theme of the panel.
inline constexpr toolkit::ColorRole textGrey = toolkit::ColorRole::PanelText;
inline constexpr toolkit::ColorRole textDark = toolkit::ColorRole::Text;
inline constexpr toolkit::ColorRole textLight = toolkit::ColorRole::SecondaryText;
inline constexpr toolkit::ColorRole rowWhite = toolkit::ColorRole::Ground;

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

inline toolkit::AttributedString styled(const QString& text, const QFont& font, toolkit::ColorRole role,
    std::optional<Qt::Alignment> alignment = std::nullopt, bool truncatesTail = false)
{
    toolkit::AttributedString result = styled(text, font, QColor(), alignment, truncatesTail);
    result.attributes.foregroundColor = std::nullopt;
    result.attributes.foregroundRole = role;
    return result;
}

} // namespace navigation
