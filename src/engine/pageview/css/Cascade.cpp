/*
 * Computes the style of an element, or of its ::before or ::after text, from the built-in sheet,
 * the author's sheet, presentational attributes and the style attribute. The constructor sorts the
 * rules into buckets; styleOf and pseudoStyleOf then both go through compute, which ranks the
 * matching declarations, lets Winners keep the strongest string for each longhand and has
 * applyValue turn the strings into pixels, colours and enums. A style starts from the inherited
 * part of its parent's, so callers work from the root downwards. The buckets point at rules in the
 * author's sheet, which must therefore outlive the Cascade and stay unchanged.
 */
#include "engine/pageview/css/Cascade.h"

#include "engine/books/HtmlTree.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace engine::css {

// Starts from a default style and copies just the fields that pass to children. Whatever is not
// copied, such as display, margins, padding, borders, background, width, content and float, is
// back at its default for the child. A new field that should inherit has to be added here, or it
// is lost at the first level down.
ComputedStyle ComputedStyle::inherited() const
{
    ComputedStyle out;
    out.fontFamilies = fontFamilies;
    out.fontSize = fontSize;
    out.fontWeight = fontWeight;
    out.italic = italic;
    out.smallCaps = smallCaps;
    out.color = color;
    out.textAlign = textAlign;
    out.textIndent = textIndent;
    // The two line-height fields travel together because they form one value: applyValue sets at
    // most one of them above zero, and copying one alone could pair a parent's number with a stale
    // length.
    out.lineHeight = lineHeight;
    out.lineHeightPx = lineHeightPx;
    // Not a property of its own: it is carried down so that a rem at any depth is still taken of
    // the top element's font size.
    out.rootFontSize = rootFontSize;
    out.whiteSpace = whiteSpace;
    out.textTransform = textTransform;
    out.hyphens = hyphens;
    out.language = language;
    out.listStyle = listStyle;
    out.direction = direction;
    // The decoration lines are copied so that a child's text-decoration adds to them; a
    // line-through inside an underlined link gets both lines.
    out.underline = underline;
    out.lineThrough = lineThrough;
    out.overline = overline;
    out.hidden = hidden;
    out.borderCollapse = borderCollapse;
    return out;
}

namespace {

// baseSheet parses this text once, and its rules enter the cascade with origin 0, so a normal
// author declaration beats them whatever the selectors are: an author's "ul" wins over "ul ul ul"
// here. The em margins are of the element's own font size. In a 16px body, h1 is 2em = 32px and
// its top margin 0.67em = 21.44px.
const char* const kBaseSheet = R"(
html, body, address, blockquote, center, div, dl, dd, dt, figure, figcaption, footer, form, h1, h2, h3,
h4, h5, h6, header, hgroup, hr, main, nav, ol, p, pre, section, article, aside, ul, fieldset, legend,
details, summary, dialog, search, menu, dir, listing, plaintext, xmp, noscript, frameset, frame
{ display: block }
head, script, style, title, meta, link, base, template, area, datalist, noembed, noframes, param
{ display: none }
[hidden] { display: none }
li { display: list-item }
table { display: table }
thead, tbody, tfoot { display: table-row-group }
tr { display: table-row }
td, th { display: table-cell; padding: 1px }
th { font-weight: bold; text-align: center }
caption { display: table-caption; text-align: center }
col, colgroup { display: table-column }
p, dl, ul, ol, menu, dir, pre, listing, xmp, plaintext { margin-top: 1em; margin-bottom: 1em }
li ul, li ol, ul ul, ol ol, ul ol, ol ul { margin-top: 0; margin-bottom: 0 }
blockquote, figure { margin: 1em 40px }
dd { margin-left: 40px }
h1 { font-size: 2em; margin-top: 0.67em; margin-bottom: 0.67em; font-weight: bold }
h2 { font-size: 1.5em; margin-top: 0.83em; margin-bottom: 0.83em; font-weight: bold }
h3 { font-size: 1.17em; margin-top: 1em; margin-bottom: 1em; font-weight: bold }
h4 { margin-top: 1.33em; margin-bottom: 1.33em; font-weight: bold }
h5 { font-size: 0.83em; margin-top: 1.67em; margin-bottom: 1.67em; font-weight: bold }
h6 { font-size: 0.67em; margin-top: 2.33em; margin-bottom: 2.33em; font-weight: bold }
ul, menu, dir { list-style-type: disc }
ol { list-style-type: decimal }
ul ul, ol ul { list-style-type: circle }
ul ul ul, ol ul ul, ul ol ul, ol ol ul { list-style-type: square }
b, strong { font-weight: bold }
i, em, cite, var, dfn, address { font-style: italic }
pre, code, kbd, samp, tt, listing, xmp, plaintext { font-family: monospace }
pre, listing, xmp, plaintext { white-space: pre }
small { font-size: smaller }
big { font-size: larger }
sub { vertical-align: sub; font-size: smaller }
sup { vertical-align: super; font-size: smaller }
u, ins { text-decoration: underline }
s, strike, del { text-decoration: line-through }
a[href] { color: #0645ad; text-decoration: underline }
center { text-align: center }
hr { margin-top: 0.5em; margin-bottom: 0.5em }
rt { font-size: 50% }
mark { background-color: yellow; color: black }
)";

// The longhands the cascade computes.
enum Property : int {
    // The order of these values is also the order in which compute applies them. Font size,
    // direction and colour are taken out of that loop and applied first, because other values read
    // them.
    PDisplay,
    // Each group of four sides must stay together in the order top, right, bottom, left. putSides
    // and putBorder add 0 to 3 to the first member, and applyValue subtracts the first member to
    // get the side's index back.
    PMarginTop,
    PMarginRight,
    PMarginBottom,
    PMarginLeft,
    PPaddingTop,
    PPaddingRight,
    PPaddingBottom,
    PPaddingLeft,
    PBorderTopWidth,
    PBorderRightWidth,
    PBorderBottomWidth,
    PBorderLeftWidth,
    PBorderTopStyle,
    PBorderRightStyle,
    PBorderBottomStyle,
    PBorderLeftStyle,
    PBorderTopColor,
    PBorderRightColor,
    PBorderBottomColor,
    PBorderLeftColor,
    PTextAlign,
    PTextIndent,
    PFontFamily,
    PFontSize,
    PFontWeight,
    PFontStyle,
    PFontVariant,
    PColor,
    PBackgroundColor,
    PWhiteSpace,
    PVerticalAlign,
    PLineHeight,
    PListStyleType,
    PTextTransform,
    PBreakBefore,
    PBreakAfter,
    PHyphens,
    PDirection,
    PTextDecoration,
    PVisibility,
    PBorderCollapse,
    PWidth,
    PContent,
    PFloat,
    // Sizes the arrays of Winners and ends the loop in compute, so it has to stay last.
    PCount
};

// Maps a property name to its slot. Several names may share one slot, and then the stronger
// declaration wins whichever name it uses: page-break-before: always followed in the same rule by
// break-before: auto leaves auto. The lookup is exact, so names have to arrive in lower case.
// Shorthands are not listed; Winners::apply expands them.
const QHash<QString, int>& longhands()
{
    static const QHash<QString, int> names = {
        { QStringLiteral("display"), PDisplay },
        { QStringLiteral("margin-top"), PMarginTop },
        { QStringLiteral("margin-right"), PMarginRight },
        { QStringLiteral("margin-bottom"), PMarginBottom },
        { QStringLiteral("margin-left"), PMarginLeft },
        { QStringLiteral("padding-top"), PPaddingTop },
        { QStringLiteral("padding-right"), PPaddingRight },
        { QStringLiteral("padding-bottom"), PPaddingBottom },
        { QStringLiteral("padding-left"), PPaddingLeft },
        { QStringLiteral("border-top-width"), PBorderTopWidth },
        { QStringLiteral("border-right-width"), PBorderRightWidth },
        { QStringLiteral("border-bottom-width"), PBorderBottomWidth },
        { QStringLiteral("border-left-width"), PBorderLeftWidth },
        { QStringLiteral("border-top-style"), PBorderTopStyle },
        { QStringLiteral("border-right-style"), PBorderRightStyle },
        { QStringLiteral("border-bottom-style"), PBorderBottomStyle },
        { QStringLiteral("border-left-style"), PBorderLeftStyle },
        { QStringLiteral("border-top-color"), PBorderTopColor },
        { QStringLiteral("border-right-color"), PBorderRightColor },
        { QStringLiteral("border-bottom-color"), PBorderBottomColor },
        { QStringLiteral("border-left-color"), PBorderLeftColor },
        { QStringLiteral("text-align"), PTextAlign },
        { QStringLiteral("text-indent"), PTextIndent },
        { QStringLiteral("font-family"), PFontFamily },
        { QStringLiteral("font-size"), PFontSize },
        { QStringLiteral("font-weight"), PFontWeight },
        { QStringLiteral("font-style"), PFontStyle },
        { QStringLiteral("font-variant"), PFontVariant },
        { QStringLiteral("font-variant-caps"), PFontVariant },
        { QStringLiteral("color"), PColor },
        { QStringLiteral("background-color"), PBackgroundColor },
        { QStringLiteral("white-space"), PWhiteSpace },
        { QStringLiteral("vertical-align"), PVerticalAlign },
        { QStringLiteral("line-height"), PLineHeight },
        { QStringLiteral("list-style-type"), PListStyleType },
        { QStringLiteral("text-transform"), PTextTransform },
        { QStringLiteral("page-break-before"), PBreakBefore },
        { QStringLiteral("break-before"), PBreakBefore },
        { QStringLiteral("page-break-after"), PBreakAfter },
        { QStringLiteral("break-after"), PBreakAfter },
        { QStringLiteral("hyphens"), PHyphens },
        { QStringLiteral("-webkit-hyphens"), PHyphens },
        { QStringLiteral("-moz-hyphens"), PHyphens },
        { QStringLiteral("-ms-hyphens"), PHyphens },
        { QStringLiteral("-epub-hyphens"), PHyphens },
        { QStringLiteral("adobe-hyphenate"), PHyphens },
        { QStringLiteral("direction"), PDirection },
        { QStringLiteral("text-decoration"), PTextDecoration },
        { QStringLiteral("text-decoration-line"), PTextDecoration },
        { QStringLiteral("visibility"), PVisibility },
        { QStringLiteral("border-collapse"), PBorderCollapse },
        { QStringLiteral("width"), PWidth },
        { QStringLiteral("content"), PContent },
        { QStringLiteral("float"), PFloat },
    };
    return names;
}

// Splits a value at white space outside parentheses and quotes.
QStringList splitValue(QStringView value)
{
    QStringList out;
    QString current;
    int parens = 0;
    QChar quote;
    for (const QChar c : value) {
        // Inside quotes everything is kept, spaces and brackets included, until the same quote
        // character returns. The quotes stay in the token, so "My Font" remains one part and
        // parseFamilies can strip them later.
        if (!quote.isNull()) {
            current += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\''))
            quote = c;
        if (c == QLatin1Char('('))
            ++parens;
        // A stray closing bracket must not take the depth below zero, since splitting happens only
        // at depth 0 and the rest of the value would become one token.
        if (c == QLatin1Char(')'))
            parens = std::max(0, parens - 1);
        // For example, "1px solid rgb(0, 0, 0)" gives three tokens, because the spaces in the
        // brackets are at depth 1. Runs of spaces give no empty tokens.
        if (c.isSpace() && parens == 0) {
            if (!current.isEmpty())
                out.push_back(std::move(current));
            current.clear();
            continue;
        }
        current += c;
    }
    if (!current.isEmpty())
        out.push_back(std::move(current));
    return out;
}

