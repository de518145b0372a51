// Book variants for the page view's tests and benchmarks.

#include "EpubGenerator.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace epubgen {

namespace {

BookSpec base(const QString& title, const QString& isbn)
{
    BookSpec book;
    book.title = title;
    book.authors = { QStringLiteral("Test Author") };
    book.isbn = isbn;
    book.publisher = QStringLiteral("Test Press");
    book.date = QStringLiteral("2024");
    book.cover = false;
    book.pageList = false;
    return book;
}

// Adds a chapter whose document body is given as XHTML. The id ties the two parts together: it is
// both the chapter's id and the key in rawBodies, so changing one later without the other loses
// the body. The title does not appear in the body by itself, which is why callers write their own
// heading. Adding the same id twice replaces the first body but leaves two chapters.
void addRaw(BookSpec& book, const QString& id, const QString& title, const QString& body)
{
    Chapter chapter;
    chapter.id = id;
    chapter.title = title;
    book.rawBodies.insert(id, body);
    book.chapters.push_back(std::move(chapter));
}

} // namespace

// The result is the 20 raw digest bytes, not hexadecimal text. It depends on nothing but the isbn,
// so a book that changes its isbn after being copied from another, as embeddedFontBook does, also
// changes its key.
QByteArray obfuscationKey(const BookSpec& spec)
{
    return QCryptographicHash::hash(
        QStringLiteral("urn:isbn:%1").arg(spec.isbn).toUtf8(), QCryptographicHash::Sha1);
}

// Direction is stated at each level a reader may look at: the book's language, the spine's page
// progression and the markup of each document.
BookSpec rightToLeftBook()
{
    BookSpec book = base(QStringLiteral("كتاب تجريبي"), QStringLiteral("9780000000901"));
    book.language = QStringLiteral("ar");
    book.pageProgression = QStringLiteral("rtl");
    QString body = QStringLiteral("<div dir=\"rtl\"><h1>الفصل الأول</h1>\n");
    // Forty numbered paragraphs make the chapter long enough to run over several pages, and the
    // number tells which paragraph a page shows.
    for (int i = 0; i < 40; ++i)
        body += QStringLiteral(
            "<p>هذه فقرة عربية رقم %1 تتحدث عن القراءة والكتابة والتعلم في المدرسة والبيت.</p>\n")
                    .arg(i + 1);
    body += QStringLiteral("</div>");
    addRaw(book, QStringLiteral("ar1"), QStringLiteral("الفصل الأول"), body);
    // This chapter sets its direction with a CSS property where the first uses the dir attribute,
    // so both ways are covered.
    addRaw(book, QStringLiteral("ar2"), QStringLiteral("الفصل الثاني"),
        QStringLiteral(
            "<section style=\"direction: rtl\"><h1>الفصل الثاني</h1><p>نهاية الكتاب.</p></section>"));
    return book;
}

// The text has no spaces between words, so lines have to break between characters. The paragraphs
// mix Japanese and Chinese although the book declares only "ja", and each carries a ruby
// annotation, which needs room above the line.
BookSpec cjkBook()
{
    BookSpec book = base(QStringLiteral("漢字の本"), QStringLiteral("9780000000918"));
    book.language = QStringLiteral("ja");
    QString body = QStringLiteral("<h1>第一章</h1>\n");
    for (int i = 0; i < 30; ++i)
        body += QStringLiteral(
            "<p>これは長い段落です。読書は心を豊かにします。我们每天学习新的知识，阅读让生活更美好。"
            "<ruby>漢字<rt>かんじ</rt></ruby>を学びましょう。第%1段落。</p>\n")
                    .arg(i + 1);
    addRaw(book, QStringLiteral("cjk1"), QStringLiteral("第一章"), body);
    return book;
}

