/*
 * Turns a BookSpec into an EPUB 2 or EPUB 3 archive on disk, either well formed or with one chosen
 * defect. writeEpub builds a Writer, whose build() renders the parts into an in-memory entry list,
 * and then hands that list to libzip. Rendering chapters has side effects: it collects page
 * labels, images and manifest lines, which the navigation and package documents read later, so the
 * order inside build() matters. Some defects are made while the entries are assembled, one
 * replaces the archive with plain text, and one patches the finished file.
 */
#include "EpubGenerator.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <map>

namespace epubgen {

namespace {

// Also used for attribute values such as alt text. Those attributes must stay in double quotes,
// because toHtmlEscaped leaves single quotes alone.
QString esc(const QString& text)
{
    return text.toHtmlEscaped();
}

// Subtracts the largest value that still fits and repeats. The two-letter pairs sit in the table
// between the plain numerals, so 14 becomes x (4 left), then iv, giving "xiv". Zero or a negative
// number gives an empty string.
QString roman(int n)
{
    static const std::pair<int, const char*> table[]
        = { { 1000, "m" }, { 900, "cm" }, { 500, "d" }, { 400, "cd" }, { 100, "c" }, { 90, "xc" },
              { 50, "l" }, { 40, "xl" }, { 10, "x" }, { 9, "ix" }, { 5, "v" }, { 4, "iv" }, { 1, "i" } };
    QString out;
    for (const auto& [value, digits] : table) {
        while (n >= value) {
            out += QLatin1String(digits);
            n -= value;
        }
    }
    return out;
}

QByteArray png(const QImage& image)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

// A simple diagram: background, a few shapes in shades of the colour.
QByteArray figureImage(const Figure& figure, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(250, 250, 245));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Seeding from the id gives a figure its own layout and makes repeated calls for the same id
    // draw the same shapes. The four draws in the loop are separate statements, so their order,
    // and with it the picture, is fixed.
    QRandomGenerator random(static_cast<quint32>(qHash(figure.id)));
    painter.setPen(QPen(figure.color.darker(150), 3));
    for (int i = 0; i < 5; ++i) {
        const QColor fill = i % 2 ? figure.color.lighter(110 + 15 * i) : figure.color.darker(100 + 10 * i);
        painter.setBrush(fill);
        // At the 480 by 320 used by figureHtml, w falls in 40 to 199 and h in 30 to 135. Position
        // is then drawn from the space left over, so a shape stays inside the image. Much smaller
        // images would leave no such space.
        const int w = 40 + static_cast<int>(random.bounded(width / 3));
        const int h = 30 + static_cast<int>(random.bounded(height / 3));
        const int x = static_cast<int>(random.bounded(width - w));
        const int y = static_cast<int>(random.bounded(height - h));
        if (i % 2)
            painter.drawEllipse(x, y, w, h);
        else
            painter.drawRoundedRect(x, y, w, h, 8, 8);
    }
    painter.drawLine(20, height - 20, width - 20, height - 20);
    painter.drawLine(20, 20, 20, height - 20);
    // Painting must be finished before the image is read for encoding, so the painter is ended
    // here rather than by its destructor.
    painter.end();
    return png(image);
}

QByteArray coverImage(const BookSpec& spec)
{
    QImage image(600, 800, QImage::Format_RGB32);
    image.fill(spec.coverColor);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Without this the default pen would outline the band and the disc.
    painter.setPen(Qt::NoPen);
    painter.setBrush(spec.coverColor.lighter(140));
    painter.drawRect(0, 520, 600, 40);
    painter.setBrush(spec.coverColor.darker(140));
    painter.drawEllipse(180, 140, 240, 240);
    painter.end();
    return png(image);
}

struct Entry {
    QString name;
    QByteArray data;
    // True asks for an uncompressed entry. It is set for mimetype, which the EPUB container format
    // wants stored plainly as the first entry.
    bool store = false;
};

// Holds the state of one build and is meant for a single build() call. writeEpub initialises it by
// position, so adding or moving a field here means changing that initialiser too. The spec is held
// by reference and must outlive the Writer.
struct Writer {
    const BookSpec& spec;
    Breakage breakage;
    bool epub3;
    // The order here is the order in which entries are added to the archive.
    std::vector<Entry> entries;
    QStringList manifest; // <item> lines
    QStringList spine; // <itemref> lines
    struct Page {
        QString label;
        QString href;
    };
    // Filled by pageBreak while chapters are rendered, and read by navDocument and ncxDocument. It
    // is still empty if the navigation is built first.
    std::vector<Page> pages;
    int frontPage = 0;
    int bodyPage = 0;

    // How the navigation names a chapter document.
    QString documentHref(const QString& file) const
    {
        // These links are relative to OEBPS/, where the navigation and package documents live.
        // With hrefsOmitFolder set, the navigation says ch01.xhtml while the manifest in build()
        // goes on saying text/ch01.xhtml.
        return spec.hrefsOmitFolder ? file : QStringLiteral("text/") + file;
    }

