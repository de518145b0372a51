/*
 * Lays out chapters of generated books whose style sheets use many parts of CSS, and checks what
 * the reader gets on three levels: the formats and text of the laid-out QTextDocument, the mapping
 * from offsets in the book's own text to document positions, and the pixels of a grabbed page
 * view. The document holds characters the book's text lacks, such as soft hyphens and generated
 * content, so the two numberings differ and positionOfOffset leads from one to the other. Tests on
 * formats look a phrase up with a cursor; tests on pixels open a view and let the workers finish
 * before they grab it.
 */
#include "PageViewFixture.h"

#include "engine/pageview/BookResources.h"
#include "engine/pageview/ChapterDocument.h"
#include "engine/pageview/ChapterPreparer.h"
#include "engine/pageview/Hyphenator.h"
#include "engine/pageview/KRBookContentControls.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextList>
#include <QTextTable>

#include <functional>

using namespace pageviewtest;

namespace {

// A book with what buildChapter needs from it. The resources are shared by the chapters built from
// it, so several chapters, or one chapter in several styles, can be laid out from one file.
struct StyledBook {
    std::shared_ptr<KRBook> book;
    std::shared_ptr<const engine::EpubBook> epub;
    std::shared_ptr<engine::BookResources> resources;

    std::unique_ptr<engine::ChapterDocument> chapter(int spine, int font = 0) const
    {
        engine::ChapterStyle style;
        style.pageSize = QSizeF(500, 700);
        style.font = font;
        return engine::buildChapter(*epub, resources, spine, style);
    }
};

StyledBook styledBook(const epubgen::BookSpec& spec, const QString& name)
{
    StyledBook out;
    out.book = KRBook::fromFile(writeBook(spec, name));
    out.epub = out.book->openContent();
    out.resources = std::make_shared<engine::BookResources>(out.epub);
    return out;
}

// A cursor just after the first character of the first occurrence of text
// (its charFormat is that character's), soft hyphens in the document not
// counted.
QTextCursor at(const engine::ChapterDocument& doc, const QString& text)
{
    // toRawText has one character for each document position, so an index into it is a position.
    // Leaving out soft hyphens shifts the later ones, and positions keeps the way back: for C, o,
    // m, soft hyphen, p the plain index 3 (the p) maps to position 4.
    const QString raw = doc.document()->toRawText();
    QString plain;
    std::vector<int> positions;
    for (int i = 0; i < raw.size(); ++i)
        if (raw.at(i) != QChar(0x00AD)) {
            plain += raw.at(i);
            positions.push_back(i);
        }
    const qsizetype found = plain.indexOf(text);
    EXPECT_GE(found, 0) << text.toStdString();
    QTextCursor cursor(doc.document());
    // One past the character, since a cursor's charFormat is that of the character before it. A
    // phrase that is not there has already failed the test; position 0 just keeps the index within
    // positions.
    cursor.setPosition(found < 0 ? 0 : positions[static_cast<std::size_t>(found)] + 1);
    return cursor;
}

QString withoutSoftHyphens(QString text)
{
    return text.remove(engine::Hyphenator::kSoftHyphen);
}

} // namespace