// Gathers markup that plain chapters never produce. The words in capitals are markers:
// SECRETCLASS, SECRETATTR and SECRETSTYLE sit in paragraphs hidden by a class rule, the hidden
// attribute and an inline style, and SCRIPTRAN appears in the page only if the script is run. A
// search of the displayed text for them shows which mechanism failed. embeddedFontBook builds on
// this book and relies on its having a second chapter.
BookSpec html5Book()
{
    BookSpec book = base(QStringLiteral("Modern Markup"), QStringLiteral("9780000000925"));
    // Backs the "secret" class in the first chapter; without it that paragraph would be visible.
    book.extraCss = QStringLiteral(".secret { display: none; }\n");
    book.extraFiles.push_back({ QStringLiteral("images/dot.svg"),
        QByteArrayLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"40\">"
                          "<circle cx=\"20\" cy=\"20\" r=\"18\" fill=\"#c00\"/></svg>"),
        QStringLiteral("image/svg+xml"), false });
    // Documents sit in text/ and extra files beside that folder, so images are reached with
    // "../images/". The link to "h2.xhtml#target" depends on the id of the next chapter and on the
    // element id inside it.
    addRaw(book, QStringLiteral("h1"), QStringLiteral("Sections"),
        QStringLiteral(
            "<section id=\"s1\"><header><h1>Sections and figures</h1></header>\n"
            "<p id=\"first\">Visible opening paragraph.</p>\n"
            "<p class=\"secret\">SECRETCLASS text hidden by a rule.</p>\n"
            "<p hidden=\"\">SECRETATTR text hidden by the attribute.</p>\n"
            "<p style=\"display:none\">SECRETSTYLE text hidden inline.</p>\n"
            "<aside><p>An aside paragraph.</p></aside>\n"
            "<figure id=\"fig1\"><img src=\"../images/dot.svg\" alt=\"A red dot\"/>"
            "<figcaption>Figure 1 A red dot</figcaption></figure>\n"
            "<p>Math: <math xmlns=\"http://www.w3.org/1998/Math/MathML\"><mi>x</mi><mo>+</mo><mn>1</mn>"
            "</math> ends.</p>\n"
            "<p>Inline picture <svg xmlns=\"http://www.w3.org/2000/svg\" width=\"30\" height=\"30\">"
            "<rect width=\"30\" height=\"30\" fill=\"#00c\"/></svg> here.</p>\n"
            "<script>document.write('SCRIPTRAN');</script>\n"
            "<p><a href=\"h2.xhtml#target\">Jump to the target</a> or "
            "<a href=\"https://example.com/page\">leave the book</a>.</p>\n"
            "<footer><p>Closing words.</p></footer></section>"));
    addRaw(book, QStringLiteral("h2"), QStringLiteral("Target"),
        QStringLiteral(
            "<h1>Second document</h1><p>Some words first.</p><p id=\"target\">The target paragraph.</p>"));
    return book;
}

