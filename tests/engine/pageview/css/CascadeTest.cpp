/*
 * Exercises stylesheet reading, the cascade that turns rules into computed styles, and the colour
 * and length parsers beneath them. Most tests build a StyleSheet from text, and those that need
 * computed styles pair it with a parsed tree in a Cascade and ask for styles by node index. A
 * parent's computed style has to exist before its child's, because inherited values and em sizes
 * come from it, so one helper walks down from the root. Other tests pass no parent at all, which
 * isolates an element from inheritance. Expected values are worked out by hand from the sheet text
 * beside them.
 */
#include "engine/pageview/css/Cascade.h"
#include "engine/books/HtmlTree.h"

#include <gtest/gtest.h>

#include <functional>

using engine::HtmlTree;
using namespace engine::css;

namespace {

// The computed style of the element with an id, its ancestors' styles
// computed on the way down as a walk would.
ComputedStyle styleOfId(
    const HtmlTree& tree, const StyleSheet& sheet, const QString& id, const QString& language = {})
{
    const Cascade cascade(tree, sheet, language);
    // Held in a std::function because the lambda calls itself. It returns nullopt when the id is
    // nowhere in the subtree, which lets the caller go on to the next sibling.
    std::function<std::optional<ComputedStyle>(int, const ComputedStyle*)> down
        = [&](int node, const ComputedStyle* parent) -> std::optional<ComputedStyle> {
        const auto& n = tree.node(node);
        std::optional<ComputedStyle> own;
        // Only elements get a style. For other nodes own stays empty, and the parent's style is
        // handed on unchanged.
        if (n.isElement())
            own = cascade.styleOf(node, parent);
        if (n.isElement() && n.attribute(u"id") == id)
            return own;
        // Links are node indices and a negative one ends the list. The pointer to own stays valid
        // because this frame outlives the recursive calls it makes.
        for (int c = n.firstChild; c >= 0; c = tree.node(c).nextSibling)
            if (auto found = down(c, own ? &*own : parent))
                return found;
        return std::nullopt;
    };
    // Node 0 is the root, so it has no parent style. A missing id is recorded as a failure and a
    // default style is returned, so the caller's remaining expectations still run.
    const auto found = down(0, nullptr);
    EXPECT_TRUE(found) << id.toStdString();
    return found.value_or(ComputedStyle {});
}

HtmlTree parse(const char* body)
{
    return HtmlTree::parse(
        QByteArray("<html xmlns=\"http://www.w3.org/1999/xhtml\"><body>") + body + "</body></html>");
}

} // namespace

TEST(CssCascade, SpecificityOrderImportanceAndTheStyleAttributeDecide)
{
    StyleSheet sheet;
    // For class weak, purple must beat both the later teal rule of equal specificity and the
    // yellow style attribute, so importance is settled before either order or specificity.
    sheet.add(QStringLiteral(R"(
        p { color: red }
        .note { color: green }
        p { color: blue }
        #x { color: olive }
        p.weak { color: purple !important }
        p.weak { color: teal }
        em { font-style: normal }
    )"),
        QStringLiteral("OEBPS/s.css"));
    // The em has no colour rule of its own. Its blue can only arrive through the enclosing
    // paragraph, which is why the helper computes ancestors first.
    const HtmlTree tree = parse(R"(<p id="a">A</p><p id="b" class="note">B</p><p id="x" class="note">X</p>
        <p id="i" class="weak" style="color: yellow">I</p><p id="s" style="color: maroon">S</p>
        <p id="e"><em id="em">E</em></p>)");
    EXPECT_EQ(styleOfId(tree, sheet, "a").color, QColor("blue")) << "later rule of equal specificity";
    EXPECT_EQ(styleOfId(tree, sheet, "b").color, QColor("green")) << "class over type";
    EXPECT_EQ(styleOfId(tree, sheet, "x").color, QColor("olive")) << "id over class";
    EXPECT_EQ(styleOfId(tree, sheet, "i").color, QColor("purple")) << "!important over the style attribute";
    EXPECT_EQ(styleOfId(tree, sheet, "s").color, QColor("maroon")) << "the style attribute over rules";
    EXPECT_FALSE(styleOfId(tree, sheet, "em").italic) << "the book's rule over the base sheet";
    EXPECT_EQ(styleOfId(tree, sheet, "em").color, QColor("blue")) << "colour inherits";
}

