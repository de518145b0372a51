/*
 * Tests how HtmlTree turns document bytes into a tree, both when they are well-formed XML and when
 * only the forgiving HTML reading can take them. Table cases parse a document, walk the tree with
 * a visitor that writes it out as a string, and compare that string and the reported reading.
 * Single tests cover entity lookup, the depth limit, character encodings and input with nothing to
 * read. The last suite sends malformed documents through parseContentDocument and compares the
 * plain text.
 */
#include "engine/books/EpubParser.h"
#include "engine/books/HtmlEntities.h"
#include "engine/books/HtmlTree.h"

#include <gtest/gtest.h>

namespace {

using engine::HtmlNode;
using engine::HtmlTree;

// Writes the tree back as a compact outline: <name attr="v">text</name>.
class Outline : public engine::HtmlVisitor {
public:
    bool enterElement(const HtmlNode& element) override
    {
        out += QLatin1Char('<') + element.name;
        // Attributes appear in stored order with decoded, unescaped values. The two-argument arg
        // fills both places in one pass, so a percent sequence inside a name or value is not
        // substituted again.
        for (const auto& attribute : element.attributes)
            out += QStringLiteral(" %1=\"%2\"").arg(attribute.name, attribute.value);
        out += QLatin1Char('>');
        return true;
    }
    // Void elements get an end tag too, so br is expected as an open and close pair. The outline
    // shows the shape of the tree, not the spelling of the source.
    void leaveElement(const HtmlNode& element) override { out += QStringLiteral("</%1>").arg(element.name); }
    // Text is not escaped either. In the CDATA case the c in angle brackets is known to be text
    // only because no end tag follows it.
    void text(const HtmlNode& node) override { out += node.text; }
    QString out;
};

QString outline(const HtmlTree& tree, const QString& from = QStringLiteral("body"))
{
    Outline visitor;
    const HtmlNode* start = tree.find(from);
    // A missing start element yields a readable string, so the comparison fails with a message
    // instead of dereferencing null.
    if (!start)
        return QStringLiteral("(no %1)").arg(from);
    tree.walk(*start, visitor);
    return visitor.out;
}

struct TreeCase {
    // Becomes the suffix of the gtest name, so it must be unique in the suite and hold only
    // letters, digits or underscores.
    const char* name;
    QByteArray document;
    HtmlTree::Reading reading;
    QString body; // outline of <body>
};

class HtmlTreeReadingTest : public testing::TestWithParam<TreeCase> { };

TEST_P(HtmlTreeReadingTest, ReadsTheDocumentAsItsAuthorMeantIt)
{
    const TreeCase& c = GetParam();
    const HtmlTree tree = HtmlTree::parse(c.document);
    // The XML error is printed on a mismatch, to help explain why a document expected to stay XML
    // did not.
    EXPECT_EQ(tree.reading(), c.reading) << tree.xmlError().toStdString();
    EXPECT_EQ(outline(tree).toStdString(), c.body.toStdString());
}

// Binds the XHTML and epub namespaces and closes the head; each case appends its own body and the
// closing html tag.
const QByteArray kHead = "<html xmlns=\"http://www.w3.org/1999/xhtml\" "
                         "xmlns:epub=\"http://www.idpf.org/2007/ops\"><head><title>T</title></head>";

// The first three cases are expected to read as XML; each of the others holds something XML
// forbids, if only a bare ampersand, as at the end of the CDATA case. Numeric references: 65 and
// hex 42 give A and B, 150 maps to the en dash U+2013, 0 and the surrogate D800 become U+FFFD, and
// a reference without digits stays literal. In an attribute, copy without a semicolon stays
// literal before an equals sign but decodes before a space.
INSTANTIATE_TEST_SUITE_P(Documents, HtmlTreeReadingTest,
    testing::Values(TreeCase { "WellFormedXhtml", kHead + "<body><p id=\"a\">One &amp; two</p></body></html>",
                        HtmlTree::Reading::Xml, QStringLiteral("<body><p id=\"a\">One & two</p></body>") },
        TreeCase { "HtmlEntitiesWithoutDtdStayXml",
            kHead + "<body><p>a&nbsp;b&rsaquo;c&CounterClockwiseContourIntegral;</p></body></html>",
            HtmlTree::Reading::Xml, QStringLiteral("<body><p>a\u00a0b\u203ac\u2233</p></body>") },
        TreeCase { "EpubTypeUnderAnyPrefix",
            "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:ops=\"http://www.idpf.org/2007/ops\">"
            "<body><section ops:type=\"chapter\">x</section></body></html>",
            HtmlTree::Reading::Xml,
            QStringLiteral("<body><section epub:type=\"chapter\">x</section></body>") },
        TreeCase { "RawLessThanInText", kHead + "<body><p>if a < b and 3<4 then</p></body></html>",
            HtmlTree::Reading::Html, QStringLiteral("<body><p>if a < b and 3<4 then</p></body>") },
        TreeCase { "UnknownEntityStaysLiteral", kHead + "<body><p>&bogus; &amp &lt3 AT&T</p></body></html>",
            HtmlTree::Reading::Html, QStringLiteral("<body><p>&bogus; & <3 AT&T</p></body>") },
        TreeCase { "NumericReferences",
            kHead + "<body><p>&#65;&#x42;&#150;&#0;&#xD800;&#;</p> <</body></html>", HtmlTree::Reading::Html,
            QStringLiteral("<body><p>AB\u2013\ufffd\ufffd&#;</p> <</body>") },
        TreeCase { "ImpliedEndTags",
            "<html><body><p>one<p>two<ul><li>a<li>b</ul><p>three<div>four</div></body></html>",
            HtmlTree::Reading::Html,
            QStringLiteral("<body><p>one</p><p>two</p><ul><li>a</li><li>b</li></ul><p>three</p>"
                           "<div>four</div></body>") },
        TreeCase { "UnclosedAtEnd", "<html><body><p>open <em>emphasis", HtmlTree::Reading::Html,
            QStringLiteral("<body><p>open <em>emphasis</em></p></body>") },
        TreeCase { "StrayEndTagIgnored", "<html><body><p>a</span>b</p></body></html>",
            HtmlTree::Reading::Html, QStringLiteral("<body><p>ab</p></body>") },
        TreeCase { "VoidAndSelfClosing",
            "<html><body><p>a<br>b<img src=x alt='q &amp; r'><span/>c</p></body></html>",
            HtmlTree::Reading::Html,
            QStringLiteral(
                "<body><p>a<br></br>b<img src=\"x\" alt=\"q & r\"></img><span></span>c</p></body>") },
        TreeCase { "ScriptAndStyleAreRaw",
            "<html><body><script>if (a<b && c) {}</script><style>p>q{}</style>&x</body></html>",
            HtmlTree::Reading::Html,
            QStringLiteral("<body><script>if (a<b && c) {}</script><style>p>q{}</style>&x</body>") },
        TreeCase { "CommentsAndCdata", "<html><body>a<!-- <p>not</p> -->b<![CDATA[<c>]]> & </body></html>",
            HtmlTree::Reading::Html, QStringLiteral("<body>ab<c> & </body>") },
        TreeCase { "AttributeLegacyReferenceRule",
            "<html><body><a href=\"?x=1&copy=2&amp;y\" title=\"&copy 2026\">l</a>&</body></html>",
            HtmlTree::Reading::Html,
            QStringLiteral("<body><a href=\"?x=1&copy=2&y\" title=\"\u00a9 2026\">l</a>&</body>") },
        TreeCase { "SvgKeepsItsNames",
            "<html><body><svg viewBox=\"0 0 1 1\"><foreignObject><p>x</svg>&nbsp</body></html>",
            HtmlTree::Reading::Html,
            QStringLiteral("<body><svg viewBox=\"0 0 1 1\"><foreignObject><p>x</p></foreignObject></svg>"
                           "\u00a0</body>") },
        TreeCase { "TableCells", "<html><body><table><tr><td>a<td>b<tr><th>c</table></body></html>",
            HtmlTree::Reading::Html,
            QStringLiteral("<body><table><tr><td>a</td><td>b</td></tr><tr><th>c</th></tr></table></body>") }),
    [](const testing::TestParamInfo<TreeCase>& info) { return std::string(info.param.name); });

TEST(HtmlTreeTest, EntityTableIsTheWholeHtmlTable)
{
    EXPECT_EQ(engine::kHtmlEntityCount, 2231u);
    // Lookup names leave out the ampersand but include the semicolon, which is part of the key.
    EXPECT_EQ(engine::htmlEntityText(u"rsaquo;"), QStringLiteral("\u203a"));
    EXPECT_EQ(engine::htmlEntityText(u"nbsp"), QStringLiteral("\u00a0")); // legacy, without ";"
    EXPECT_FALSE(engine::htmlEntityText(u"rsaquo")); // not a legacy name
    // One name can stand for two code points, so the result is a string and not a single
    // character.
    EXPECT_EQ(engine::htmlEntityText(u"NotEqualTilde;"), QStringLiteral("\u2242\u0338"));
    EXPECT_FALSE(engine::htmlEntityText(u""));
}

TEST(HtmlTreeTest, DeepNestingIsBoundedAndWalksWithoutRecursion)
{
    QByteArray document = "<html><body>";
    // None of these elements is closed, and a recursive walk this deep could exhaust the stack.
    for (int i = 0; i < 100000; ++i)
        document += "<div>";
    document += "deep</body></html>";
    const HtmlTree tree = HtmlTree::parse(document);
    int deepest = 0;
    for (int i = 0; i < tree.size(); ++i) {
        int depth = 0;
        // Parents are indices, and a negative one ends the chain. Depth therefore counts
        // ancestors, which makes the root 0.
        for (int p = tree.node(i).parent; p >= 0; p = tree.node(p).parent)
            ++depth;
        deepest = std::max(deepest, depth);
    }
    EXPECT_LE(deepest, HtmlTree::kMaxDepth + 1);
    // The text sits inside the innermost div, far below the limit, and must still be kept.
    EXPECT_EQ(tree.textContent(tree.root()), QStringLiteral("deep"));
}

TEST(HtmlTreeTest, DecodesTheDeclaredEncoding)
{
    // Byte E9 is e acute in Latin-1 but invalid alone in UTF-8, so ignoring the declaration would
    // show. The undefined reference rules out XML, which means the HTML reading must honour the
    // encoding too.
    QByteArray latin1
        = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><html><body><p>caf\xe9 &x</p></body></html>";
    const HtmlTree tree = HtmlTree::parse(latin1);
    EXPECT_EQ(tree.reading(), HtmlTree::Reading::Html);
    EXPECT_EQ(tree.textContent(*tree.find(u"p")), QStringLiteral("caf\u00e9 &x"));

    // Here a UTF-8 byte order mark stands in front and no encoding is declared; the mark must not
    // stop the parse, and C3 A9 must decode to one character.
    const HtmlTree bom = HtmlTree::parse("\xef\xbb\xbf<html><body><p>\xc3\xa9 < 1</p></body></html>");
    EXPECT_EQ(bom.textContent(*bom.find(u"p")), QStringLiteral("\u00e9 < 1"));
}

TEST(HtmlTreeTest, NothingReadableIsEmpty)
{
    EXPECT_TRUE(HtmlTree::parse(QByteArray()).isEmpty());
    EXPECT_TRUE(HtmlTree::parse("just text, no markup").isEmpty());
    engine::EpubContentDocument doc;
    QString error;
    // The space after the second escape is needed: b is a hex digit and would otherwise join it.
    EXPECT_FALSE(engine::parseContentDocument("\x01\x02 binary", QStringLiteral("x.xhtml"), &doc, &error));
    EXPECT_FALSE(error.isEmpty());
}

struct TextCase {
    const char* name;
    QByteArray document;
    QString text;
};

class ContentTextFromHtmlTest : public testing::TestWithParam<TextCase> { };

// The plain text of malformed documents follows the same rules as that of
// well-formed ones.
TEST_P(ContentTextFromHtmlTest, PlainText)
{
    engine::EpubContentDocument doc;
    QString error;
    // Stops the test on failure, since comparing the text of an unparsed document would tell
    // nothing.
    ASSERT_TRUE(engine::parseContentDocument(GetParam().document, QStringLiteral("t/c.xhtml"), &doc, &error))
        << error.toStdString();
    EXPECT_EQ(doc.text.toStdString(), GetParam().text.toStdString());
}

// Block boundaries become single newlines, so two paragraphs give two lines and loose text after a
// list starts its own. Title and style content must not appear in the text.
INSTANTIATE_TEST_SUITE_P(Documents, ContentTextFromHtmlTest,
    testing::Values(TextCase { "RawLessThan", "<html><body><p>x < y</p><p>z</p></body></html>",
                        QStringLiteral("x < y\nz") },
        TextCase { "EntitiesAndUnclosedParagraphs",
            "<html><head><title>t</title><style>p{}</style></head><body><p>one&rsaquo;<p>two &hellip;</body>",
            QStringLiteral("one\u203a\ntwo \u2026") },
        TextCase { "UnclosedList", "<html><body><ul><li>a<li>b</ul>c < d", QStringLiteral("a\nb\nc < d") }),
    [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

} // namespace