// Tells putBorder which token of a border shorthand is the style. none and hidden count as styles
// here, so they are not mistaken for a colour; borderStyleOf later turns both into
// BorderStyle::None.
bool isBorderStyle(const QString& token)
{
    static const QStringList styles = { QStringLiteral("none"), QStringLiteral("hidden"),
        QStringLiteral("solid"), QStringLiteral("dashed"), QStringLiteral("dotted"), QStringLiteral("double"),
        QStringLiteral("groove"), QStringLiteral("ridge"), QStringLiteral("inset"),
        QStringLiteral("outset") };
    return styles.contains(token, Qt::CaseInsensitive);
}

bool isBorderWidth(const QString& token)
{
    const QString t = token.toLower();
    // Only whether the token parses as a length matters. The font size 16 and percentage base 0
    // are there to fill the parameters, and the resulting pixels are thrown away; the real ones
    // are computed in applyValue.
    return t == QLatin1String("thin") || t == QLatin1String("medium") || t == QLatin1String("thick")
        || parseLength(token, 16, 0).has_value();
}

// The winning value of each longhand, shorthands expanded in place.
struct Winners {
    std::array<QString, PCount> values;
    // Tells a longhand that was declared from one that was not. compute leaves undeclared ones at
    // their inherited or default value, and it also asks this for border widths.
    std::array<bool, PCount> set {};

    // Overwrites without comparing anything, so the last call wins. This is why compute must apply
    // the declarations from the weakest to the strongest.
    void put(int property, const QString& value)
    {
        values[static_cast<std::size_t>(property)] = value;
        set[static_cast<std::size_t>(property)] = true;
    }

    // Spreads one to four values over the sides as CSS does, where a missing side copies its
    // opposite or the top. "1em 2em" gives top 1em, right 2em, bottom 1em and left 2em; "1em 2em
    // 3em" gives the left side 2em. An empty value or more than four parts changes nothing, so
    // weaker declarations stand. first must be the top member of a group.
    void putSides(int first, const QString& value)
    {
        const QStringList parts = splitValue(value);
        if (parts.isEmpty() || parts.size() > 4)
            return;
        const QString& top = parts[0];
        const QString& right = parts.size() > 1 ? parts[1] : top;
        const QString& bottom = parts.size() > 2 ? parts[2] : top;
        const QString& left = parts.size() > 3 ? parts[3] : right;
        put(first, top);
        put(first + 1, right);
        put(first + 2, bottom);
        put(first + 3, left);
    }

    void putBorder(int side, const QString& value) // side -1: all
    {
        // A shorthand also sets the parts it does not mention. "border: solid" therefore replaces
        // an earlier red 1px border with a medium one in the text's colour, and does not keep its
        // colour or width.
        QString width = QStringLiteral("medium");
        QString style = QStringLiteral("none");
        QString color = QStringLiteral("currentcolor");
        for (const QString& token : splitValue(value)) {
            // The tokens may come in any order, so each is recognised by its form. What is neither
            // a style nor a width is taken for the colour; if it is no colour either, applyValue
            // leaves the border colour as it was.
            if (isBorderStyle(token))
                style = token;
            else if (isBorderWidth(token))
                width = token;
            else
                color = token;
        }
        for (int s = 0; s < 4; ++s) {
            if (side >= 0 && s != side)
                continue;
            put(PBorderTopWidth + s, width);
            put(PBorderTopStyle + s, style);
            put(PBorderTopColor + s, color);
        }
    }