TEST(CssCascade, LengthsAndInheritanceComputeAsABrowserDoes)
{
    StyleSheet sheet;
    // The body is 20px, so 150% gives 30 and "larger" gives 24. In the nested span 0.5em is half
    // the parent's 30, but its 2em margin is measured against its own resulting 15, which gives 30
    // again.
    sheet.add(QStringLiteral(R"(
        body { font-size: 20px; text-align: justify; hyphens: auto }
        .big { font-size: 150% }
        .big span { font-size: 0.5em; margin-left: 2em }
        .rem { font-size: 2rem; text-indent: 1.5em; line-height: 1.5 }
        .pt { font-size: 12pt; margin: 1em 2em 3em 4em }
        .caps { font-variant: small-caps; text-transform: uppercase; font-weight: bold }
        .short { font: italic bold 10px/2 Georgia, serif }
        .kw { font-size: larger }
        .nav { display: none } li.inline { display: inline }
    )"),
        QString());
    const HtmlTree tree = parse(R"(<div class="big" id="big"><span id="half">h</span></div>
        <p class="rem" id="rem">r</p><p class="pt" id="pt">p</p><p class="caps" id="caps">c</p>
        <p class="short" id="short">s</p><p class="kw" id="kw">k</p>
        <div class="nav" id="nav"/><ul><li class="inline" id="li">l</li></ul><p id="plain" lang="de">x</p>)");
    EXPECT_DOUBLE_EQ(styleOfId(tree, sheet, "big").fontSize, 30);
    const ComputedStyle half = styleOfId(tree, sheet, "half");
    EXPECT_DOUBLE_EQ(half.fontSize, 15);
    EXPECT_DOUBLE_EQ(half.margin[Left], 30);
    const ComputedStyle rem = styleOfId(tree, sheet, "rem");
    // A rem counts from the root's 16px and not from the body's 20, so 2rem is 32. The indent of
    // 1.5em then uses the element's own 32 and gives 48.
    EXPECT_DOUBLE_EQ(rem.fontSize, 32);
    EXPECT_DOUBLE_EQ(rem.textIndent, 48);
    // A unitless line height is kept as a multiplier, not turned into pixels.
    EXPECT_DOUBLE_EQ(rem.lineHeight, 1.5);
    const ComputedStyle pt = styleOfId(tree, sheet, "pt");
    // 12pt is 12 * 96 / 72 = 16px, and the four margins are multiples of that in the order top,
    // right, bottom, left.
    EXPECT_DOUBLE_EQ(pt.fontSize, 16);
    EXPECT_DOUBLE_EQ(pt.margin[Top], 16);
    EXPECT_DOUBLE_EQ(pt.margin[Right], 32);
    EXPECT_DOUBLE_EQ(pt.margin[Bottom], 48);
    EXPECT_DOUBLE_EQ(pt.margin[Left], 64);
    const ComputedStyle caps = styleOfId(tree, sheet, "caps");
    EXPECT_TRUE(caps.smallCaps);
    EXPECT_EQ(caps.textTransform, TextTransform::Uppercase);
    EXPECT_EQ(caps.fontWeight, 700);
    EXPECT_EQ(caps.textAlign, TextAlign::Justify) << "inherited from the body";
    EXPECT_TRUE(caps.hyphens);
    const ComputedStyle shorthand = styleOfId(tree, sheet, "short");
    EXPECT_TRUE(shorthand.italic);
    EXPECT_EQ(shorthand.fontWeight, 700);
    EXPECT_DOUBLE_EQ(shorthand.fontSize, 10);
    EXPECT_DOUBLE_EQ(shorthand.lineHeight, 2);
    EXPECT_EQ(shorthand.fontFamilies, QStringList({ "Georgia", "serif" }));
    EXPECT_DOUBLE_EQ(styleOfId(tree, sheet, "kw").fontSize, 24);
    EXPECT_EQ(styleOfId(tree, sheet, "nav").display, Display::None);
    EXPECT_EQ(styleOfId(tree, sheet, "li").display, Display::Inline);
    // An element's own lang attribute wins over the language given to the Cascade, which serves as
    // the fallback.
    EXPECT_EQ(styleOfId(tree, sheet, "plain", "en").language, "de");
    EXPECT_EQ(styleOfId(tree, sheet, "rem", "en").language, "en") << "the book's language otherwise";
}

