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
                return c.blockFormat().nonBreakableLines()
                    && c.block().text().contains(
                        QString(QChar::LineSeparator) + QStringLiteral("    line two"));
            } },
        { "border, padding and background on a block", "Boxed aside",
            [](const QTextCursor& c) {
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
    EXPECT_FALSE(shown.contains(QStringLiteral(" | "))) << "::before adds nothing";
}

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
        if (text.at(offset).isSpace())
            continue;
        const QChar shownChar = doc->document()->characterAt(doc->positionOfOffset(offset));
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
        if (::testing::Test::HasFailure())
            break;
    }
    EXPECT_GT(checked, 500);
    const int word = static_cast<int>(text.indexOf(QStringLiteral("Versicherungsbedingungen")));
    ASSERT_GE(word, 0);
    QTextCursor span(doc->document());
    span.setPosition(doc->positionOfOffset(word));
    span.setPosition(doc->positionOfOffset(word + 24), QTextCursor::KeepAnchor);
    EXPECT_EQ(withoutSoftHyphens(span.selectedText()), QStringLiteral("Versicherungsbedingungen"))
        << "a search hit's range covers the word";
}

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
    auto bluePixels = [&](const epubgen::BookSpec& spec, const QString& name) {
        OpenPageView pv(writeBook(spec, name), QSize(700, 900));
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
    shown.extraCss.replace(QStringLiteral(".navbar { display: none; }"), QString());
    EXPECT_GT(bluePixels(shown, QStringLiteral("pf-nav-shown")), 500) << "the bar draws when not hidden";
    EXPECT_EQ(bluePixels(epubgen::publisherStyledBook(), QStringLiteral("pf-nav-hidden")), 0);
}

TEST(PublisherFormat, HostileMarkupAndSheetsEndWithABoundedDocument)
{
    // A table of 90,000 cells, spans past every edge, 250 nested bordered
    // boxes, an import of itself and a sheet of unclosed blocks.
    epubgen::BookSpec spec = epubgen::publisherStyledBook();
    spec.extraFiles.push_back({ QStringLiteral("loop.css"),
        QByteArrayLiteral("@import 'loop.css'; div { border: 1px solid red } {{{"),
        QStringLiteral("text/css"), false });
    spec.extraCss += QStringLiteral("@import url(loop.css);\n");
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