    QString pageBreak(const Chapter& chapter, const QString& file)
    {
        // A chapter with an epubType counts as front matter and takes roman numerals; the others
        // take arabic ones. Both counters run on across chapters, so the body starts at 1 however
        // long the front matter is.
        const bool front = !chapter.epubType.isEmpty();
        const QString label = front ? roman(++frontPage) : QString::number(++bodyPage);
        // Ids cannot clash between the two sequences, since one gives page-i and the other page-1.
        const QString id = QStringLiteral("page-%1").arg(label);
        // The target is recorded together with the marker, so the page list follows reading order
        // and its fragments match the ids in the text.
        pages.push_back({ label, QStringLiteral("%1#%2").arg(documentHref(file), id) });
        // The epub: prefix is bound by xhtml() for EPUB 3 alone, so the EPUB 2 marker has to do
        // without epub:type.
        if (epub3)
            return QStringLiteral(
                "<span epub:type=\"pagebreak\" role=\"doc-pagebreak\" id=\"%1\" title=\"%2\"/>")
                .arg(id, label);
        return QStringLiteral("<span class=\"pagebreak\" id=\"%1\" title=\"%2\"></span>").arg(id, label);
    }

    // Besides returning markup, this adds the image entry and its manifest line, so it should run
    // once per figure. A second call for the same id would repeat the manifest id.
    QString figureHtml(const Figure& figure)
    {
        // Relative to OEBPS/, as the manifest needs it. The markup puts ../ in front because
        // chapter documents sit one folder deeper, in text/.
        const QString file = QStringLiteral("images/%1.png").arg(figure.id);
        entries.push_back({ QStringLiteral("OEBPS/") + file, figureImage(figure, 480, 320) });
        manifest << QStringLiteral("<item id=\"img-%1\" href=\"%2\" media-type=\"image/png\"/>")
                        .arg(figure.id, file);
        // A bare figure is an image in a paragraph: its caption fields are ignored and the id
        // moves to the img element.
        if (figure.bare)
            return QStringLiteral("<p><img id=\"%1\" src=\"../%2\" alt=\"%3\"/></p>\n")
                .arg(figure.id, file, esc(figure.altText));
        QString caption;
        if (!figure.captionTitle.isEmpty())
            caption += QStringLiteral("<strong>%1</strong>").arg(esc(figure.captionTitle));
        if (!figure.captionBody.isEmpty())
            caption += QStringLiteral(" %1").arg(esc(figure.captionBody));
        // With neither caption field set, the figcaption element is left out instead of being
        // written empty.
        return QStringLiteral("<figure id=\"%1\"><img src=\"../%2\" alt=\"%3\"/>%4</figure>\n")
            .arg(figure.id, file, esc(figure.altText),
                caption.isEmpty() ? QString() : QStringLiteral("<figcaption>%1</figcaption>").arg(caption));
    }

    // Paragraphs with their figures and page breaks.
    QString block(const Chapter& chapter, const QString& file, const QStringList& paragraphs,
        const std::vector<Figure>& figures, int* paragraphCount)
    {
        // paragraphCount runs through the whole chapter, across its opening paragraphs and its
        // sections, while i restarts with every list. Page breaks follow the former and figure
        // positions the latter.
        QString html;
        for (int i = 0; i < paragraphs.size(); ++i) {
            // The test for a count above zero avoids a second break at the top, where
            // chapterDocument has already placed one. The max keeps a zero paragraphsPerPage from
            // dividing by zero; zero then acts like 1 and breaks before every paragraph but the
            // chapter's first.
            if (*paragraphCount > 0 && *paragraphCount % std::max(1, spec.paragraphsPerPage) == 0
                && spec.pageList)
                html += pageBreak(chapter, file);
            ++*paragraphCount;
            html += QStringLiteral("<p>%1</p>\n").arg(esc(paragraphs[i]));
            for (const Figure& figure : figures) {
                // afterParagraph is an index into this block's own list. A figure whose index is
                // outside the list is never rendered, so it gets no image entry or manifest line
                // either.
                if (figure.afterParagraph == i)
                    html += figureHtml(figure);
            }
        }
        return html;
    }