TEST(PublisherFormat, TheBooksSelectorsAndPropertiesReachTheLaidOutFormats)
{
    const StyledBook sb = styledBook(epubgen::publisherStyledBook(), QStringLiteral("pf-formats"));
    const auto doc = sb.chapter(0);
    // The format names a family that was asked for; QFontInfo tells the face that is really used.
    // A fixed pitch below shows that the name led to a monospaced face and not to a proportional
    // fallback.
    const QFontInfo house(at(*doc, QStringLiteral("Opening")).charFormat().font());
    struct Case {
        const char* what;
        const char* text; // found in the laid-out document
        std::function<bool(const QTextCursor&)> holds;
    };
    const std::vector<Case> cases = {
        { "class margins (.indented)", "indented paragraph",
            [](const QTextCursor& c) {
                return c.blockFormat().leftMargin() == 48 && c.blockFormat().rightMargin() == 32;
            } },
        { "text-indent from the @import'ed sheet (p)", "plain paragraph",
            [](const QTextCursor& c) { return c.blockFormat().textIndent() == 24; } },
        { "a later class rule (.first) over the type rule", "Lead paragraph",
            [](const QTextCursor& c) { return c.blockFormat().textIndent() == 0; } },
        { "font-variant: small-caps with :first-child", "Lead paragraph",
            [](const QTextCursor& c) { return c.charFormat().fontCapitalization() == QFont::SmallCaps; } },
        { "text-align: center and text-transform on h1.title", "Opening",
            [](const QTextCursor& c) {
                return c.blockFormat().alignment() == Qt::AlignHCenter
                    && c.charFormat().fontCapitalization() == QFont::AllUppercase
                    && c.blockFormat().headingLevel() == 1;
            } },
        { "color on h1.title", "Opening",
            [](const QTextCursor& c) { return c.charFormat().foreground().color() == QColor(0x8b, 0, 0); } },
        { "the book's embedded face under its own name", "Opening",
            [](const QTextCursor& c) {
                return c.charFormat().fontFamilies().toStringList().value(0)
                    == QLatin1String("DejaVu Sans Mono");
            } },
        { "text-align: justify", "Comprehensive",
            [](const QTextCursor& c) { return c.blockFormat().alignment() == Qt::AlignJustify; } },
        { "the style attribute", "Green and right",
            [](const QTextCursor& c) {
                return c.charFormat().foreground().color() == QColor(0, 0x64, 0)
                    && (c.blockFormat().alignment() & Qt::AlignRight);
            } },
        { "a book rule over the base sheet (em normal weight, still italic)", "plain and",
            [](const QTextCursor& c) {
                return c.charFormat().fontWeight() == QFont::Normal && c.charFormat().fontItalic();
            } },
        { "!important over a later rule", "strong",
            [](const QTextCursor& c) { return c.charFormat().fontWeight() == QFont::Bold; } },
        { "vertical-align: super", "1.",
            [](const QTextCursor& c) {
                return c.charFormat().verticalAlignment() == QTextCharFormat::AlignSuperScript;
            } },
        { "white-space: pre", "line one",
            [](const QTextCursor& c) {
                // The line break stays inside the block as a line separator, with the four spaces
                // after it kept; as separate blocks or with collapsed space the text would not
                // match.
                return c.blockFormat().nonBreakableLines()
                    && c.block().text().contains(
                        QString(QChar::LineSeparator) + QStringLiteral("    line two"));
            } },
        { "border, padding and background on a block", "Boxed aside",
            [](const QTextCursor& c) {
                // A text block's format has no border, so the box is a frame of its own around the
                // block; outside one, currentFrame is the root frame.
                const QTextFrameFormat box = c.currentFrame()->frameFormat();
                return c.currentFrame() != c.document()->rootFrame() && box.border() == 2
                    && box.padding() == 6 && box.borderBrush().color() == QColor(0xaa, 0x55, 0)
                    && box.background().color() == QColor(0xff, 0xf8, 0xe0);
            } },
        { "display: inline on list items", "One",
            [](const QTextCursor& c) {
                return !c.block().textList() && c.block().text().contains(QStringLiteral("One"))
                    && c.block().text().contains(QStringLiteral("Three"));
            } },
        { "border-collapse, borders and colspan on the table", "Spanning",
            [](const QTextCursor& c) {
                const QTextTable* table = c.currentTable();
                return table && table->rows() == 3 && table->columns() == 2 && table->format().border() == 2
                    && table->format().borderCollapse() && table->cellAt(c).columnSpan() == 2;
            } },
    };
    for (const Case& c : cases)
        EXPECT_TRUE(c.holds(at(*doc, QString::fromUtf8(c.text)))) << c.what;
    EXPECT_TRUE(house.fixedPitch()) << house.family().toStdString();

    const QString shown = doc->document()->toPlainText();
    EXPECT_FALSE(shown.contains(QStringLiteral("NAVHOME"))) << "display: none";
    EXPECT_TRUE(shown.contains(QStringLiteral("One  | Two  | Three"))) << "li + li::before between the items";
}

// Two things must hold at once: each paragraph is broken by its own language's patterns, and the
// soft hyphens put in do not shift the offsets that locations and searches use.
TEST(PublisherFormat, HyphensFollowTheElementsLanguageAndLeaveOffsetsAlone)
{
    if (!engine::Hyphenator::supports(QStringLiteral("en"))
        || !engine::Hyphenator::supports(QStringLiteral("de")))
        GTEST_SKIP() << "the hyphenation dictionaries are not installed";
    const StyledBook sb = styledBook(epubgen::publisherStyledBook(), QStringLiteral("pf-hyphens"));
    const auto doc = sb.chapter(0);
    const QString english = at(*doc, QStringLiteral("Comprehensive")).block().text();
    const QString german = at(*doc, QStringLiteral("Die")).block().text();
    EXPECT_TRUE(english.contains(engine::Hyphenator::kSoftHyphen));
    EXPECT_TRUE(german.contains(engine::Hyphenator::kSoftHyphen));
    // German rules for the German paragraph: English patterns would break
    // "Versicherungsbedingungen" elsewhere.
    EXPECT_EQ(engine::Hyphenator::hyphenate(withoutSoftHyphens(german), QStringLiteral("de")), german);
    // Without this the equality above would prove little: it shows that the two languages'
    // patterns really differ for this paragraph.
    EXPECT_NE(engine::Hyphenator::hyphenate(withoutSoftHyphens(german), QStringLiteral("en")), german);
    EXPECT_FALSE(
        at(*doc, QStringLiteral("plain paragraph")).block().text().contains(engine::Hyphenator::kSoftHyphen))
        << "only where the book asks for it";

    // Every character of the engine's text maps onto the same character of
    // the document, soft hyphens or not; the engine text has none.
    const QString text = sb.epub->documentText(0);
    EXPECT_FALSE(text.contains(engine::Hyphenator::kSoftHyphen));
    int checked = 0;
    for (int offset = 0; offset < text.size(); ++offset) {
        // White space may be shown by another character than the book's or be collapsed, so only
        // visible characters are compared.
        if (text.at(offset).isSpace())
            continue;
        const QChar shownChar = doc->document()->characterAt(doc->positionOfOffset(offset));
        // Hidden by display: none, the two bar items are in the book's text but have no character
        // in the document. Each is 7 letters: 6 are skipped here and the loop's own step takes the
        // seventh.
        if (text.mid(offset, 7) == QLatin1String("NAVHOME")
            || text.mid(offset, 7) == QLatin1String("NAVNEXT")) {
            offset += 6;
            continue;
        }
        if (shownChar == text.at(offset))
            ++checked;
        else
            ADD_FAILURE() << "offset " << offset << " '" << QString(text.at(offset)).toStdString()
                          << "' shows '" << QString(shownChar).toStdString() << "' at "
                          << doc->positionOfOffset(offset) << " of "
                          << doc->document()->toRawText().left(60).toStdString();
        // One character out of step puts the rest out of step too, so the first failure ends the
        // loop instead of reporting hundreds.
        if (::testing::Test::HasFailure())
            break;
    }
    EXPECT_GT(checked, 500);
    const int word = static_cast<int>(text.indexOf(QStringLiteral("Versicherungsbedingungen")));
    ASSERT_GE(word, 0);
    QTextCursor span(doc->document());
    span.setPosition(doc->positionOfOffset(word));
    // The word has 24 letters, so the end offset is the one after its last. The selection takes in
    // the soft hyphens within the word, which is why they are removed before comparing.
    span.setPosition(doc->positionOfOffset(word + 24), QTextCursor::KeepAnchor);
    EXPECT_EQ(withoutSoftHyphens(span.selectedText()), QStringLiteral("Versicherungsbedingungen"))
        << "a search hit's range covers the word";
}