TEST(CssStyleSheet, MediaImportsAndHostileSheets)
{
    int loads = 0;
    const ImportLoader loader
        = [&](const QString& reference, const QString&) -> std::optional<ImportedSheet> {
        // Counted before the reference is matched, so refused requests show up in the total as
        // well. The two sheets import each other to form a cycle.
        ++loads;
        if (reference == QLatin1String("a.css"))
            return ImportedSheet { QStringLiteral("@import 'b.css'; .a { color: red }"),
                QStringLiteral("a.css") };
        if (reference == QLatin1String("b.css"))
            return ImportedSheet { QStringLiteral("@import url(a.css); .b { color: red }"),
                QStringLiteral("b.css") };
        return std::nullopt; // outside the book
    };
    StyleSheet sheet;
    // The print-only block and the one for an unsupported medium must leave no rule, while a list
    // that includes screen keeps its rule. The last rules check recovery: a missing final
    // semicolon, junk declarations and HTML comment marks must not cost the rule around them.
    sheet.add(QStringLiteral(R"(
        @charset "utf-8";
        @import url("a.css");
        @import url(http://example.com/x.css);
        @import "print.css" print;
        @media print { .p { color: red } }
        @media screen, print { .s { color: red } }
        @media only screen and (min-width: 10px) { .w { color: red } }
        @media amzn-kf8 { .k { color: red } }
        @font-face { font-family: "Face"; src: url(../fonts/f.otf) format("opentype"); }
        @page { margin: 0 }
        .broken { color: red
        }
        li::before { content: "x" }
        .ok { color: red; ; junk; : ; }
        <!-- .html-comment { color: red } -->
    )"),
        QStringLiteral("OEBPS/main.css"), loader);
    QStringList selectors;
    // value(0) gives an empty string when a selector has no class, where indexing would be out of
    // range.
    for (const Rule& rule : sheet.rules())
        selectors.push_back(rule.selector.subject().classes.value(0));
    // li::before is read (a rule of its own, with no class).
    EXPECT_EQ(selectors, QStringList({ "b", "a", "s", "w", "broken", "", "ok", "html-comment" }));
    // The print.css import is never requested, since its medium already rules it out; a request
    // would make the count 5.
    EXPECT_EQ(loads, 4) << "a, b, a again (not read twice: the cycle ends) and the refused address";
    ASSERT_EQ(sheet.fontFaces().size(), 1u);
    EXPECT_EQ(sheet.fontFaces()[0].family, "Face");
    // The source is kept as written in the sheet, without the url() wrapper or the format hint,
    // and is not resolved against the sheet's path.
    EXPECT_EQ(sheet.fontFaces()[0].sources, QStringList({ "../fonts/f.otf" }));

    // Unclosed blocks, stray braces and a huge selector list end without harm.
    StyleSheet hostile;
    // Builds 50000 class selectors, each followed by a comma, so the final p joins them in one
    // list. The media block in front of it is never closed.
    QString huge;
    for (int i = 0; i < 50000; ++i)
        huge += QStringLiteral(".c%1,").arg(i);
    hostile.add(
        QStringLiteral("}}} @media screen { { p { color: red ") + huge + QStringLiteral("p { color: red }"),
        QString());
    EXPECT_LE(static_cast<int>(hostile.rules().size()), StyleSheet::kMaxRules + 50000);
}

TEST(CssValues, ColoursAndLengths)
{
    struct Colour {
        const char* text;
        QColor expected;
    };
    // Three-digit hex doubles each digit, so a becomes aa, and in the eight-digit form the last
    // pair is alpha. The hsl hue of 120 degrees is 120 / 360 = 1/3 in Qt's fractional form.
    for (const Colour& c : std::vector<Colour> { { "#abc", QColor(0xaa, 0xbb, 0xcc) },
             { "#A0B0C0", QColor(0xa0, 0xb0, 0xc0) }, { "rgb(10, 20, 30)", QColor(10, 20, 30) },
             { "rgb(100%, 0%, 0%)", QColor(255, 0, 0) }, { "rgba(0,0,0,0)", QColor(0, 0, 0, 0) },
             { "hsl(120, 100%, 25%)", QColor::fromHslF(1.0f / 3, 1, 0.25f) }, { "navy", QColor("navy") },
             { "#11223380", QColor(0x11, 0x22, 0x33, 0x80) } }) {
        const auto parsed = parseColor(QString::fromUtf8(c.text));
        ASSERT_TRUE(parsed) << c.text;
        // Compared as packed RGBA because QColor equality also looks at the colour model, and an
        // HSL colour would differ from an RGB one of the same shade.
        EXPECT_EQ(parsed->rgba(), c.expected.rgba()) << c.text;
    }
    for (const char* bad : { "#12", "rgb(", "url(x)", "no-such-colour", "" })
        EXPECT_FALSE(parseColor(QString::fromUtf8(bad))) << bad;
    struct Length {
        const char* text;
        double px;
    };
    for (const Length& l : std::vector<Length> { { "12px", 12 }, { "1.5em", 30 }, { "2rem", 32 },
             { "50%", 300 }, { "12pt", 16 }, { "1in", 96 }, { "0", 0 }, { "-1em", -20 } }) {
        // The 20 is the font size for em and the 600 is the width for percentages: 1.5em gives 30
        // and 50% gives 300. 2rem stays 32 whatever the font size passed.
        const auto parsed = parseLength(QString::fromUtf8(l.text), 20, 600);
        ASSERT_TRUE(parsed) << l.text;
        EXPECT_DOUBLE_EQ(*parsed, l.px) << l.text;
    }
    // A keyword, a unit without a number, an unknown unit and calc() all yield no length, rather
    // than zero.
    for (const char* bad : { "auto", "em", "1furlong", "calc(1px)" })
        EXPECT_FALSE(parseLength(QString::fromUtf8(bad), 20, 600)) << bad;
}

TEST(CssCascade, APseudoElementsContentIsItsText)
{
    struct Case {
        const char* content;
        QString text; // empty: no ::before at all
    };
    // A hex escape takes as many hex digits as follow and then one space. So \A followed by a
    // space is a line break, stored as U+2028, while \Ab is the single character U+00AB. Code
    // points past U+10FFFF and lone surrogates are dropped, and so is an unsupported counter(),
    // though the string beside it stays.
    const Case cases[] = {
        { "'plain'", QStringLiteral("plain") },
        { "\"two \" 'strings'", QStringLiteral("two strings") },
        { "'\\201C quoted\\201D'", QStringLiteral("\u201Cquoted\u201D") },
        { "'a\\A b'", QStringLiteral("a\u2028b") },
        { "'\\Ab'", QStringLiteral("\u00AB") },
        { "'\\'escaped\\''", QStringLiteral("'escaped'") },
        { "attr(title)", QStringLiteral("The title") },
        { "'[' attr(data-n) ']'", QStringLiteral("[7]") },
        { "attr(missing)", QString() },
        { "open-quote 'q' close-quote", QStringLiteral("\u201Cq\u201D") },
        { "counter(item) '. '", QStringLiteral(". ") },
        { "url(image.png)", QString() },
        { "none", QString() },
        { "normal", QString() },
        { "'\\110000 \\D800 x'", QStringLiteral("x") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        StyleSheet sheet;
        sheet.add(QStringLiteral("p::before { content: %1; color: red } p::after { color: blue }")
                      .arg(QString::fromUtf8(c.content)),
            QString());
        const HtmlTree tree = parse(R"(<p id="p" title="The title" data-n="7">P</p>)");
        const Cascade cascade(tree, sheet, QString());
        // The -1 marks "not found" and is checked before node is used as an index.
        int node = -1;
        for (int i = 0; i < tree.size(); ++i)
            if (tree.node(i).isElement() && tree.node(i).attribute(u"id") == QLatin1String("p"))
                node = i;
        ASSERT_GE(node, 0);
        const ComputedStyle own = cascade.styleOf(node, nullptr);
        EXPECT_NE(own.color, QColor(Qt::red)) << "the element's own style has none of it";
        // The pseudo-element is styled with the element's own style as its parent, so that style
        // has to be computed first.
        const auto before = cascade.pseudoStyleOf(node, PseudoElement::Before, own, 600);
        EXPECT_EQ(before.has_value(), !c.text.isEmpty());
        // A wrong presence is already reported above; this guard only keeps the optional from
        // being dereferenced when empty.
        if (before) {
            EXPECT_EQ(before->content, c.text);
            EXPECT_EQ(before->color, QColor(Qt::red));
        }
        EXPECT_FALSE(cascade.pseudoStyleOf(node, PseudoElement::After, own, 600)) << "no content, no box";
    }
    // A hostile content value is bounded.
    StyleSheet huge;
    huge.add(QStringLiteral("p::before { content: '%1' }").arg(QString(100000, QLatin1Char('x'))), QString());
    const HtmlTree tree = parse(R"(<p id="p">P</p>)");
    const Cascade cascade(tree, huge, QString());
    for (int i = 0; i < tree.size(); ++i)
        if (tree.node(i).isElement() && tree.node(i).is(u"p")) {
            const auto before
                = cascade.pseudoStyleOf(i, PseudoElement::Before, cascade.styleOf(i, nullptr), 600);
            // Overlong content is cut to the limit, not refused: the box must still exist.
            ASSERT_TRUE(before);
            EXPECT_LE(before->content.size(), 1024);
        }
}

TEST(CssCascade, PercentagesAreOfTheContainingWidth)
{
    StyleSheet sheet;
    sheet.add(
        QStringLiteral("p { margin: 0 10% 0 5%; padding-left: 2%; text-indent: 50% } em { margin: 1em }"),
        QString());
    const HtmlTree tree = parse(R"(<p id="p">P <em id="em">E</em></p>)");
    const Cascade cascade(tree, sheet, QString());
    for (int i = 0; i < tree.size(); ++i) {
        const auto& n = tree.node(i);
        if (!n.isElement())
            continue;
        // The same node is computed at two widths: 10% is 80 of 800 and 20 of 200. With no parent
        // passed, the em cannot take over the paragraph's text-indent, which would otherwise
        // inherit, so its flag reflects its own lengths alone.
        const ComputedStyle wide = cascade.styleOf(i, nullptr, 800);
        const ComputedStyle narrow = cascade.styleOf(i, nullptr, 200);
        if (n.is(u"p")) {
            EXPECT_DOUBLE_EQ(wide.margin[Right], 80);
            EXPECT_DOUBLE_EQ(wide.margin[Left], 40);
            EXPECT_DOUBLE_EQ(wide.padding[Left], 16);
            EXPECT_DOUBLE_EQ(wide.textIndent, 400);
            EXPECT_DOUBLE_EQ(narrow.margin[Right], 20);
            EXPECT_DOUBLE_EQ(narrow.textIndent, 100);
            // The flag marks a style that holds for one containing width only and must be computed
            // again for another.
            EXPECT_TRUE(wide.percentOfWidth);
        }
        if (n.is(u"em")) {
            EXPECT_FALSE(wide.percentOfWidth) << "em lengths hold at every width";
        }
    }
}

TEST(CssStyleSheet, StringsHideBracesSemicolonsParenthesesAndCommentMarks)
{
    StyleSheet sheet;
    // Each rule puts a second declaration after the tricky string, so a string that ends too early
    // or too late loses or garbles the colour. In the second rule an escaped quote must not close
    // the string, in the third the quote marks inside a comment must not open one, and in the
    // fourth an escaped backslash must not escape the closing quote.
    sheet.add(QStringLiteral("p::before { content: \"a;b}c{(\"; color: red }\n"
                             "p::after { content: 'it\\'s } /* kept */'; color: blue }\n"
                             "/* a 'comment\" */ q { quotes: \"{\" '}'; color: green }\n"
                             "em { content: \"\\\\\"; color: gray }\n"),
        QString());
    const auto& rules = sheet.rules();
    // Stops the test on a wrong count, because the cases below index rules by their position in
    // the sheet.
    ASSERT_EQ(rules.size(), 4u);
    struct Case {
        std::size_t rule;
        const char* property;
        const char* value;
    };
    const Case cases[] = {
        { 0, "content", "\"a;b}c{(\"" },
        { 0, "color", "red" },
        { 1, "content", "'it\\'s } /* kept */'" },
        { 1, "color", "blue" },
        { 2, "quotes", "\"{\" '}'" },
        { 2, "color", "green" },
        { 3, "content", "\"\\\\\"" },
        { 3, "color", "gray" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const auto& declarations = rules[c.rule].declarations;
        const auto it = std::find_if(declarations.begin(), declarations.end(),
            [&](const Declaration& d) { return d.property == QLatin1String(c.property); });
        ASSERT_NE(it, declarations.end()) << c.property;
        // Values are stored raw, with quotes and escapes intact; they are decoded only when the
        // cascade builds a pseudo-element's content.
        EXPECT_EQ(it->value, QString::fromUtf8(c.value));
    }
}
