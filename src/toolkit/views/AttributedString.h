#pragma once

#include "toolkit/palette/ColorRole.h"

#include <QColor>
#include <QFont>
#include <QMetaType>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

class QPainter;

namespace toolkit {

// Attributes that apply to a whole string.
struct TextAttributes {
    std::optional<QFont> font;
    std::optional<QColor> foregroundColor;
    std::optional<Qt::Alignment> alignment;
    bool truncatesTail = false;
    // The colour's role: the text follows the reading theme it is shown in
    // (it wins over foregroundColor).
    std::optional<ColorRole> foregroundRole = std::nullopt;

    QFont effectiveFont() const;
    friend bool operator==(const TextAttributes&, const TextAttributes&) = default;
};

// A string with its attributes, as buttons and labels take titles.
struct AttributedString {
    QString string;
    TextAttributes attributes;

    // The size of the string drawn on one line.
    QSizeF size() const;
    // Draws on one line with its top-left corner at the point.
    void drawAt(QPainter& painter, const QPointF& point) const;
    // Draws into a rectangle, clipped to it, following the alignment and the
    // tail truncation.
    void drawIn(QPainter& painter, const QRectF& rect) const;

    friend bool operator==(const AttributedString&, const AttributedString&) = default;
};

} // namespace toolkit

Q_DECLARE_METATYPE(toolkit::AttributedString)