// Both phrases are looked up in the book's text and their pages asked for by offset. The page
// numbers are exact: a break applied twice, leaving an empty page between, would give 2 for the
// second phrase.
TEST(PublisherFormat, APageBreakRuleStartsANewPage)
{
    const StyledBook sb = styledBook(epubgen::publisherStyledBook(), QStringLiteral("pf-break"));
    const auto doc = sb.chapter(1);
    const QString text = sb.epub->documentText(1);
    const int before = static_cast<int>(text.indexOf(QStringLiteral("Before the break")));
    const int after = static_cast<int>(text.indexOf(QStringLiteral("After the break")));
    ASSERT_GE(before, 0);
    ASSERT_GE(after, 0);
    EXPECT_EQ(doc->pageOfOffset(before), 0);
    EXPECT_EQ(doc->pageOfOffset(after), 1);
}

// The reader's font replaces the families in the formats while the margins stay. The second layout
// is built from the same book and resources, so it also shows that the first choice left nothing
// behind in them.
TEST(PublisherFormat, TheReadersFontStillWinsAndTheDefaultReturnsTheBooks)
{
    const StyledBook sb = styledBook(epubgen::publisherStyledBook(), QStringLiteral("pf-font"));
    const auto chosen = sb.chapter(0, 1);
    EXPECT_EQ(
        at(*chosen, QStringLiteral("plain paragraph")).charFormat().fontFamilies().toStringList().value(0),
        QStringLiteral("Liberation Sans"));
    EXPECT_EQ(at(*chosen, QStringLiteral("indented paragraph")).blockFormat().leftMargin(), 48)
        << "the book's margins stay";
    const auto own = sb.chapter(0, 0);
    EXPECT_EQ(at(*own, QStringLiteral("Opening")).charFormat().fontFamilies().toStringList().value(0),
        QStringLiteral("DejaVu Sans Mono"));
}

TEST(PublisherFormat, AHiddenNavigationBarDrawsNothing)
{
    // The bar's items are blue blocks: with the book's display: none there
    // is no blue on the page; without that one rule there is.
    const QColor bar(0x33, 0x66, 0xcc);
    // Counts the pixels of exactly the bar's colour on the page the view opens with. The blended
    // edges of letters do not count, so a solid area is what adds up.
    auto bluePixels = [&](const epubgen::BookSpec& spec, const QString& name) {
        OpenPageView pv(writeBook(spec, name), QSize(700, 900));
        // Pages are prepared and drawn by workers; a grab before they are done could miss the page
        // and count 0 for the wrong reason.
        drainWorkers();
        const QImage page = pv.grab().convertToFormat(QImage::Format_RGB32);
        int count = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (QColor(page.pixel(x, y)) == bar)
                    ++count;
        return count;
    };
    epubgen::BookSpec shown = epubgen::publisherStyledBook();
    // replace leaves the sheet as it was if the rule's text does not match to the letter; the
    // count over 500 below then fails and tells of it.
    shown.extraCss.replace(QStringLiteral(".navbar { display: none; }"), QString());
    EXPECT_GT(bluePixels(shown, QStringLiteral("pf-nav-shown")), 500) << "the bar draws when not hidden";
    EXPECT_EQ(bluePixels(epubgen::publisherStyledBook(), QStringLiteral("pf-nav-hidden")), 0);
}

// What counts is that layout comes to an end with a document of bounded size that still has the
// chapter's text; how the broken parts look is left open.
TEST(PublisherFormat, HostileMarkupAndSheetsEndWithABoundedDocument)
{
    // A table of 90,000 cells, spans past every edge, 250 nested bordered
    // boxes, an import of itself and a sheet of unclosed blocks.
    epubgen::BookSpec spec = epubgen::publisherStyledBook();
    spec.extraFiles.push_back({ QStringLiteral("loop.css"),
        QByteArrayLiteral("@import 'loop.css'; div { border: 1px solid red } {{{"),
        QStringLiteral("text/css"), false });
    spec.extraCss += QStringLiteral("@import url(loop.css);\n");
    // Generated content on every element, inline margins and shares of the
    // width far past the page.
    spec.extraCss += QStringLiteral("*::before { content: attr(id) '\\A' attr(class); white-space: pre }\n"
                                    "*::after { content: open-quote open-quote close-quote }\n"
                                    "span, em { margin: 0 100000px; padding: 0 -5em }\n"
                                    "div { margin-left: 5000%; padding-right: 1e9% }\n");
    // 300 rows of 300 cells, each asking for far more rows than there are. With one letter and one
    // cell mark each that is about 180,000 characters, so the limit of 400,000 below leaves room
    // for the table as written but not for spans that multiply it.
    QString table = QStringLiteral("<table>");
    for (int r = 0; r < 300; ++r) {
        table += QStringLiteral("<tr>");
        for (int c = 0; c < 300; ++c)
            table += QStringLiteral("<td rowspan=\"99999\" colspan=\"0\">x</td>");
        table += QStringLiteral("</tr>");
    }
    table += QStringLiteral("</table>");
    QString boxes;
    for (int i = 0; i < 250; ++i)
        boxes += QStringLiteral("<div>");
    boxes += QStringLiteral("<p id=\"deep\">Deep inside.</p>");
    for (int i = 0; i < 250; ++i)
        boxes += QStringLiteral("</div>");
    // The raw body takes the place of the chapter's own text. The last paragraph stands behind the
    // table and the boxes, so finding it shows that bounding them did not cut the chapter off.
    spec.rawBodies[spec.chapters[1].id]
        = QStringLiteral("<p>Before.</p>") + table + boxes + QStringLiteral("<p>After.</p>");
    const StyledBook sb = styledBook(spec, QStringLiteral("pf-hostile"));
    const auto doc = sb.chapter(1);
    ASSERT_TRUE(doc);
    const QString shown = doc->document()->toPlainText();
    EXPECT_TRUE(shown.contains(QStringLiteral("Deep inside.")));
    EXPECT_TRUE(shown.contains(QStringLiteral("After.")));
    EXPECT_LE(doc->document()->characterCount(), 400000) << "the table is bounded";
    EXPECT_GE(doc->pageCount(), 1);
}