    void putFont(const QString& value)
    {
        // [style] [variant] [weight] size[/line-height] family
        const QStringList parts = splitValue(value);
        if (parts.size() == 1) {
            return; // system font keywords (caption, menu, …) name nothing we have
        }
        // The optional parts begin as normal because the shorthand resets those it leaves out:
        // "font: 12px serif" ends an inherited bold or italic.
        QString style = QStringLiteral("normal");
        QString variant = QStringLiteral("normal");
        QString weight = QStringLiteral("normal");
        qsizetype i = 0;
        // Takes the leading keywords in any order and stops at the first other word, which must be
        // the size. A weight in digits is three characters ending in 00, so 700 is a weight, while
        // 12px ends the loop.
        for (; i < parts.size(); ++i) {
            const QString t = parts[i].toLower();
            if (t == QLatin1String("italic") || t == QLatin1String("oblique"))
                style = t;
            else if (t == QLatin1String("small-caps"))
                variant = t;
            else if (t == QLatin1String("bold") || t == QLatin1String("bolder")
                || t == QLatin1String("lighter")
                || (t.size() == 3 && t.endsWith(QLatin1String("00")) && t[0].isDigit()))
                weight = t;
            else if (t == QLatin1String("normal"))
                continue;
            else
                break;
        }
        // Keywords alone, or an empty value, give no size, and the whole declaration is ignored.
        if (i >= parts.size())
            return;
        QString size = parts[i++];
        QString lineHeight = QStringLiteral("normal");
        // The slash may touch either neighbour or none. "12px/1.5" is cut here; "12px/ 1.5" leaves
        // the height empty and takes the next part; "12px /1.5" and "12px / 1.5" are caught by the
        // branch below.
        const qsizetype slash = size.indexOf(QLatin1Char('/'));
        if (slash >= 0) {
            lineHeight = size.mid(slash + 1);
            size = size.left(slash);
            if (lineHeight.isEmpty() && i < parts.size())
                lineHeight = parts[i++];
        } else if (i < parts.size() && parts[i].startsWith(QLatin1Char('/'))) {
            lineHeight = parts[i++].mid(1);
            if (lineHeight.isEmpty() && i < parts.size())
                lineHeight = parts[i++];
        }
        const QString family = QStringList(parts.mid(i)).join(QLatin1Char(' '));
        // The family is required. The puts come after this check, so a declaration that fails has
        // not changed some of the longhands and left others.
        if (family.isEmpty())
            return;
        put(PFontStyle, style);
        put(PFontVariant, variant);
        put(PFontWeight, weight);
        put(PFontSize, size);
        put(PLineHeight, lineHeight);
        put(PFontFamily, family);
    }

    // Files one declaration under its longhands. Shorthands are expanded at this point, in rank
    // order, so "border: solid" followed by "border-left-color: red" keeps the red side, and the
    // reverse order loses it. A property that is not known here has no effect.
    void apply(const Declaration& d)
    {
        const QString& p = d.property;
        if (const auto it = longhands().constFind(p); it != longhands().constEnd()) {
            put(*it, d.value);
            return;
        }
        if (p == QLatin1String("margin"))
            putSides(PMarginTop, d.value);
        else if (p == QLatin1String("padding"))
            putSides(PPaddingTop, d.value);
        else if (p == QLatin1String("border"))
            putBorder(-1, d.value);
        else if (p == QLatin1String("border-top"))
            putBorder(Top, d.value);
        else if (p == QLatin1String("border-right"))
            putBorder(Right, d.value);
        else if (p == QLatin1String("border-bottom"))
            putBorder(Bottom, d.value);
        else if (p == QLatin1String("border-left"))
            putBorder(Left, d.value);
        else if (p == QLatin1String("border-width"))
            putSides(PBorderTopWidth, d.value);
        else if (p == QLatin1String("border-style"))
            putSides(PBorderTopStyle, d.value);
        else if (p == QLatin1String("border-color"))
            putSides(PBorderTopColor, d.value);
        else if (p == QLatin1String("font"))
            putFont(d.value);
        else if (p == QLatin1String("background")) {
            // Only the colour of a background is used. A value without one, such as a lone url(),
            // puts transparent and so still clears a weaker background-color, as the shorthand
            // resets what it does not name.
            QString color = QStringLiteral("transparent");
            for (const QString& token : splitValue(d.value))
                if (parseColor(token))
                    color = token;
            put(PBackgroundColor, color);
        } else if (p == QLatin1String("list-style")) {
            // The image and the position are dropped, and what remains is the marker type: "square
            // inside" puts square. With nothing left, no value is put and the weaker one stands.
            for (const QString& token : splitValue(d.value))
                if (!token.startsWith(QLatin1String("url("), Qt::CaseInsensitive)
                    && token.compare(QLatin1String("inside"), Qt::CaseInsensitive) != 0
                    && token.compare(QLatin1String("outside"), Qt::CaseInsensitive) != 0)
                    put(PListStyleType, token);
        }
    }
};

// Looks up a size keyword, given in lower case. The absolute ones are fixed pixels around medium =
// 16; the relative ones are a step of 1.2 from the parent's size, so smaller in an 18px parent is
// 15px and larger is 21.6px. For any other text ok becomes false and the caller tries a length
// instead.
double fontSizeKeyword(const QString& v, double parent, bool* ok)
{
    *ok = true;
    static const QHash<QString, double> sizes = { { QStringLiteral("xx-small"), 9 },
        { QStringLiteral("x-small"), 10 }, { QStringLiteral("small"), 13 }, { QStringLiteral("medium"), 16 },
        { QStringLiteral("large"), 18 }, { QStringLiteral("x-large"), 24 },
        { QStringLiteral("xx-large"), 32 }, { QStringLiteral("xxx-large"), 48 } };
    if (const auto it = sizes.constFind(v); it != sizes.constEnd())
        return *it;
    if (v == QLatin1String("smaller"))
        return parent / 1.2;
    if (v == QLatin1String("larger"))
        return parent * 1.2;
    *ok = false;
    return parent;
}

// none, hidden and unknown words all give None, for which compute sets the side's width to 0.
BorderStyle borderStyleOf(const QString& v)
{
    static const QHash<QString, BorderStyle> styles = { { QStringLiteral("solid"), BorderStyle::Solid },
        { QStringLiteral("dashed"), BorderStyle::Dashed }, { QStringLiteral("dotted"), BorderStyle::Dotted },
        { QStringLiteral("double"), BorderStyle::Double }, { QStringLiteral("groove"), BorderStyle::Groove },
        { QStringLiteral("ridge"), BorderStyle::Ridge }, { QStringLiteral("inset"), BorderStyle::Inset },
        { QStringLiteral("outset"), BorderStyle::Outset } };
    return styles.value(v, BorderStyle::None);
}

// Folds the many display values into the few the Display type has: flex and grid become blocks,
// inline-flex an inline block, header and footer groups plain row groups, contents an inline. An
// unknown word gives the fallback, for which applyValue passes the value the style already has, so
// it acts as if it were not declared.
Display displayOf(const QString& v, Display fallback)
{
    static const QHash<QString, Display> values = { { QStringLiteral("none"), Display::None },
        { QStringLiteral("block"), Display::Block }, { QStringLiteral("inline"), Display::Inline },
        { QStringLiteral("inline-block"), Display::InlineBlock },
        { QStringLiteral("list-item"), Display::ListItem }, { QStringLiteral("table"), Display::Table },
        { QStringLiteral("inline-table"), Display::Table },
        { QStringLiteral("table-row-group"), Display::TableRowGroup },
        { QStringLiteral("table-header-group"), Display::TableRowGroup },
        { QStringLiteral("table-footer-group"), Display::TableRowGroup },
        { QStringLiteral("table-row"), Display::TableRow },
        { QStringLiteral("table-cell"), Display::TableCell },
        { QStringLiteral("table-caption"), Display::TableCaption },
        { QStringLiteral("table-column"), Display::TableColumn },
        { QStringLiteral("table-column-group"), Display::TableColumn },
        { QStringLiteral("flex"), Display::Block }, { QStringLiteral("grid"), Display::Block },
        { QStringLiteral("flow-root"), Display::Block }, { QStringLiteral("run-in"), Display::Block },
        { QStringLiteral("inline-flex"), Display::InlineBlock },
        { QStringLiteral("inline-grid"), Display::InlineBlock },
        { QStringLiteral("contents"), Display::Inline } };
    return values.value(v, fallback);
}

