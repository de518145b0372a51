#pragma once

// What the cascade computes for one element, in the units the layout uses
// (CSS pixels; the page view scales them with the reader's text size).

#include <QColor>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

namespace engine::css {

enum class Display : std::uint8_t {
    Inline,
    Block,
    InlineBlock,
    ListItem,
    Table,
    TableRowGroup,
    TableRow,
    TableCell,
    TableCaption,
    TableColumn,
    None,
};

enum class TextAlign : std::uint8_t { Start, Left, Right, Center, Justify };
enum class WhiteSpace : std::uint8_t { Normal, NoWrap, Pre, PreWrap, PreLine };
enum class TextTransform : std::uint8_t { None, Uppercase, Lowercase, Capitalize };
enum class VerticalAlign : std::uint8_t { Baseline, Super, Sub };
enum class ListStyle : std::uint8_t {
    Disc,
    Circle,
    Square,
    Decimal,
    LowerAlpha,
    UpperAlpha,
    LowerRoman,
    UpperRoman,
    None
};
enum class Direction : std::uint8_t { Unset, LeftToRight, RightToLeft };
enum class Float : std::uint8_t { None, Left, Right };
enum class BorderStyle : std::uint8_t { None, Solid, Dashed, Dotted, Double, Groove, Ridge, Inset, Outset };

// Sides in CSS order.
enum Side { Top = 0, Right = 1, Bottom = 2, Left = 3 };

struct ComputedStyle {
    // Inherited.
    QStringList fontFamilies; // as the book names them, generic names included; empty: the page's own
    double fontSize = 16;
    int fontWeight = 400;
    bool italic = false;
    bool smallCaps = false;
    QColor color; // invalid: the page's text colour
    TextAlign textAlign = TextAlign::Start;
    double textIndent = 0;
    // A number: a multiple of each element's own font size, inherited as
    // the number; 0 for normal (or when lineHeightPx holds the length).
    double lineHeight = 0;
    // A length (px, em, %, …) computed once where it is given and
    // inherited as that length; 0 when the line height is a number.
    double lineHeightPx = 0;
    double rootFontSize = 16; // the top element's font size, what rem is of
    WhiteSpace whiteSpace = WhiteSpace::Normal;
    TextTransform textTransform = TextTransform::None;
    bool hyphens = false; // hyphens: auto
    QString language; // xml:lang / lang, else the book's
    ListStyle listStyle = ListStyle::Disc;
    Direction direction = Direction::Unset;
    bool underline = false; // text decorations reach the inline content below
    bool lineThrough = false;
    bool overline = false;
    bool hidden = false; // visibility: hidden

    // Not inherited.
    Display display = Display::Inline;
    std::array<double, 4> margin {};
    std::array<double, 4> padding {};
    std::array<double, 4> borderWidth {};
    std::array<BorderStyle, 4> borderStyle {};
    std::array<QColor, 4> borderColor {};
    QColor background; // invalid: none
    VerticalAlign verticalAlign = VerticalAlign::Baseline;
    Float floating = Float::None;
    bool breakBefore = false;
    bool breakAfter = false;
    bool borderCollapse = false; // inherited in CSS; only tables read it
    double width = -1; // px; -1 for auto (tables and images read it)
    double widthPercent = -1;
    // A margin, padding or indent was a share of the containing width.
    bool percentOfWidth = false;
    // A pseudo-element's content: the value as written, then (once the
    // cascade resolved it for its element) the text it shows.
    QString content;

    // The distance between the baselines of its lines, in px; 0 for normal.
    double linePitch() const { return lineHeightPx > 0 ? lineHeightPx : lineHeight * fontSize; }

    bool isBlockLevel() const
    {
        return display == Display::Block || display == Display::ListItem || display == Display::Table
            || display == Display::TableCaption;
    }
    bool hasBorder() const
    {
        for (int s = 0; s < 4; ++s)
            if (borderWidth[static_cast<std::size_t>(s)] > 0
                && borderStyle[static_cast<std::size_t>(s)] != BorderStyle::None)
                return true;
        return false;
    }

    // A copy with the inherited properties only (what a child starts from).
    ComputedStyle inherited() const;
};

} // namespace engine::css