namespace {

// Where a document position is drawn along its line (layout units).
double xAt(const engine::ChapterDocument& doc, int position)
{
    const QTextBlock block = doc.document()->findBlock(position);
    const QTextLine line = block.layout()->lineForTextPosition(position - block.position());
    // -1 stands for a position without a laid-out line, since 0 is a real place at the left edge.
    return line.isValid() ? line.cursorToX(position - block.position()) : -1;
}

} // namespace

TEST(PublisherFormat, GeneratedContentShowsWhileTheBooksOffsetsStay)
{
    const StyledBook sb = styledBook(epubgen::publisherStyledBook(), QStringLiteral("pf-generated"));
    const auto doc = sb.chapter(2);
    // toRawText keeps the no-break space; toPlainText would turn it into a plain space and the
    // first case would not be found.
    const QString shown = doc->document()->toRawText();
    struct Case {
        const char* what;
        QString text;
    };
    const Case cases[] = {
        { "a string with an escape (\\00a0)", QStringLiteral("Note:\u00a0Mind the gap") },
        { "attr() between strings, on a single-colon :after",
            QStringLiteral("WHO (World Health Organization) met") },
        { "open-quote and close-quote", QStringLiteral("\u201Cat noon\u201D") },
    };
    for (const Case& c : cases)
        EXPECT_TRUE(shown.contains(c.text)) << c.what;
    EXPECT_FALSE(shown.contains(QStringLiteral("NEVER"))) << "a ::before with display: none";
    const QTextCharFormat note = at(*doc, QStringLiteral("Note:")).charFormat();
    EXPECT_EQ(note.fontWeight(), QFont::Bold);
    EXPECT_EQ(note.foreground().color(), QColor(0xaa, 0, 0));
    // The M is the first character after the generated part in the same block, so a format applied
    // one character too far would show on it.
    EXPECT_NE(at(*doc, QStringLiteral("Mind")).charFormat().fontWeight(), QFont::Bold)
        << "the paragraph's own text keeps its style";

    // The engine's text has none of it: each of its characters maps onto the
    // same one in the document, and a search hit's range covers its word.
    const QString text = sb.epub->documentText(2);
    EXPECT_FALSE(text.contains(QStringLiteral("Note:")));
    int checked = 0;
    for (int offset = 0; offset < text.size(); ++offset) {
        if (text.at(offset).isSpace() || text.at(offset) == QChar(0x00A0))
            continue;
        // Stops at the first mismatch, since a wrong step would repeat for the offsets after it.
        // The count below shows that enough characters were compared.
        ASSERT_EQ(doc->document()->characterAt(doc->positionOfOffset(offset)), text.at(offset))
            << "offset " << offset << " of " << text.toStdString();
        ++checked;
    }
    EXPECT_GT(checked, 100);
    // WHO is followed by its generated expansion in the document. A range is built from the
    // offsets of its two ends, so an end that landed behind the generated text would select it as
    // well.
    for (const QString& word : { QStringLiteral("Mind"), QStringLiteral("WHO"), QStringLiteral("at") }) {
        const int from = static_cast<int>(text.indexOf(word));
        ASSERT_GE(from, 0);
        QTextCursor span(doc->document());
        span.setPosition(doc->positionOfOffset(from));
        span.setPosition(
            doc->positionOfOffset(from + static_cast<int>(word.size())), QTextCursor::KeepAnchor);
        EXPECT_EQ(span.selectedText(), word);
    }
}