// Folds alias names together, such as lower-latin with lower-alpha. A name outside the table, for
// example lower-greek, gives Decimal, so the items of such a list still show their numbers; only
// an empty value gives the fallback.
ListStyle listStyleOf(const QString& v, ListStyle fallback)
{
    static const QHash<QString, ListStyle> values = { { QStringLiteral("disc"), ListStyle::Disc },
        { QStringLiteral("circle"), ListStyle::Circle }, { QStringLiteral("square"), ListStyle::Square },
        { QStringLiteral("decimal"), ListStyle::Decimal },
        { QStringLiteral("decimal-leading-zero"), ListStyle::Decimal },
        { QStringLiteral("lower-alpha"), ListStyle::LowerAlpha },
        { QStringLiteral("lower-latin"), ListStyle::LowerAlpha },
        { QStringLiteral("upper-alpha"), ListStyle::UpperAlpha },
        { QStringLiteral("upper-latin"), ListStyle::UpperAlpha },
        { QStringLiteral("lower-roman"), ListStyle::LowerRoman },
        { QStringLiteral("upper-roman"), ListStyle::UpperRoman },
        { QStringLiteral("none"), ListStyle::None } };
    if (const auto it = values.constFind(v); it != values.constEnd())
        return *it;
    return v.isEmpty() ? fallback : ListStyle::Decimal; // other counters count
}