    QString chapterDocument(const Chapter& chapter, const QString& file)
    {
        // A raw body replaces the generated content completely: no heading, page breaks, sections
        // or figures, and so no labels in pages and no images. It is inserted unescaped and has to
        // be valid markup already.
        if (spec.rawBodies.contains(chapter.id))
            return xhtml(chapter.title, spec.rawBodies.value(chapter.id));
        QString body;
        if (spec.pageList)
            body += pageBreak(chapter, file);
        // Shared by all the block() calls below. In the sample's first chapter, at two paragraphs
        // per page, one opening paragraph and two sections of two give breaks before paragraphs 3
        // and 5, both in the middle of a section.
        int count = 0;
        body += QStringLiteral("<h1 id=\"%1-title\">%2</h1>\n").arg(chapter.id, esc(chapter.title));
        body += block(chapter, file, chapter.paragraphs, chapter.figures, &count);
        for (const Section& section : chapter.sections) {
            body += QStringLiteral("<section id=\"%1\">\n<h2>%2</h2>\n").arg(section.id, esc(section.title));
            body += block(chapter, file, section.paragraphs, section.figures, &count);
            body += QStringLiteral("</section>\n");
        }
        const QString type = chapter.epubType.isEmpty() ? QStringLiteral("chapter") : chapter.epubType;
        return xhtml(chapter.title,
            epub3 ? QStringLiteral("<section epub:type=\"%1\">\n%2</section>").arg(type, body) : body);
    }

    QString xhtml(const QString& title, const QString& body) const
    {
        // Without this declaration the epub:type attributes would use an unbound prefix and the
        // document would not be well-formed XML.
        const QString ns = epub3 ? QStringLiteral(" xmlns:epub=\"http://www.idpf.org/2007/ops\"") : QString();
        const QString doctype = epub3 ? QStringLiteral("<!DOCTYPE html>\n")
                                      : QStringLiteral("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" "
                                                       "\"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">\n");
        // All values go into one arg() call, which substitutes in a single pass. Chained calls
        // would treat a "%1" inside the title or body as another placeholder. The title is escaped
        // here, but the body must arrive as finished markup.
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n%1"
                              "<html xmlns=\"http://www.w3.org/1999/xhtml\"%2 xml:lang=\"%3\">\n"
                              "<head><title>%4</title><link rel=\"stylesheet\" type=\"text/css\" "
                              "href=\"../style.css\"/></head>\n<body>\n%5\n</body>\n</html>\n")
            .arg(doctype, ns, spec.language, esc(title), body);
    }

    // Top-level contents: parts group consecutive chapters.
    struct TocItem {
        // Items are built by position as title, href, type, children, so the field order matters.
        // An empty type means that no epub:type is written for the entry.
        QString title;
        QString href;
        QString type;
        std::vector<TocItem> children;
    };

    std::vector<TocItem> contents() const
    {
        std::vector<TocItem> top;
        for (const Chapter& chapter : spec.chapters) {
            const QString file = chapter.id + QStringLiteral(".xhtml");
            TocItem item { chapter.title, documentHref(file), chapter.epubType, {} };
            for (const Section& section : chapter.sections)
                item.children.push_back(
                    { section.title, QStringLiteral("%1#%2").arg(documentHref(file), section.id), {}, {} });
            if (chapter.partTitle.isEmpty()) {
                top.push_back(std::move(item));
                continue;
            }
            // Only the last top-level item is looked at, so a part title that returns after a
            // chapter outside it opens a second part. The type check keeps an ordinary chapter
            // that happens to share the title from being taken for the part.
            if (top.empty() || top.back().title != chapter.partTitle
                || top.back().type != QLatin1String("part"))
                top.push_back({ chapter.partTitle, item.href, QStringLiteral("part"), {} });
            // The move comes last because a new part borrows item.href for its own link; a part
            // therefore points at its first chapter.
            top.back().children.push_back(std::move(item));
        }
        return top;
    }

    static QString navList(const std::vector<TocItem>& items, int indent)
    {
        const QString pad(indent, QLatin1Char(' '));
        QString html = pad + QStringLiteral("<ol>\n");
        for (const TocItem& item : items) {
            const QString type
                = item.type.isEmpty() ? QString() : QStringLiteral(" epub:type=\"%1\"").arg(item.type);
            html += pad
                + QStringLiteral("  <li><a href=\"%1\"%2>%3</a>").arg(item.href, type, esc(item.title));
            // The nested list goes inside the li, before its closing tag, as the EPUB navigation
            // document requires.
            if (!item.children.empty())
                html
                    += QStringLiteral("\n") + navList(item.children, indent + 4) + pad + QStringLiteral("  ");
            html += QStringLiteral("</li>\n");
        }
        return html + pad + QStringLiteral("</ol>\n");
    }

