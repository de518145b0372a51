/*
 * Generates EPUBs whose first chapter either points outside the book or names an embedded font,
 * converts that chapter and inspects the names that survive. convertFirst takes a book from its
 * specification to a converted document, and referencesOf writes that document into a
 * QTextDocument and collects the names found there. The first test goes on to question a
 * ChapterDocument's resource loader directly, so that a name is covered both where it is written
 * and where it would be loaded.
 */
#include "PageViewFixture.h"

#include "engine/pageview/BookResources.h"
#include "engine/pageview/ChapterDocument.h"
#include "engine/pageview/XhtmlConverter.h"

#include <QFile>
#include <QFontDatabase>
#include <QTextBlock>
#include <QTextDocument>

using namespace pageviewtest;

namespace {

// A file outside every book that content must never reach.
QString outsideFile()
{
    const QString path = QDir(testsupport::scratchDir()).filePath(QStringLiteral("outside.png"));
    // A real picture, not an empty file, so that a loader which did reach it would get a valid
    // image and the test would notice.
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::green);
    image.save(path);
    return path;
}

// Keeps the resources together with the document made from them: the converter gets only a raw
// pointer to them, and the first test shares them with its ChapterDocument later.
struct Converted {
    std::shared_ptr<KRBook> book;
    std::shared_ptr<const engine::EpubBook> epub;
    std::shared_ptr<engine::BookResources> resources;
    engine::ConvertedDocument document;
};

// Every name the written document refers to: image sources, link targets
// and font families, one per line.
QString referencesOf(engine::ConvertedDocument converted)
{
    QTextDocument document;
    // Writes from the by-value copy, so the caller's document stays usable: the first test builds
    // a ChapterDocument from it afterwards.
    converted.writeInto(document);
    QStringList names;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            // A fragment is a run of text with one format, so a format is read once for each run.
            // The checks are independent: a linked image gives both its source and its link
            // target.
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat())
                names.push_back(format.toImageFormat().name());
            if (format.isAnchor())
                names.push_back(format.anchorHref());
            names += format.fontFamilies().toStringList();
        }
    return names.join(QLatin1Char('\n'));
}

Converted convertFirst(const epubgen::BookSpec& spec, const QString& name)
{
    Converted c;
    c.book = KRBook::fromFile(writeBook(spec, name));
    c.epub = c.book->openContent();
    c.resources = std::make_shared<engine::BookResources>(c.epub);
    // The path and the HTML must belong to the same spine item, here the first one, which is why
    // tests put their content into chapters[0].
    engine::XhtmlConverter converter(c.resources.get(), c.epub->spineItem(0).path);
    c.document = converter.convert(c.epub->documentHtml(0));
    return c;
}

} // namespace

TEST(PageViewConfinement, ReferencesLeavingTheContainerLoadNothing)
{
    const QString outside = outsideFile();
    epubgen::BookSpec spec = epubgen::html5Book();
    spec.extraCss += QStringLiteral("p.bg { background-image: url(file://%1); }\n").arg(outside);
    spec.rawBodies[spec.chapters[0].id] = QStringLiteral(
        "<p class=\"bg\">Refs.</p>"
        "<p><img src=\"file://%1\" alt=\"a\"/><img src=\"%1\" alt=\"b\"/>"
        "<img src=\"../../../../../../../..%1\" alt=\"c\"/><img src=\"http://127.0.0.1:9/x.png\" alt=\"d\"/>"
        "<img src=\"https://127.0.0.1:9/y.png\" alt=\"e\"/><a href=\"javascript:alert(1)\" "
        "onclick=\"x()\">j</a></p>"
        "<p style=\"background: url('/etc/hostname')\">Inline.</p>")
                                              .arg(outside);
    const auto c = convertFirst(spec, QStringLiteral("pv-confine"));
    const QString html = referencesOf(c.document);
    EXPECT_FALSE(html.contains(outside)) << html.toStdString();
    EXPECT_FALSE(html.contains(QStringLiteral("file:")));
    EXPECT_FALSE(html.contains(QStringLiteral("127.0.0.1")));
    EXPECT_FALSE(html.contains(QStringLiteral("javascript")));
    EXPECT_FALSE(html.contains(QStringLiteral("onclick")));
    EXPECT_FALSE(html.contains(QStringLiteral("/etc/hostname")));

    // The document's loader answers only container paths.
    engine::ChapterStyle style;
    style.pageSize = QSizeF(400, 600);
    auto converted = std::make_shared<engine::ConvertedDocument>(c.document);
    engine::ChapterDocument doc(0, c.epub->documentText(0), converted, c.resources, style);
    // These names are asked for directly, whether or not the chapter mentions them, so the loader
    // has to refuse them without help from the converter. An invalid QVariant means that nothing
    // was loaded.
    for (const QString& name : { QStringLiteral("file://") + outside, outside,
             QStringLiteral("../") + outside, QStringLiteral("http://127.0.0.1:9/x.png"),
             QStringLiteral("rdbook:../../outside.png"), QStringLiteral("rdbook:/etc/hostname") }) {
        EXPECT_FALSE(doc.document()->resource(QTextDocument::ImageResource, QUrl(name)).isValid())
            << name.toStdString();
    }
    // The counterpart to the refusals: a loader that answered nothing at all would pass the loop
    // above but fail here.
    EXPECT_TRUE(doc.document()
                    ->resource(QTextDocument::ImageResource,
                        QUrl(engine::BookResources::internalUrl(QStringLiteral("OEBPS/images/dot.svg"))))
                    .isValid())
        << "its own images load";
}

TEST(PageViewConfinement, ObfuscatedEmbeddedFontsAreRegisteredUnderTheirFamily)
{
    QFile font(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"));
    if (!font.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "no DejaVu Sans Mono to embed";
    epubgen::BookSpec spec = epubgen::html5Book();
    spec.extraFiles.push_back({ QStringLiteral("fonts/embedded.ttf"), font.readAll(),
        QStringLiteral("application/vnd.ms-opentype"), true });
    // The rule gives the font a name other than its own family, DejaVu Sans Mono, so the result
    // shows which of the two was used. Without the h1 rule no text would ask for it.
    spec.extraCss += QStringLiteral("@font-face { font-family: \"Book Face\"; src: url(fonts/embedded.ttf); "
                                    "}\nh1 { font-family: \"Book Face\"; }\n");
    const auto c = convertFirst(spec, QStringLiteral("pv-font"));
    const QString names = referencesOf(c.document);
    EXPECT_TRUE(names.contains(QStringLiteral("DejaVu Sans Mono")))
        << "de-obfuscated, registered, and the book's name for it resolved to the registered family";
    // Qt knows a registered font by the family stored in its file, so the sheet's name must be
    // replaced, not merely joined by the real one.
    EXPECT_FALSE(names.contains(QStringLiteral("Book Face")));
}