// Applies one longhand's winning value.
void applyValue(
    int property, const QString& raw, ComputedStyle& s, const ComputedStyle& parent, double containingWidth)
{
    // Keywords and units are compared in lower case, but raw is kept for font families and
    // content, where the case of the text is part of the value.
    const QString v = raw.trimmed().toLower();
    const bool inherit = v == QLatin1String("inherit");
    const bool reset
        = v == QLatin1String("initial") || v == QLatin1String("unset") || v == QLatin1String("revert");
    // The element's own font size, already final because compute settles it before calling here.
    // An em in a margin is of this size, and not of the parent's.
    const double em = s.fontSize;
    // Sets a length field. Text that does not parse leaves the field alone, so it keeps its
    // default or inherited value; auto counts as the initial value, which makes an auto margin 0.
    // A percentage is resolved at once, 10% of a 600px containing width being 60px, and
    // percentOfWidth records that the number holds for that width only.
    auto length = [&](double& field, double percentBase, double initialValue, double inheritedValue) {
        if (inherit)
            field = inheritedValue;
        else if (reset || v == QLatin1String("auto"))
            field = initialValue;
        else if (const auto px = parseLength(v, em, percentBase, s.rootFontSize)) {
            field = *px;
            if (v.endsWith(QLatin1Char('%')))
                s.percentOfWidth = true;
        }
    };
    // An invalid QColor stands for no colour set. currentcolor reads s.color, so the colour must
    // have been applied before; for the color property itself that field still holds the inherited
    // value, which is what the word means there.
    auto color = [&](QColor& field, const QColor& inheritedValue) {
        if (inherit)
            field = inheritedValue;
        else if (reset)
            field = QColor();
        else if (v == QLatin1String("currentcolor"))
            field = s.color;
        else if (const auto c = parseColor(v))
            field = *c;
    };
    switch (property) {
    case PDisplay:
        s.display = inherit ? parent.display : reset ? Display::Inline : displayOf(v, s.display);
        break;
    case PMarginTop:
    case PMarginRight:
    case PMarginBottom:
    case PMarginLeft: {
        const auto side = static_cast<std::size_t>(property - PMarginTop);
        length(s.margin[side], containingWidth, 0, parent.margin[side]);
        break;
    }
    case PPaddingTop:
    case PPaddingRight:
    case PPaddingBottom:
    case PPaddingLeft: {
        const auto side = static_cast<std::size_t>(property - PPaddingTop);
        length(s.padding[side], containingWidth, 0, parent.padding[side]);
        // Padding has no negative values, unlike margins, so anything below zero becomes 0.
        s.padding[side] = std::max(0.0, s.padding[side]);
        break;
    }
    case PBorderTopWidth:
    case PBorderRightWidth:
    case PBorderBottomWidth:
    case PBorderLeftWidth: {
        const auto side = static_cast<std::size_t>(property - PBorderTopWidth);
        // The keywords are fixed at 1, 3 and 5px. Other values go through length, whose initial
        // value 3 is that of medium, and the result is then held between 0 and 50px.
        if (v == QLatin1String("thin"))
            s.borderWidth[side] = 1;
        else if (v == QLatin1String("medium"))
            s.borderWidth[side] = 3;
        else if (v == QLatin1String("thick"))
            s.borderWidth[side] = 5;
        else
            length(s.borderWidth[side], 0, 3, parent.borderWidth[side]);
        s.borderWidth[side] = std::clamp(s.borderWidth[side], 0.0, 50.0);
        break;
    }
    case PBorderTopStyle:
    case PBorderRightStyle:
    case PBorderBottomStyle:
    case PBorderLeftStyle: {
        const auto side = static_cast<std::size_t>(property - PBorderTopStyle);
        s.borderStyle[side] = inherit ? parent.borderStyle[side] : borderStyleOf(v);
        break;
    }
    case PBorderTopColor:
    case PBorderRightColor:
    case PBorderBottomColor:
    case PBorderLeftColor: {
        const auto side = static_cast<std::size_t>(property - PBorderTopColor);
        color(s.borderColor[side], parent.borderColor[side]);
        break;
    }
    case PTextAlign:
        // end becomes a physical side right here, from the direction that compute has applied
        // beforehand: left in right-to-left text, else right. An unknown word keeps the inherited
        // alignment.
        if (inherit)
            s.textAlign = parent.textAlign;
        else if (reset || v == QLatin1String("start"))
            s.textAlign = TextAlign::Start;
        else if (v == QLatin1String("left"))
            s.textAlign = TextAlign::Left;
        else if (v == QLatin1String("right"))
            s.textAlign = TextAlign::Right;
        else if (v == QLatin1String("end"))
            s.textAlign = s.direction == Direction::RightToLeft ? TextAlign::Left : TextAlign::Right;
        else if (v == QLatin1String("center") || v == QLatin1String("-webkit-center"))
            s.textAlign = TextAlign::Center;
        else if (v == QLatin1String("justify"))
            s.textAlign = TextAlign::Justify;
        break;
    case PTextIndent:
        length(s.textIndent, containingWidth, 0, parent.textIndent);
        break;
    case PFontFamily:
        if (inherit)
            s.fontFamilies = parent.fontFamilies;
        else if (reset)
            s.fontFamilies.clear();
        else
            s.fontFamilies = parseFamilies(raw);
        break;
    case PFontSize:
        break; // computed first, in styleOf
    case PFontWeight:
        // bolder and lighter step from the parent's weight: 400 becomes 700 or 100, and 700
        // becomes 900 or 400. Numbers are held between 1 and 1000, and an unknown word keeps the
        // inherited weight.
        if (inherit)
            s.fontWeight = parent.fontWeight;
        else if (reset || v == QLatin1String("normal"))
            s.fontWeight = 400;
        else if (v == QLatin1String("bold"))
            s.fontWeight = 700;
        else if (v == QLatin1String("bolder"))
            s.fontWeight = parent.fontWeight < 400 ? 400 : parent.fontWeight < 600 ? 700 : 900;
        else if (v == QLatin1String("lighter"))
            s.fontWeight = parent.fontWeight < 600 ? 100 : parent.fontWeight < 800 ? 400 : 700;
        else if (bool ok = false; v.toInt(&ok), ok)
            s.fontWeight = std::clamp(v.toInt(), 1, 1000);
        break;
    case PFontStyle:
        s.italic = inherit ? parent.italic
            : reset        ? false
                           : (v == QLatin1String("italic") || v.startsWith(QLatin1String("oblique")));
        break;
    case PFontVariant:
        s.smallCaps = inherit ? parent.smallCaps : v.contains(QLatin1String("small-caps"));
        break;
    case PColor:
        color(s.color, parent.color);
        break;
    case PBackgroundColor:
        // The word transparent is stored as an invalid colour, the same as no background at all,
        // and does not become the zero-alpha black that parseColor gives for it.
        if (v == QLatin1String("transparent") || reset)
            s.background = QColor();
        else
            color(s.background, parent.background);
        break;
    case PWhiteSpace:
        if (inherit)
            s.whiteSpace = parent.whiteSpace;
        else if (v == QLatin1String("pre"))
            s.whiteSpace = WhiteSpace::Pre;
        else if (v == QLatin1String("pre-wrap") || v == QLatin1String("break-spaces"))
            s.whiteSpace = WhiteSpace::PreWrap;
        else if (v == QLatin1String("pre-line"))
            s.whiteSpace = WhiteSpace::PreLine;
        else if (v == QLatin1String("nowrap"))
            s.whiteSpace = WhiteSpace::NoWrap;
        else if (v == QLatin1String("normal") || reset)
            s.whiteSpace = WhiteSpace::Normal;
        break;
    case PVerticalAlign:
        // Just super and sub are kept. Other values, lengths among them, put the text on the
        // baseline.
        s.verticalAlign = inherit         ? parent.verticalAlign
            : v == QLatin1String("super") ? VerticalAlign::Super
            : v == QLatin1String("sub")   ? VerticalAlign::Sub
                                          : VerticalAlign::Baseline;
        break;
    case PLineHeight:
        // A number is inherited as the number (each child multiplies its
        // own font size); a length or percentage is computed here, of this
        // element's font size, and inherited as that length.
        if (inherit) {
            s.lineHeight = parent.lineHeight;
            s.lineHeightPx = parent.lineHeightPx;
        } else if (reset || v == QLatin1String("normal")) {
            // Zero in both fields means normal. At most one of them is set at a time, so each
            // branch that stores a value clears the other.
            s.lineHeight = 0;
            s.lineHeightPx = 0;
        } else if (bool ok = false; v.toDouble(&ok), ok) {
            // Plain numbers have to be caught before parseLength, which reads a number without a
            // unit as pixels: 1.5 must mean one and a half times the font size, not 1.5px.
            // Negative numbers are ignored and the factor stops at 10.
            if (const double n = v.toDouble(); n >= 0) {
                s.lineHeight = std::min(n, 10.0);
                s.lineHeightPx = 0;
            }
        } else if (const auto px = parseLength(v, em, em, s.rootFontSize); px && *px >= 0) {
            // A percentage is of the font size here: 150% at 16px is stored as 24px, and a child
            // with larger text inherits those 24px. The limit is ten times the font size, like
            // that of the number.
            s.lineHeight = 0;
            s.lineHeightPx = std::min(*px, em * 10);
        }
        break;
    case PListStyleType:
        s.listStyle = inherit ? parent.listStyle : reset ? ListStyle::Disc : listStyleOf(v, s.listStyle);
        break;
    case PTextTransform:
        s.textTransform = inherit              ? parent.textTransform
            : v == QLatin1String("uppercase")  ? TextTransform::Uppercase
            : v == QLatin1String("lowercase")  ? TextTransform::Lowercase
            : v == QLatin1String("capitalize") ? TextTransform::Capitalize
                                               : TextTransform::None;
        break;
    case PBreakBefore:
    case PBreakAfter: {
        // The layout side, left, right, recto or verso, is not kept: all of these simply start a
        // new page. Other words, avoid and auto among them, mean no forced break.
        const bool page = v == QLatin1String("always") || v == QLatin1String("page")
            || v == QLatin1String("left") || v == QLatin1String("right") || v == QLatin1String("recto")
            || v == QLatin1String("verso");
        (property == PBreakBefore ? s.breakBefore : s.breakAfter) = page;
        break;
    }
    case PHyphens:
        s.hyphens = inherit ? parent.hyphens : v == QLatin1String("auto");
        break;
    case PDirection:
        s.direction = inherit           ? parent.direction
            : v == QLatin1String("rtl") ? Direction::RightToLeft
            : v == QLatin1String("ltr") ? Direction::LeftToRight
                                        : s.direction;
        break;
    case PTextDecoration:
        // Without inherit the named lines are added to those that came down from the parent, and
        // only none or a reset word clears them. Inside an underlined parent, line-through gives
        // both lines.
        if (inherit) {
            s.underline = parent.underline;
            s.lineThrough = parent.lineThrough;
            s.overline = parent.overline;
        } else if (v.contains(QLatin1String("none")) || reset) {
            s.underline = s.lineThrough = s.overline = false;
        } else {
            s.underline = s.underline || v.contains(QLatin1String("underline"));
            s.lineThrough = s.lineThrough || v.contains(QLatin1String("line-through"));
            s.overline = s.overline || v.contains(QLatin1String("overline"));
        }
        break;
    case PVisibility:
        // The field is inherited, so a child can show itself again inside a hidden parent: visible
        // gives false here.
        s.hidden = inherit ? parent.hidden : (v == QLatin1String("hidden") || v == QLatin1String("collapse"));
        break;
    case PBorderCollapse:
        s.borderCollapse = inherit ? parent.borderCollapse : v == QLatin1String("collapse");
        break;
    case PWidth:
        // Width is held as a percentage or as pixels, never both, with -1 for not given. The
        // percentage is not resolved here, so "50%" stores 50 and leaves width at -1. auto does
        // not parse as a length and sets both to -1.
        if (v.endsWith(QLatin1Char('%'))) {
            bool ok = false;
            const double pct = v.chopped(1).toDouble(&ok);
            s.widthPercent = ok ? std::clamp(pct, 0.0, 100.0) : -1;
            s.width = -1;
        } else if (const auto px = parseLength(v, em, 0, s.rootFontSize)) {
            s.width = std::max(0.0, *px);
            s.widthPercent = -1;
        } else {
            s.width = s.widthPercent = -1;
        }
        break;
    case PContent:
        // Stored as written for now. pseudoStyleOf replaces it with the text it produces, which
        // needs the element for attr().
        s.content = raw.trimmed();
        break;
    case PFloat:
        s.floating = v == QLatin1String("left") || v == QLatin1String("inline-start") ? Float::Left
            : v == QLatin1String("right") || v == QLatin1String("inline-end")         ? Float::Right
                                                                                      : Float::None;
        break;
    default:
        break;
    }
}