    QString navDocument() const
    {
        QString body = QStringLiteral("<nav epub:type=\"toc\" id=\"toc\">\n<h1>Contents</h1>\n")
            + navList(contents(), 0) + QStringLiteral("</nav>\n");
        // Reads what pageBreak collected, so the chapters must have been rendered by now. A book
        // with no breaks gets no page-list element, because an empty list would be invalid.
        if (spec.pageList && !pages.empty()) {
            body += QStringLiteral("<nav epub:type=\"page-list\" hidden=\"\">\n<ol>\n");
            for (const Page& page : pages)
                body += QStringLiteral("  <li><a href=\"%1\">%2</a></li>\n").arg(page.href, page.label);
            body += QStringLiteral("</ol>\n</nav>\n");
        }
        body += QStringLiteral("<nav epub:type=\"landmarks\" hidden=\"\">\n<ol>\n"
                               "  <li><a epub:type=\"toc\" href=\"nav.xhtml#toc\">Contents</a></li>\n");
        for (const Chapter& chapter : spec.chapters) {
            if (!chapter.epubType.isEmpty())
                body += QStringLiteral("  <li><a epub:type=\"%1\" href=\"%2\">%3</a></li>\n")
                            .arg(chapter.epubType, documentHref(chapter.id + QStringLiteral(".xhtml")),
                                esc(chapter.title));
        }
        // The first chapter without an epubType is taken as the start of the body. The loop stops
        // there, so there is at most one bodymatter landmark.
        for (const Chapter& chapter : spec.chapters) {
            if (chapter.epubType.isEmpty()) {
                body += QStringLiteral("  <li><a epub:type=\"bodymatter\" href=\"%1\">Start</a></li>\n")
                            .arg(documentHref(chapter.id + QStringLiteral(".xhtml")));
                break;
            }
        }
        body += QStringLiteral("</ol>\n</nav>\n");
        // xhtml() links the stylesheet for documents inside text/, but nav.xhtml sits next to
        // style.css, so the ../ has to go.
        QString doc = xhtml(QStringLiteral("Contents"), body);
        return doc.replace(QStringLiteral("href=\"../style.css\""), QStringLiteral("href=\"style.css\""));
    }

    // Walks the tree depth first, parents before children. The counter is shared through the
    // pointer, so playOrder rises in reading order and the np- ids stay unique at every depth.
    void ncxPoints(const std::vector<TocItem>& items, int* order, QString* out, int indent) const
    {
        const QString pad(indent, QLatin1Char(' '));
        for (const TocItem& item : items) {
            ++*order;
            *out += pad
                + QStringLiteral(
                    "<navPoint id=\"np-%1\" playOrder=\"%1\"><navLabel><text>%2</text></navLabel>"
                    "<content src=\"%3\"/>\n")
                      .arg(*order)
                      .arg(esc(item.title), item.href);
            ncxPoints(item.children, order, out, indent + 2);
            *out += pad + QStringLiteral("</navPoint>\n");
        }
    }

    QString ncxDocument() const
    {
        QString points;
        int order = 0;
        // Leaves order at the number of navPoints, from which the page targets below carry on. The
        // sample has 8, so with a page list its first page target gets playOrder 9.
        ncxPoints(contents(), &order, &points, 4);
        QString pageList;
        if (spec.pageList && !pages.empty()) {
            pageList = QStringLiteral("  <pageList>\n");
            int i = 0;
            for (const Page& page : pages) {
                ++i;
                // Roman labels do not parse as integers, and toInt() then returns 0. Body labels
                // start at 1, so zero marks a front matter page.
                const bool front = page.label.toInt() == 0;
                pageList += QStringLiteral(
                    "    <pageTarget id=\"pt-%1\" type=\"%2\" value=\"%3\" playOrder=\"%4\">"
                    "<navLabel><text>%3</text></navLabel><content src=\"%5\"/></pageTarget>\n")
                                .arg(i)
                                .arg(front ? QStringLiteral("front") : QStringLiteral("normal"), page.label)
                                .arg(order + i)
                                .arg(page.href);
            }
            pageList += QStringLiteral("  </pageList>\n");
        }
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\" version=\"2005-1\">\n"
                              "  <head><meta name=\"dtb:uid\" content=\"urn:isbn:%1\"/></head>\n"
                              "  <docTitle><text>%2</text></docTitle>\n  <navMap>\n%3  </navMap>\n%4</ncx>\n")
            .arg(spec.isbn, esc(spec.title), points, pageList);
    }