TEST(PublisherFormat, PercentagesAreOfTheWidthTheirBlockSitsIn)
{
    const StyledBook sb = styledBook(epubgen::publisherStyledBook(), QStringLiteral("pf-percent"));
    const auto epub = sb.epub;
    // With a page of 500 the outer block gets 50 on the left and 25 on the right and leaves 425;
    // the inner one starts at 50 + 42.5 = 92.5. Margins in the document are measured from the edge
    // of the text area, so the inner block's holds the outer's share too. The second width shows
    // that the numbers are not fixed ones.
    for (const double width : { 500.0, 300.0 }) {
        SCOPED_TRACE(width);
        engine::ChapterStyle style;
        style.pageSize = QSizeF(width, 700);
        const auto doc = engine::buildChapter(*epub, sb.resources, 2, style);
        const QTextBlockFormat outer = at(*doc, QStringLiteral("Outer share")).blockFormat();
        EXPECT_DOUBLE_EQ(outer.leftMargin(), width * 0.10);
        EXPECT_DOUBLE_EQ(outer.rightMargin(), width * 0.05);
        // 10 % of what the outer block leaves.
        EXPECT_DOUBLE_EQ(at(*doc, QStringLiteral("Inner share")).blockFormat().leftMargin(),
            width * 0.10 + (width - width * 0.15) * 0.10);
        // At another width the same chapter follows it in place.
        style.pageSize = QSizeF(width + 100, 700);
        // relayout answers true when it could apply the style to this same document. Shares have
        // to be worked out anew there: 500 becoming 600 moves the outer margin from 50 to 60 and
        // the inner one from 92.5 to 60 + 51 = 111.
        ASSERT_TRUE(doc->relayout(style));
        EXPECT_DOUBLE_EQ(
            at(*doc, QStringLiteral("Outer share")).blockFormat().leftMargin(), (width + 100) * 0.10);
        EXPECT_DOUBLE_EQ(at(*doc, QStringLiteral("Inner share")).blockFormat().leftMargin(),
            (width + 100) * 0.10 + (width + 100 - (width + 100) * 0.15) * 0.10);
    }
    const auto plain = sb.chapter(1);
    engine::ChapterStyle wider = plain->style();
    wider.pageSize.rwidth() += 100;
    EXPECT_TRUE(plain->relayout(wider)) << "a chapter without percentages lays out again in place";
}