// Reads one CSS string token at pos (its quote there), escapes resolved.
QString readString(QStringView text, qsizetype& pos)
{
    // pos must be at the opening quote on entry. On return it is just past the closing quote, or
    // at the end of the text if the string was never closed, so the caller can go on from there.
    const QChar quote = text[pos++];
    QString out;
    while (pos < text.size() && text[pos] != quote) {
        const QChar c = text[pos++];
        if (c != QLatin1Char('\\')) {
            out += c;
            continue;
        }
        if (pos >= text.size())
            break;
        // \hex (up to six digits and one space after), else the character.
        qsizetype end = pos;
        auto hex = [](QChar h) {
            return h.isDigit() || (h.toLower() >= QLatin1Char('a') && h.toLower() <= QLatin1Char('f'));
        };
        while (end < text.size() && end - pos < 6 && hex(text[end]))
            ++end;
        // One space after the digits belongs to the escape and is swallowed: "\201C x" gives a
        // left double quotation mark directly followed by x. Six digits are the most that are
        // read, so a seventh is ordinary text.
        if (end > pos) {
            const uint code = text.mid(pos, end - pos).toUInt(nullptr, 16);
            pos = end;
            if (pos < text.size() && text[pos].isSpace())
                ++pos;
            // The escape for a line feed, the usual way to break a line in generated content,
            // becomes Qt's line separator, which breaks the line inside the paragraph. Zero,
            // surrogates and values above 0x10FFFF name no character and add nothing.
            if (code == 0xA)
                out += QChar::LineSeparator;
            else if (code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF))
                out += QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
            continue;
        }
        if (text[pos] == QLatin1Char('\n'))
            ++pos; // an escaped line break continues the string
        else
            out += text[pos++];
    }
    if (pos < text.size())
        ++pos;
    return out;
}

// The text a content value shows for an element: strings, attr() of the
// element, quotes; counters, images and anything else show nothing.
QString contentText(QStringView value, const HtmlNode& element)
{
    // Limits the generated text in characters. The loop stops once the limit is reached, but a
    // single string or attribute can run past it, which is why the result is cut again on return.
    static constexpr qsizetype kMaxContent = 1024;
    const QString v = value.trimmed().toString();
    const QString lower = v.toLower();
    if (lower.isEmpty() || lower == QLatin1String("none") || lower == QLatin1String("normal"))
        return {};
    QString out;
    qsizetype pos = 0;
    while (pos < v.size() && out.size() < kMaxContent) {
        const QChar c = v[pos];
        if (c.isSpace()) {
            ++pos;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            out += readString(v, pos);
        } else if (lower.mid(pos).startsWith(QLatin1String("attr("))) {
            // Without a closing bracket the scan ends, and the text gathered so far is still
            // shown.
            const qsizetype close = v.indexOf(QLatin1Char(')'), pos);
            if (close < 0)
                break;
            // attr(name), also with a type or fallback after it: the name decides.
            QString name = v.mid(pos + 5, close - pos - 5).trimmed();
            // Both "title string" and "title, none" are cut down to title. CSS writes a prefixed
            // name as epub|type while the attribute is stored as epub:type, hence the replacement
            // after this.
            name = name.section(QLatin1Char(' '), 0, 0).section(QLatin1Char(','), 0, 0).trimmed();
            name.replace(QLatin1Char('|'), QLatin1Char(':'));
            for (const HtmlAttribute& a : element.attributes)
                if (a.name.compare(name, Qt::CaseInsensitive) == 0) {
                    out += a.value;
                    break;
                }
            pos = close + 1;
        } else {
            // Reads one whole word, with a bracketed part and the spaces in it, so that counter(a,
            // b) is passed over as a unit and its arguments are not read as further words.
            qsizetype end = pos;
            int depth = 0;
            while (end < v.size() && (depth > 0 || !v[end].isSpace())) {
                if (v[end] == QLatin1Char('('))
                    ++depth;
                else if (v[end] == QLatin1Char(')'))
                    --depth;
                ++end;
            }
            const QStringView word = QStringView(lower).mid(pos, end - pos);
            if (word == QLatin1String("open-quote"))
                out += QChar(0x201C);
            else if (word == QLatin1String("close-quote"))
                out += QChar(0x201D);
            // Moves on by at least one character whatever was read, so the loop is sure to end.
            pos = std::max(end, pos + 1);
        }
    }
    return out.left(kMaxContent);
}

} // namespace

// Converts a CSS length to pixels, with any case of unit. fontSize is what em is of, percentBase
// what 100% is, rootFontSize what rem is of: 1.5em at 16px is 24, 50% of 600 is 300 and 12pt is
// 16. Words, calc() and unknown units give nullopt, which callers take to mean that the
// declaration has no effect.
std::optional<double> parseLength(QStringView value, double fontSize, double percentBase, double rootFontSize)
{
    const QString v = value.trimmed().toString().toLower();
    if (v.isEmpty())
        return std::nullopt;
    qsizetype end = 0;
    while (end < v.size()
        && (v[end].isDigit() || v[end] == QLatin1Char('.') || v[end] == QLatin1Char('-')
            || v[end] == QLatin1Char('+')))
        ++end;
    bool ok = false;
    const double number = v.left(end).toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    const QStringView unit = QStringView(v).mid(end);
    // The absolute units rest on the CSS inch of 96px, so 2.54cm and 72pt are 96px as well. ex and
    // ch have no font to measure here and count as half the font size.
    double px = 0;
    if (unit.isEmpty())
        px = number == 0 ? 0 : number; // unitless: only 0 is valid, but books mean px
    else if (unit == QLatin1String("px"))
        px = number;
    else if (unit == QLatin1String("em"))
        px = number * fontSize;
    else if (unit == QLatin1String("rem"))
        px = number * rootFontSize;
    else if (unit == QLatin1String("ex") || unit == QLatin1String("ch"))
        px = number * fontSize * 0.5;
    else if (unit == QLatin1String("%"))
        px = number * percentBase / 100;
    else if (unit == QLatin1String("pt"))
        px = number * 4 / 3;
    else if (unit == QLatin1String("pc"))
        px = number * 16;
    else if (unit == QLatin1String("in"))
        px = number * 96;
    else if (unit == QLatin1String("cm"))
        px = number * 96 / 2.54;
    else if (unit == QLatin1String("mm"))
        px = number * 96 / 25.4;
    else if (unit == QLatin1String("q"))
        px = number * 96 / 101.6;
    else
        return std::nullopt;
    // Keeps an absurd length from a book within a range that later sums can handle; 99999px
    // becomes 10000.
    return std::clamp(px, -10000.0, 10000.0);
}