    // Joins manifest and spine as they stand at the time of the call, so build() calls it after
    // everything else has been registered.
    QString packageDocument() const
    {
        QString metadata;
        metadata += QStringLiteral("    <dc:identifier id=\"bookid\">urn:isbn:%1</dc:identifier>\n")
                        .arg(spec.isbn);
        metadata += QStringLiteral("    <dc:title>%1</dc:title>\n").arg(esc(spec.title));
        // Numbers the authors so that each EPUB 3 role element can refer to its creator by id, as
        // in author1. EPUB 2 puts the role in an attribute on the creator itself.
        int n = 0;
        for (const QString& author : spec.authors) {
            ++n;
            if (epub3)
                metadata += QStringLiteral("    <dc:creator id=\"author%1\">%2</dc:creator>\n"
                                           "    <meta refines=\"#author%1\" property=\"role\" "
                                           "scheme=\"marc:relators\">aut</meta>\n")
                                .arg(n)
                                .arg(esc(author));
            else
                metadata
                    += QStringLiteral("    <dc:creator opf:role=\"aut\">%1</dc:creator>\n").arg(esc(author));
        }
        metadata += QStringLiteral("    <dc:publisher>%1</dc:publisher>\n").arg(esc(spec.publisher));
        metadata += QStringLiteral("    <dc:date>%1</dc:date>\n").arg(esc(spec.date));
        metadata += QStringLiteral("    <dc:language>%1</dc:language>\n").arg(spec.language);
        // EPUB 3 demands a modification time. A constant keeps this document the same from run to
        // run for the same spec.
        if (epub3)
            metadata
                += QStringLiteral("    <meta property=\"dcterms:modified\">2024-01-01T00:00:00Z</meta>\n");
        if (spec.prePaginated)
            metadata += QStringLiteral("    <meta property=\"rendition:layout\">pre-paginated</meta>\n");
        else if (spec.cover)
            metadata += QStringLiteral("    <meta name=\"cover\" content=\"cover-image\"/>\n");

        QString guide;
        // The guide is the EPUB 2 counterpart of the landmarks list in navDocument and names the
        // same typed chapters.
        if (!epub3) {
            guide = QStringLiteral("  <guide>\n");
            for (const Chapter& chapter : spec.chapters) {
                if (!chapter.epubType.isEmpty())
                    guide += QStringLiteral("    <reference type=\"%1\" title=\"%2\" href=\"%3\"/>\n")
                                 .arg(chapter.epubType, esc(chapter.title),
                                     documentHref(chapter.id + QStringLiteral(".xhtml")));
            }
            guide += QStringLiteral("  </guide>\n");
        }
        // The toc attribute in the EPUB 2 spine has to match the id "ncx" that build() gives the
        // toc.ncx manifest item.
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"%1\" "
                              "unique-identifier=\"bookid\">\n"
                              "  <metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
                              "xmlns:opf=\"http://www.idpf.org/2007/opf\">\n%2  </metadata>\n"
                              "  <manifest>\n%3\n  </manifest>\n  <spine%4>\n%5\n  </spine>\n%6</package>\n")
            .arg(epub3 ? QStringLiteral("3.0") : QStringLiteral("2.0"), metadata,
                manifest.join(QLatin1Char('\n')),
                (epub3 ? QString() : QStringLiteral(" toc=\"ncx\""))
                    + (spec.pageProgression.isEmpty()
                            ? QString()
                            : QStringLiteral(" page-progression-direction=\"%1\"").arg(spec.pageProgression)),
                spine.join(QLatin1Char('\n')), guide);
    }

    // The sequence is fixed by dependencies: chapters fill pages, the navigation reads them and
    // adds its own manifest item, and the package document comes last because it lists everything.
    void build()
    {
        // Has to stay the first entry, since EPUB readers may look for the media type at a fixed
        // position near the start of the file.
        entries.push_back({ QStringLiteral("mimetype"), QByteArrayLiteral("application/epub+zip"), true });
        if (breakage != Breakage::MissingContainer)
            entries.push_back({ QStringLiteral("META-INF/container.xml"),
                QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                  "<container version=\"1.0\" "
                                  "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">\n"
                                  "  <rootfiles>\n"
                                  "    <rootfile full-path=\"OEBPS/content.opf\" "
                                  "media-type=\"application/oebps-package+xml\"/>\n"
                                  "  </rootfiles>\n</container>\n") });
        entries.push_back({ QStringLiteral("OEBPS/style.css"),
            QByteArrayLiteral("body { font-family: serif; }\nfigure { text-align: center; }\n"
                              "figcaption { font-size: 0.9em; }\n")
                + spec.extraCss.toUtf8() });
        QString encryption;
        for (const ExtraFile& extra : spec.extraFiles) {
            // A working copy: changing it below detaches it, so the spec keeps its plain bytes.
            QByteArray data = extra.data;
            if (extra.obfuscated) {
                const QByteArray key = obfuscationKey(spec);
                // XORs at most the first 1040 bytes, repeating the key as needed; the rest stays
                // as it was and a shorter file is covered entirely. Applying the same XOR again
                // restores the data.
                for (int b = 0; b < std::min<int>(1040, static_cast<int>(data.size())); ++b)
                    data[b] = static_cast<char>(data[b] ^ key[b % key.size()]);
                encryption += QStringLiteral("  <enc:EncryptedData><enc:EncryptionMethod "
                                             "Algorithm=\"http://www.idpf.org/2008/embedding\"/>"
                                             "<enc:CipherData><enc:CipherReference URI=\"OEBPS/%1\"/>"
                                             "</enc:CipherData></enc:EncryptedData>\n")
                                  .arg(extra.path);
            }
            entries.push_back({ QStringLiteral("OEBPS/") + extra.path, data });
            // The manifest holds just the earlier extra files at this point, so its size gives
            // extra-0, extra-1 and so on. Adding other items before this loop would shift those
            // ids.
            manifest << QStringLiteral("    <item id=\"extra-%1\" href=\"%2\" media-type=\"%3\"/>")
                            .arg(manifest.size())
                            .arg(extra.path, extra.mediaType);
        }
        // Written only when at least one file was encoded, so ordinary books have no
        // encryption.xml.
        if (!encryption.isEmpty())
            entries.push_back({ QStringLiteral("META-INF/encryption.xml"),
                QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<encryption "
                               "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\" "
                               "xmlns:enc=\"http://www.w3.org/2001/04/xmlenc#\">\n%1</encryption>\n")
                    .arg(encryption)
                    .toUtf8() });
        manifest << QStringLiteral("    <item id=\"css\" href=\"style.css\" media-type=\"text/css\"/>");
        if (spec.cover) {
            entries.push_back({ QStringLiteral("OEBPS/images/cover.png"), coverImage(spec) });
            manifest << QStringLiteral(
                "    <item id=\"cover-image\" href=\"images/cover.png\" media-type=\"image/png\"%1/>")
                            .arg(epub3 ? QStringLiteral(" properties=\"cover-image\"") : QString());
        }
        for (int i = 0; i < static_cast<int>(spec.chapters.size()); ++i) {
            const Chapter& chapter = spec.chapters[static_cast<std::size_t>(i)];
            const QString file = chapter.id + QStringLiteral(".xhtml");
            // Rendered even for a chapter whose entry is dropped below, so its pages, figures and
            // contents links still appear.
            QByteArray html = chapterDocument(chapter, file).toUtf8();
            QString href = QStringLiteral("text/") + file;
            // Makes the heading's closing tag disagree with its opening one. This needs an h1 in
            // the document, which a raw body may not have.
            if (i == 0 && breakage == Breakage::BadChapterXml)
                html.replace("</h1>", "</h2>");
            // Resolved from OEBPS/, this path climbs one level above the archive root. The same
            // html is stored twice, in its usual place and under outside/, where a reader that
            // drops the surplus ../ would end up.
            if (i == 0 && breakage == Breakage::PathEscape)
                href = QStringLiteral("../../outside/") + file;
            if (i == 0 && breakage == Breakage::AbsolutePath)
                href = QStringLiteral("/OEBPS/text/") + file;
            // The second chapter loses its file but keeps its manifest and spine lines. A book
            // with fewer than two chapters comes out unchanged.
            if (!(i == 1 && breakage == Breakage::MissingSpineItem))
                entries.push_back({ QStringLiteral("OEBPS/text/") + file, html });
            if (i == 0 && breakage == Breakage::PathEscape)
                entries.push_back({ QStringLiteral("outside/") + file, html });
            manifest << QStringLiteral(
                "    <item id=\"%1\" href=\"%2\" media-type=\"application/xhtml+xml\"/>")
                            .arg(chapter.id, href);
            spine << QStringLiteral("    <itemref idref=\"%1\"/>").arg(chapter.id);
        }
        for (int r = 0; r < spec.repeatedSpineEntries.size(); ++r) {
            const QString entry = spec.repeatedSpineEntries.at(r);
            // An entry is a chapter id with an optional fragment: "ch01#s1-1" splits into ch01 and
            // s1-1. It becomes a second manifest item for the same file under an again- id,
            // because a spine reference can only name a manifest id.
            const QString chapterId = entry.section(QLatin1Char('#'), 0, 0);
            const QString fragment = entry.section(QLatin1Char('#'), 1);
            manifest << QStringLiteral("    <item id=\"again-%1\" href=\"text/%2.xhtml%3\" "
                                       "media-type=\"application/xhtml+xml\"/>")
                            .arg(r)
                            .arg(chapterId, fragment.isEmpty() ? QString() : QStringLiteral("#") + fragment);
            spine << QStringLiteral("    <itemref idref=\"again-%1\"/>").arg(r);
        }
        if (epub3) {
            entries.push_back({ QStringLiteral("OEBPS/nav.xhtml"), navDocument().toUtf8() });
            manifest << QStringLiteral("    <item id=\"nav\" href=\"nav.xhtml\" "
                                       "media-type=\"application/xhtml+xml\" properties=\"nav\"/>");
        } else {
            entries.push_back({ QStringLiteral("OEBPS/toc.ncx"), ncxDocument().toUtf8() });
            manifest << QStringLiteral(
                "    <item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>");
        }
        // Must follow the last manifest and spine addition; anything registered later would be
        // missing from the package.
        QByteArray opf = packageDocument().toUtf8();
        if (breakage == Breakage::BadOpfXml)
            opf.replace("</metadata>", "</metadat>");
        if (breakage != Breakage::MissingOpf)
            entries.push_back({ QStringLiteral("OEBPS/content.opf"), opf });
    }
};