// The first chapter imitates a theme whose parts depend on each other: headings have side margins
// of -20px that cancel the 20px padding of div.body, so their background reaches the edges of the
// block. The navigation bar links to docs1.xhtml and docs2.xhtml, the ids of the two chapters.
// Element ids mark the places a test can look up, so renaming one breaks such lookups.
BookSpec documentationBook()
{
    BookSpec book = base(QStringLiteral("Project Manual"), QStringLiteral("9780000000987"));
    QImage image(160, 100, QImage::Format_RGB32);
    image.fill(QColor(0x20, 0x60, 0xa0));
    QByteArray png;
    {
        // The inner scope destroys the buffer, and so closes it, before the PNG bytes are copied
        // into the book.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    book.extraFiles.push_back(
        { QStringLiteral("images/diagram.png"), png, QStringLiteral("image/png"), false });
    // As a documentation tool-chain's theme and its highlighter's sheet
    // write them.
    book.extraCss = QStringLiteral(
        "body { font-family: serif; font-size: 100%; margin: 0; padding: 0 }\n"
        "div.related ul { margin: 0; padding: 0 0 0 10px; list-style: none }\n"
        "div.related li { display: inline }\n"
        "div.related li.right { float: right; margin-right: 5px }\n"
        "div.body { padding: 0 20px 30px 20px }\n"
        "div.body p, div.body dd, div.body li { text-align: justify; line-height: 130% }\n"
        "div.body h1, div.body h2 { background-color: #f2f2f2; font-weight: normal; color: #20435c;"
        " border-bottom: 1px solid #cccccc; margin: 20px -20px 10px -20px; padding: 3px 0 3px 10px }\n"
        "div.body h1 { font-size: 200% } div.body h2 { font-size: 160% }\n"
        "span.pnum { float: right; font-size: 80%; color: #b0308a }\n"
        "img.figure-right { float: right; margin: 0 0 8px 12px }\n"
        "pre { line-height: 125%; padding: 5px; margin: 1em 0 }\n"
        ".highlight { background: #eeffcc }\n"
        ".highlight .k { color: #007020; font-weight: bold }\n"
        "dl.meta dt { font-weight: bold }\n");
    // Ends in a space because the templates below place it twice in a row.
    const QString words = QStringLiteral(
        "The tool reads the project's sources and writes its manual in several formats; each "
        "paragraph of this chapter carries the theme's line height, given as a percentage of its "
        "font size, and a number of its own in the margin. ");
    // Opens div.body, which stays open through the appends below and is closed just before the
    // chapter is added.
    QString body
        = QStringLiteral("<div class=\"related\" id=\"related\"><ul><li class=\"right\" id=\"nav-index\">"
                         "<a href=\"docs2.xhtml\">index</a></li><li id=\"nav-home\"><a href=\"docs1.xhtml\">"
                         "Project 1.0 documentation</a></li></ul></div>\n"
                         "<div class=\"body\" id=\"body\">\n<h1 id=\"start\">Getting started</h1>\n");
    // The first arg() fills both places of %1, the id and the margin number, and the second fills
    // both of %2. Paragraph 2 thus gets id "p2" and the number 2.
    for (int i = 1; i <= 3; ++i)
        body += QStringLiteral("<p id=\"p%1\"><span class=\"pnum\">%1</span>%2%2</p>\n").arg(i).arg(words);
    // The empty span at the start of each pre and the line breaks inside it are content: white
    // space is kept there, so reformatting these strings changes the displayed code.
    body += QStringLiteral(
        "<div class=\"highlight-python notranslate\"><div class=\"highlight\" id=\"code\">"
        "<pre><span></span><span class=\"k\">import</span> os\n"
        "<span class=\"k\">print</span>(os.getcwd())\n</pre></div></div>\n"
        "<ul id=\"list\"><li>First item of the list</li><li>Second item of the list</li>"
        "<li>Third item of the list</li></ul>\n"
        "<h2 id=\"figures\">Figures</h2>\n"
        "<p id=\"figure\"><img class=\"figure-right\" src=\"../images/diagram.png\" "
        "alt=\"Diagram\"/>%1%1</p>\n"
        "<div class=\"highlight-python notranslate\"><div class=\"highlight\">"
        "<pre><span></span><span class=\"k\">def</span> main():\n    <span class=\"k\">pass</span>\n</pre>"
        "</div></div>\n")
                .arg(words);
    // Numbering goes on from the first loop, but these paragraphs have no id. They give the
    // floated image and the code blocks text to be followed by.
    for (int i = 4; i <= 9; ++i)
        body += QStringLiteral("<p><span class=\"pnum\">%1</span>%2%2</p>\n").arg(i).arg(words);
    body += QStringLiteral("</div>");
    addRaw(book, QStringLiteral("docs1"), QStringLiteral("Getting started"), body);
    // Not well-formed (an unclosed <br>, a named reference without a
    // DTD): read by HTML rules.
    addRaw(book, QStringLiteral("docs2"), QStringLiteral("About this manual"),
        QStringLiteral("<div class=\"body\"><h1>About this manual</h1>\n"
                       "<dl class=\"meta\"><dt>Maintainer</dt><dd id=\"maintainer\">Project "
                       "&lt;list@example.org&gt;<br></dd><dt>Copyright</dt><dd>&copy;&nbsp;2020 "
                       "Project &amp; contributors</dd></dl>\n<p>Fin.</p></div>"));
    return book;
}

// Both items are wider than an ordinary page: the image by its pixel size, the table because its
// cells cannot be broken. Short paragraphs before, between and after them show whether the text
// around the oversized content is still laid out.
BookSpec bigContentBook()
{
    BookSpec book = base(QStringLiteral("Big Things"), QStringLiteral("9780000000932"));
    // Decoded at four bytes a pixel this takes 24,000,000 bytes, while the single colour keeps the
    // PNG itself small.
    QImage image(3000, 2000, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 40));
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    book.extraFiles.push_back({ QStringLiteral("images/huge.png"), png, QStringLiteral("image/png"), false });
    QString table = QStringLiteral("<table border=\"1\"><tr>");
    // Each heading is one word of 27 or 28 characters, so the row cannot become narrower than
    // about 830 characters plus the cell borders, however the columns are balanced.
    for (int c = 0; c < 30; ++c)
        table += QStringLiteral("<td>Column%1HeadingWithoutBreaks</td>").arg(c);
    table += QStringLiteral("</tr></table>");
    // The width and height attributes repeat the pixel size, so the image asks for its full
    // 3000×2000 unless the reader scales it down.
    addRaw(book, QStringLiteral("big1"), QStringLiteral("Big"),
        QStringLiteral("<h1>Big content</h1><p>Before the image.</p><p><img src=\"../images/huge.png\" "
                       "width=\"3000\" height=\"2000\" alt=\"Huge\"/></p><p>Between.</p>")
            + table + QStringLiteral("<p>After the table.</p>"));
    return book;
}