TEST(PublisherFormat, ABorderOnOneSideDrawsOnThatSideOnly)
{
    const StyledBook sb = styledBook(epubgen::publisherStyledBook(), QStringLiteral("pf-sides"));
    const auto doc = sb.chapter(2);
    struct Case {
        const char* text;
        std::array<double, 4> widths; // top, right, bottom, left
        QColor color;
        double leftPadding;
    };
    // Each case has one side ruled and 0 for the other three, so a border that spread to another
    // side fails on its width.
    const Case cases[] = {
        { "Ruled Heading", { 0, 0, 2, 0 }, QColor(0x33, 0x66, 0x99), 0 },
        { "Side-ruled", { 0, 0, 0, 6 }, QColor(0x99, 0x33, 0x66), 8 },
        { "R1b", { 0, 0, 2, 0 }, QColor(0x2e, 0x8b, 0x57), 6 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QTextCursor cursor = at(*doc, QString::fromUtf8(c.text));
        // A frame has one border for all its sides, whereas a table cell has one for each; a block
        // ruled on one side is therefore found inside a table.
        const QTextTable* table = cursor.currentTable();
        ASSERT_TRUE(table);
        const QTextTableCellFormat cell = table->cellAt(cursor).format().toTableCellFormat();
        EXPECT_EQ(cell.topBorder(), c.widths[0]);
        EXPECT_EQ(cell.rightBorder(), c.widths[1]);
        EXPECT_EQ(cell.bottomBorder(), c.widths[2]);
        EXPECT_EQ(cell.leftBorder(), c.widths[3]);
        const QBrush brush = c.widths[2] > 0 ? cell.bottomBorderBrush() : cell.leftBorderBrush();
        EXPECT_EQ(brush.color(), c.color);
        EXPECT_EQ(cell.leftPadding(), c.leftPadding);
    }
    EXPECT_EQ(at(*doc, QStringLiteral("R1b")).currentTable()->format().border(), 0)
        << "collapsed cells bordered by side draw no grid";
    EXPECT_EQ(at(*sb.chapter(0), QStringLiteral("Boxed")).currentTable(), nullptr)
        << "a border alike on every side stays a frame";

    // On the page: the heading's rule is a line across, the quote's a bar
    // down its side.
    epubgen::BookSpec spec = epubgen::publisherStyledBook();
    OpenPageView pv(writeBook(spec, QStringLiteral("pf-sides-page")), QSize(700, 900));
    pv.view->navigate(KRBookLocation(2, 0));
    drainWorkers();
    const QImage page = pv.grab().convertToFormat(QImage::Format_RGB32);
    testsupport::saveScreenshot(pv.canvas(), QStringLiteral("publisher-format-borders"));
    // The smallest rectangle around the pixels of exactly this colour. One stray pixel elsewhere
    // would stretch it, so a narrow result also proves that no other side was drawn.
    auto extent = [&](const QColor& color) {
        QRect box;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (QColor(page.pixel(x, y)) == color)
                    box |= QRect(x, y, 1, 1);
        return box;
    };
    const QRect rule = extent(QColor(0x33, 0x66, 0x99));
    // The widths asked for are 2 for the rule and 6 for the bar; the limits of 4 and 10 leave a
    // little room but none for a line along a second side.
    EXPECT_GT(rule.width(), 200);
    EXPECT_LE(rule.height(), 4) << "no sides, no top";
    const QRect bar = extent(QColor(0x99, 0x33, 0x66));
    EXPECT_GT(bar.height(), 10);
    EXPECT_LE(bar.width(), 10) << "no top, no bottom, no right side";
    // The table's rules: lines under its rows, none down its columns.
    const QColor green(0x2e, 0x8b, 0x57);
    int rows = 0;
    for (int y = 0; y < page.height(); ++y) {
        // A horizontal rule fills a long run of a row, while a line down the side of a column
        // would leave a few pixels in each row it passes. So a row has either none of the colour
        // or more than 30 pixels of it.
        int run = 0;
        for (int x = 0; x < page.width(); ++x)
            run += QColor(page.pixel(x, y)) == green ? 1 : 0;
        rows += run > 30 ? 1 : 0;
        EXPECT_TRUE(run == 0 || run > 30) << "a short stretch of the colour (a side) at row " << y;
    }
    EXPECT_GE(rows, 2);
    EXPECT_LE(rows, 6) << "two rules of 2 pixels";
}

TEST(PublisherFormat, AnInlineElementsMarginsMakeRoomBesideIt)
{
    const StyledBook sb = styledBook(epubgen::publisherStyledBook(), QStringLiteral("pf-inline-margins"));
    epubgen::BookSpec bare = epubgen::publisherStyledBook();
    // The same book without the two margins. If a rule's text no longer matched, nothing would be
    // removed, the two books would measure alike and the cases would fail.
    bare.extraCss.replace(QStringLiteral("margin-right: 1em;"), QString());
    bare.extraCss.replace(QStringLiteral("span.chip { margin: 0 8px; }"), QString());
    const StyledBook without = styledBook(bare, QStringLiteral("pf-inline-bare"));
    struct Case {
        const char* what;
        int spine;
        QString block; // the block's text without spaces
        QChar from; // the gap from the end of this character...
        QChar to; // ...to the start of this one
        double room; // what the margins add
    };
    const Case cases[] = {
        { "li { display: inline; margin-right: 1em }", 0, QStringLiteral("One|Two|Three"), QLatin1Char('e'),
            QLatin1Char('|'), 16 },
        { "span { margin: 0 8px }, its left", 2, QStringLiteral("ABC"), QLatin1Char('A'), QLatin1Char('B'),
            8 },
        { "span { margin: 0 8px }, its right", 2, QStringLiteral("ABC"), QLatin1Char('B'), QLatin1Char('C'),
            8 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Measures one gap in one book. Taking the bare book's gap from the styled one's cancels
        // the spaces and letter widths between the two characters, and what is left is the margin:
        // 16 for 1em at this font size, 8 for 8px.
        auto gap = [&](const StyledBook& book) {
            const auto doc = book.chapter(c.spine);
            for (QTextBlock block = doc->document()->begin(); block.isValid(); block = block.next()) {
                // Spaces are left out when finding the block, because how many stand between the
                // items is not what is tested; the positions below still come from the text with
                // its spaces.
                QString squeezed = block.text();
                squeezed.remove(QLatin1Char(' '));
                if (squeezed != c.block)
                    continue;
                // One past the first occurrence, which is the end of that character; in
                // One|Two|Three the first e closes One, with nothing but spaces before the first
                // bar.
                const int from = block.position() + static_cast<int>(block.text().indexOf(c.from)) + 1;
                const int to = block.position() + static_cast<int>(block.text().indexOf(c.to));
                return xAt(*doc, to) - xAt(*doc, from);
            }
            ADD_FAILURE() << "no block " << c.block.toStdString();
            return 0.0;
        };
        EXPECT_NEAR(gap(sb) - gap(without), c.room, 1.0);
    }
}

TEST(PublisherFormat, ATablesOwnSidesAndItsCellsSharesOfTheWidthShowAsAsked)
{
    // A ledger ruled above and below only, its first column asking for 50 %
    // of its width by its style, the second for 30 % by its attribute, the
    // third for nothing (what is left).
    epubgen::BookSpec spec = epubgen::publisherStyledBook();
    // Text has the colour of its cell's background, so letters leave the coloured area nearly
    // whole and the pixels in a row measure the cell's width.
    spec.extraCss += QStringLiteral(
        "table.ledger { border-top: 3px solid #c03030; border-bottom: 3px solid #c03030; width: 100%; }\n"
        "td.half { width: 50%; background-color: #3050c0; color: #3050c0; }\n"
        "td.third { background-color: #30a050; color: #30a050; }\n"
        "td.rest { background-color: #d08020; color: #d08020; }\n");
    epubgen::Chapter ledger;
    ledger.id = QStringLiteral("ledger");
    ledger.title = QStringLiteral("Ledger");
    spec.chapters.push_back(ledger);
    spec.rawBodies.insert(ledger.id,
        QStringLiteral(
            "<table class=\"ledger\"><tr><td class=\"half\">Half</td>"
            "<td class=\"third\" width=\"30%\">Third</td><td class=\"rest\">The rest of it</td></tr>"
            "<tr><td class=\"half\">H2</td><td class=\"third\">T2</td><td class=\"rest\">R2</td></tr>"
            "</table>"));
    const int spine = static_cast<int>(spec.chapters.size()) - 1;
    OpenPageView pv(writeBook(spec, QStringLiteral("pf-ledger")), QSize(700, 900));
    pv.view->navigate(KRBookLocation(spine, 0));
    drainWorkers();
    const QImage page = pv.grab().convertToFormat(QImage::Format_RGB32);
    testsupport::saveScreenshot(pv.canvas(), QStringLiteral("publisher-format-ledger"));
    auto runs = [&](int y, const QColor& color) {
        int n = 0;
        for (int x = 0; x < page.width(); ++x)
            n += QColor(page.pixel(x, y)) == color ? 1 : 0;
        return n;
    };

    // The rules: lines across, above and below, and nothing down the sides.
    const QColor red(0xc0, 0x30, 0x30);
    std::vector<int> ruled;
    for (int y = 0; y < page.height(); ++y)
        if (const int n = runs(y, red); n > 0) {
            EXPECT_GT(n, 300) << "a short stretch of the rule's colour (a side) at row " << y;
            ruled.push_back(y);
        }
    ASSERT_GE(ruled.size(), 6u) << "two rules of 3 pixels";
    EXPECT_LE(ruled.size(), 8u);
    const QColor blue(0x30, 0x50, 0xc0);
    const QColor green(0x30, 0xa0, 0x50);
    const QColor orange(0xd0, 0x80, 0x20);
    // Takes the first row between the rules that crosses all three cells; measuring them in one
    // row keeps their widths comparable.
    int cellRow = -1;
    for (int y = ruled.front(); y <= ruled.back() && cellRow < 0; ++y)
        if (runs(y, blue) > 0 && runs(y, green) > 0 && runs(y, orange) > 0)
            cellRow = y;
    ASSERT_GE(cellRow, 0) << "the cells sit between the rules";
    EXPECT_GT(ruled.back() - ruled.front(), 20);

    // The columns: 50 %, 30 % and 20 % of the width the three take.
    const double half = runs(cellRow, blue);
    const double third = runs(cellRow, green);
    const double rest = runs(cellRow, orange);
    // The shares are taken of the coloured width and not of the page, so margins and gaps between
    // cells do not enter. Of 600 coloured pixels, 300 would be the half and 180 the 30 %.
    const double all = half + third + rest;
    EXPECT_NEAR(half / all, 0.50, 0.03) << half << ", " << third << " and " << rest << " pixels";
    EXPECT_NEAR(third / all, 0.30, 0.03) << "the width attribute";
}

TEST(PublisherFormat, ATablesOwnBorderIsDrawnOnceNotAddedToItsMargins)
{
    // Bands of colour right above and below a table: the table's border is
    // drawn, so only its margin and padding lie between it and them.
    epubgen::BookSpec spec = epubgen::publisherStyledBook();
    // Bands are painted in one colour, text included, so that a row of them counts as filled. The
    // classes are combined in the cases: framed sets a padding of 6, and unpadded, which stands
    // later in the sheet, takes it back to 0.
    spec.extraCss += QStringLiteral(
        "p.band { margin: 0; background-color: #3050c0; color: #3050c0; }\n"
        "table.framed { margin: 0; border: 4px solid #c03030; padding: 6px; width: 100%; }\n"
        "table.unpadded { padding: 0; }\n"
        "table.spaced { margin-bottom: 12px; }\n"
        "table.collapsed { border-collapse: collapse; }\n"
        "td.filled { background-color: #30a050; color: #30a050; }\n");
    struct Case {
        const char* what;
        const char* table;
        int above; // blank rows between the band above and the border; -1: as the case before
        int below;
    };
    // -2 as the gap above asks just that neither gap is wider than the border's 4 pixels and one
    // more. The case after it is marked -1 and compared with it, so their order matters.
    const Case cases[] = {
        { "padded", "framed", 6, 6 },
        { "no padding", "framed unpadded", 0, 0 },
        { "a margin below", "framed spaced", 6, 12 + 6 },
        // The layout draws a collapsed table's border a little inside its
        // edge; the padding is not the table's.
        { "collapsed", "framed collapsed unpadded", -2, -2 },
        { "collapsed and padded", "framed collapsed", -1, -1 },
    };
    int above = -1;
    int below = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Copied for each case, or the chapters of the earlier cases would pile up in the book.
        epubgen::BookSpec book = spec;
        epubgen::Chapter framed;
        framed.id = QStringLiteral("framed");
        framed.title = QStringLiteral("Framed");
        book.chapters.push_back(framed);
        book.rawBodies.insert(framed.id,
            QStringLiteral(
                "<p class=\"band\">Above</p><table class=\"%1\"><tr><td class=\"filled\">Cell</td></tr>"
                "</table><p class=\"band\">Below</p>")
                .arg(QLatin1String(c.table)));
        const int spine = static_cast<int>(book.chapters.size()) - 1;
        OpenPageView pv(writeBook(book, QStringLiteral("pf-framed")), QSize(700, 900));
        pv.view->navigate(KRBookLocation(spine, 0));
        drainWorkers();
        const QImage page = pv.grab().convertToFormat(QImage::Format_RGB32);
        testsupport::saveScreenshot(
            pv.canvas(), QStringLiteral("publisher-format-framed-table-%1").arg(&c - cases));
        // The rows, top to bottom, where a colour runs across most of the page.
        auto rowsOf = [&](const QColor& color) {
            // A row counts when more than half the page's width has the colour. The border's own
            // vertical sides give a few pixels to a row and so are left out, which leaves the top
            // and bottom lines.
            std::vector<int> rows;
            for (int y = 0; y < page.height(); ++y) {
                int n = 0;
                for (int x = 0; x < page.width(); ++x)
                    n += QColor(page.pixel(x, y)) == color ? 1 : 0;
                if (n > page.width() / 2)
                    rows.push_back(y);
            }
            return rows;
        };
        const auto bands = rowsOf(QColor(0x30, 0x50, 0xc0));
        const auto border = rowsOf(QColor(0xc0, 0x30, 0x30));
        ASSERT_GE(border.size(), 8u) << "the border above and below";
        ASSERT_FALSE(rowsOf(QColor(0x30, 0xa0, 0x50)).empty()) << "the cell";
        // Searched from the bottom up, so it finds the band row nearest above the border; the band
        // below has the same colour and is passed over.
        const auto before
            = std::find_if(bands.rbegin(), bands.rend(), [&](int y) { return y < border.front(); });
        ASSERT_TRUE(before != bands.rend());
        // The band below paints its top margin too: its line is what follows.
        const QString text = pv.book->openContent()->documentText(spine);
        const int last = static_cast<int>(text.lastIndexOf(QStringLiteral("Below")));
        ASSERT_GE(last, 0);
        const QRect line = pv.view
                               ->rectForRange(KRBookTextRange(
                                   KRBookLocation(spine, last), KRBookLocation(spine, last + 1)))
                               .value_or(QRect());
        ASSERT_FALSE(line.isEmpty());
        // Counts the blank rows between: a band that ends at row 100 and a border that starts at
        // 107 have 107 - 100 - 1 = 6 rows between them.
        const int gapAbove = border.front() - *before - 1;
        const int gapBelow = line.top() - border.back() - 1;
        if (c.above >= 0) {
            EXPECT_NEAR(gapAbove, c.above, 1);
            EXPECT_NEAR(gapBelow, c.below, 1);
        } else if (c.above == -1) {
            EXPECT_EQ(gapAbove, above);
            EXPECT_EQ(gapBelow, below);
        } else {
            EXPECT_LE(gapAbove, 4 + 1) << "at most the border's width";
            EXPECT_LE(gapBelow, 4 + 1);
        }
        above = gapAbove;
        below = gapBelow;
    }
}

TEST(PublisherFormat, ADocumentReadByHtmlRulesShowsItsReferencesDecodedOnce)
{
    // The manual's metadata page is not well-formed XML (an unclosed <br>, a
    // named reference without a DTD): it is read by HTML rules, and each
    // reference stands for its character once.
    const StyledBook sb = styledBook(epubgen::documentationBook(), QStringLiteral("pf-lenient-references"));
    const auto doc = sb.chapter(1);
    ASSERT_TRUE(doc);
    const QString shown = doc->document()->toRawText();
    // Decoded before the markup is read, the address in angle brackets would pass for a tag and be
    // lost; not decoded at all, it would show as its references.
    EXPECT_TRUE(shown.contains(QStringLiteral("Project <list@example.org>"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("\u00a9\u00a02020 Project & contributors")))
        << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("&lt;")) || shown.contains(QStringLiteral("&amp;"))
        || shown.contains(QStringLiteral("&copy")))
        << shown.toStdString();
    EXPECT_EQ(sb.epub->documentText(1).contains(QStringLiteral("Project <list@example.org>")), true);
}