// Sets the decompressed size in the central directory record of name.
bool patchDeclaredSize(const QString& path, const QByteArray& name, quint32 size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray data = file.readAll();
    const auto u16 = [&](qsizetype at) {
        return static_cast<quint16>(static_cast<quint8>(data[at]) | (static_cast<quint8>(data[at + 1]) << 8));
    };
    // Central directory records begin with this signature. The same bytes could also turn up in
    // compressed data, so a hit counts only if the name matches as well.
    qsizetype at = data.indexOf(QByteArray("PK\x01\x02", 4));
    // 46 bytes is the fixed part of a record, so the check keeps the reads at offsets 24 and 28
    // inside the data. The name follows directly after it.
    while (at >= 0 && at + 46 <= data.size()) {
        const quint16 nameLength = u16(at + 28);
        if (data.mid(at + 46, nameLength) == name) {
            // ZIP fields are little-endian: 0xFFFFFFF0 is written as F0 FF FF FF.
            for (int i = 0; i < 4; ++i)
                data[at + 24 + i] = static_cast<char>((size >> (8 * i)) & 0xff);
            file.seek(0);
            return file.write(data) == data.size();
        }
        at = data.indexOf(QByteArray("PK\x01\x02", 4), at + 46);
    }
    return false;
}

} // namespace