// Reads a CSS colour, or gives nullopt for anything that is not one. The background shorthand
// depends on that answer to find the colour among its other tokens, so a word must not turn into
// some default colour.
std::optional<QColor> parseColor(QStringView value)
{
    const QString v = value.trimmed().toString().toLower();
    if (v.isEmpty())
        return std::nullopt;
    if (v == QLatin1String("transparent"))
        return QColor(0, 0, 0, 0);
    if (v.startsWith(QLatin1Char('#'))) {
        const QStringView hex = QStringView(v).mid(1);
        // The digits are checked first because toInt gives 0 for text it cannot read, which would
        // turn a misspelt colour into a valid one.
        for (const QChar c : hex)
            if (!c.isDigit() && (c < QLatin1Char('a') || c > QLatin1Char('f')))
                return std::nullopt;
        auto digit = [&](qsizetype i) { return hex.mid(i, 1).toInt(nullptr, 16); };
        auto pair = [&](qsizetype i) { return hex.mid(i, 2).toInt(nullptr, 16); };
        switch (hex.size()) {
        case 3:
            // A short digit stands for itself doubled, and doubling a hex digit is multiplying by
            // 17: #f80 gives 255, 136 and 0.
            return QColor(digit(0) * 17, digit(1) * 17, digit(2) * 17);
        case 4:
            return QColor(digit(0) * 17, digit(1) * 17, digit(2) * 17, digit(3) * 17);
        case 6:
            return QColor(pair(0), pair(2), pair(4));
        case 8:
            return QColor(pair(0), pair(2), pair(4), pair(6)); // CSS puts alpha last
        default:
            return std::nullopt;
        }
    }
    static const QRegularExpression function(QStringLiteral("^(rgba?|hsla?)\\(([^)]*)\\)$"));
    const auto m = function.match(v);
    if (m.hasMatch()) {
        QString args = m.captured(2);
        // Commas and the slash both become spaces, so "rgb(255, 0, 0)" and "rgb(255 0 0 / 50%)"
        // are read by the same code. Fewer than three parts is no colour.
        args.replace(QLatin1Char(','), QLatin1Char(' ')).replace(QLatin1Char('/'), QLatin1Char(' '));
        const QStringList parts = args.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (parts.size() < 3)
            return std::nullopt;
        // A percentage is taken of scale, and a plain number stands as it is: 50% of 255 is 127.5,
        // rounded to 128 below. The hsl branch passes 1, so its 50% is 0.5.
        auto channel = [](const QString& part, double scale) {
            return part.endsWith(QLatin1Char('%')) ? part.chopped(1).toDouble() * scale / 100
                                                   : part.toDouble();
        };
        const double alpha = parts.size() > 3
            ? std::clamp(parts[3].endsWith(QLatin1Char('%')) ? parts[3].chopped(1).toDouble() / 100
                                                             : parts[3].toDouble(),
                0.0, 1.0)
            : 1.0;
        if (m.captured(1).startsWith(QLatin1String("rgb"))) {
            QColor c(std::clamp(static_cast<int>(std::lround(channel(parts[0], 255))), 0, 255),
                std::clamp(static_cast<int>(std::lround(channel(parts[1], 255))), 0, 255),
                std::clamp(static_cast<int>(std::lround(channel(parts[2], 255))), 0, 255));
            c.setAlphaF(static_cast<float>(alpha));
            return c;
        }
        QString hue = parts[0];
        hue.remove(QStringLiteral("deg"));
        // Brings any angle into one turn, then to the range 0 to 1 that fromHslF needs. The first
        // fmod keeps the sign, so 360 is added: -90 becomes 270 and gives 0.75.
        const double h = std::fmod(std::fmod(hue.toDouble(), 360) + 360, 360) / 360;
        QColor c = QColor::fromHslF(static_cast<float>(h),
            static_cast<float>(std::clamp(channel(parts[1], 1), 0.0, 1.0)),
            static_cast<float>(std::clamp(channel(parts[2], 1), 0.0, 1.0)), static_cast<float>(alpha));
        return c;
    }
    // Only words of letters reach QColor, which also understands forms of its own, such as hex
    // with alpha in front; names it does not know come back invalid.
    for (const QChar c : v)
        if (!c.isLetter())
            return std::nullopt;
    const QColor named = QColor::fromString(v);
    if (!named.isValid())
        return std::nullopt;
    return named;
}

// Gives the families in the order of preference they were written in, without their quotes and
// with inner runs of spaces reduced to one, so "My  Font", serif becomes My Font and serif. Empty
// entries are dropped. The case is kept.
QStringList parseFamilies(QStringView value)
{
    QStringList out;
    for (QStringView part : value.split(QLatin1Char(','))) {
        part = part.trimmed();
        if (part.size() >= 2
            && ((part.front() == QLatin1Char('"') && part.back() == QLatin1Char('"'))
                || (part.front() == QLatin1Char('\'') && part.back() == QLatin1Char('\''))))
            part = part.mid(1, part.size() - 2).trimmed();
        if (!part.isEmpty())
            out.push_back(part.toString().simplified());
    }
    return out;
}

// Parsed on the first call and shared by every Cascade afterwards. A local static is set up once
// even when several threads arrive together, and it lives until the program ends, so the buckets
// may keep pointers to its rules.
const StyleSheet& Cascade::baseSheet()
{
    static const StyleSheet sheet = [] {
        StyleSheet s;
        s.add(QString::fromUtf8(kBaseSheet), QString());
        return s;
    }();
    return sheet;
}

// Files a rule under one key of its subject, the part that must match the element itself: the id,
// else the first class, else the tag, else the common list. "div.note p" goes under the tag p, and
// "p.a.b" under the class a. An element that matches must carry that key, so compute finds the
// rule by looking up the element's own id, classes and name. The entry holds a pointer, so the
// rule must stay where it is.
void Cascade::Buckets::add(const Rule& rule, int origin)
{
    empty = false;
    const Compound& subject = rule.selector.subject();
    const Bucketed entry { &rule, origin };
    if (!subject.id.isEmpty())
        ids[subject.id].push_back(entry);
    else if (!subject.classes.isEmpty())
        classes[subject.classes.front()].push_back(entry);
    else if (!subject.tag.isEmpty())
        tags[subject.tag].push_back(entry);
    else
        others.push_back(entry);
}

// Sorts the rules of both sheets by pseudo-element into three sets of buckets. Keeping them apart
// is what stops the declarations of p::before from styling the paragraph itself. Origin 0 marks
// the built-in sheet and 1 the author's; each sheet numbers its own rules, so the origin has to be
// kept for the ranking.
Cascade::Cascade(const HtmlTree& tree, const StyleSheet& author, QString language)
    : index_(tree)
    , language_(std::move(language))
{
    auto add = [this](const Rule& rule, int origin) {
        switch (rule.selector.pseudoElement()) {
        case PseudoElement::None:
            buckets_.add(rule, origin);
            break;
        case PseudoElement::Before:
            beforeBuckets_.add(rule, origin);
            break;
        case PseudoElement::After:
            afterBuckets_.add(rule, origin);
            break;
        }
    };
    for (const Rule& rule : baseSheet().rules())
        add(rule, 0);
    for (const Rule& rule : author.rules())
        add(rule, 1);
}

ComputedStyle Cascade::initialStyle() const
{
    ComputedStyle s;
    s.language = language_;
    return s;
}

// Gives the style of an element from its parent's finished style. A null parent marks the top
// element: it inherits from the initial style, and its font size becomes the base for rem. For an
// element further down, null would lose what it inherits and restart rem. containingWidth is what
// percentages of margins, padding and indent are of.
ComputedStyle Cascade::styleOf(int node, const ComputedStyle* parent, double containingWidth) const
{
    const ComputedStyle top = initialStyle();
    return compute(node, parent ? *parent : top, containingWidth, buckets_, true, parent == nullptr);
}

// Gives the style and text of ::before or ::after, with the element's own style acting as the
// parent. There is a result only if some text is to be shown: no matching rule, content that
// yields nothing and display: none all give nullopt.
std::optional<ComputedStyle> Cascade::pseudoStyleOf(
    int node, PseudoElement which, const ComputedStyle& element, double containingWidth) const
{
    const Buckets& buckets = which == PseudoElement::Before ? beforeBuckets_ : afterBuckets_;
    // Must come before compute: None would otherwise go on with the ::after buckets chosen above.
    // The check also spares the matching when no rule uses the pseudo-element.
    if (buckets.empty || which == PseudoElement::None)
        return std::nullopt;
    ComputedStyle s = compute(node, element, containingWidth, buckets, false, false);
    // compute leaves the declared value in content, and from here on the field holds the final
    // text. With no content declared it is empty and the next check returns.
    s.content = contentText(s.content, index_.tree().node(node));
    if (s.content.isEmpty() || s.display == Display::None)
        return std::nullopt;
    return s;
}