// The pre-paginated flag applies to the whole book, and each chapter then stands for one page.
BookSpec prePaginatedBook()
{
    BookSpec book = base(QStringLiteral("Fixed Pages"), QStringLiteral("9780000000949"));
    book.prePaginated = true;
    // Makes the ids fp1 to fp4. The number in the heading and in the text comes from one arg()
    // call, as both use %1. The page size is stated in the div's style, 600 by 800 pixels.
    for (int i = 0; i < 4; ++i)
        addRaw(book, QStringLiteral("fp%1").arg(i + 1), QStringLiteral("Page %1").arg(i + 1),
            QStringLiteral(
                "<div style=\"width:600px;height:800px\"><h1>Fixed page %1</h1><p>Text of page %1.</p></div>")
                .arg(i + 1));
    return book;
}

BookSpec embeddedFontBook()
{
    BookSpec book = html5Book();
    book.title = QStringLiteral("Embedded Faces");
    book.isbn = QStringLiteral("9780000000963");
    QFile face(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    if (face.open(QIODevice::ReadOnly))
        book.extraFiles.push_back({ QStringLiteral("fonts/face.ttf"), face.readAll(),
            QStringLiteral("application/vnd.ms-opentype"), true });
    // Appended, so the rule that hides the "secret" class stays in force. The shorthand on p
    // resets every font property of a paragraph, while code elements keep their monospaced face
    // through a rule of their own.
    book.extraCss += QStringLiteral("@font-face { font-family: 'Book Face'; src: url(fonts/face.ttf); }\n"
                                    "h1 { font-family: 'Book Face', serif; }\n"
                                    "p { font: 1em Georgia, serif; }\n"
                                    "code { font-family: monospace; }\n");
    // Adds to the end of the second chapter's body, after the target paragraph. The subscript
    // would create an empty body for an unknown id, so it is taken from the chapter itself.
    book.rawBodies[book.chapters.at(1).id]
        += QStringLiteral("<p id=\"code\">Run <code>make all</code> first.</p>");
    return book;
}

// Each rule of the two sheets has a matching element in one of the three chapters, linked by class
// name and usually given an id for lookup. A rule and its markup therefore have to be changed
// together.
BookSpec publisherStyledBook()
{
    BookSpec book = base(QStringLiteral("Styled by Its Publisher"), QStringLiteral("9780000000970"));
    QFile face(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"));
    // Without the system font the book is still complete: the @font-face rule then names an absent
    // file and h1.title uses its monospace fallback.
    if (face.open(QIODevice::ReadOnly))
        book.extraFiles.push_back({ QStringLiteral("fonts/house.ttf"), face.readAll(),
            QStringLiteral("application/vnd.ms-opentype"), true });
    // The print rule would show the navigation bar again with !important. It applies to the print
    // medium alone, so a reader that ignores the media condition gives itself away by showing
    // NAVHOME and NAVNEXT on screen.
    book.extraFiles.push_back({ QStringLiteral("css/base.css"),
        QByteArrayLiteral("p { margin: 0; text-indent: 1.5em; }\n"
                          ".first { text-indent: 0; }\n"
                          "@media print { .navbar { display: block !important; } }\n"),
        QStringLiteral("text/css"), false });
    // Several results can be worked out from the markup. The inline list reads "One | Two |
    // Three", as the separator needs a preceding item. The abbreviation reads "WHO (World Health
    // Organization)". NEVER must not appear, because its pseudo-element is not displayed. In a
    // block 1000 pixels wide, .pct leaves 850 pixels between margins of 100 and 50, and .inner
    // adds 10% of those 850, so its text starts at 185.
    book.extraCss = QStringLiteral(
        "@import url(css/base.css);\n"
        "@font-face { font-family: 'House Face'; src: url(fonts/house.ttf); }\n"
        ".navbar { display: none; }\n"
        ".navbar li { background-color: #3366cc; color: white; display: block; }\n"
        "ul.inline li { display: inline; margin-right: 1em; }\n"
        "ul.inline li + li:before { content: ' | '; }\n"
        ".just { text-align: justify; hyphens: auto; -webkit-hyphens: auto; }\n"
        ".indented { margin-left: 3em; margin-right: 2em; }\n"
        "p.lead:first-child { font-variant: small-caps; }\n"
        "h1.title { font-family: 'House Face', monospace; color: #8b0000; text-align: center; "
        "text-transform: uppercase; }\n"
        "table.data { border-collapse: collapse; border: 2px solid #444; }\n"
        "table.data td, table.data th { border: 1px solid #444; padding: 4px; }\n"
        ".chapter-start { page-break-before: always; }\n"
        "pre.code { white-space: pre; font-family: monospace; }\n"
        "span.note { vertical-align: super; font-size: smaller; }\n"
        "em.strong { font-weight: bold !important; }\n"
        "em { font-weight: normal; }\n"
        "aside.box { border: 2px solid #aa5500; padding: 6px; background-color: #fff8e0; }\n"
        "p.note::before { content: \"Note:\\00a0\"; font-weight: bold; color: #aa0000; }\n"
        "abbr[title]:after { content: \" (\" attr(title) \")\"; }\n"
        "q::before { content: open-quote; } q::after { content: close-quote; }\n"
        ".gone::before { content: 'NEVER'; display: none; }\n"
        ".pct { margin-left: 10%; margin-right: 5%; }\n"
        ".pct .inner { margin-left: 10%; }\n"
        "h2.ruled { border-bottom: 2px solid #336699; }\n"
        "blockquote.side { border-left: 6px solid #993366; padding-left: 8px; margin: 1em 0; }\n"
        "span.chip { margin: 0 8px; }\n"
        "table.rules { border-collapse: collapse; }\n"
        "table.rules td { border-bottom: 2px solid #2e8b57; padding: 2px 6px; }\n");
    // Long words make justified lines gappy unless they are hyphenated, which is what the "just"
    // paragraph shows. The closing space separates the three copies placed there.
    const QString words = QStringLiteral(
        "Comprehensive understanding of characteristically interdisciplinary responsibilities "
        "necessitates extraordinarily sophisticated organizational accountability, and "
        "internationalization of telecommunications infrastructure demonstrates unquestionably "
        "the indispensability of methodological considerations. ");
    // The div around the lead paragraph matters: it makes the paragraph a first child, which
    // p.lead:first-child requires. The German paragraph states its language in both xml:lang and
    // lang, so hyphenation can choose German patterns within an English book.
    addRaw(book, QStringLiteral("styled1"), QStringLiteral("Styled Opening"),
        QStringLiteral(
            "<nav class=\"navbar\" id=\"navbar\"><ul><li>NAVHOME</li><li>NAVNEXT</li></ul></nav>\n"
            "<h1 class=\"title\" id=\"title\">The Opening</h1>\n"
            "<div class=\"body\"><p class=\"lead first\" id=\"lead\">Lead paragraph in capitals.</p>\n"
            "<p id=\"plain\">A plain paragraph with an indent of its own.</p></div>\n"
            "<ul class=\"inline\" id=\"inline\"><li id=\"i1\">One</li><li id=\"i2\">Two</li>"
            "<li id=\"i3\">Three</li></ul>\n"
            "<p class=\"just\" id=\"just\">%1%1%1</p>\n"
            "<p class=\"just\" id=\"german\" xml:lang=\"de\" lang=\"de\">Die "
            "Donaudampfschifffahrtsgesellschaft verhandelt Versicherungsbedingungen und "
            "Rechtsschutzversicherungsgesellschaften bearbeiten Entschädigungsforderungen.</p>\n"
            "<p class=\"indented\" id=\"indented\">An indented paragraph with <em>plain</em> and "
            "<em class=\"strong\">strong</em> emphasis<span class=\"note\">1</span>.</p>\n"
            "<p id=\"inline-style\" style=\"color: #006400; text-align: right\">Green and right.</p>\n"
            "<table class=\"data\" id=\"table\"><tr><th>Name</th><th>Value</th></tr>"
            "<tr><td colspan=\"2\">Spanning cell</td></tr><tr><td>A</td><td>1</td></tr></table>\n"
            "<pre class=\"code\" id=\"code\">line one\n    line two</pre>\n"
            "<aside class=\"box\" id=\"box\"><p>Boxed aside.</p></aside>\n")
            .arg(words));
    // The break falls inside a document, so the heading has to start a page even though no new
    // spine item begins there.
    addRaw(book, QStringLiteral("styled2"), QStringLiteral("Second"),
        QStringLiteral("<p id=\"before\">Before the break.</p>\n"
                       "<h2 class=\"chapter-start\" id=\"after\">After the break</h2>\n"
                       "<p>The second part.</p>"));
    // Generated content, shares of the width and borders on one side, in
    // markup as real books have it: entities XML does not know, a paragraph
    // left open, a stray end tag.
    addRaw(book, QStringLiteral("styled3"), QStringLiteral("Third"),
        QStringLiteral("<h2 class=\"ruled\" id=\"ruled\">Ruled Heading</h2>\n"
                       "<p class=\"note\" id=\"note\">Mind the gap&nbsp;here.</p>\n"
                       "<p id=\"abbr\">The <abbr title=\"World Health Organization\">WHO</abbr> met "
                       "<q>at noon</q>.\n"
                       "<p class=\"gone\" id=\"gone\">Hidden before.</p>\n"
                       "<div class=\"pct\" id=\"pct\"><p>Outer share.</p>"
                       "<div class=\"inner\"><p>Inner share.</p></div></div>\n"
                       "<blockquote class=\"side\" id=\"side\"><p>Side-ruled quote &mdash; with an "
                       "entity.</p></blockquote>\n"
                       "<p id=\"chips\">A<span class=\"chip\">B</span>C</span></p>\n"
                       "<table class=\"rules\" id=\"rules\"><tr><td>R1a</td><td>R1b</td></tr>"
                       "<tr><td>R2a</td><td>R2b</td></tr></table>"));
    return book;
}

// Generates plain chapters of running text, as opposed to raw bodies, until each holds its share
// of targetBytes. The words come from a fixed-seed generator, so equal arguments give the same
// book on each run and measurements can be compared.
BookSpec textbook(int chapterCount, qint64 targetBytes)
{
    BookSpec book = base(QStringLiteral("The Large Textbook"), QStringLiteral("9780000000956"));
    book.pageList = true;
    book.paragraphsPerPage = 6;
    static const QStringList words = { QStringLiteral("reading"), QStringLiteral("energy"),
        QStringLiteral("system"), QStringLiteral("model"), QStringLiteral("students"),
        QStringLiteral("measure"), QStringLiteral("change"), QStringLiteral("force"),
        QStringLiteral("between"), QStringLiteral("history"), QStringLiteral("the"), QStringLiteral("of"),
        QStringLiteral("and"), QStringLiteral("cell"), QStringLiteral("structure"),
        QStringLiteral("population"), QStringLiteral("equation") };
    // The defaults give 10,485,760 / 120 = 87,381 characters a chapter. The inner maximum prevents
    // a division by zero, and the outer one keeps chapters from shrinking below 2000 when many
    // share a small target; the book then exceeds targetBytes.
    const qint64 perChapter = std::max<qint64>(2000, targetBytes / std::max(1, chapterCount));
    quint32 seed = 7;
    // A linear congruential generator whose unsigned product wraps at 32 bits. The low bits of
    // such a sequence repeat quickly, so the word is picked from the upper 16. Seed 7 first gives
    // 3429651764; shifted this is 52332, and modulo 17 words it is 6, "change". The seed is
    // captured by reference, so the sequence runs on from chapter to chapter.
    auto nextWord = [&] {
        seed = seed * 1103515245u + 12345u;
        return words.at(static_cast<int>((seed >> 16) % static_cast<quint32>(words.size())));
    };
    for (int c = 0; c < chapterCount; ++c) {
        Chapter chapter;
        // Padded to three digits, as in ch001, so that names sort in reading order up to 999
        // chapters.
        chapter.id = QStringLiteral("ch%1").arg(c + 1, 3, 10, QLatin1Char('0'));
        chapter.title = QStringLiteral("Chapter %1").arg(c + 1);
        qint64 bytes = 0;
        int p = 0;
        // Stops after the paragraph that reaches the share, so a chapter overshoots by less than
        // one paragraph. The count is in characters, which equals bytes for these ASCII words, and
        // leaves out markup.
        while (bytes < perChapter) {
            QString paragraph;
            for (int w = 0; w < 90; ++w)
                paragraph += (w ? QStringLiteral(" ") : QString()) + nextWord();
            paragraph += QLatin1Char('.');
            bytes += paragraph.size();
            chapter.paragraphs << paragraph;
            // Puts figures after paragraphs 10, 35, 60 and so on. With six paragraphs to a page
            // label that is about one in four pages. The paragraph was appended just above, so the
            // index p exists; chapters of ten paragraphs or fewer get no figure.
            if (p % 25 == 10)
                chapter.figures.push_back({ QStringLiteral("f%1-%2").arg(c + 1).arg(p),
                    QStringLiteral("Figure %1.%2").arg(c + 1).arg(p), QStringLiteral("A diagram."),
                    QStringLiteral("Diagram %1.%2").arg(c + 1).arg(p), QColor(60, 120, 180), p });
            ++p;
        }
        book.chapters.push_back(std::move(chapter));
    }
    return book;
}

// Many small documents put the load on opening chapters instead of laying out long ones. The words
// come from the same recurrence as in textbook, with another seed, so the text is repeatable.
BookSpec shortChaptersBook(int chapterCount, bool onePage)
{
    BookSpec book = base(QStringLiteral("Many Short Chapters"), QStringLiteral("9780000000963"));
    book.pageList = true;
    book.paragraphsPerPage = 5;
    quint32 seed = 11;
    static const QStringList words = { QStringLiteral("short"), QStringLiteral("chapter"),
        QStringLiteral("page"), QStringLiteral("turns"), QStringLiteral("reader"), QStringLiteral("the"),
        QStringLiteral("of"), QStringLiteral("and"), QStringLiteral("steady"), QStringLiteral("quiet") };
    auto nextWord = [&] {
        seed = seed * 1103515245u + 12345u;
        return words.at(static_cast<int>((seed >> 16) % static_cast<quint32>(words.size())));
    };
    for (int c = 0; c < chapterCount; ++c) {
        Chapter chapter;
        chapter.id = QStringLiteral("sc%1").arg(c + 1, 3, 10, QLatin1Char('0'));
        chapter.title = QStringLiteral("Short Chapter %1").arg(c + 1);
        // About five paragraphs of 90 words fill a page of 80-character lines.
        const int pages = onePage ? 1 : 1 + (c * 7) % 10;
        // The factor 7 shares no divisor with 10, so ten chapters in a row take every length once:
        // 1, 8, 5, 2, 9, 6, 3, 10, 7, 4 pages. Two paragraphs fewer than full pages leave room for
        // the heading: 3 for one page, 38 for eight, 48 for ten. With onePage a single paragraph
        // is enough.
        const int paragraphs = onePage ? 1 : pages * 5 - 2;
        for (int p = 0; p < paragraphs; ++p) {
            QString paragraph;
            for (int w = 0; w < 90; ++w)
                paragraph += (w ? QStringLiteral(" ") : QString()) + nextWord();
            chapter.paragraphs << paragraph + QLatin1Char('.');
        }
        book.chapters.push_back(std::move(chapter));
    }
    return book;
}

// The amount of text is the point of this book: the closing chapter has to fit one page at the
// opening text size and overflow at larger ones. Editing its sentences or their number can upset
// that balance.
BookSpec closingPageBook()
{
    BookSpec book = base(QStringLiteral("A Closing Page"), QStringLiteral("9780000000970"));
    Chapter opening;
    opening.id = QStringLiteral("opening");
    opening.title = QStringLiteral("Opening");
    opening.paragraphs << QStringLiteral("The opening page says only this: the book ends on the next page.");
    book.chapters.push_back(std::move(opening));
    Chapter closing;
    closing.id = QStringLiteral("closing");
    closing.title = QStringLiteral("Closing");
    // The three paragraphs differ in nothing but their number, which identifies the one that moved
    // to a further page.
    for (int p = 0; p < 3; ++p)
        closing.paragraphs << QStringLiteral(
            "The closing paragraph number %1 runs on for a while so that, at the "
            "text size a book opens with, the closing chapter fills much of a "
            "single page, and a larger text size pushes its end onto further "
            "pages of their own; it says so more than once, so that the page "
            "is well filled and the point is made: it runs on for a while.")
                                  .arg(p + 1);
    book.chapters.push_back(std::move(closing));
    return book;
}

// Four generated chapters supply targets for the contents and page list, and a raw chapter at the
// end holds links that a strict reading of relative addresses would not resolve.
BookSpec subFolderBook()
{
    BookSpec book = base(QStringLiteral("Documents in a Folder"), QStringLiteral("9780000000970"));
    book.hrefsOmitFolder = true;
    book.pageList = true;
    book.paragraphsPerPage = 4;
    // Makes count paragraphs that name their own place, so the text shows where a link has led.
    // Section 0 stands for the text before a chapter's first section.
    auto filler = [](int chapter, int section, int count) {
        QStringList out;
        for (int p = 0; p < count; ++p)
            out << QStringLiteral("Paragraph %1 of section %2.%3 goes on for a while, so that every section "
                                  "of the book fills a page of its own and the contents have somewhere to "
                                  "lead. It says little else, and says it twice: it says little else.")
                       .arg(p + 1)
                       .arg(chapter)
                       .arg(section);
        return out;
    };
    // Each chapter has 6 paragraphs of its own and two sections of 8, 22 in all. Ids are padded to
    // two digits, and the notes below name ch03 literally.
    for (int c = 1; c <= 4; ++c) {
        Chapter chapter;
        chapter.id = QStringLiteral("ch%1").arg(c, 2, 10, QLatin1Char('0'));
        chapter.title = QStringLiteral("Chapter %1").arg(c);
        chapter.paragraphs = filler(c, 0, 6);
        // Section ids combine both numbers, as in "s3-2"; the first link in the notes depends on
        // this form.
        for (int s = 1; s <= 2; ++s)
            chapter.sections.push_back({ QStringLiteral("s%1-%2").arg(c).arg(s),
                QStringLiteral("%1.%2 Section").arg(c).arg(s), filler(c, s, 8), {} });
        book.chapters.push_back(std::move(chapter));
    }
    // The body is itself in text/, so by the usual rules "text/ch03.xhtml" would mean
    // text/text/ch03.xhtml; it is right only when read from the package document's folder.
    // "missing.xhtml" has no chapter behind it on purpose. The epub prefix has to be declared by
    // the document this body is placed in.
    QString notes = QStringLiteral("<section epub:type=\"chapter\">\n<h1 id=\"notes-title\">Notes</h1>\n"
                                   "<p>Read <a href=\"text/ch03.xhtml#s3-2\">the second section of chapter "
                                   "three</a> next.</p>\n"
                                   "<p>See <a href=\"#last-note\">the last note</a> below.</p>\n"
                                   "<p>There is <a href=\"missing.xhtml\">a page this book lacks</a>.</p>\n");
    // Twelve paragraphs move the last note away from the link to it, so following the link has a
    // visible effect. The numbers 9.9 match no real section.
    for (const QString& paragraph : filler(9, 9, 12))
        notes += QStringLiteral("<p>%1</p>\n").arg(paragraph);
    // The target has a name attribute and no id, so a lookup by id alone does not find
    // "last-note".
    notes += QStringLiteral("<p><a name=\"last-note\"></a>The last note is here.</p>\n</section>");
    addRaw(book, QStringLiteral("notes"), QStringLiteral("Notes"), notes);
    return book;
}

// Each page bears its label five times in different colours, so any part of the page scrolled into
// view at a corner or the centre can be recognised.
bool writeOversizedPdf(const QString& path, int pageCount, QString* error)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QSizeF(1224, 1584), QPageSize::Point, QStringLiteral("Poster")));
    // Without margins the painter's origin is the corner of the sheet, and the 1224 × 1584
    // rectangle used below covers it exactly.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // At 72 dots per inch one painter unit is one point, so the drawing coordinates match the page
    // size given in points.
    writer.setResolution(72);
    writer.setTitle(QStringLiteral("A Large Portable Document"));
    QPainter painter;
    // Page size, margins and resolution are set before this call because painting starts on the
    // first page here. It fails when the file cannot be opened for writing.
    if (!painter.begin(&writer)) {
        if (error)
            *error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    const QRect page(QPoint(0, 0), QSize(1224, 1584));
    for (int i = 0; i < pageCount; ++i) {
        // The first page already exists once painting has begun, so a new one is needed just
        // between pages. Calling this for page 0 would leave a blank page in front.
        if (i > 0)
            writer.newPage();
        QFont font = painter.font();
        font.setPointSize(36);
        painter.setFont(font);
        const QString label = QStringLiteral("Page %1").arg(i + 1);
        // Pairs each position with its own colour, which tells the corners apart even where the
        // label text is the same.
        const struct {
            Qt::Alignment alignment;
            QColor color;
        } marks[] = { { Qt::AlignLeft | Qt::AlignTop, Qt::red }, { Qt::AlignRight | Qt::AlignTop, Qt::green },
            { Qt::AlignLeft | Qt::AlignBottom, Qt::blue }, { Qt::AlignRight | Qt::AlignBottom, Qt::magenta },
            { Qt::AlignCenter, Qt::black } };
        for (const auto& mark : marks) {
            painter.setPen(mark.color);
            // The rectangle is drawn in by 40 points on each side, to 1144 × 1504, which keeps the
            // labels clear of the sheet's edge. The alignment flags then push the text into its
            // corner or the centre.
            painter.drawText(page.adjusted(40, 40, -40, -40), static_cast<int>(mark.alignment), label);
        }
    }
    // Ending the painter completes the document, so the file is finished before success is
    // returned.
    painter.end();
    return true;
}