// Breakage::None is left out because it is no defect. The list is kept by hand, so a new
// enumerator has to be added here and in breakageName.
std::vector<Breakage> allBreakages()
{
    return { Breakage::NotAZip, Breakage::MissingContainer, Breakage::MissingOpf, Breakage::BadOpfXml,
        Breakage::BadChapterXml, Breakage::PathEscape, Breakage::AbsolutePath, Breakage::MissingSpineItem,
        Breakage::HugeDeclaredEntry };
}

QString breakageName(Breakage breakage)
{
    // There is no default case, which lets compilers warn when an enumerator is not handled. A
    // value outside the enum reaches the empty string at the end.
    switch (breakage) {
    case Breakage::None:
        return QStringLiteral("None");
    case Breakage::NotAZip:
        return QStringLiteral("NotAZip");
    case Breakage::MissingContainer:
        return QStringLiteral("MissingContainer");
    case Breakage::MissingOpf:
        return QStringLiteral("MissingOpf");
    case Breakage::BadOpfXml:
        return QStringLiteral("BadOpfXml");
    case Breakage::BadChapterXml:
        return QStringLiteral("BadChapterXml");
    case Breakage::PathEscape:
        return QStringLiteral("PathEscape");
    case Breakage::AbsolutePath:
        return QStringLiteral("AbsolutePath");
    case Breakage::MissingSpineItem:
        return QStringLiteral("MissingSpineItem");
    case Breakage::HugeDeclaredEntry:
        return QStringLiteral("HugeDeclaredEntry");
    }
    return QString();
}