ComputedStyle Cascade::compute(int node, const ComputedStyle& from, double containingWidth,
    const Buckets& buckets, bool ownDeclarations, bool topElement) const
{
    // Works in a fixed order: collect the matching declarations, sort them, reduce them to
    // winners, then apply font size, direction and colour before the rest, which depend on them.
    // ownDeclarations is false for a pseudo-element, which has no attributes of its own to add.
    const HtmlNode& element = index_.tree().node(node);
    ComputedStyle s = from.inherited();

    // Matching declarations with their rank: importance, origin, specificity, order.
    struct Ranked {
        const Declaration* declaration;
        qint64 rank;
    };
    std::vector<Ranked> ranked;
    auto consider = [&](const std::vector<Bucketed>* list) {
        if (!list)
            return;
        for (const Bucketed& b : *list) {
            // The bucket only shows that the id, a class or the name fits. The ancestors and the
            // other conditions of the selector are tested here.
            if (!b.rule->selector.matches(index_, node))
                continue;
            for (const Declaration& d : b.rule->declarations) {
                // Layers: base normal 0, author normal 1, author important 3.
                const qint64 layer = d.important ? (b.origin == 0 ? 2 : 3) : b.origin;
                // The rank packs the keys so that one comparison decides: the layer from bit 50,
                // specificity from bit 28, the rule's order below. Each part must fit its bits or
                // it would spill into the next. Adding 1 to the specificity puts even "*", which
                // has none, above the attribute hints, whose rank is the bare layer 1.
                ranked.push_back({ &d,
                    (layer << 50) | (static_cast<qint64>(b.rule->selector.specificity() + 1) << 28)
                        | static_cast<qint64>(b.rule->order) });
            }
        }
    };
    auto lookup = [](const QHash<QString, std::vector<Bucketed>>& map, const QString& key) {
        const auto it = map.constFind(key);
        return it == map.constEnd() ? nullptr : &*it;
    };
    const QString id = element.attribute(u"id");
    if (!id.isEmpty())
        consider(lookup(buckets.ids, id));
    for (const QString& c : index_.classes(node))
        consider(lookup(buckets.classes, c));
    // The element's name is lowered for the lookup, so tag keys are expected in lower case.
    consider(lookup(buckets.tags, element.name.toLower()));
    consider(&buckets.others);
    if (!ownDeclarations && ranked.empty())
        return s; // no rule for this pseudo-element: it has no content

    // Presentational attributes: author rules below every selector.
    std::vector<Declaration> hints;
    // ranked points into these two vectors, so they are declared at this level and live until the
    // winners have been read.
    std::vector<Declaration> inline_;
    if (ownDeclarations) {
        const QString align = element.attribute(u"align").toLower();
        // On img and table, align places the box itself and says nothing about the text inside, so
        // it gives no text-align.
        if (!align.isEmpty() && element.name != QLatin1String("img")
            && element.name != QLatin1String("table"))
            hints.push_back({ QStringLiteral("text-align"), align, false });
        const QString bgcolor = element.attribute(u"bgcolor");
        if (!bgcolor.isEmpty())
            hints.push_back({ QStringLiteral("background-color"), bgcolor, false });
        const QString dir = element.attribute(u"dir").toLower();
        if (dir == QLatin1String("rtl") || dir == QLatin1String("ltr"))
            hints.push_back({ QStringLiteral("direction"), dir, false });
        if (element.name == QLatin1String("font")) {
            if (element.hasAttribute(u"color"))
                hints.push_back({ QStringLiteral("color"), element.attribute(u"color"), false });
            if (element.hasAttribute(u"face"))
                hints.push_back({ QStringLiteral("font-family"), element.attribute(u"face"), false });
        }
        if ((element.name == QLatin1String("table") || element.name == QLatin1String("td")
                || element.name == QLatin1String("th"))
            && element.hasAttribute(u"width"))
            hints.push_back({ QStringLiteral("width"), element.attribute(u"width"), false });
        // The pointers are taken in a second pass, once hints is complete; a later push_back could
        // move its elements and leave them dangling.
        for (const Declaration& d : hints)
            ranked.push_back({ &d, qint64(1) << 50 });

        // The style attribute: above every selector of its layer.
        if (element.hasAttribute(u"style")) {
            inline_ = StyleSheet::parseDeclarations(element.attribute(u"style"));
            // Bit 49 lies above the specificity bits and below the layer. A normal style attribute
            // thus beats normal selectors but loses to an author's !important rule, while an
            // important one beats that too.
            for (const Declaration& d : inline_)
                ranked.push_back({ &d, ((d.important ? qint64(3) : qint64(1)) << 50) | (qint64(1) << 49) });
        }
    }
    // Declarations of one rule share a rank, as do those of one style attribute. The stable sort
    // keeps them as written, so in "color: red; color: blue" the later one is applied last and
    // wins.
    std::stable_sort(
        ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) { return a.rank < b.rank; });

    Winners winners;
    for (const Ranked& r : ranked)
        winners.apply(*r.declaration);

    // font-size first: the other lengths are relative to it.
    if (winners.set[PFontSize]) {
        // For this property em and % are of the parent's size, and not of the element's own: 1.5em
        // in a 16px parent is 24px. A value that cannot be read keeps the inherited size.
        const QString v = winners.values[PFontSize].trimmed().toLower();
        bool keyword = false;
        const double size = fontSizeKeyword(v, from.fontSize, &keyword);
        if (keyword)
            s.fontSize = size;
        else if (v == QLatin1String("inherit"))
            s.fontSize = from.fontSize;
        else if (v == QLatin1String("initial") || v == QLatin1String("unset"))
            s.fontSize = 16;
        else if (const auto px = parseLength(v, from.fontSize, from.fontSize, from.rootFontSize);
                 px && *px >= 0 && (*px == 0 || v.back().isLetter() || v.back() == QLatin1Char('%')))
            s.fontSize = *px; // a negative size, or one without its unit, is not a size
        // The size is never zero, as em lengths and the line-height limit are products of it;
        // "font-size: 0" ends as 1px.
        s.fontSize = std::clamp(s.fontSize, 1.0, 400.0);
    }
    // The top element's font size is what rem is of, below it and for its
    // own other lengths.
    if (topElement)
        s.rootFontSize = s.fontSize;
    // The direction first too: text-align: end reads it.
    if (winners.set[PDirection])
        applyValue(PDirection, winners.values[PDirection], s, from, containingWidth);
    // The colour before the others that may say currentcolor.
    if (winners.set[PColor])
        applyValue(PColor, winners.values[PColor], s, from, containingWidth);
    // Records which sides had a colour declared, since the colour field alone cannot show it; the
    // others take the text colour after the loop.
    bool borderColorSet[4] = { false, false, false, false };
    for (int p = 0; p < PCount; ++p) {
        if (!winners.set[static_cast<std::size_t>(p)] || p == PFontSize || p == PDirection || p == PColor)
            continue;
        if (p >= PBorderTopColor && p <= PBorderLeftColor)
            borderColorSet[p - PBorderTopColor] = true;
        applyValue(p, winners.values[static_cast<std::size_t>(p)], s, from, containingWidth);
    }
    for (int side = 0; side < 4; ++side)
        if (!borderColorSet[side])
            s.borderColor[static_cast<std::size_t>(side)] = s.color;
    // Runs after the loop because width and style may be declared apart. A width without a style
    // draws nothing, so "border-width: 5px" alone ends at 0, and "border-style: solid" alone gets
    // the medium width of 3px.
    for (int side = 0; side < 4; ++side)
        if (s.borderStyle[static_cast<std::size_t>(side)] == BorderStyle::None)
            s.borderWidth[static_cast<std::size_t>(side)] = 0;
        else if (!winners.set[static_cast<std::size_t>(PBorderTopWidth + side)])
            s.borderWidth[static_cast<std::size_t>(side)] = 3;

    if (!ownDeclarations)
        return s; // a pseudo-element: its element's language came with the inheritance
    // The element's language.
    QString lang = element.attribute(u"xml:lang");
    // xml:lang is preferred and lang is used if it is absent or empty. With neither, the language
    // inherited from the parent stays, which for the top element is the one given to the
    // constructor.
    if (lang.isEmpty())
        lang = element.attribute(u"lang");
    if (!lang.isEmpty())
        s.language = lang;
    return s;
}

} // namespace engine::css