bool writePdf(const QString& path, int pageCount, QString* error)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A5));
    // One unit is one point here as well. An A5 sheet is about 420 by 595 points, so text boxes
    // that are 340 wide fit across it.
    writer.setResolution(72);
    writer.setTitle(QStringLiteral("A Portable Document"));
    QPainter painter;
    if (!painter.begin(&writer)) {
        if (error)
            *error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    for (int i = 0; i < pageCount; ++i) {
        // As above, painting starts on an existing page, so pageCount pages need pageCount - 1
        // calls.
        if (i > 0)
            writer.newPage();
        QFont font = painter.font();
        font.setPointSize(24);
        painter.setFont(font);
        // The heading's box ends at 120 and the body's begins at 140, so the two do not overlap.
        painter.drawText(QRect(40, 40, 340, 80), Qt::AlignLeft, QStringLiteral("Page %1").arg(i + 1));
        font.setPointSize(12);
        painter.setFont(font);
        // The wrap flag breaks the sentence within the box at 12 points; the page number in it
        // lets a text search find one particular page.
        painter.drawText(QRect(40, 140, 340, 300), Qt::TextWordWrap,
            QStringLiteral("This is the text of page %1 of the portable document.").arg(i + 1));
    }
    painter.end();
    return true;
}

} // namespace epubgen