// Returns false with a reason in error, which may be null. On success error is left untouched, so
// callers should go by the return value. An existing file at path is replaced.
bool writeEpub(const BookSpec& spec, const QString& path, Breakage breakage, QString* error)
{
    QString ignored;
    QString& message = error ? *error : ignored;
    if (breakage == Breakage::NotAZip) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            message = file.errorString();
            return false;
        }
        file.write("This is a plain text file, not a zip container.\n");
        return true;
    }
    Writer writer { spec, breakage, spec.version == EpubVersion::Epub3, {}, {}, {}, {}, 0, 0 };
    writer.build();

    int code = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!zip) {
        message = QStringLiteral("cannot create %1 (libzip error %2)").arg(path).arg(code);
        return false;
    }
    // Until zip_close the archive exists only as queued sources, so the early returns discard it
    // without writing the target.
    for (const Entry& entry : writer.entries) {
        // libzip reads its sources during zip_close and then frees this buffer itself, as the last
        // argument of zip_source_buffer asks, hence malloc rather than new. At least one byte is
        // requested because malloc(0) may return null.
        void* copy = std::malloc(static_cast<std::size_t>(std::max<qsizetype>(entry.data.size(), 1)));
        std::memcpy(copy, entry.data.constData(), static_cast<std::size_t>(entry.data.size()));
        zip_source_t* source = zip_source_buffer(zip, copy, static_cast<zip_uint64_t>(entry.data.size()), 1);
        if (!source) {
            // Without a source, the copy still belongs to this function. Once a source exists it
            // owns the copy, and once zip_file_add succeeds the archive owns the source, so each
            // failure path releases just what is not yet handed over.
            std::free(copy);
            message = QString::fromUtf8(zip_strerror(zip));
            zip_discard(zip);
            return false;
        }
        // With the overwrite flag, a repeated entry name replaces the earlier data instead of
        // failing, so the last Entry of that name wins.
        const zip_int64_t index
            = zip_file_add(zip, entry.name.toUtf8().constData(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            message = QString::fromUtf8(zip_strerror(zip));
            zip_discard(zip);
            return false;
        }
        zip_set_file_compression(
            zip, static_cast<zip_uint64_t>(index), entry.store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    }
    if (zip_close(zip) != 0) {
        // The text belongs to the archive handle, so it is copied before zip_discard. A failed
        // zip_close leaves the handle open, which is why it must be discarded here.
        message = QString::fromUtf8(zip_strerror(zip));
        zip_discard(zip);
        return false;
    }
    // Has to wait until the archive is closed, since libzip writes the true sizes itself. Without
    // chapters there is nothing to patch, and the intact archive counts as success.
    if (breakage == Breakage::HugeDeclaredEntry && !spec.chapters.empty()) {
        const QByteArray name = QStringLiteral("OEBPS/text/%1.xhtml").arg(spec.chapters.front().id).toUtf8();
        // The declared size is 16 bytes short of 4 GiB and below 0xFFFFFFFF, which ZIP reserves to
        // point at a ZIP64 field.
        if (!patchDeclaredSize(path, name, 0xFFFFFFF0u)) {
            message = QStringLiteral("cannot patch %1").arg(path);
            return false;
        }
    }
    return true;
}

QString demoFileName(const BookSpec& spec)
{
    return spec.isbn + QStringLiteral(".epub");
}

// A small fixed book that exercises front matter, a part with two chapters, sections, figures and
// a chapter outside any part. The texts and ids are the same for both versions.
BookSpec sampleBook(EpubVersion version)
{
    BookSpec book;
    book.title = QStringLiteral("A Sampler of Small Things");
    book.authors = { QStringLiteral("Ada Quill"), QStringLiteral("Ben Marrow") };
    book.isbn = QStringLiteral("9780000000017");
    book.publisher = QStringLiteral("Test Press");
    book.date = QStringLiteral("2021-05-04");
    book.version = version;
    // With page lists on, this yields pages i and ii in the preface, 1 to 3 in chapter 1, 4 and 5
    // in chapter 2, and 6 and 7 in chapter 3.
    book.paragraphsPerPage = 2;

    Chapter preface;
    preface.id = QStringLiteral("preface");
    preface.title = QStringLiteral("Preface");
    // Being non-empty, this is what gives the preface roman page numbers and a landmark or guide
    // entry.
    preface.epubType = QStringLiteral("preface");
    preface.paragraphs = { QStringLiteral("Why this book exists."), QStringLiteral("How to read it."),
        QStringLiteral("Whom to thank.") };
    book.chapters.push_back(preface);

    Chapter one;
    one.id = QStringLiteral("ch01");
    one.title = QStringLiteral("Chapter 1: Grains of Sand");
    one.partTitle = QStringLiteral("Part I: Small Matter");
    one.paragraphs = { QStringLiteral("Sand is everywhere.") };
    // The figure's last value, 0, places it after the section's first paragraph, ahead of the page
    // break that falls before the second.
    one.sections = {
        { QStringLiteral("s1-1"), QStringLiteral("1.1 Where sand comes from"),
            { QStringLiteral("Rocks wear down over time."), QStringLiteral("Rivers carry the pieces.") },
            { { QStringLiteral("fig-1-1"), QStringLiteral("Figure 1.1 A grain"),
                QStringLiteral("Seen under a lens."), QStringLiteral("A magnified grain of sand"),
                QColor(200, 160, 90), 0 } } },
        { QStringLiteral("s1-2"), QStringLiteral("1.2 What sand is made of"),
            { QStringLiteral("Mostly quartz."), QStringLiteral("Sometimes shells.") }, {} },
    };
    book.chapters.push_back(one);

    Chapter two;
    two.id = QStringLiteral("ch02");
    two.title = QStringLiteral("Chapter 2: Drops of Water");
    // Copied rather than retyped, because contents() groups neighbouring chapters only when their
    // part titles are equal.
    two.partTitle = one.partTitle;
    two.paragraphs = { QStringLiteral("Water falls as rain."), QStringLiteral("It gathers in pools.") };
    two.figures = { { QStringLiteral("fig-2-1"), QStringLiteral("Figure 2.1 A droplet"),
        QStringLiteral("Surface tension holds it round."), QStringLiteral("A round water droplet"),
        QColor(60, 120, 200), 1 } };
    two.sections = { { QStringLiteral("s2-1"), QStringLiteral("2.1 Evaporation"),
        { QStringLiteral("Warmth lifts water into the air.") }, {} } };
    book.chapters.push_back(two);

    Chapter three;
    three.id = QStringLiteral("ch03");
    three.title = QStringLiteral("Chapter 3: Putting It Together");
    three.paragraphs = { QStringLiteral("Sand and water make mud."), QStringLiteral("Mud makes bricks."),
        QStringLiteral("Bricks make houses.") };
    book.chapters.push_back(three);
    return book;
}

} // namespace epubgen