TEST(PublisherFormat, ReferencesInAMalformedDocumentAreDecodedOnceWhereverTheyStand)
{
    // Each document is not well-formed XML (an unclosed <br>) and is read by
    // HTML rules: text, preformatted text, alternative text and references
    // of every spelling show their characters once; an escaped ampersand
    // shows as the reference's letters, as a browser shows it.
    struct Case {
        const char* body;
        const char* shown;
    };
    // The second case tells one decoding from two: &amp;lt; becomes &lt; the first time and would
    // become < the second. Others leave out the semicolon, write the name in capitals or use
    // decimal and hexadecimal numbers, with x or X.
    const Case cases[] = {
        { "<p>Project &lt;list@example.org&gt;<br></p>", "Project <list@example.org>" },
        { "<p>Literal &amp;lt; stays<br></p>", "Literal &lt; stays" },
        { "<p>&#60;num&#x3E; and &#x3c;hex&#X3C;<br></p>", "<num> and <hex<" },
        { "<p>no semicolon &lt here &amp there<br></p>", "no semicolon < here & there" },
        { "<p>&LT;upper&GT; &AMP;<br></p>", "<upper> &" },
        { "<pre>&lt;code&gt; &amp;amp;<br></pre>", "<code> &amp;" },
        { "<div><dl><dt>Maintainer<dd>Project &lt;list@example.org&gt;</dl></div>",
            "Project <list@example.org>" },
        { "<p><a href=\"x.xhtml?a=1&amp;b=2\" title=\"&lt;t&gt;\">a &lt;link&gt;</a><br></p>", "a <link>" },
        { "<table><tr><td>cell &lt;1&gt;<td>&copy; &mdash;</table><br>", "cell <1>" },
        { "<p>&nbsp;&nbsp;spaced&nbsp;&amp;&nbsp;kept<br></p>", "\u00a0\u00a0spaced\u00a0&\u00a0kept" },
    };
    epubgen::BookSpec spec = epubgen::documentationBook();
    // The generated book's chapters go, so that the index of a case is also its chapter's place in
    // the spine.
    spec.chapters.clear();
    spec.rawBodies.clear();
    int n = 0;
    for (const Case& c : cases) {
        epubgen::Chapter chapter;
        // n is raised here and then reused for the title, so the first id is malformed1 while its
        // chapter is at index 0; after the loop n is the number of cases.
        chapter.id = QStringLiteral("malformed%1").arg(++n);
        chapter.title = QStringLiteral("Malformed %1").arg(n);
        spec.rawBodies.insert(chapter.id, QString::fromUtf8(c.body));
        spec.chapters.push_back(chapter);
    }
    const StyledBook sb = styledBook(spec, QStringLiteral("pf-malformed-references"));
    for (int i = 0; i < n; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.body);
        const auto doc = sb.chapter(i);
        ASSERT_TRUE(doc);
        const QString shown = doc->document()->toRawText();
        EXPECT_TRUE(shown.contains(QString::fromUtf8(c.shown))) << shown.toStdString();
        // The engine's text must have the same characters as the document, or a search would miss
        // what is shown.
        EXPECT_TRUE(sb.epub->documentText(i).contains(QString::fromUtf8(c.shown)))
            << sb.epub->documentText(i).toStdString();
    }
}
